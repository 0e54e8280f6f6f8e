/* A web page: the keyboard and the browser's pads stand in for the pad, the
 * pace is 60 polls per second with the browser getting control back at
 * each one, and the picture goes onto the page's canvas. The best score is
 * kept in the browser's storage. There is no menu to go back to.
 *
 * For the tests the page can play a recorded run instead (?replay=URL,
 * &fast=1 without pacing) and hand the CRC of every picture it presents,
 * and the score file the run leaves, to the page's script; ?crc=1 does the
 * same for a player's game, with the buttons seen at every poll. */
#include "platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include <emscripten.h>

#include "SDL_ttf.h"

#include "gamefiles.h"
#include "pacedpoll.h"
#include "picture.h"
#include "web.h"

BEGINPAGESCRIPTS

/* A parameter of the page's address, malloc'ed; NULL when absent. */
EM_JS(char *, pagequery, (const char *name), {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (v == null) {
        return 0;
    }
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
})

/* Fetches `url` into the file `path`; fetched() is 0 until it is done, then
 * 1, or -1 on failure. */
EM_JS(void, startfetch, (const char *url, const char *path), {
    Module.torvanelFetched = 0;
    var file = UTF8ToString(path);
    fetch(UTF8ToString(url))
        .then(function(r) {
            if (!r.ok) {
                throw new Error("HTTP " + r.status);
            }
            return r.arrayBuffer();
        })
        .then(function(b) {
            FS.writeFile(file, new Uint8Array(b));
            Module.torvanelFetched = 1;
        })
        .catch(function(e) { Module.torvanelFetched = -1; })
})

EM_JS(int, fetched, (void), { return Module.torvanelFetched; })

EM_JS(void, reportframe, (unsigned int crc), { Module.torvanelFrame(crc >>> 0); })

EM_JS(void, reportpoll, (unsigned int state), { Module.torvanel.polls.push(state >>> 0); })

/* The picture is presented; its rectangle (x, y, cw, ch) has changed (none
 * when empty). */
EM_JS(void, drawcanvas, (const void *rgba, int w, int h, int x, int y, int cw, int ch),
      { Module.torvanelShow(rgba, w, h, x, y, cw, ch); })

/* The game is over; `report` hands the score file to the page's script. */
EM_JS(void, endpage, (int report, const char *scorefile), {
    var sco = null;
    if (report) {
        try {
            sco = Array.from(FS.readFile(UTF8ToString(scorefile)))
                      .map(function(b) { return (b < 16 ? "0" : "") + b.toString(16); })
                      .join("");
        } catch (e) {
        }
    }
    Module.torvanelEnd(sco);
})

/* Returns once the page can be seen: a hidden tab's game waits where it is. */
EM_ASYNC_JS(void, waitvisible, (void), {
    if (!document.hidden) {
        return;
    }
    await new Promise(function(resolve) {
        function shown() {
            if (!document.hidden) {
                document.removeEventListener("visibilitychange", shown);
                resolve();
            }
        }
        document.addEventListener("visibilitychange", shown);
    });
})

/* `*hidden` follows the tab's visibility from now on: the poll reads it
 * without a call out. */
EM_JS(void, watchvisibility, (int *hidden), {
    function update() {
        HEAP32[hidden >> 2] = document.hidden ? 1 : 0;
    }
    document.addEventListener("visibilitychange", update);
    update();
})

EM_JS(void, failpage, (const char *what, const char *why),
      { Module.torvanelFail(UTF8ToString(what) + ": " + UTF8ToString(why)); })

ENDPAGESCRIPTS

