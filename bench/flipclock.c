/* LD_PRELOAD shim for the pace benchmark: appends the time of every
 * presented frame (SDL_Flip), in nanoseconds of CLOCK_MONOTONIC, to the
 * file named by FLIPCLOCK. Works on either SDL 1.2 runtime. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef int (*flipfn)(void *);

int SDL_Flip(void *screen) {
    static flipfn real;
    static int fd = -2;
    if (real == NULL) {
        real = (flipfn)dlsym(RTLD_NEXT, "SDL_Flip");
    }
    int result = real(screen);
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
    return result;
}
