/* A Linux desktop: the keyboard or the player's own pad stands in for the
 * handheld's, the pace is 60 polls per second, the picture is shown in a
 * window scaled up or fullscreen, and runs can be recorded and played back.
 * Each of those lives in its own desktop_*.cpp; this file only answers what
 * the seam asks. */
#include "platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "SDL_ttf.h"

#include "desktop.h"
#include "options.h"
#include "pace.h"

namespace {

options opts;
unsigned long held = 0; /* the buttons at the last poll, bit n for button n */
unsigned long seen = 0; /* what the game has read held since then, pad included */
int closed = 0;         /* a close request came: the exit chord alone is held */

} // namespace

void startplatform(int argc, char *argv[]) {
    std::string error;
    switch (parseoptions(argc, argv, &opts, &error)) {
    case OPTIONS_HELP:
        answer(optionsusage());
        break;
    case OPTIONS_BAD:
        refuse(error);
        break;
    case OPTIONS_RUN:
        break;
    }
    /* --version and --where answer here, before any need of a display. */
    settlefolder(&opts);
    /* Before any file of the run is made, so none is left unfinished. */
    catchstopsignals();
    /* A malformed mapping is refused before any file of the run is made. */
    startpad(opts);
    startrecording(opts);
    /* Bad input is refused the same with a display or without one. */
    preparedisplay();
    holdlibrarytalk();
}

const char *fontfile() {
    return folderfont();
}

unsigned int startseed() {
    return recordseed((unsigned int)time(NULL));
}

SDL_Surface *openscreen() {
    return openwindow(opts.scale, opts.fullscreen);
}

void updatepad(SDL_Joystick *joy) {
    if (!(replaying() && opts.fast)) {
        Uint32 wait = pacedelay(SDL_GetTicks());
        if (wait > 0) {
            SDL_Delay(wait);
        }
    }
    pumpevents();
    SDL_JoystickUpdate();
    if (!replaying()) {
        pollpad(joy);
    }
    unsigned long state = recordpoll(seen, heldkeys());
    /* From a close request on, L + R alone is held, keys and pad ignored: a
     * game ends the way L + R ends it, score saved, and every wait for a
     * release ends at once. Held START or SELECT would keep those waits
     * going. The recording keeps it so, and plays back the same. */
    if (closerequested()) {
        closed = 1;
        state = EXITCHORD;
    }
    held = state;
    seen = state;
}

/* The joystick is read here, where the game reads a button, so the pad's
 * reads happen in the game's own order. */
int readbutton(SDL_Joystick *joy, int button) {
    if (button < 0 || button >= BUTTONS) {
        return 0;
    }
    int pad = !replaying() && !closed && padheld(joy, button);
    if (pad) {
        seen |= 1ul << button;
    }
    return pad || (held >> button) & 1 ? 1 : 0;
}

void flipscreen(SDL_Surface *screen) {
    logframe(screen);
    showpicture(screen);
}

/* The game is over and SDL released; a recording or log that could not be
 * written is a failed run. */
void handback() {
    if (!finishrecording(seen)) {
        exit(1);
    }
}

void fail(const char *what, const char *why) {
    /* The libraries are held back only until the window is open: before it,
     * a failure with SDL's video not started is SDL failing to start it. */
    std::string line = librarytalkheld() && !SDL_WasInit(SDL_INIT_VIDEO)
                           ? sdlstartfailure(what, why)
                           : std::string(what) + ": " + why;
    discardrecording();
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    /* What SDL says on its way out (libcaca's terminal codes) goes too. */
    SDL_Quit();
    releaselibrarytalk(0);
    complain(line);
    exit(1);
}
