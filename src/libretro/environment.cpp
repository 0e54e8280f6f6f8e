/* The environment the core's SDL and FreeType see, instead of the
 * frontend's (tools/libretro-deps.sh points their getenv here): SDL's dummy
 * video driver, which draws in memory for the core to hand the picture
 * over, and nothing else. */
#include <stddef.h>
#include <string.h>

extern "C" char *torvanel_getenv(const char *name) {
    static char driver[] = "dummy";
    return strcmp(name, "SDL_VIDEODRIVER") == 0 ? driver : NULL;
}
