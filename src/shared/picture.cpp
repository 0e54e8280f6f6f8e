/*
 * Converts a 16-bit picture into a window's pixels through a lookup table and finds which parts
 * changed since it was last shown. The table must be made for the target's format before anything
 * is scaled, because its byte count decides how pixels are written. Change detection compares the
 * picture with a kept copy in bands of 16 rows and updates that copy as it goes, so a caller has
 * to show every area it is given. The areas are in picture pixels, and scaling turns them into
 * window positions.
 */
#include "picture.h"

#include <string.h>

namespace {

// The pitch counts bytes and may include padding, so the step is made on a byte pointer before the
// cast.
Uint16 *row16(SDL_Surface *s, int y) {
    return (Uint16 *)((Uint8 *)s->pixels + y * s->pitch);
}

} // namespace

/* Every 16-bit value, once: what SDL's conversion makes of it is the table.
 * SDL 1.2 and sdl12-compat differ here (one shifts the bits up, the other
 * rounds), and the window must show what each of them always has. */
int makecolortable(SDL_PixelFormat *format, colortable *table) {
    int bytes = format->BytesPerPixel;
    if (bytes < 2 || bytes > 4) {
        return 0;
    }
    SDL_Surface *values =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (values == NULL) {
        return 0;
    }
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 256; x++) {
            // The value equals its position, so row 1, column 2 holds 258 and its converted pixel
            // is later stored at index 258.
            row16(values, y)[x] = (Uint16)(y * 256 + x);
        }
    }
    SDL_Surface *shown = SDL_ConvertSurface(values, format, SDL_SWSURFACE);
    SDL_FreeSurface(values);
    if (shown == NULL) {
        return 0;
    }
    table->bytes = bytes;
    // Two bytes are only a first condition: the loop below clears this as soon as one value
    // converts to something else, as in a window with another channel layout.
    table->same = bytes == 2;
    for (int y = 0; y < 256; y++) {
        const Uint8 *p = (const Uint8 *)shown->pixels + y * shown->pitch;
        for (int x = 0; x < 256; x++, p += bytes) {
            Uint32 pixel;
            if (bytes == 2) {
                pixel = *(const Uint16 *)p;
            } else if (bytes == 3) {
                // Assembled low byte first, the same order in which scalearea writes the three
                // bytes back, so the result does not depend on the machine's byte order.
                pixel = p[0] | (Uint32)p[1] << 8 | (Uint32)p[2] << 16;
            } else {
                pixel = *(const Uint32 *)p;
            }
            table->pixel[y * 256 + x] = pixel;
            if (pixel != (Uint32)(y * 256 + x)) {
                table->same = 0;
            }
        }
    }
    SDL_FreeSurface(shown);
    return 1;
}

void scaleup(SDL_Surface *from, SDL_Surface *to, const colortable *table, int n, int left,
             int top) {
    area whole = {0, 0, from->w, from->h};
    scalearea(from, to, table, n, left, top, whole);
}

void scalearea(SDL_Surface *from, SDL_Surface *to, const colortable *table, int n, int left,
               int top, const area &a) {
    const int bytes = table->bytes;
    const Uint32 *pixel = table->pixel;
    // Bytes in one scaled row of the area: 16 pixels at 3x in a 4-byte window make 192.
    const size_t rowbytes = (size_t)a.w * n * bytes;
    const int end = a.y + a.h;
    if (table->same && n == 1) {
        for (int y = a.y; y < end; y++) {
            // The table can be the identity only with 2 bytes a pixel, hence the fixed factor of
            // 2.
            memcpy((Uint8 *)to->pixels + (top + y) * to->pitch + (left + a.x) * 2,
                   row16(from, y) + a.x, rowbytes);
        }
        return;
    }
    for (int y = a.y; y < end; y++) {
        const Uint16 *source = row16(from, y) + a.x;
        // The margins are in window pixels and are not scaled, while the area's origin is: with
        // left 10, a.x 16 and n 2 the row starts at window column 42.
        Uint8 *first = (Uint8 *)to->pixels + (top + y * n) * to->pitch + (left + a.x * n) * bytes;
        if (bytes == 4) {
            Uint32 *out = (Uint32 *)first;
            for (int x = 0; x < a.w; x++) {
                Uint32 p = pixel[source[x]];
                for (int k = 0; k < n; k++) {
                    *out++ = p;
                }
            }
        } else if (bytes == 2) {
            Uint16 *out = (Uint16 *)first;
            for (int x = 0; x < a.w; x++) {
                Uint16 p = (Uint16)pixel[source[x]];
                for (int k = 0; k < n; k++) {
                    *out++ = p;
                }
            }
        } else {
            Uint8 *out = first;
            for (int x = 0; x < a.w; x++) {
                Uint32 p = pixel[source[x]];
                for (int k = 0; k < n; k++) {
                    *out++ = (Uint8)p;
                    *out++ = (Uint8)(p >> 8);
                    *out++ = (Uint8)(p >> 16);
                }
            }
        }
        /* The other rows of the block are copies of the first. */
        for (int k = 1; k < n; k++) {
            // Only the area's own bytes are copied, so whatever lies beside it in the window stays
            // untouched.
            memcpy(first + k * to->pitch, first, rowbytes);
        }
    }
}

