/* A Linux desktop: the keyboard or the player's own pad stands in for the
 * handheld's, the pace is 60 polls per second, the picture is shown in a
 * window scaled up or fullscreen, and runs can be recorded and played back.
 * Each of those lives in a file of its own beside this one; this file only
 * answers what the seam asks. */
#include "platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "SDL_ttf.h"

#include "events.h"
#include "folders.h"
#include "font.h"
#include "keys.h"
#include "messages.h"
#include "pacedpoll.h"
#include "pad.h"
#include "record.h"
#include "settings.h"
#include "signals.h"
#include "state.h"
#include "window.h"

namespace {

options opts;
settings prefs;      /* torvanel.conf */
windowstate kept;    /* torvanel.state */
std::string padfrom; /* what chose the pad's layout, for --pads */
int keysshown = 0;   /* the keys are said on the terminal at start */

/* The settings file stands where the command line says nothing; the pad's
 * layout it chooses is taken as --pad or --pad-map would be. */
void takesettings() {
    readsettings(settingsfile(), &prefs);
    if (opts.pad != PADLAYOUT_AUTO || opts.padmap != NULL) {
        return;
    }
    if (prefs.pad != PADLAYOUT_AUTO || !prefs.padmap.empty()) {
        opts.pad = prefs.pad;
        opts.padmap = prefs.padmap.empty() ? NULL : prefs.padmap.c_str();
        padfrom = settingsfile();
    }
}

/* The command line first, then the settings, then the window as it was
 * left, then --default-scale, then the game's own 320x240 window. */
windowchoice choosewindow() {
    windowchoice c;
    c.scale = 1;
    c.width = 0;
    c.height = 0;
    c.said = 1;
    if (opts.scalegiven) {
        c.scale = opts.scale;
    } else if (prefs.scale != UNSET) {
        c.scale = prefs.scale;
    } else if (kept.width > 0) {
        c.scale = UNSET;
        c.width = kept.width;
        c.height = kept.height;
        c.said = 0;
    } else if (opts.firstscale >= 0) {
        c.scale = opts.firstscale;
    }
    if (opts.fullscreen || opts.window) {
        c.fullscreen = opts.fullscreen;
    } else if (prefs.fullscreen != UNSET) {
        c.fullscreen = prefs.fullscreen;
    } else {
        c.fullscreen = kept.fullscreen;
    }
    return c;
}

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
    takesettings();
    if (!opts.pads) {
        checkfont(folderfont());
    }
    /* Before any file of the run is made, so none is left unfinished. */
    catchstopsignals();
    /* A malformed mapping is refused before any file of the run is made. */
    startpad(opts);
    if (opts.pads) {
        listpads(padfrom.empty() ? padchosenby() : padfrom);
    }
    startrecording(opts);
    loadstate(statefile(), &kept);
    /* Bad input is refused the same with a display or without one. */
    preparedisplay();
    preparepoll();
    /* Asked before stdout is held back, when it is still the terminal. */
    keysshown = isatty(STDOUT_FILENO) && !replaying();
    holdlibrarytalk();
}

const char *fontfile() {
    return folderfont();
}

unsigned int startseed() {
    return pollseed((unsigned int)time(NULL));
}

SDL_Surface *openscreen() {
    startkeys(prefs);
    if (keysshown) {
        printf("%s", keyssummary(prefs).c_str());
        fflush(stdout);
    }
    std::string title = "TORVANEL (" + keylabel(keysof(prefs, ROLE_LEAVE)[0]) + " leaves)";
    return openwindow(choosewindow(), title);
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
    windowstate now;
    if (windownow(&now) && *statefile() != '\0') {
        savestate(statefile(), now);
    }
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
