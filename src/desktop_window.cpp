/* The window, or the full screen, that shows the game's 320x240 picture:
 * scaled up by a whole number, centred, black around it. */
#include "desktop.h"

#include <stdio.h>

#include "picture.h"
#include "screenshot.h"

namespace {

const int WIDTH = 320;
const int HEIGHT = 240;

SDL_Surface *picture = NULL; /* what the game draws on and presents */
SDL_Surface *video = NULL;   /* the window or the full screen */
int scale = 1;               /* of the window */
int fullscreen = 0;
int desktopw = 0, desktoph = 0;
int shown = 1, left = 0, top = 0; /* how the picture sits in `video` */

/* Sets the window or fullscreen mode and places the picture in it, as large
 * as whole pixels allow, centred, black around. */
int setmode() {
    SDL_Surface *mode;
    if (fullscreen) {
        int w = desktopw > 0 ? desktopw : WIDTH * scale;
        int h = desktoph > 0 ? desktoph : HEIGHT * scale;
        mode = SDL_SetVideoMode(w, h, 16, SDL_SWSURFACE | SDL_FULLSCREEN);
    } else {
        mode = SDL_SetVideoMode(WIDTH * scale, HEIGHT * scale, 16, SDL_SWSURFACE);
    }
    if (mode == NULL) {
        return 0;
    }
    video = mode;
    shown = video->w / WIDTH < video->h / HEIGHT ? video->w / WIDTH : video->h / HEIGHT;
    if (shown < 1) {
        shown = 1;
    }
    left = (video->w - WIDTH * shown) / 2;
    top = (video->h - HEIGHT * shown) / 2;
    SDL_FillRect(video, NULL, SDL_MapRGB(video->format, 0, 0, 0));
    SDL_Flip(video);
    return 1;
}

/* Shows the picture scaled up in its place. */
void present() {
    if (SDL_MUSTLOCK(video) && SDL_LockSurface(video) != 0) {
        return;
    }
    scaleup(picture, video, shown, left, top);
    if (SDL_MUSTLOCK(video)) {
        SDL_UnlockSurface(video);
    }
    SDL_UpdateRect(video, left, top, WIDTH * shown, HEIGHT * shown);
}

} // namespace

SDL_Surface *openwindow(int wanted, int full) {
    SDL_WM_SetCaption("TORVANEL", "TORVANEL");
    /* Only before the first mode set does SDL tell the desktop's size. */
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info != NULL) {
        desktopw = info->current_w;
        desktoph = info->current_h;
    }
    scale = wanted;
    if (scale == 0) {
        scale = defaultscale(desktopw, desktoph);
    }
    fullscreen = full;

    if (scale == 1 && !fullscreen) {
        video = SDL_SetVideoMode(WIDTH, HEIGHT, 16, 0);
        picture = video;
        return picture;
    }
    /* SDL's 16-bit layout, the one the plain 320x240 mode has. */
    picture = SDL_CreateRGBSurface(SDL_SWSURFACE, WIDTH, HEIGHT, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (picture == NULL) {
        return NULL;
    }
    if (!setmode() && fullscreen) {
        fprintf(stderr, "torvanel: cannot go fullscreen: %s\n", SDL_GetError());
        fullscreen = 0;
        setmode();
    }
    if (video == NULL) {
        char what[80];
        snprintf(what, sizeof what, "cannot open a %dx%d window", WIDTH * scale, HEIGHT * scale);
        fail(what, SDL_GetError());
    }
    return picture;
}

void showpicture(SDL_Surface *screen) {
    if (picture == video || screen != picture) {
        SDL_Flip(screen);
        return;
    }
    present();
}

void togglefullscreen() {
    if (picture == video) {
        /* The game holds this surface, so it must survive: SDL shows it
         * centred or scaled on a black screen. */
        if (SDL_WM_ToggleFullScreen(video)) {
            fullscreen = !fullscreen;
        } else {
            fprintf(stderr, "torvanel: fullscreen is not available at --scale 1 here\n");
        }
        return;
    }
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
