/* The window, or the full screen, that shows the game's 320x240 picture:
 * scaled up by a whole number, centred, black around it. */
#include "window.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "SDL_syswm.h"

/* After the Xlib that SDL_syswm.h brings in. */
#include <X11/Xutil.h>

#include "messages.h"
#include "options.h"
#include "picture.h"
#include "platform.h"
#include "printable.h"
#include "screenshot.h"
#include "settings.h"

namespace {

SDL_Surface *picture = NULL;                       /* what the game draws on and presents, RGB565 */
SDL_Surface *video = NULL;                         /* the window or the full screen */
colortable colors;                                 /* the picture's pixels in `video`'s format */
int depth = 16;                                    /* bits per pixel of `video` */
int windoww = SCREENWIDTH, windowh = SCREENHEIGHT; /* out of fullscreen */
int fullscreen = 0;
int changed = 0; /* by the player, since the window opened */
int desktopw = 0, desktoph = 0;
int shown = 1, left = 0, top = 0;        /* how the picture sits in `video` */
Uint16 kept[SCREENWIDTH * SCREENHEIGHT]; /* the picture as `video` shows it */
int keeping = 0;                         /* `kept` is that; else all of it is shown anew */

int isset(const char *name) {
    const char *value = getenv(name);
    return value != NULL && *value != '\0';
}

/* SDL 1.2 gives a resizable window no smallest size; the window manager is
 * told the picture's own, so that a drag stops there. Xlib is SDL's: it is
 * only looked up, never loaded. */
void setsmallest() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    typedef int (*sethints)(Display *, Window, XSizeHints *);
    typedef int (*flush)(Display *);
    void *x = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    sethints set = x != NULL ? (sethints)dlsym(x, "XSetWMNormalHints") : NULL;
    flush done = x != NULL ? (flush)dlsym(x, "XFlush") : NULL;
    if (set != NULL && done != NULL) {
        XSizeHints hints;
        memset(&hints, 0, sizeof hints);
        hints.flags = PMinSize;
        hints.min_width = SCREENWIDTH;
        hints.min_height = SCREENHEIGHT;
        if (info.info.x11.lock_func != NULL) {
            info.info.x11.lock_func();
        }
        set(info.info.x11.display, info.info.x11.wmwindow, &hints);
        done(info.info.x11.display);
        if (info.info.x11.unlock_func != NULL) {
            info.info.x11.unlock_func();
        }
    }
    if (x != NULL) {
        dlclose(x);
    }
}

/* Sets the window or fullscreen mode and places the picture in it, as large
 * as whole pixels allow, centred, black around. */
int setmode() {
    SDL_Surface *mode;
    if (fullscreen) {
        int w = desktopw > 0 ? desktopw : windoww;
        int h = desktoph > 0 ? desktoph : windowh;
        mode = SDL_SetVideoMode(w, h, depth, SDL_SWSURFACE | SDL_FULLSCREEN);
    } else {
        /* sdl12-compat scales only a window of fixed size: a player who asked
         * it to keeps that window. */
        Uint32 resizable = isset("SDL12COMPAT_WINDOW_SCALING") ? 0 : SDL_RESIZABLE;
        mode = SDL_SetVideoMode(windoww, windowh, depth, SDL_SWSURFACE | resizable);
    }
    if (mode == NULL) {
        return 0;
    }
    video = mode;
    if (!makecolortable(video->format, &colors)) {
        SDL_SetError("no colour conversion to a %d-bit window", video->format->BitsPerPixel);
        return 0;
    }
    shown = video->w / SCREENWIDTH < video->h / SCREENHEIGHT ? video->w / SCREENWIDTH
                                                             : video->h / SCREENHEIGHT;
    if (shown < 1) {
        shown = 1;
    }
    left = (video->w - SCREENWIDTH * shown) / 2;
    top = (video->h - SCREENHEIGHT * shown) / 2;
    SDL_FillRect(video, NULL, SDL_MapRGB(video->format, 0, 0, 0));
    SDL_Flip(video);
    if (!fullscreen && (video->flags & SDL_RESIZABLE)) {
        setsmallest();
    }
    keeping = 0;
    return 1;
}

