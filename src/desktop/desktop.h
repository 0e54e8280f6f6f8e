/* The desktop's own parts behind the seam, one file each: the event pump
 * and the keys, the pad, the window, the frame log, the folder it runs in,
 * stop signals, screenshots. Only platform.cpp puts them together; the poll
 * itself is shared (pacedpoll.h), and so is the table of controls (controls.h). */
#ifndef TORVANEL_DESKTOP_H
#define TORVANEL_DESKTOP_H

#include <string>
#include <vector>

#include "SDL.h"

#include "controls.h"
#include "messages.h"
#include "options.h"
#include "platform.h"

/* keys.cpp: keys by their SDL names. */

struct keybinding {
    SDLKey key;
    int alt; /* held with Alt */
};
/* The key named `name` ("up", "left shift", "alt+return"); 0 if no key has
 * that name. */
int keybyname(const std::string &name, keybinding *out);
/* A key's name as a player reads it: "Return", "Left Shift", "Alt+Return". */
std::string keylabel(const std::string &name);

/* settings.cpp: the text of the player's files. */

/* `s` without blanks at either end. */
std::string trimmed(const std::string &s);
/* `s` in double quotes, as a message shows what the player wrote. */
std::string quoted(const std::string &s);
/* `text` split at its first `separator` into a trimmed name and value; 0,
 * and nothing set, where it has none. */
int splitpair(const std::string &text, char separator, std::string *name, std::string *value);
/* The comma-separated fields of `text`, each trimmed. */
std::vector<std::string> splitfields(const std::string &text);
/* The line of `text` at `*start`, trimmed, moving `*start` past it; 0 once
 * there is none. */
int nextline(const std::string &text, size_t *start, std::string *line);

/* settings.cpp: torvanel.conf, the player's settings, read and never
 * written. */

const int UNSET = -1;
const int BOUNDKEYS = 8; /* keys a control may have */
struct settings {
    int haskeys[ROLES];                   /* 1 where the file gives a role's keys */
    std::vector<std::string> keys[ROLES]; /* by SDL's names */
    int scale;                            /* UNSET, 0 (auto) or 1..MAXSCALE */
    int fullscreen;                       /* UNSET, 0 or 1 */
    int pad;                              /* a padlayout; PADLAYOUT_AUTO: unset */
    std::string padmap;                   /* empty: unset */
};
void clearsettings(settings *s);
/* Reads the settings in `text`, from the file named `file`; 0 and `error`
 * in one line naming the file and the line if it cannot take them all. */
int parsesettings(const std::string &text, const std::string &file, settings *out,
                  std::string *error);
/* Reads the file at `path`, none if there is none; refuses anything it
 * cannot take (status 2). */
void readsettings(const char *path, settings *out);
/* The names of a role's keys: the settings' own, else the table's. */
std::vector<std::string> keysof(const settings &s, int role);

/* state.cpp: torvanel.state, the window as the player last left it. */

struct windowstate {
    int width, height; /* of the window, out of fullscreen; 0: none kept */
    int fullscreen;
};
/* Anything it cannot read leaves that part unkept. */
void parsestate(const std::string &text, windowstate *out);
std::string formatstate(const windowstate &s);
void loadstate(const char *path, windowstate *out);
/* Makes its folder if need be and writes the file whole; 0, said in one
 * line, if it cannot. */
int savestate(const char *path, const windowstate &s);

/* events.cpp: the event pump, and the keys as the pad's buttons. */

/* Before SDL starts: how sdl12-compat's SDL2 pumps events. */
void preparepoll();
/* Binds each role to its keys, before the first poll. */
void startkeys(const settings &s);
/* The keys that start, move, pause and leave, in a line or two. */
std::string keyssummary(const settings &s);

/* pad.cpp: joystick 0, read by what its controls do. */

