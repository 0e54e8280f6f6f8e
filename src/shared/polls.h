/* What the game reads at a poll of the pad, on every machine that has more
 * than a pad to read (the desktop, the web page, the libretro core): the
 * player's buttons (live), or a recorded run's in the player's place, with
 * its seed; L + R once that run is over, and L + R alone from a close
 * request on; a recording of what the game read; the end of it. A machine
 * that paces itself puts its pace on top (pacedpoll.h); one whose frontend
 * paces it calls these straight from the seam. */
#ifndef TORVANEL_POLLS_H
#define TORVANEL_POLLS_H

#include <string>

#include "SDL.h"

/* The next run's polls come from the player (`replayfile` NULL) or from the
 * recorded run in `replayfile`; 0 and `error` in one line if it cannot be
 * read. */
int loadpolls(const char *replayfile, std::string *error);
/* A run starts: the recorded run, if any, from its first poll again, no
 * close requested, nothing held. */
void restartpolls();
/* Records every poll as the game read it into `file`, from the seed on; 0
 * and `error` in one line if it cannot be made. */
int recordpolls(const char *file, std::string *error);
/* The seed of the run: the recorded run's, or `clock` when live. */
unsigned int pollseed(unsigned int clock);
/* 1 while a recorded run, not the player, holds the buttons. */
int replaying();

/* From the next poll on, L + R alone is held, the player and a recorded run
 * ignored: a game ends the way L + R ends it, score saved, and every wait
 * for a release ends at once (a held START or SELECT would keep those
 * waits going). A recording keeps it so, and plays back the same. */
void closepolls();
int pollsclosed();

/* One poll: `live` holds what the machine read of the player as a whole
 * now (keys; 0 for a machine that reads its pad button by button). */
void takepoll(unsigned long live);
/* The seam's readbutton: held at the last poll, or the machine's pad read
 * now (machinepadbutton) while the player holds the buttons. */
int polledbutton(SDL_Joystick *joy, int button);
/* The buttons of the last poll, as the game has read them so far. */
unsigned long lastpoll();

/* Completes the recording, if any; 0 (the reason said on stderr) if it could
 * not be written. */
int finishpolls();
/* Drops an unfinished recording. */
void discardpolls();

/* The machine's part: its pad's button, read where the game reads it, so
 * its reads come in the game's own order; 0 if it has none. */
int machinepadbutton(SDL_Joystick *joy, int button);

#endif
