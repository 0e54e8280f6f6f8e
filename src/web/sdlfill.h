/* Put before everything SDL 1.2's own build for the page compiles (see
 * tools/web-deps.sh). Its header fills 32-bit words with a Duff's device
 * unless the build gives a fill of its own, and a Duff's device is not
 * vectorised: this plain loop is, and fills the same words. It is what most
 * of SDL_FillRect's time goes to, the game clearing its picture every frame. */
#ifndef TORVANEL_SDLFILL_H
#define TORVANEL_SDLFILL_H

#define SDL_memset4(dst, val, len)                                                                 \
    do {                                                                                           \
        Uint32 *fill_at = (Uint32 *)(dst);                                                         \
        Uint32 fill_value = (Uint32)(val);                                                         \
        unsigned fill_count = (unsigned)(len);                                                     \
        unsigned fill_i;                                                                           \
        for (fill_i = 0; fill_i < fill_count; fill_i++) {                                          \
            fill_at[fill_i] = fill_value;                                                          \
        }                                                                                          \
    } while (0)

#endif
