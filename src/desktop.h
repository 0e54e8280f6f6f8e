/* The desktop's own parts behind the seam, one file each: the keyboard and
 * the window's events, the window, the pace, recorded runs, stop signals and
 * messages. Only platform_desktop.cpp puts them together. */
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

/* desktop_keys.cpp: the keyboard as the pad's buttons, and the event queue. */

/* Drains the window's events: close requests, F12, Alt+Enter. */
void pumpevents();
/* 1 from the first close request (the window's, or a signal's) on. */
int closerequested();
/* The buttons whose keys are held, bit n for button n. */
unsigned long heldkeys();

/* desktop_signals.cpp: SIGINT, SIGTERM and SIGHUP as close requests. */

/* From then on, until the program ends, these signals only set a flag. */
void catchstopsignals();
/* 1 once one of them has come. */
int stopsignalled();

/* desktop_window.cpp: the window or the full screen the picture is shown in. */

/* Opens the window; returns the 320x240 16-bit surface the game draws on,
 * NULL if not even that can be made. */
SDL_Surface *openwindow(int scale, int fullscreen);
/* Shows the game's picture in the window. */
void showpicture(SDL_Surface *screen);
void togglefullscreen();
/* Saves the game's picture beside the program, saying where. */
void takescreenshot();

/* desktop_pace.cpp: 60 polls per second. */
void waitframe();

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
