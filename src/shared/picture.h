/* What a machine does with the game's 320x240 picture besides showing it as
 * is: convert and scale it into a window or a canvas, and fingerprint it. */
#ifndef TORVANEL_PICTURE_H
#define TORVANEL_PICTURE_H

#include <stddef.h>

#include "SDL.h"

/* The window's pixel for each of the 65,536 values of a 16-bit RGB565
 * picture, in a window of 2, 3 or 4 bytes a pixel. */
struct colortable {
    int bytes;
    int same; /* 1 when every value stays itself: the window has the picture's own layout */
    Uint32 pixel[65536]; /* 3 bytes: as they lie in memory, first byte lowest */
};

/* Fills `table` for windows of `format`, with exactly the colours SDL's own
 * conversion gives; 0 if the format is not 2, 3 or 4 bytes a pixel or SDL
 * cannot convert to it. */
int makecolortable(SDL_PixelFormat *format, colortable *table);

/* Copies the RGB565 `from` onto `to` through `table` (made for `to`'s
 * format), every pixel an n x n block with the top-left corner at (left,
 * top); `to` must have the room. Both surfaces must be locked if they need
 * it. Into the picture's own layout at 1x the rows are copied as they are. */
void scaleup(SDL_Surface *from, SDL_Surface *to, const colortable *table, int n, int left, int top);

/* A rectangle of the picture, in its own pixels. */
struct area {
    int x, y, w, h;
};

/* The same for area `a` of `from` alone. */
void scalearea(SDL_Surface *from, SDL_Surface *to, const colortable *table, int n, int left,
               int top, const area &a);

/* As many areas as a frame's changes are worth telling apart. */
const int MOSTAREAS = 64;

/* The areas in which the 16-bit `picture` differs from `kept`, its copy as
 * last shown (w x h values), at most `most` of them (at least 1), in `out`;
 * `kept` takes the picture. Each area is a run of tiles 16 pixels square
 * (wider where a row has more tiles than a word has bits), trimmed to the
 * rows that changed in its band of tiles; areas overlap only where `most` is
 * too few. 0, nothing to show again, when no pixel differs. */
int changedareas(SDL_Surface *picture, Uint16 *kept, area *out, int most);

/* What to show of the 16-bit `picture`, in `out` as changedareas gives it:
 * the whole picture while `*keeping` is 0 (as first shown, or after `kept`
 * was let go), which `kept` then takes, `*keeping` becoming 1. */
int areastoshow(SDL_Surface *picture, Uint16 *kept, int *keeping, area *out, int most);

/* `into` grows to take `a` in too. */
void joinarea(area *into, const area &a);

/* CRC-32 (as zlib's) of `size` bytes, carried on from `crc` (0 to begin). */
unsigned long updatecrc(unsigned long crc, const void *bytes, size_t size);

/* CRC-32 of a 16-bit picture: its pixel values row by row, each
 * as two bytes, low byte first. */
unsigned long picturecrc(SDL_Surface *picture);

#endif
