/* The desktop's own parts behind the seam, one file each: the event pump
 * and the keys, the pad, the window, the frame log, the folder it runs in,
 * stop signals, screenshots. Only platform.cpp puts them together; the poll
 * itself is shared (pacedpoll.h), and so is the table of controls (controls.h). */
#ifndef TORVANEL_DESKTOP_H
#define TORVANEL_DESKTOP_H

#include <string>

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

/* events.cpp: the event pump, and the keys as the pad's buttons. */

/* Binds each role to its keys, before the first poll. */
void startkeys();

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
/* Latches a joystick event drained from the queue: a press between two
 * polls still counts at the next one. */
void latchpadevent(const SDL_Event &event);
/* One call per poll, after SDL_JoystickUpdate. */
void pollpad(SDL_Joystick *joy);
/* 1 while the pad's control for game button `button` is held, or was pressed
 * since the poll before. */
int padheld(SDL_Joystick *joy, int button);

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

/* Opens the window (ending the program, status 1, if SDL found no display
 * for it); returns the 320x240 16-bit surface the game draws on, NULL if
 * not even that can be made. */
SDL_Surface *openwindow(int scale, int fullscreen);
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

/* font.cpp: draws every glyph of the font at the game's sizes once;
 * a font the game cannot draw with is one line on stderr and status 1. A
 * font that is missing or cannot be opened is left to the game to report. */
void checkfont(const char *path);

#endif
