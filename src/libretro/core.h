/* The libretro core's parts behind src/platform.h, one file per job. The
 * game owns its loop, so it runs as a coroutine on a stack of its own and
 * hands control back to the frontend at a poll of the pad; one retro_run
 * resumes it once. */
#ifndef TORVANEL_CORE_H
#define TORVANEL_CORE_H

#include <string>

#include "libretro.h"
#include "platform.h"

const int WIDTH = SCREENWIDTH;
const int HEIGHT = SCREENHEIGHT;
const int FPS = 60;
const int SAMPLERATE = 48000;

/* core.cpp: what the frontend gave the core. */
extern retro_environment_t environment;
extern retro_input_poll_t inputpoll;
extern retro_input_state_t inputstate;

/* One line for the player: the frontend's log, else stderr. */
void tell(enum retro_log_level level, const std::string &line);

/* handoff.cpp: the game's own stack and the switch between the two. */

/* A new game from torvanel_main's start: the program as it starts, with
 * nothing of an earlier one left. Returns 0 if there is no room for it. */
int startgame();
/* Runs the game until it hands back; returns 1 while it goes on. */
int resumegame();
/* On the game's side: gives control to the frontend until the next
 * resumegame(). */
void yieldgame();
/* On the game's side: the game is over for good (a failure); never
 * returns. */
NORETURN void abandongame();
int gamerunning();
/* Ends a game still running the way L + R does, without showing anything:
 * the frame is finished, the best score saved, SDL released. */
void windgame();
/* Frees the stack. */
void dropgame();

/* platform.cpp: what one run of the game is. */

/* How the next game starts: with a recorded run (its seed and buttons; NULL
 * for the player's pad). Returns 0 with `why` if the recording is refused. */
int choosegame(const char *replayfile, std::string *why);
/* A new game is starting: no picture yet, nothing held. */
void beginrun();
/* The last picture the game presented, RGB565 320x240; 0 before the
 * first. `fresh` is set by a new picture and cleared by the caller. */
extern unsigned short picture[WIDTH * HEIGHT];
extern int fresh;
/* Set once the game has left (L + R, the recording's end) or failed. */
extern int gameleft;
extern int gamefailed;

/* pad.cpp: the RetroPad by role. */

/* Whether game button `button` is held now, read from the frontend. */
int padbutton(int button);
/* Tells the frontend which RetroPad button does what. */
void describepad();

/* files.cpp: the save folder and the font. */

/* Keeps the best score in the frontend's save folder (a `torvanel` folder in
 * it) and picks the font: the player's in the system folder, else the one
 * built in. */
void placefiles();
/* A path the frontend gave (content, a folder) as the frontend means it:
 * relative to the process's current folder, never to the folder the game's
 * files are kept in. Absolute; "" if the current folder cannot be told. */
std::string frontendpath(const char *path);
const char *corefont();

#endif
