/* What the desktop does with the game's 320x240 picture besides showing it
 * as is: scale it up and fingerprint it. */
#ifndef TORVANEL_PICTURE_H
#define TORVANEL_PICTURE_H

#include <stddef.h>

#include "SDL.h"

/* Copies the 16-bit `from` onto the 16-bit `to` with every pixel as an n x n
 * block, its top-left corner at (left, top); `to` must have the room. Both
 * surfaces must be locked if they need it. */
void scaleup(SDL_Surface *from, SDL_Surface *to, int n, int left, int top);

/* CRC-32 (as zlib's) of `size` bytes, carried on from `crc` (0 to begin). */
unsigned long updatecrc(unsigned long crc, const void *bytes, size_t size);

/* CRC-32 of a 16-bit picture: its pixel values row by row, each
 * as two bytes, low byte first. */
unsigned long picturecrc(SDL_Surface *picture);

#endif
