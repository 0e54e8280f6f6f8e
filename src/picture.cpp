/*
 * Enlarges 16-bit surfaces by a whole factor and computes CRC-32 over plain bytes or a surface's
 * pixel values. Both checksum functions share one 256-entry table, built by whichever runs first.
 * Rows are found through each surface's pitch, so padding at a row's end is never summed or
 * copied.
 */
#include "picture.h"

#include <string.h>

namespace {

Uint16 *row16(SDL_Surface *s, int y) {
    return (Uint16 *)((Uint8 *)s->pixels + y * s->pitch);
}

unsigned long crctable[256];
int crcready = 0;

void makecrctable() {
    for (unsigned long n = 0; n < 256; n++) {
        unsigned long c = n;
        for (int k = 0; k < 8; k++) {
            // The lowest bit leaves first, and the polynomial is folded in when that bit was 1.
            // For n = 128, seven plain shifts give 1 and the eighth step gives 0xEDB88320.
            c = (c & 1) ? 0xEDB88320ul ^ (c >> 1) : c >> 1;
        }
        crctable[n] = c;
    }
    crcready = 1;
}

} // namespace
void scaleup(SDL_Surface *from, SDL_Surface *to, int n, int left, int top) {
    for (int y = 0; y < from->h; y++) {
        const Uint16 *source = row16(from, y);
        Uint16 *first = row16(to, top + y * n) + left;
        Uint16 *out = first;
        for (int x = 0; x < from->w; x++) {
            Uint16 pixel = source[x];
            for (int k = 0; k < n; k++) {
                *out++ = pixel;
            }
        }
        /* The other rows of the block are copies of the first. */
        size_t bytes = (size_t)from->w * n * sizeof(Uint16);
        for (int k = 1; k < n; k++) {
            memcpy(row16(to, top + y * n + k) + left, first, bytes);
        }
    }
}

unsigned long updatecrc(unsigned long crc, const void *bytes, size_t size) {
    if (!crcready) {
        makecrctable();
    }
    const unsigned char *p = (const unsigned char *)bytes;
    // Undoes the inversion that ended the previous call, so data may come in pieces; 0 becomes the
    // all-ones start.
    unsigned long c = crc ^ 0xFFFFFFFFul;
    for (size_t i = 0; i < size; i++) {
        c = crctable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    }
    return (c ^ 0xFFFFFFFFul) & 0xFFFFFFFFul;
}

unsigned long picturecrc(SDL_Surface *picture) {
    if (!crcready) {
        makecrctable();
    }
    /* Low byte first, whatever the machine's own order. */
    unsigned long c = 0xFFFFFFFFul;
    for (int y = 0; y < picture->h; y++) {
        const Uint16 *pixels = row16(picture, y);
        for (int x = 0; x < picture->w; x++) {
            c = crctable[(c ^ pixels[x]) & 0xFF] ^ (c >> 8);
            c = crctable[(c ^ (pixels[x] >> 8)) & 0xFF] ^ (c >> 8);
        }
    }
    return (c ^ 0xFFFFFFFFul) & 0xFFFFFFFFul;
}