/* Shows the picture scaled up in its place, converted on the way. Only the
 * parts that changed are converted and sent to the display (none on the
 * title screen, which is drawn the same at every pass), unless the window
 * has the picture's own layout at 1x, where copying it all costs no more
 * than comparing. */
void present() {
    area areas[MOSTAREAS];
    int count = 1;
    if (colors.same && shown == 1) {
        area whole = {0, 0, SCREENWIDTH, SCREENHEIGHT};
        areas[0] = whole;
        keeping = 0;
    } else if ((count = areastoshow(picture, kept, &keeping, areas, MOSTAREAS)) == 0) {
        return;
    }
    if (SDL_MUSTLOCK(video) && SDL_LockSurface(video) != 0) {
        keeping = 0;
        return;
    }
    SDL_Rect rects[MOSTAREAS];
    for (int i = 0; i < count; i++) {
        const area &a = areas[i];
        scalearea(picture, video, &colors, shown, left, top, a);
        rects[i].x = (Sint16)(left + a.x * shown);
        rects[i].y = (Sint16)(top + a.y * shown);
        rects[i].w = (Uint16)(a.w * shown);
        rects[i].h = (Uint16)(a.h * shown);
    }
    if (SDL_MUSTLOCK(video)) {
        SDL_UnlockSurface(video);
    }
    SDL_UpdateRects(video, count, rects);
}

/* The drivers that show a window on a desktop; SDL falls back on others
 * (ASCII art in the terminal, or nothing at all) when there is none. */
int drivershowswindow(const char *driver) {
    return strcmp(driver, "x11") == 0 || strcmp(driver, "wayland") == 0 ||
           strcmp(driver, "dga") == 0;
}

const char NODISPLAY[] = "no display to open a window on";
int pickedx11 = 0; /* SDL_VIDEODRIVER is ours, not the player's */

/* Never below the picture itself, and never past the screen. */
void fitwindow(int w, int h) {
    if (desktopw > 0 && desktoph > 0) {
        w = w < desktopw ? w : desktopw;
        h = h < desktoph ? h : desktoph;
    }
    windoww = w > SCREENWIDTH ? w : SCREENWIDTH;
    windowh = h > SCREENHEIGHT ? h : SCREENHEIGHT;
}

/* The window of `c`: a scale, the largest that fits, or a kept size. A scale
 * fits where --scale auto would allow it. */
void sizewindow(const windowchoice &c) {
    if (c.scale == UNSET) {
        fitwindow(c.width, c.height);
        return;
    }
    int fits = defaultscale(desktopw, desktoph);
    int n = c.scale == 0 ? fits : c.scale;
    if (c.scale > fits && desktopw > 0 && desktoph > 0) {
        if (c.said) {
            char line[160];
            snprintf(line, sizeof line,
                     "a %dx%d window (scale %d) does not fit the %dx%d screen: %dx%d (scale %d) "
                     "instead",
                     SCREENWIDTH * n, SCREENHEIGHT * n, n, desktopw, desktoph, SCREENWIDTH * fits,
                     SCREENHEIGHT * fits, fits);
            complain(line);
        }
        n = fits;
    }
    windoww = SCREENWIDTH * n;
    windowh = SCREENHEIGHT * n;
}

int driverchosen() {
    return isset("SDL_VIDEODRIVER") && !pickedx11;
}

/* Where SDL looked for a display and found none answering. */
std::string unanswered() {
    const char *x = getenv("DISPLAY");
    if (isset("DISPLAY")) {
        return std::string("no X server answers at DISPLAY ") + x;
    }
    const char *wayland = getenv("WAYLAND_DISPLAY");
    return std::string("no Wayland compositor answers at WAYLAND_DISPLAY ") +
           (wayland != NULL ? wayland : "");
}

} // namespace

