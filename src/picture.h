/* What the desktop does with the game's 320x240 picture besides showing it
 * as is: scale it up, fingerprint it, save it. */
#ifndef TORVANEL_PICTURE_H
#define TORVANEL_PICTURE_H

#include <string>

#include "SDL.h"

/* Copies the 16-bit `from` onto the 16-bit `to` with every pixel as an n x n
 * block, its top-left corner at (left, top); `to` must have the room. Both
 * surfaces must be locked if they need it. */
void scaleup(SDL_Surface *from, SDL_Surface *to, int n, int left, int top);

/* CRC-32 (as zlib's) of a 16-bit picture: its pixel values row by row, each
 * as two bytes, low byte first. */
unsigned long picturecrc(SDL_Surface *picture);

/* Saves the picture as PNG to dir/torvanel-NNNN.png with the first number
 * not taken, never replacing a file. Returns 0 with one line in `error` on
 * failure, and leaves no partial file behind. */
int savescreenshot(SDL_Surface *picture, const char *dir, std::string *name, std::string *error);

#endif
