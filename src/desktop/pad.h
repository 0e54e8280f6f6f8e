/* Joystick 0: pad.cpp reads it by what its controls do, pads.cpp knows pads
 * by their IDs, name or counts and answers --pads, padids.cpp tells who the
 * pad is, padsdb.cpp reads the controller database and hotplug.cpp sees pads
 * come and go. Used among themselves, by the pump (events.cpp), by
 * platform.cpp, by the settings' pad-map (settings.cpp) and by the check that
 * a recording replaces no file of the player's (record.cpp, PADFILE). */
#ifndef TORVANEL_PAD_H
#define TORVANEL_PAD_H

#include <string>
#include <vector>

#include "SDL.h"

#include "controls.h"
#include "options.h"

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
const size_t PADFILELIMIT = 65536; /* far above any mapping line */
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

#endif