enum padkind { PADNONE, PADBUTTON, PADHAT, PADAXIS };
/* One control of the joystick. */
struct padinput {
    int kind;
    int index;
    int value; /* PADHAT: direction bits (1 up, 2 right, 4 down, 8 left);
                  PADAXIS: 1 or -1, the half of the axis that holds */
};
struct padmap {
    padinput roles[PADROLES];
};
/* Reads a mapping in SDL's game-controller syntax; 0, and `error` in one
 * line, if it is malformed. */
int parsepadmap(const std::string &text, padmap *out, std::string *error);
/* 1 if a control whose reading (button 0/1, hat bits, axis value) is
 * `reading` holds `in`. */
int padinputheld(const padinput &in, int reading);
/* The player's own mapping, in the game's folder; read, never written. */
const char PADFILE[] = "torvanel.pad";
/* Picks the layout (--pad, --pad-map, torvanel.pad); refuses a malformed
 * mapping (status 2). */
void startpad(const options &o);
/* What chose the pad's layout ("--pad-map", "torvanel.pad", ...); empty when
 * the pad's name and counts decide. */
std::string padchosenby();

/* pads.cpp: the pads known by their IDs, name or counts, on the numbering
 * their Linux driver gives them, and --pads. */

/* The mapping a pad is read by and, in `label`, what it was taken for;
 * NULL when the game does not know it. */
const char *knownpadmap(const char *name, int buttons, int axes, int hats, std::string *label);
/* "13 buttons, 6 axes, 1 hat" */
std::string padcounts(int buttons, int axes, int hats);
/* The mapping of a layout chosen by name (PADLAYOUT_STANDARD and on). */
const char *layoutmap(int layout, int buttons, int axes, int hats);
/* Lists the pads and prints each control as it is pressed until a stop
 * signal; `chosen` what chose pad 0's layout, if anything. Never returns. */
void listpads(const std::string &chosen);
/* Latches a joystick event drained from the queue: a press between two
 * polls still counts at the next one. */
void latchpadevent(const SDL_Event &event);
/* One call per poll, after SDL_JoystickUpdate. */
void pollpad(SDL_Joystick *joy);
/* 1 while the pad's control for game button `button` is held, or was pressed
 * since the poll before. */
int padheld(SDL_Joystick *joy, int button);

/* padids.cpp, padsdb.cpp, hotplug.cpp: a pad known by its IDs and the
 * community's controller database, and pads plugged in while the game runs. */

/* The input device behind a joystick, as the kernel tells it. */
struct padid {
    int bus, vendor, product, version;
    std::string name;
};
/* Joystick 0's device: the joystick of SDL's `name`, or the only one; 0 if
 * it cannot be told. */
int findpadid(const char *name, padid *out);
/* The 32 hex digits SDL2 writes for it, as the database has them. */
std::string padguid(const padid &id);

/* One line of a database that a pad of this system may match. */
struct padsdbline {
    std::string guid; /* as compared: lower case, no name checksum */
    std::string text; /* the whole line, a mapping parsepadmap reads */
    std::string from; /* the file */
    int number;       /* its line */
};
const size_t PADSDBLIMIT = 4 << 20; /* the whole database is under 1 MiB */
const size_t PADSDBLINELIMIT = 4096;
/* Keeps `text`'s lines for Linux in `out`; 0, and `error` in one line, for
 * a file too big or a line too long to be a database's. */
int parsepadsdb(const std::string &text, const std::string &from, std::vector<padsdbline> *out,
                std::string *error);
/* The line for `guid`, that version first, then one for version 0000, as
 * SDL2 looks; NULL if none. */
const padsdbline *findpadsdb(const std::vector<padsdbline> &db, const std::string &guid);
/* Reads the player's copies (the game's folder, then the settings' folder),
 * refusing one it cannot read (status 2), then the system's. */
void readpadsdb();
const std::vector<padsdbline> &padsdb();

/* How a pad is read when the player chose nothing: the database's line for
 * its GUID, its vendor and product, else its name and counts (pads.cpp). */
