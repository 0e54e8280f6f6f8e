/* A Linux desktop: the keyboard stands in for the pad, window events are
 * drained so a close request is never lost, and the pace is 60 frames per
 * second. The picture is shown scaled up by a whole number, in a window or
 * fullscreen; runs can be recorded and played back. */
#include "platform.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "SDL_ttf.h"

#include "desktop_folders.h"
#include "options.h"
#include "picture.h"
#include "replay.h"

namespace {

const int BUTTONS = 19;
const int FRAMESPERSECOND = 60;
const Uint32 GIVEUPMS = 250; /* this far behind, start the pace afresh */
const int WIDTH = 320;
const int HEIGHT = 240;
const unsigned long EXITCHORD = (1ul << 10) | (1ul << 11);

/* Keys held for each pad button. Escape is L and R at once, the exit chord. */
const SDLKey NOKEY = SDLK_UNKNOWN;
const SDLKey KEYS[BUTTONS][2] = {
    {SDLK_UP, NOKEY},             /* 0: thrust up */
    {NOKEY, NOKEY},               /* 1 */
    {NOKEY, NOKEY},               /* 2 */
    {NOKEY, NOKEY},               /* 3 */
    {SDLK_DOWN, NOKEY},           /* 4: thrust down */
    {NOKEY, NOKEY},               /* 5 */
    {NOKEY, NOKEY},               /* 6 */
    {NOKEY, NOKEY},               /* 7 */
    {SDLK_RETURN, SDLK_KP_ENTER}, /* 8: START */
    {SDLK_p, NOKEY},              /* 9: SELECT */
    {SDLK_LSHIFT, SDLK_ESCAPE},   /* 10: L */
    {SDLK_RSHIFT, SDLK_ESCAPE},   /* 11: R */
    {SDLK_LEFT, NOKEY},           /* 12: left base */
    {SDLK_RIGHT, NOKEY},          /* 13: right base */
    {SDLK_a, NOKEY},              /* 14: aim up */
    {SDLK_z, NOKEY},              /* 15: aim down */
    {NOKEY, NOKEY},               /* 16 */
    {NOKEY, NOKEY},               /* 17 */
    {NOKEY, NOKEY},               /* 18 */
};

options opts;
int closing = 0;        /* the window was closed, or the process told to stop */
unsigned long held = 0; /* keys (or the replay) at the last poll, bit n for button n */
unsigned long seen = 0; /* what the game has read held since then, pad included */
int polled = 0;         /* seen belongs to a poll not yet recorded */

/* A Return or keypad Enter pressed with Alt toggles fullscreen and is not
 * START for as long as it stays down. A mode switch makes SDL drop and then
 * re-learn the keys held, with a release in between that never happened, so
 * only a poll that sees the key up once the switch has settled ends it. */
const Uint32 SETTLEMS = 500;
int swallowed[2] = {0, 0};
Uint32 toggledat = 0;

int replaying = 0;
replay recording;
replayplayer player;
replaywriter recorder;
FILE *framelog = NULL;

SDL_Surface *picture = NULL; /* what the game draws on and presents */
SDL_Surface *video = NULL;   /* the window or the full screen */
int scale = 1;               /* of the window */
int fullscreen = 0;
int desktopw = 0, desktoph = 0;
int shown = 1, left = 0, top = 0; /* how the picture sits in `video` */

int paced = 0;
Uint32 origin = 0; /* time of the pace's last whole second */
Uint32 ticks = 0;  /* polls since origin */

/* Deadlines follow from the previous ones, not from "now", so the pace
 * does not drift; sleeping, never spinning, keeps an idle game cheap. */
void waitframe() {
    Uint32 now = SDL_GetTicks();
    if (!paced) {
        paced = 1;
        origin = now;
        ticks = 0;
        return;
    }
    ticks++;
    if (ticks == FRAMESPERSECOND) {
        origin += 1000;
        ticks = 0;
    }
    Uint32 deadline = origin + ticks * 1000 / FRAMESPERSECOND;
    Sint32 ahead = (Sint32)(deadline - now);
    if (ahead > 0) {
        SDL_Delay((Uint32)ahead);
    } else if ((Uint32)-ahead > GIVEUPMS) {
        /* Suspended or stalled: rushing to catch up would be unplayable. */
        origin = now;
        ticks = 0;
    }
}

/* Two names for one file: the same text, or the same file on disk. */
int samefile(const char *a, const char *b) {
    if (a == NULL || b == NULL) {
        return 0;
    }
    struct stat sa, sb;
    return strcmp(a, b) == 0 || (stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
                                 sa.st_ino == sb.st_ino);
}

void refuse(const std::string &why) {
    fprintf(stderr, "torvanel: %s\n", why.c_str());
    exit(2);
}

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

void screenshot() {
    std::string name, error;
    if (savescreenshot(picture, ".", &name, &error)) {
        printf("torvanel: saved %s\n", name.c_str());
        fflush(stdout);
    } else {
        fprintf(stderr, "torvanel: no screenshot: %s\n", error.c_str());
    }
}

int enterkey(SDLKey key) {
    return key == SDLK_RETURN ? 0 : key == SDLK_KP_ENTER ? 1 : -1;
}

void drainevents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closing = 1;
        } else if (event.type == SDL_KEYDOWN) {
            int enter = enterkey(event.key.keysym.sym);
            if (event.key.keysym.sym == SDLK_F12) {
                screenshot();
            } else if (enter >= 0 && (event.key.keysym.mod & KMOD_ALT)) {
                swallowed[enter] = 1;
                togglefullscreen();
                toggledat = SDL_GetTicks();
            }
        }
    }
}

