/* A Linux desktop: the keyboard or the player's own pad stands in for the
 * handheld's, the pace is 60 polls per second, the picture is shown in a
 * window scaled up or fullscreen, and runs can be recorded and played back.
 * Each of those lives in a file of its own beside this one; this file only
 * answers what the seam asks. */
#include "platform.h"

#include <stdlib.h>
#include <time.h>

#include "SDL_ttf.h"

#include "desktop.h"
#include "pacedpoll.h"

namespace {

options opts;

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
    checkfont(folderfont());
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
    return pollseed((unsigned int)time(NULL));
}

SDL_Surface *openscreen() {
    startkeys();
    return openwindow(opts.scale, opts.fullscreen);
}

void updatepad(SDL_Joystick *joy) {
    pollbuttons(joy);
}

int readbutton(SDL_Joystick *joy, int button) {
    return polledbutton(joy, button);
}

void flipscreen(SDL_Surface *screen) {
    logframe(screen);
    presentwindow(screen);
}

/* The game is over and SDL released; a recording or log that could not be
 * written is a failed run. */
void handback() {
    if (!finishrecording()) {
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
