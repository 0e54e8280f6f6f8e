/* The pictures' fingerprint, zlib's CRC-32 as libdeflate computes it: many
 * bytes a step (carry-less multiplication where the processor has it), so a
 * frame log costs a few per cent of a frame, not a whole one. */
#include "picture.h"

#include <libdeflate.h>

unsigned long updatecrc(unsigned long crc, const void *bytes, size_t size) {
    return libdeflate_crc32((uint32_t)crc, bytes, size);
}

unsigned long picturecrc(SDL_Surface *picture) {
    const size_t rowbytes = (size_t)picture->w * 2;
    uint32_t crc = 0;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    /* The pixels lie low byte first already: the rows as they are, all in
     * one go when nothing pads them. */
    if ((size_t)picture->pitch == rowbytes) {
        return libdeflate_crc32(0, picture->pixels, rowbytes * picture->h);
    }
    for (int y = 0; y < picture->h; y++) {
        crc = libdeflate_crc32(crc, (const Uint8 *)picture->pixels + y * picture->pitch, rowbytes);
    }
#else
    Uint8 swapped[512];
    for (int y = 0; y < picture->h; y++) {
        const Uint16 *row = (const Uint16 *)((const Uint8 *)picture->pixels + y * picture->pitch);
        for (int x = 0; x < picture->w;) {
            size_t n = 0;
            for (; x < picture->w && n < sizeof swapped; x++, n += 2) {
                swapped[n] = (Uint8)row[x];
                swapped[n + 1] = (Uint8)(row[x] >> 8);
            }
            crc = libdeflate_crc32(crc, swapped, n);
        }
    }
#endif
    return crc;
}
