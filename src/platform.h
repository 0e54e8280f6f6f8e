/* The seam between the game and the machine it runs on. The game asks for
 * these and nothing else; CMake picks the variant: the desktop (keyboard,
 * window events, 60 frames per second), the GP2X handheld (pad only, the
 * device sets the pace, hand-back to its menu), or a scripted pad for tests. */
#ifndef TORVANEL_PLATFORM_H
#define TORVANEL_PLATFORM_H

#include "SDL.h"

/* Reads the command line before anything starts; may end the program. */
void startplatform(int argc, char *argv[]);

/* The font file the game opens; where the machine keeps it. */
const char *fontfile();

/* The value the random generator is seeded with once per run. */
unsigned int startseed();

/* The 320x240x16 surface the game draws on and presents; NULL on failure. */
SDL_Surface *openscreen();

/* One poll of the pad: the only place where time passes between frames. */
void updatepad(SDL_Joystick *joy);

/* 1 while the pad button (0..18) was held at the last poll, else 0. */
int readbutton(SDL_Joystick *joy, int button);

/* Shows the screen to the player. */
void flipscreen(SDL_Surface *screen);

/* Leaves the program the way the machine expects; returns if it cannot. */
void handback();

/* Reports a failure that stops the program (one line on stderr), releases
 * SDL and exits with status 1. */
void fail(const char *what, const char *why);

#endif
