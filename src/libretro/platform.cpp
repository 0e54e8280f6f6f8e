/* The seam's answers inside a libretro frontend. The game hands control
 * back with every picture it presents: one retro_run runs it to its next
 * picture. With the player's pad, a second poll before that picture (the
 * game waits in a pause, or for START's release) hands back too, so that
 * every poll sees the frontend's input of a frame of its own and the
 * frontend keeps running; a recorded run given as content reads its polls
 * from the recording. Leaving, or a failure, asks the frontend to shut
 * down. */
#include "platform.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include "SDL_ttf.h"

#include "controls.h"
#include "core.h"
#include "replay.h"

unsigned short picture[WIDTH * HEIGHT];
int fresh = 0;
int gameleft = 0;
int gamefailed = 0;

namespace {

int replaying = 0;
int winding = 0;
replay recording;
replayplayer player;
unsigned long held = 0; /* what a recording or the wind-down holds */
int polled = 0;         /* a poll since the last hand-back */

void handover() {
    polled = 0;
    yieldgame();
}

} // namespace

int choosegame(const char *replayfile, std::string *why) {
    replaying = replayfile != NULL;
    recording = replay();
    if (replaying && !loadreplay(replayfile, &recording, why)) {
        replaying = 0;
        return 0;
    }
    return 1;
}

void beginrun() {
    fresh = 0;
    polled = 0;
    gameleft = 0;
    gamefailed = 0;
    held = 0;
    memset(picture, 0, sizeof picture);
    if (replaying) {
        /* The recording from its start again, kept for the next run. */
        replay copy = recording;
        player.load(copy);
    }
}

void setwinding(int on) {
    winding = on;
}

/* SDL's dummy video driver is set in its environment (environment.cpp). */
void startplatform(int, char *[]) {}

const char *fontfile() {
    return corefont();
}

unsigned int startseed() {
    return replaying ? (unsigned int)recording.seed : (unsigned int)time(NULL);
}

SDL_Surface *openscreen() {
    SDL_WM_SetCaption("TORVANEL", "TORVANEL");
    return SDL_SetVideoMode(WIDTH, HEIGHT, 16, SDL_SWSURFACE);
}

void updatepad(SDL_Joystick *) {
    if (polled && !replaying) {
        handover();
    }
    polled = 1;
    if (winding) {
        held = EXITCHORD;
    } else if (replaying) {
        if (!player.next(&held)) {
            /* The recording is over: L + R ends a game and the program. */
            held = EXITCHORD;
        }
    } else {
        inputpoll();
    }
}

int readbutton(SDL_Joystick *, int button) {
    if (button < 0 || button >= BUTTONS) {
        return 0;
    }
    if (winding || replaying) {
        return (held >> button) & 1 ? 1 : 0;
    }
    return padbutton(button);
}

void flipscreen(SDL_Surface *screen) {
    SDL_Flip(screen);
    if (screen->w != WIDTH || screen->h != HEIGHT || screen->format->BytesPerPixel != 2 ||
        (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)) {
        return;
    }
    for (int y = 0; y < HEIGHT; y++) {
        memcpy(picture + y * WIDTH, (const char *)screen->pixels + y * screen->pitch, WIDTH * 2);
    }
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
    fresh = 1;
    handover();
}

/* The frontend is asked to shut down when control is back with it. */
void handback() {
    gameleft = 1;
}

void fail(const char *what, const char *why) {
    tell(RETRO_LOG_ERROR, std::string("torvanel: ") + what + ": " + why);
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    SDL_Quit();
    gamefailed = 1;
    gameleft = 1;
    abandongame();
}
