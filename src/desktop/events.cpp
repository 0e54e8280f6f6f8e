/* The keyboard stands in for the pad, and the window's events are drained at
 * every poll so a close request is never lost. */
#include "desktop.h"

namespace {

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

int closing = 0; /* the window was closed */

/* The buttons whose key went down since the last poll: a key tapped between
 * two polls counts as held at the next one, or the game would never see it. */
unsigned long pressed = 0;

/* A Return or keypad Enter pressed with Alt toggles fullscreen and is not
 * START for as long as it stays down. A mode switch makes SDL drop and then
 * re-learn the keys held, with a release in between that never happened, so
 * only a poll that sees the key up once the switch has settled ends it. */
const Uint32 SETTLEMS = 500;
int swallowed[2] = {0, 0};
Uint32 toggledat = 0;

int enterkey(SDLKey key) {
    return key == SDLK_RETURN ? 0 : key == SDLK_KP_ENTER ? 1 : -1;
}

int isswallowed(SDLKey key) {
    int enter = enterkey(key);
    return enter >= 0 && swallowed[enter];
}

/* The buttons a key stands for; none while it is swallowed. */
unsigned long buttonsof(SDLKey key) {
    if (key == NOKEY || isswallowed(key)) {
        return 0;
    }
    unsigned long buttons = 0;
    for (int button = 0; button < BUTTONS; button++) {
        if (KEYS[button][0] == key || KEYS[button][1] == key) {
            buttons |= 1ul << button;
        }
    }
    return buttons;
}

} // namespace

void pumpevents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closing = 1;
        } else if (event.type == SDL_KEYDOWN) {
            int enter = enterkey(event.key.keysym.sym);
            if (event.key.keysym.sym == SDLK_F12) {
                takescreenshot();
            } else if (enter >= 0 && (event.key.keysym.mod & KMOD_ALT)) {
                swallowed[enter] = 1;
                togglefullscreen();
                toggledat = SDL_GetTicks();
            } else {
                pressed |= buttonsof(event.key.keysym.sym);
            }
        } else {
            notepadevent(event);
        }
    }
}

int closerequested() {
    return closing || stopsignalled();
}

unsigned long heldkeys() {
    Uint8 *keys = SDL_GetKeyState(NULL);
    const SDLKey enters[2] = {SDLK_RETURN, SDLK_KP_ENTER};
    for (int i = 0; i < 2; i++) {
        if (swallowed[i] && !keys[enters[i]] && SDL_GetTicks() - toggledat > SETTLEMS) {
            swallowed[i] = 0;
        }
    }
    unsigned long state = pressed;
    pressed = 0;
    for (int button = 0; button < BUTTONS; button++) {
        for (int i = 0; i < 2; i++) {
            SDLKey key = KEYS[button][i];
            if (key != NOKEY && keys[key] && !isswallowed(key)) {
                state |= 1ul << button;
            }
        }
    }
    return state;
}
