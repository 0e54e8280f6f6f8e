/* LD_PRELOAD shim for the pace benchmark: appends the time of every
 * presented frame (SDL_Flip, SDL_UpdateRect or SDL_UpdateRects called by the program, not
 * by SDL itself), in nanoseconds of CLOCK_MONOTONIC, to the file named by
 * FLIPCLOCK. Works on either SDL 1.2 runtime. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int inside; /* SDL_Flip may update through SDL_UpdateRect */

static void logtime(void) {
    static int fd = -2;
    if (fd == -2) {
        const char *path = getenv("FLIPCLOCK");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    }
    if (fd >= 0) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t ns = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
        if (write(fd, &ns, sizeof ns) != (ssize_t)sizeof ns) {
            fd = -1;
        }
    }
}

int SDL_Flip(void *screen) {
    static int (*real)(void *);
    if (real == NULL) {
        real = (int (*)(void *))dlsym(RTLD_NEXT, "SDL_Flip");
    }
    inside++;
    int result = real(screen);
    if (--inside == 0) {
        logtime();
    }
    return result;
}

void SDL_UpdateRect(void *screen, int32_t x, int32_t y, uint32_t w, uint32_t h) {
    static void (*real)(void *, int32_t, int32_t, uint32_t, uint32_t);
    if (real == NULL) {
        real = (void (*)(void *, int32_t, int32_t, uint32_t, uint32_t))dlsym(RTLD_NEXT,
                                                                             "SDL_UpdateRect");
    }
    inside++;
    real(screen, x, y, w, h);
    if (--inside == 0) {
        logtime();
    }
}

void SDL_UpdateRects(void *screen, int n, void *rects) {
    static void (*real)(void *, int, void *);
    if (real == NULL) {
        real = (void (*)(void *, int, void *))dlsym(RTLD_NEXT, "SDL_UpdateRects");
    }
    inside++;
    real(screen, n, rects);
    if (--inside == 0) {
        logtime();
    }
}
