/* One poll of the pad for the machines that pace themselves (the desktop,
 * the web page): the pace, a replay in the player's place or a recording of
 * what the game read, a close request as L + R, and the end of a replay.
 * The machine supplies its own part through the calls at the bottom. */
#ifndef TORVANEL_PACEDPOLL_H
#define TORVANEL_PACEDPOLL_H

#include <string>

#include "SDL.h"

/* Before the first poll: a replay (NULL: none) holds the buttons instead of
 * the player, unpaced if `fast`. 0 and `error` in one line if it cannot be
 * read. */
int startpolls(const char *replayfile, int fast, std::string *error);
/* Records every poll as the game read it into `file`, from the seed on; 0
 * and `error` in one line if it cannot be made. */
int recordpolls(const char *file, std::string *error);
/* The seed of the run: the replay's, or `clock` when live. */
unsigned int pollseed(unsigned int clock);
/* 1 while a replay, not the player, holds the buttons. */
int replaying();

/* The seam's updatepad and readbutton. */
void pollbuttons(SDL_Joystick *joy);
int polledbutton(SDL_Joystick *joy, int button);
/* The buttons of the last poll, as the game has read them so far. */
unsigned long lastpoll();

/* Completes the recording, if any; 0 (the reason said on stderr) if it could
 * not be written. */
int finishpolls();
/* Drops an unfinished recording. */
void discardpolls();

/* The machine's part, called at every poll in this order: */

/* Lets `ms` milliseconds pass (0: only a turn for the machine); while the
 * machine is hidden (a minimised window, a hidden tab) it waits on, for
 * nothing the game sees may change then. */
void waitmachine(Uint32 ms);
/* Drains the machine's events. */
void pumpmachine();
/* 1 from the first close request on (a window closed, a stop signal). */
int closerequested();
/* The buttons held now by what the machine reads at a poll (keys, or a pad
 * read as a whole), and those pressed since the last poll. */
unsigned long machinebuttons(SDL_Joystick *joy);
/* Its pad's button, read where the game reads it; 0 if it has none. */
int machinepadbutton(SDL_Joystick *joy, int button);

#endif
