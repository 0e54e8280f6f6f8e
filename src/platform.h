/* The seam between the game and the machine it runs on: the game asks for
 * these and nothing else, and gives the machine its entry, torvanel_main.
 * CMake picks one machine (TORVANEL_MACHINE), each in its own folder of
 * src/:
 *   desktop   keys and pads, a window, 60 polls a second, recordings
 *   handheld  the GP2X: its pad as joystick 0, its own speed, its menu after
 *   web       a page: keys and the browser's pads, a canvas, 60 polls a second
 *   libretro  a core: the frontend's RetroPad and pace, a picture per run
 * Three more answer it outside the machines: the tests' scripted pad
 * (tests/game/scriptpad.cpp), the web page's build tool that keeps the
 * title screen it draws first (src/web/titlepicture.cpp), and the frame
 * cost benchmark (bench/framecost.cpp). The machines that have more than a
 * pad to read take their polls from src/shared/polls.h.
 *
 * The calls come in this order, from the game's one thread: startplatform;
 * once SDL and SDL_ttf have started, startseed and openscreen once each and
 * fontfile as often as the fonts are opened; then, for as long as the
 * program runs, updatepad, readbutton and flipscreen in the order the game's
 * loops make them; handback once at the very end, after SDL_Quit. fail may
 * come at any point of start-up.
 *
 * What the game may assume: its files (gamefiles.h) are named by their
 * plain names in its folder, which is the current folder when
 * startplatform returns, or the folder the machine names through
 * keepfilesin (durable.h) when the process's current folder is not the
 * machine's to move (the core's, inside a frontend); time passes only
 * inside updatepad (the pace, a pause's waiting, a hidden window's);
 * readbutton answers from the last poll and has no effect on the game
 * beyond its answer; nothing is drawn on the game's surface but what the
 * game draws.
 *
 * A machine may run the program more than once in a process (the core, at
 * every load and reset): each torvanel_main starts as a new program does,
 * with nothing of an earlier run left, once the earlier one has returned. */
#ifndef TORVANEL_PLATFORM_H
#define TORVANEL_PLATFORM_H

#include "SDL.h"

/* fail's callers need not go on after it. */
#if defined(__GNUC__)
#define NORETURN __attribute__((noreturn))
#else
#define NORETURN
#endif

/* The picture the game draws on: 320x240, 16 bits a pixel. */
const int SCREENWIDTH = 320;
const int SCREENHEIGHT = 240;

/* The game's entry, the program's main(): the machine calls it once a run
 * and it owns the loop from there. */
int torvanel_main(int argc, char *argv[]);

/* Before anything else, SDL included: reads the command line and settles the
 * game's folder; may end the program (an answer such as --help, or one line
 * on stderr for what it refuses). */
void startplatform(int argc, char *argv[]);

/* The font file the game opens, at 18 and 10 points; where the machine keeps
 * it. */
const char *fontfile();

/* The value the random generator is seeded with once per run. */
unsigned int startseed();

/* The SCREENWIDTH x SCREENHEIGHT 16-bit surface the game draws on and
 * presents, alive until SDL_Quit; NULL on failure (the game then calls
 * fail). */
SDL_Surface *openscreen();

/* One poll of the pad: the only place where time passes between frames. A
 * close request of the machine's holds L + R from then on. */
void updatepad(SDL_Joystick *joy);

/* 1 while the pad button (0..18) was held at the last poll, else 0; 0 for
 * any other number. */
int readbutton(SDL_Joystick *joy, int button);

/* Shows the screen to the player; the picture stays as it is until the next
 * call. */
void flipscreen(SDL_Surface *screen);

/* Leaves the program the way the machine expects (the handheld's menu, an
 * exit with the run's status); returns if it cannot, and main returns 0. */
void handback();

/* Reports a failure that stops the program (one line on stderr), releases
 * SDL and exits with status 1. Never returns. */
NORETURN void fail(const char *what, const char *why);

#endif