namespace {

const int WIDTH = CANVASWIDTH;
const int HEIGHT = CANVASHEIGHT;
const char FOLDER[] = "/torvanel"; /* the font is put there with the page */
const char RUNFILE[] = "/tmp/run.rpl";

int reporting = 0; /* CRCs of the pictures for the page's script */
int hidden = 0;    /* the tab is hidden (watchvisibility) */

Uint16 kept[WIDTH * HEIGHT]; /* the picture as the canvas shows it */
int keeping = 0;

/* What the page asked for in its address. */
std::string pageoption(const char *name) {
    char *value = pagequery(name);
    std::string out = value != NULL ? value : "";
    free(value);
    return out;
}

/* The recording at `url`, fetched into RUNFILE; 0 and `error` on failure. */
int fetchrun(const std::string &url, std::string *error) {
    startfetch(url.c_str(), RUNFILE);
    int got;
    while ((got = fetched()) == 0) {
        emscripten_sleep(5);
    }
    if (got < 0) {
        *error = "cannot fetch " + url;
        return 0;
    }
    return 1;
}

} // namespace

void startplatform(int, char *[]) {
    /* SDL draws on a surface in memory: the page shows it itself. */
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (chdir(FOLDER) != 0) {
        fail("no folder with the font", FOLDER);
    }
    std::string run = pageoption("replay");
    reporting = !run.empty() || pageoption("crc") == "1";
    if (!run.empty()) {
        /* A recorded run starts with no best score, as it was recorded. */
        std::string error;
        if (!fetchrun(run, &error) || !startpolls(RUNFILE, pageoption("fast") == "1", &error)) {
            fail("cannot play the replay", error.c_str());
        }
    } else {
        restorescore();
    }
    startinput();
    watchvisibility(&hidden);
}

const char *fontfile() {
    return FONTFILE;
}

unsigned int startseed() {
    return pollseed((unsigned int)time(NULL));
}

SDL_Surface *openscreen() {
    SDL_WM_SetCaption("TORVANEL", "TORVANEL");
    return SDL_SetVideoMode(WIDTH, HEIGHT, 16, 0);
}

void updatepad(SDL_Joystick *joy) {
    pollbuttons(joy);
    if (reporting) {
        reportpoll((unsigned int)lastpoll());
    }
}

int readbutton(SDL_Joystick *joy, int button) {
    return polledbutton(joy, button);
}

/* The page's part of the shared poll: the browser gets the time in between,
 * and a turn even when the poll is late. */
void waitmachine(Uint32 ms) {
    emscripten_sleep(ms);
    if (hidden) {
        waitvisible();
    }
}

void pumpmachine() {
    keepscore();
}

int closerequested() {
    return 0;
}

unsigned long machinebuttons(SDL_Joystick *) {
    return heldbuttons();
}

int machinepadbutton(SDL_Joystick *, int) {
    return 0;
}

void flipscreen(SDL_Surface *screen) {
    SDL_Flip(screen);
    if (screen->w != WIDTH || screen->h != HEIGHT || screen->format->BytesPerPixel != 2 ||
        (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)) {
        return;
    }
    if (reporting) {
        reportframe((unsigned int)picturecrc(screen));
    }
    /* Only the tiles that changed are converted, and the rectangle around
     * them put on the canvas in one call (more of them cost the browser as
     * much as they save): on the title screen, nothing. */
    area areas[MOSTAREAS];
    int count = areastoshow(screen, kept, &keeping, areas, MOSTAREAS);
    area changed = {0, 0, 0, 0}; /* none when nothing changed */
    if (count > 0) {
        changed = areas[0];
    }
    for (int i = 0; i < count; i++) {
        tocanvas(screen, areas[i]);
        joinarea(&changed, areas[i]);
    }
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
    drawcanvas(canvaspicture(), WIDTH, HEIGHT, changed.x, changed.y, changed.w, changed.h);
}

/* Nothing to go back to: the page says the game is over. */
void handback() {
    storescore();
    endpage(replaying(), SCOREFILE);
}

void fail(const char *what, const char *why) {
    fprintf(stderr, "torvanel: %s: %s\n", what, why);
    failpage(what, why);
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    SDL_Quit();
    exit(1);
}
