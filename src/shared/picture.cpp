#include "picture.h"

#include <string.h>

namespace {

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
            row16(values, y)[x] = (Uint16)(y * 256 + x);
        }
    }
    SDL_Surface *shown = SDL_ConvertSurface(values, format, SDL_SWSURFACE);
    SDL_FreeSurface(values);
    if (shown == NULL) {
        return 0;
    }
    table->bytes = bytes;
    table->same = bytes == 2;
    for (int y = 0; y < 256; y++) {
        const Uint8 *p = (const Uint8 *)shown->pixels + y * shown->pitch;
        for (int x = 0; x < 256; x++, p += bytes) {
            Uint32 pixel;
            if (bytes == 2) {
                pixel = *(const Uint16 *)p;
            } else if (bytes == 3) {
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
    scalerows(from, to, table, n, left, top, 0, from->h);
}

void scalerows(SDL_Surface *from, SDL_Surface *to, const colortable *table, int n, int left,
               int top, int first, int end) {
    const int bytes = table->bytes;
    const Uint32 *pixel = table->pixel;
    const size_t rowbytes = (size_t)from->w * n * bytes;
    if (table->same && n == 1) {
        for (int y = first; y < end; y++) {
            memcpy((Uint8 *)to->pixels + (top + y) * to->pitch + left * 2, row16(from, y),
                   rowbytes);
        }
        return;
    }
    for (int y = first; y < end; y++) {
        const Uint16 *source = row16(from, y);
        Uint8 *first = (Uint8 *)to->pixels + (top + y * n) * to->pitch + left * bytes;
        if (bytes == 4) {
            Uint32 *out = (Uint32 *)first;
            for (int x = 0; x < from->w; x++) {
                Uint32 p = pixel[source[x]];
                for (int k = 0; k < n; k++) {
                    *out++ = p;
                }
            }
        } else if (bytes == 2) {
            Uint16 *out = (Uint16 *)first;
            for (int x = 0; x < from->w; x++) {
                Uint16 p = (Uint16)pixel[source[x]];
                for (int k = 0; k < n; k++) {
                    *out++ = p;
                }
            }
        } else {
            Uint8 *out = first;
            for (int x = 0; x < from->w; x++) {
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
            memcpy(first + k * to->pitch, first, rowbytes);
        }
    }
}

int changedrows(SDL_Surface *picture, Uint16 *kept, int *first, int *end, int most) {
    /* Sending a band costs more than a few rows of it. */
    const int JOIN = 8;
    const int w = picture->w;
    const size_t rowbytes = (size_t)w * 2;
    int bands = 0;
    for (int y = 0; y < picture->h; y++) {
        if (memcmp(row16(picture, y), kept + y * w, rowbytes) == 0) {
            continue;
        }
        memcpy(kept + y * w, row16(picture, y), rowbytes);
        if (bands > 0 && (y - end[bands - 1] < JOIN || bands == most)) {
            end[bands - 1] = y + 1;
        } else {
            first[bands] = y;
            end[bands] = y + 1;
            bands++;
        }
    }
    return bands;
}