namespace {

/* Which tiles of a row differ, bit i for tile i. */
unsigned long tilesdiffering(const Uint16 *row, const Uint16 *kept, int w, int tile) {
    const size_t rowbytes = (size_t)w * 2;
    // One compare settles an unchanged row before any tile is looked at.
    if (memcmp(row, kept, rowbytes) == 0) {
        return 0;
    }
    /* A tile of 16 pixels, a word at a time. */
    const int WORD = (int)sizeof(unsigned long), TILEBYTES = 32;
    unsigned long tiles = 0;
    int x = 0, i = 0;
    if (tile * 2 == TILEBYTES) {
        for (; x + tile <= w; x += tile, i++) {
            const Uint8 *a = (const Uint8 *)(row + x);
            const Uint8 *b = (const Uint8 *)(kept + x);
            unsigned long d = 0;
            for (int k = 0; k < TILEBYTES; k += WORD) {
                unsigned long u, v;
                // Pixel rows are only sure to be aligned for 16-bit values, so memcpy loads the
                // word instead of a pointer cast.
                memcpy(&u, a + k, WORD);
                memcpy(&v, b + k, WORD);
                d |= u ^ v;
            }
            if (d != 0) {
                tiles |= 1ul << i;
            }
        }
    }
    // Takes the narrower tile at the right edge, or the whole row when tiles are wider than 16
    // pixels.
    for (; x < w; x += tile, i++) {
        int n = w - x < tile ? w - x : tile;
        if (memcmp(row + x, kept + x, (size_t)n * 2) != 0) {
            tiles |= 1ul << i;
        }
    }
    return tiles;
}

} // namespace

int areastoshow(SDL_Surface *picture, Uint16 *kept, int *keeping, area *out, int most) {
    if (*keeping) {
        return changedareas(picture, kept, out, most);
    }
    for (int y = 0; y < picture->h; y++) {
        // The kept copy is packed, w values to a row, while the surface may be padded, so the rows
        // are copied one at a time.
        memcpy(kept + y * picture->w, row16(picture, y), (size_t)picture->w * 2);
    }
    *keeping = 1;
    area whole = {0, 0, picture->w, picture->h};
    out[0] = whole;
    return 1;
}

void joinarea(area *into, const area &a) {
    // Both far edges are worked out before x and y move, since the old width counts from the old
    // x. Joining x 0, w 16 with x 48, w 16 gives x 0, w 64.
    int right = into->x + into->w > a.x + a.w ? into->x + into->w : a.x + a.w;
    int under = into->y + into->h > a.y + a.h ? into->y + into->h : a.y + a.h;
    into->x = into->x < a.x ? into->x : a.x;
    into->y = into->y < a.y ? into->y : a.y;
    into->w = right - into->x;
    into->h = under - into->y;
}

int changedareas(SDL_Surface *picture, Uint16 *kept, area *out, int most) {
    /* A few pixels more than changed cost less than one more rectangle to
     * send: runs of changed tiles one tile apart are one area. */
    const int TILE = 16, JOIN = 2;
    const int w = picture->w, h = picture->h;
    const int bits = (int)sizeof(unsigned long) * 8;
    int tile = TILE;
    // Each tile of a row needs its own bit. A row 1024 pixels wide has 64 tiles of 16; with 32-bit
    // words the width doubles to 32 pixels, giving 32 tiles. The bands stay 16 rows high.
    while ((w + tile - 1) / tile > bits) {
        tile *= 2;
    }
    const int tiles = (w + tile - 1) / tile;
    int count = 0;
    for (int top = 0; top < h; top += TILE) {
        int bottom = top + TILE < h ? top + TILE : h;
        unsigned long changed = 0;
        int first = -1, last = -1;
        for (int y = top; y < bottom; y++) {
            unsigned long row = tilesdiffering(row16(picture, y), kept + y * w, w, tile);
            if (row != 0) {
                // The copy is brought up to date at once, so a second call on the same picture
                // reports nothing.
                memcpy(kept + y * w, row16(picture, y), (size_t)w * 2);
                changed |= row;
                // These rows are shared by all areas of the band, even if a given tile changed in
                // only some of them.
                first = first < 0 ? y : first;
                last = y;
            }
        }
        for (int i = 0; i < tiles;) {
            if (!((changed >> i) & 1)) {
                i++;
                continue;
            }
            int end = i + 1;
            for (;;) {
                while (end < tiles && ((changed >> end) & 1)) {
                    end++;
                }
                int next = end;
                while (next < tiles && !((changed >> next) & 1)) {
                    next++;
                }
                // With tiles 3 and 5 changed, end is 4 and next is 5, a gap of 1, so they become
                // one area. With 3 and 6 the gap is 2 and they stay apart.
                if (next < tiles && next - end < JOIN) {
                    end = next;
                } else {
                    break;
                }
            }
            // The last tile may reach past the picture: at a width of 40, a run ending with tile 2
            // stops at 40, not 48.
            area a = {i * tile, first, (end * tile < w ? end * tile : w) - i * tile,
                      last + 1 - first};
            // With room for at least one area, the other branch is reached only once out holds an
            // area to grow.
            if (count < most) {
                out[count++] = a;
            } else {
                /* Out of room: the last area grows to take this one in. */
                joinarea(&out[count - 1], a);
            }
            i = end;
        }
    }
    return count;
}
