/* The desktop's own parts behind the seam, one file each: the keyboard and
 * the window's events, the pad, the window, the pace, recorded runs, stop
 * signals and messages. Only platform_desktop.cpp puts them together. */
#ifndef TORVANEL_DESKTOP_H
#define TORVANEL_DESKTOP_H

#include <string>

#include "SDL.h"

#include "options.h"
#include "platform.h"

const int BUTTONS = 19;
/* L and R at once: ends a game and the program. */
const unsigned long EXITCHORD = (1ul << 10) | (1ul << 11);

/* desktop_messages.cpp: what the desktop tells the player. */

/* "torvanel: " and the line, its names printable, on stderr; 0 if it could
 * not be written. */
int complain(const std::string &line);
/* One line on stderr and status 2: a bad command line or input file. */
void refuse(const std::string &why);
/* Prints what the command line asked for (--help, --version, --where) on
 * stdout and ends the program: status 0, or 1 if it did not reach the
 * player. */
void answer(const std::string &text);
/* From the end of start-up until the window is open, what the libraries
 * print on stdout and stderr (Wayland's "XDG_RUNTIME_DIR is invalid" while
 * SDL2 looks for a display, Xlib's refusals, libcaca's terminal codes when
 * SDL falls back on it) is held back: shown once the window is open (show
 * 1), dropped when the program gives up (show 0), so that a refusal is the
 * one line. Release returns 1 if it was being held. */
void holdlibrarytalk();
int librarytalkheld();
int releaselibrarytalk(int show);

/* desktop_keys.cpp: the keyboard as the pad's buttons, and the event queue. */

/* Drains the window's events: close requests, F12, Alt+Enter; the
 * joystick's go to the pad (notepadevent). */
void pumpevents();
/* 1 from the first close request (the window's, or a signal's) on. */
int closerequested();
/* The buttons whose keys are held, bit n for button n. */
unsigned long heldkeys();

/* desktop_pad.cpp: joystick 0, read by what its controls do. */

/* The pad's controls that feed the game's buttons (see LAYOUT there). */
enum padrole {
    PAD_DPUP,
    PAD_DPDOWN,
    PAD_DPLEFT,
    PAD_DPRIGHT,
    PAD_STICKUP,
    PAD_STICKDOWN,
    PAD_STICKLEFT,
    PAD_STICKRIGHT,
    PAD_A,
    PAD_Y,
    PAD_START,
    PAD_BACK,
    PAD_LEFTSHOULDER,
    PAD_RIGHTSHOULDER,
    PADROLES
};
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
/* How far an axis goes from its centre before it counts. */
const int PADDEADZONE = 12000;

/* Reads a mapping in SDL's game-controller syntax; 0, and `error` in one
 * line, if it is malformed. */
int parsepadmap(const std::string &text, padmap *out, std::string *error);
/* 1 if a control whose reading (button 0/1, hat bits, axis value) is
 * `reading` holds `in`. */
int padinputheld(const padinput &in, int reading);
/* Picks the layout (--pad, --pad-map, torvanel.pad); refuses a malformed
 * mapping (status 2). */
void startpad(const options &o);
/* Notes a joystick event drained from the queue: a press between two polls
 * still counts at the next one. */
void notepadevent(const SDL_Event &event);
/* One call per poll, after SDL_JoystickUpdate. */
void pollpad(SDL_Joystick *joy);
/* 1 while the pad's control for game button `button` is held, or was pressed
 * since the poll before. */
int padheld(SDL_Joystick *joy, int button);

/* desktop_signals.cpp: SIGINT, SIGTERM and SIGHUP as close requests. */

/* From then on, until the program ends, these signals only set a flag. */
void catchstopsignals();
/* 1 once one of them has come. */
int stopsignalled();

/* desktop_window.cpp: the window or the full screen the picture is shown in. */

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
void showpicture(SDL_Surface *screen);
void togglefullscreen();
/* Saves the game's picture beside the program, saying where. */
void takescreenshot();

/* desktop_record.cpp: recordings, playback and the frame log. */

/* Loads a replay, opens a recording and the frame log; refuses what it
 * cannot (status 2). */
void startrecording(const options &o);
/* The seed of the run: the replay's, or `clock` when live. */
unsigned int recordseed(unsigned int clock);
/* 1 while a replay, not the player, holds the buttons. */
int replaying();
/* One call per poll: records the previous poll as the game read it
 * (`previous`), and returns this poll's buttons: the replay's, or `live`. */
unsigned long recordpoll(unsigned long previous, unsigned long live);
/* Writes the CRC-32 of a presented picture to the frame log, if any. */
void logframe(SDL_Surface *screen);
/* Records the last poll and completes the recording and the frame log;
 * 0 (the reason said on stderr) if either could not be written. */
int finishrecording(unsigned long last);
/* Drops an unfinished recording and frame log. */
void discardrecording();

/* desktop_folders.cpp: the folder the game runs in. A folder that holds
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

#endif