void preparedisplay() {
    if (!driverchosen() && !isset("DISPLAY") && !isset("WAYLAND_DISPLAY")) {
        fail(NODISPLAY, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    /* Left to itself, SDL goes on from a display that does not answer to
     * drivers that show no window: libcaca's takes over the terminal (and
     * ends the program when it knows no such terminal), SDL2's Wayland
     * complains on stderr. Where no Wayland compositor is named, or on the
     * classic SDL 1.2, which has none, X is the only display to try.
     * sdl12-compat says 1.2.50 on. */
    int classic = SDL_Linked_Version()->patch < 50;
    if (!driverchosen() && classic && !isset("DISPLAY")) {
        fail(NODISPLAY, "DISPLAY is not set, and the classic SDL 1.2 has no Wayland");
    }
    if (!driverchosen() && (classic || !isset("WAYLAND_DISPLAY"))) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        pickedx11 = 1;
    }
    /* Read by SDL2 under sdl12-compat only. Its default draws every frame
     * through OpenGL, which without a GPU is a software rasteriser in this
     * process: ten times the CPU of copying the picture to the X server
     * (docs/benchmarks.md). A player's own choice stands. */
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

std::string sdlstartfailure(const char *what, const char *why) {
    if (driverchosen()) {
        return std::string(what) + ": " + why;
    }
    return std::string(NODISPLAY) + ": " + unanswered() + " (SDL: " + why + ")";
}

SDL_Surface *openwindow(const windowchoice &c, const std::string &title) {
    char driver[32] = "";
    if (!driverchosen() &&
        (SDL_VideoDriverName(driver, sizeof driver) == NULL || !drivershowswindow(driver))) {
        fail(NODISPLAY, (unanswered() + " (SDL fell back on \"" + driver + "\")").c_str());
    }
    SDL_WM_SetCaption(title.c_str(), "TORVANEL");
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
    sizewindow(c);
    fullscreen = c.fullscreen;

    /* SDL's 16-bit layout, the one a plain 320x240 16-bit mode has. */
    picture = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREENWIDTH, SCREENHEIGHT, 16, 0xF800, 0x07E0,
                                   0x001F, 0);
    if (picture == NULL) {
        return NULL;
    }
    int opened = setmode();
    if (!opened && fullscreen) {
        complain(std::string("cannot go fullscreen: ") + SDL_GetError());
        fullscreen = 0;
        opened = setmode();
    }
    if (!opened) {
        char what[80];
        snprintf(what, sizeof what, "cannot open a %dx%d window", windoww, windowh);
        fail(what, SDL_GetError());
    }
    releaselibrarytalk(1);
    return picture;
}

void presentwindow(SDL_Surface *screen) {
    if (screen != picture) {
        SDL_Flip(screen);
        return;
    }
    present();
}

void switchfullscreen() {
    changed = 1;
    fullscreen = !fullscreen;
    if (!setmode()) {
        complain(std::string("cannot switch ") +
                 (fullscreen ? "to fullscreen" : "back to a window") + ": " + SDL_GetError());
        fullscreen = !fullscreen;
        if (!setmode()) {
            fail("cannot set the video mode again", SDL_GetError());
        }
    }
    /* The game may be paused: show its last picture at once. */
    present();
}

void redrawwindow() {
    if (picture != NULL && video != NULL) {
        keeping = 0;
        present();
    }
}

void resizewindow(int w, int h) {
    if (fullscreen || video == NULL) {
        return;
    }
    int oldw = windoww, oldh = windowh;
    fitwindow(w, h);
    if (video->w == windoww && video->h == windowh) {
        return;
    }
    changed = 1;
    if (!setmode()) {
        char what[80];
        snprintf(what, sizeof what, "cannot make the window %dx%d: ", windoww, windowh);
        complain(what + std::string(SDL_GetError()));
        windoww = oldw;
        windowh = oldh;
        if (!setmode()) {
            fail("cannot set the video mode again", SDL_GetError());
        }
    }
    present();
}

int windownow(windowstate *s) {
    s->width = windoww;
    s->height = windowh;
    s->fullscreen = fullscreen;
    return changed;
}

int windowhidden() {
    return !(SDL_GetAppState() & SDL_APPACTIVE);
}

void takescreenshot() {
    std::string name, error;
    if (savescreenshot(picture, ".", &name, &error)) {
        /* Said in full: an installed game's folder is not where it started. */
        char here[4096];
        if (name[0] != '/' && getcwd(here, sizeof here) != NULL) {
            name = std::string(here) + (strcmp(here, "/") == 0 ? "" : "/") + name;
        }
        printf("torvanel: saved %s\n", printable(name).c_str());
        fflush(stdout);
    } else {
        complain("no screenshot: " + error);
    }
}
