/* The pace of the machines that set their own (the desktop, the web page);
 * the handheld runs at its own speed. */
#ifndef TORVANEL_PACE_H
#define TORVANEL_PACE_H

#include "SDL.h"

/* How many milliseconds to wait before the poll due at `now` (SDL's
 * millisecond clock) for 60 polls a second; 0 when it is late. */
Uint32 pacedelay(Uint32 now);

#endif
