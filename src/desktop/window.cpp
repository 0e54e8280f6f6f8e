/* The window, or the full screen, that shows the game's 320x240 picture:
 * scaled up by a whole number, centred, black around it. */
#include "desktop.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "picture.h"
#include "screenshot.h"

namespace {

const int WIDTH = 320;
const int HEIGHT = 240;

SDL_Surface *picture = NULL; /* what the game draws on and presents, RGB565 */
SDL_Surface *video = NULL;   /* the window or the full screen */
colortable colors;           /* the picture's pixels in `video`'s format */
int depth = 16;              /* bits per pixel of `video` */
int scale = 1;               /* of the window */
int fullscreen = 0;
int desktopw = 0, desktoph = 0;
int shown = 1, left = 0, top = 0; /* how the picture sits in `video` */
Uint16 kept[WIDTH * HEIGHT];      /* the picture as `video` shows it */
int keeping = 0;                  /* `kept` is that; else all of it is shown anew */

/* Sets the window or fullscreen mode and places the picture in it, as large
 * as whole pixels allow, centred, black around. */
int setmode() {
    SDL_Surface *mode;
    if (fullscreen) {
        int w = desktopw > 0 ? desktopw : WIDTH * scale;
        int h = desktoph > 0 ? desktoph : HEIGHT * scale;
        mode = SDL_SetVideoMode(w, h, depth, SDL_SWSURFACE | SDL_FULLSCREEN);
    } else {
        mode = SDL_SetVideoMode(WIDTH * scale, HEIGHT * scale, depth, SDL_SWSURFACE);
    }
    if (mode == NULL) {
        return 0;
    }
    video = mode;
    if (!makecolortable(video->format, &colors)) {
        SDL_SetError("no colour conversion to a %d-bit window", video->format->BitsPerPixel);
        return 0;
    }
    shown = video->w / WIDTH < video->h / HEIGHT ? video->w / WIDTH : video->h / HEIGHT;
    if (shown < 1) {
        shown = 1;
    }
    left = (video->w - WIDTH * shown) / 2;
    top = (video->h - HEIGHT * shown) / 2;
    SDL_FillRect(video, NULL, SDL_MapRGB(video->format, 0, 0, 0));
    SDL_Flip(video);
    keeping = 0;
    return 1;
}

/* Shows the picture scaled up in its place, converted on the way. Only the
 * rows that changed are converted and sent to the display (none on the
 * title screen, which is drawn the same at every pass), unless the window
 * has the picture's own layout at 1x, where copying them all costs no more
 * than comparing. */
void present() {
    const int MOST = 16;
    int first[MOST] = {0}, end[MOST] = {HEIGHT}, bands = 1;
    if (colors.same && shown == 1) {
        keeping = 0;
    } else if (keeping) {
        bands = changedrows(picture, kept, first, end, MOST);
        if (bands == 0) {
            return;
        }
    } else {
        for (int y = 0; y < HEIGHT; y++) {
            memcpy(kept + y * WIDTH, (Uint8 *)picture->pixels + y * picture->pitch, WIDTH * 2);
        }
        keeping = 1;
    }
    if (SDL_MUSTLOCK(video) && SDL_LockSurface(video) != 0) {
        keeping = 0;
        return;
    }
    SDL_Rect rects[MOST];
    for (int i = 0; i < bands; i++) {
        scalerows(picture, video, &colors, shown, left, top, first[i], end[i]);
        rects[i].x = (Sint16)left;
        rects[i].y = (Sint16)(top + first[i] * shown);
        rects[i].w = (Uint16)(WIDTH * shown);
        rects[i].h = (Uint16)((end[i] - first[i]) * shown);
    }
    if (SDL_MUSTLOCK(video)) {
        SDL_UnlockSurface(video);
    }
    SDL_UpdateRects(video, bands, rects);
}

/* The drivers that show a window on a desktop; SDL falls back on others
 * (ASCII art in the terminal, or nothing at all) when there is none. */
int showsawindow(const char *driver) {
    return strcmp(driver, "x11") == 0 || strcmp(driver, "wayland") == 0 ||
           strcmp(driver, "dga") == 0;
}

const char NODISPLAY[] = "no display to open a window on";

int isset(const char *name) {
    const char *value = getenv(name);
    return value != NULL && *value != '\0';
}

} // namespace