struct padreading {
    std::string mapping;    /* empty: the pad is not one the game knows */
    std::string label;      /* what it was taken for, when not by a database line */
    std::string guid;       /* empty when its IDs cannot be told */
    const padsdbline *line; /* the database's line it is read by, if any */
};
void identifypad(const char *name, int buttons, int axes, int hats, padreading *out);

/* 1, at most once a second, when a joystick has come or gone since. */
int padschanged(Uint32 now);

/* signals.cpp: SIGINT, SIGTERM and SIGHUP as close requests. */

/* From then on, until the program ends, these signals only set a flag. */
void catchstopsignals();
/* 1 once one of them has come. */
int stopsignalled();

/* window.cpp: the window or the full screen the picture is shown in. */

/* Before SDL starts: with no display and no video driver named by the
 * player, says so and ends the program (status 1); else, unless the player
 * named one, picks the driver where only X can show a window, and how
 * sdl12-compat presents. */
void preparedisplay();
/* SDL's video could not start: the line saying so. With no video driver
 * named by the player, the cause is the display there is not. */
std::string sdlstartfailure(const char *what, const char *why);

/* How the window opens: `scale` N, 0 for the largest that fits, or UNSET
 * for `width` x `height`; `said` 1 if a scale that does not fit is to be
 * told. */
struct windowchoice {
    int scale, width, height, fullscreen, said;
};
/* Opens the window (ending the program, status 1, if SDL found no display
 * for it); returns the 320x240 16-bit surface the game draws on, NULL if
 * not even that can be made. `title` names the key that leaves. */
SDL_Surface *openwindow(const windowchoice &c, const std::string &title);
/* The player has dragged or maximised the window to w x h. */
void resizewindow(int w, int h);
/* Shows the last picture whole again, as after the window was uncovered. */
void redrawwindow();
/* The window as it is now; 1 if the player changed it since it opened. */
int windownow(windowstate *s);
/* Shows the game's picture in the window. */
void presentwindow(SDL_Surface *screen);
/* Between the window and fullscreen. */
void switchfullscreen();
/* 1 while the window is iconified: nothing of it can be seen. */
int windowhidden();
/* Saves the game's picture beside the program, saying where. */
void takescreenshot();

/* record.cpp: recordings, playback and the frame log. */

/* Loads a replay, opens a recording and the frame log; refuses what it
 * cannot (status 2). */
void startrecording(const options &o);
/* Writes the CRC-32 of a presented picture to the frame log, if any. */
void logframe(SDL_Surface *screen);
/* Completes the recording and the frame log; 0 (the reason said on stderr)
 * if either could not be written. */
int finishrecording();
/* Drops an unfinished recording and frame log. */
void discardrecording();

/* folders.cpp: the folder the game runs in. A folder that holds
 * torvanel.ttf is a portable copy (the build folder, an unpacked archive):
 * the game runs there as it always has. Otherwise the game is installed: the
 * font comes from the installed data folder and the player's files (best
 * score, screenshots, relative recordings and frame logs) go to
 * $XDG_DATA_HOME/torvanel, made on first start. */

/* Answers --version and --where; otherwise settles the folder and goes
 * there. A relative --replay is the player's own file: it is made absolute
 * first, so it is read from the folder the player started in. A folder that
 * cannot be made or entered is one line on stderr and status 1. */
void settlefolder(options *opts);
/* The font file to open: "torvanel.ttf" in a portable copy, else the
 * installed one. */
const char *folderfont();
/* Where the settings file and the window's state are: beside the font in a
 * portable copy, else in the XDG config and state folders. Absolute; empty
 * with no home folder. */
const char *settingsfile();
const char *statefile();

/* font.cpp: draws every glyph of the font at the game's sizes once;
 * a font the game cannot draw with is one line on stderr and status 1. A
 * font that is missing or cannot be opened is left to the game to report. */
void checkfont(const char *path);

#endif
