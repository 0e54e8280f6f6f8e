/* The poll of the machines that pace themselves (the desktop, the web page):
 * the pace, a turn for the machine and its events, then the poll every
 * machine takes (polls.h). The machine supplies its own part through the
 * calls at the bottom. */
#ifndef TORVANEL_PACEDPOLL_H
#define TORVANEL_PACEDPOLL_H

#include <string>

#include "SDL.h"

#include "polls.h"

/* Before the first poll: a recorded run (NULL: none) holds the buttons
 * instead of the player, unpaced if `unpaced`. 0 and `error` in one line if
 * it cannot be read. */
int startpolls(const char *replayfile, int unpaced, std::string *error);

/* The seam's updatepad. */
void pollbuttons(SDL_Joystick *joy);

/* The machine's part, called at every poll in this order (and
 * machinepadbutton, polls.h, where the game reads a button): */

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

#endif
