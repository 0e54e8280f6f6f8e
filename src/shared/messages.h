/* What the program tells the player: one line each on stderr, every name it
 * echoes made printable; the answers to --help and the like on stdout. */
#ifndef TORVANEL_MESSAGES_H
#define TORVANEL_MESSAGES_H

#include <string>

/* "torvanel: " and the line, its names printable, on stderr (or where
 * tellplayerby sends it); 0 if it could not be written. */
int complain(const std::string &line);
/* A machine whose player never sees stderr (the libretro core: the
 * frontend's log) takes every complaint from now on, the whole line
 * "torvanel: ..." made printable; NULL is stderr again. */
void tellplayerby(void (*tell)(const std::string &line));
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

#endif
