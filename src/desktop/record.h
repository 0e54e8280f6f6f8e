/* record.cpp: recordings, playback and the frame log, for platform.cpp. */
#ifndef TORVANEL_RECORD_H
#define TORVANEL_RECORD_H

#include "SDL.h"

#include "options.h"

/* Loads a replay, opens a recording and the frame log; refuses what it
 * cannot (status 2). */
void startrecording(const options &o);
/* Writes the CRC-32 of a presented picture to the frame log, if any. */
void logframe(SDL_Surface *screen);
/* Completes the recording and the frame log; 0 (the reason said on stderr)
 * if either could not be written. */
int finishrecording();
/* Drops an unfinished recording and frame log. */
void discardrecording();

#endif
