/* A Linux desktop: the keyboard stands in for the pad, window events are
 * drained so a close request is never lost, and the pace is 60 frames per
 * second. */
#include "platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "SDL_ttf.h"

namespace {

const int BUTTONS = 19;
const int FRAMESPERSECOND = 60;
const Uint32 GIVEUPMS = 250; /* this far behind, start the pace afresh */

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

Uint8 *keys = NULL;
int closing = 0; /* the window was closed, or the process told to stop */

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

} // namespace

void startplatform(int, char *[]) {}

unsigned int startseed() {
    return (unsigned int)time(NULL);
}

SDL_Surface *openscreen() {
    SDL_WM_SetCaption("TORVANEL", "TORVANEL");
    return SDL_SetVideoMode(320, 240, 16, 0);
}

void updatepad(SDL_Joystick *) {
    waitframe();
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closing = 1;
        }
    }
    SDL_JoystickUpdate();
    keys = SDL_GetKeyState(NULL);
}

int readbutton(SDL_Joystick *joy, int button) {
    int held = joy != NULL && SDL_JoystickGetButton(joy, button);
    if (button < 0 || button >= BUTTONS) {
        return held;
    }
    if (keys != NULL) {
        for (int i = 0; i < 2; i++) {
            if (KEYS[button][i] != NOKEY && keys[KEYS[button][i]]) {
                held = 1;
            }
        }
    }
    /* A closed window ends the game the way L + R does, score saved. */
    if (closing && (button == 10 || button == 11)) {
        held = 1;
    }
    return held ? 1 : 0;
}

void flipscreen(SDL_Surface *screen) {
    SDL_Flip(screen);
}

void handback() {}

void fail(const char *what, const char *why) {
    fprintf(stderr, "torvanel: %s: %s\n", what, why);
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    SDL_Quit();
    exit(1);
}