/* The pad's buttons as the keys stand; the joystick is read where the game
 * reads a button. */
unsigned long keybuttons() {
    Uint8 *keys = SDL_GetKeyState(NULL);
    const SDLKey enters[2] = {SDLK_RETURN, SDLK_KP_ENTER};
    for (int i = 0; i < 2; i++) {
        if (swallowed[i] && !keys[enters[i]] && SDL_GetTicks() - toggledat > SETTLEMS) {
            swallowed[i] = 0;
        }
    }
    unsigned long state = 0;
    for (int button = 0; button < BUTTONS; button++) {
        int on = 0;
        for (int i = 0; i < 2; i++) {
            SDLKey key = KEYS[button][i];
            int enter = enterkey(key);
            if (key != NOKEY && keys[key] && !(enter >= 0 && swallowed[enter])) {
                on = 1;
            }
        }
        if (on) {
            state |= 1ul << button;
        }
    }
    return state;
}

} // namespace

void startplatform(int argc, char *argv[]) {
    std::string error;
    switch (parseoptions(argc, argv, &opts, &error)) {
    case OPTIONS_HELP:
        fputs(optionsusage(), stdout);
        exit(0);
    case OPTIONS_BAD:
        refuse(error);
        break;
    case OPTIONS_RUN:
        break;
    }
    settlefolder(&opts);
    if (opts.replay != NULL) {
        if (!loadreplay(opts.replay, &recording, &error)) {
            refuse(error);
        }
        player.load(recording);
        replaying = 1;
    }
    if (samefile(opts.framelog, opts.replay) || samefile(opts.framelog, opts.record)) {
        refuse(std::string("--frame-log would overwrite ") + opts.framelog);
    }
    if (opts.framelog != NULL) {
        framelog = fopen(opts.framelog, "w");
        if (framelog == NULL) {
            refuse(std::string("cannot write the frame log ") + opts.framelog + ": " +
                   strerror(errno));
        }
        /* Line by line, so a script can follow a live run. */
        setvbuf(framelog, NULL, _IOLBF, 0);
    }
    if (opts.record != NULL && !recorder.open(opts.record, &error)) {
        refuse(error);
    }
}

const char *fontfile() {
    return folderfont();
}

unsigned int startseed() {
    unsigned int seed = replaying ? (unsigned int)recording.seed : (unsigned int)time(NULL);
    recorder.start(seed);
    return seed;
}

SDL_Surface *openscreen() {
    SDL_WM_SetCaption("TORVANEL", "TORVANEL");
    /* Only before the first mode set does SDL tell the desktop's size. */
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info != NULL) {
        desktopw = info->current_w;
        desktoph = info->current_h;
    }
    scale = opts.scale;
    if (scale == 0) {
        scale = defaultscale(desktopw, desktoph);
    }
    fullscreen = opts.fullscreen;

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

/* A poll is recorded once the game has read what it wanted of it: buttons it
 * never read cannot matter to a replay. */
void recordpoll() {
    if (polled) {
        recorder.add(seen);
        polled = 0;
    }
}

void updatepad(SDL_Joystick *) {
    recordpoll();
    if (!(replaying && opts.fast)) {
        waitframe();
    }
    drainevents();
    SDL_JoystickUpdate();
    unsigned long state = 0;
    if (!replaying) {
        state = keybuttons();
    } else if (!player.next(&state)) {
        /* The recording is over: the exit chord ends a game and the program. */
        state = EXITCHORD;
    }
    /* A closed window ends the game the way L + R does, score saved; the
     * recording keeps it that way, so the run plays back the same. */
    if (closing) {
        state |= EXITCHORD;
    }
    held = state;
    seen = state;
    polled = 1;
}

int readbutton(SDL_Joystick *joy, int button) {
    int pad = !replaying && joy != NULL && SDL_JoystickGetButton(joy, button);
    if (button < 0 || button >= BUTTONS) {
        return pad ? 1 : 0;
    }
    if (pad) {
        seen |= 1ul << button;
    }
    return pad || (held >> button) & 1 ? 1 : 0;
}

void flipscreen(SDL_Surface *screen) {
    if (framelog != NULL && (!SDL_MUSTLOCK(screen) || SDL_LockSurface(screen) == 0)) {
        fprintf(framelog, "%08lx\n", picturecrc(screen));
        if (SDL_MUSTLOCK(screen)) {
            SDL_UnlockSurface(screen);
        }
    }
    if (picture == video || screen != picture) {
        SDL_Flip(screen);
        return;
    }
    present();
}

/* The game is over and SDL released; a recording or log that could not be
 * written is a failed run. */
void handback() {
    recordpoll();
    std::string error;
    int ok = recorder.finish(&error);
    if (!ok) {
        fprintf(stderr, "torvanel: %s\n", error.c_str());
    }
    if (framelog != NULL) {
        int written = !ferror(framelog);
        if (fclose(framelog) != 0 || !written) {
            fprintf(stderr, "torvanel: cannot write the frame log %s\n", opts.framelog);
            ok = 0;
        }
        framelog = NULL;
    }
    if (!ok) {
        exit(1);
    }
}

void fail(const char *what, const char *why) {
    fprintf(stderr, "torvanel: %s: %s\n", what, why);
    recorder.discard();
    if (framelog != NULL) {
        fclose(framelog);
        framelog = NULL;
    }
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    SDL_Quit();
    exit(1);
}