void preparedisplay() {
    if (!isset("SDL_VIDEODRIVER") && !isset("DISPLAY") && !isset("WAYLAND_DISPLAY")) {
        fprintf(stderr, "torvanel: %s: DISPLAY is not set (SDL_VIDEODRIVER names another driver)\n",
                NODISPLAY);
        exit(1);
    }
    /* Read by SDL2 under sdl12-compat only. Its default draws every frame
     * through OpenGL, which without a GPU is a software rasteriser in this
     * process: ten times the CPU of copying the picture to the X server
     * (docs/benchmarks.md). A player's own choice stands. */
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

SDL_Surface *openwindow(int wanted, int full) {
    char driver[32] = "";
    if (!isset("SDL_VIDEODRIVER") &&
        (SDL_VideoDriverName(driver, sizeof driver) == NULL || !showsawindow(driver))) {
        char why[120];
        const char *x = getenv("DISPLAY");
        snprintf(why, sizeof why, "no X server answers at DISPLAY %s (SDL fell back on \"%s\")",
                 x != NULL ? x : "", driver);
        fail(NODISPLAY, why);
    }
    SDL_WM_SetCaption("TORVANEL", "TORVANEL");
    /* Only before the first mode set does SDL tell the desktop's size and
     * depth. A window of the display's own depth spares SDL converting
     * every pixel at every frame; a palette display (or SDL's dummy driver)
     * gets the 16-bit window, which SDL converts without losing colours. */
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info != NULL) {
        desktopw = info->current_w;
        desktoph = info->current_h;
        if (info->vfmt != NULL && info->vfmt->BitsPerPixel >= 15) {
            depth = info->vfmt->BitsPerPixel;
        }
    }
    scale = wanted;
    if (scale == 0) {
        scale = defaultscale(desktopw, desktoph);
    }
    fullscreen = full;

    /* SDL's 16-bit layout, the one a plain 320x240 16-bit mode has. */
    picture = SDL_CreateRGBSurface(SDL_SWSURFACE, WIDTH, HEIGHT, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (picture == NULL) {
        return NULL;
    }
    int opened = setmode();
    if (!opened && fullscreen) {
        fprintf(stderr, "torvanel: cannot go fullscreen: %s\n", SDL_GetError());
        fullscreen = 0;
        opened = setmode();
    }
    if (!opened) {
        char what[80];
        snprintf(what, sizeof what, "cannot open a %dx%d window", WIDTH * scale, HEIGHT * scale);
        fail(what, SDL_GetError());
    }
    return picture;
}

void showpicture(SDL_Surface *screen) {
    if (screen != picture) {
        SDL_Flip(screen);
        return;
    }
    present();
}

void togglefullscreen() {
    fullscreen = !fullscreen;
    if (!setmode()) {
        fprintf(stderr, "torvanel: cannot switch %s: %s\n",
                fullscreen ? "to fullscreen" : "back to a window", SDL_GetError());
        fullscreen = !fullscreen;
        if (!setmode()) {
            fail("cannot set the video mode again", SDL_GetError());
        }
    }
    /* The game may be paused: show its last picture at once. */
    present();
}

void takescreenshot() {
    std::string name, error;
    if (savescreenshot(picture, ".", &name, &error)) {
        printf("torvanel: saved %s\n", name.c_str());
        fflush(stdout);
    } else {
        fprintf(stderr, "torvanel: no screenshot: %s\n", error.c_str());
    }
}
