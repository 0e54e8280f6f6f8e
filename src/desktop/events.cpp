/* The event pump: the window's events are drained at every poll so a close
 * request is never lost, and the keyboard stands in for the pad by the
 * controls table. Also the desktop's part of the shared poll. */
#include "events.h"
#include "folders.h"
#include "keys.h"
#include "pad.h"
#include "signals.h"
#include "window.h"

#include <stdlib.h>

#include "pacedpoll.h"

namespace {

keybinding bound[ROLES][BOUNDKEYS];
int bindings[ROLES];

int exposed = 0; /* part of the window was uncovered: it is drawn whole again */
int closing = 0; /* the window was closed */

/* A drag sends many sizes: the last one of a poll is the one taken. */
int resized = 0, resizew = 0, resizeh = 0;

/* The buttons whose key went down since the last poll: a key tapped between
 * two polls counts as held at the next one, or the game would never see it. */
unsigned long pressed = 0;

/* A key that switches fullscreen (Alt+Enter's Return) is no button for as
 * long as it stays down. A mode switch makes SDL drop and then re-learn the
 * keys held, with a release in between that never happened, so only a poll
 * that sees the key up once the switch has settled ends it. */
const Uint32 SETTLEMS = 500;
unsigned char swallowed[SDLK_LAST];
int anyswallowed = 0;
Uint32 toggledat = 0;

/* While the window is iconified the game waits where it is, checking now
 * and then for the window's return or a close request. */
const Uint32 HIDDENWAITMS = 20;

int bindsevent(int role, const SDL_keysym &sym) {
    for (int i = 0; i < bindings[role]; i++) {
        if (bound[role][i].key == sym.sym && (!bound[role][i].alt || (sym.mod & KMOD_ALT))) {
            return 1;
        }
    }
    return 0;
}

/* The game's buttons a key stands for; none while it is swallowed. */
unsigned long buttonsof(SDLKey key) {
    if (swallowed[key]) {
        return 0;
    }
    unsigned long buttons = 0;
    for (int role = 0; role < ROLES; role++) {
        for (int i = 0; i < bindings[role]; i++) {
            if (bound[role][i].key == key) {
                buttons |= CONTROLS[role].buttons;
            }
        }
    }
    return buttons;
}

void keydown(const SDL_keysym &sym) {
    if (bindsevent(ROLE_SCREENSHOT, sym)) {
        takescreenshot();
    } else if (bindsevent(ROLE_FULLSCREEN, sym)) {
        swallowed[sym.sym] = 1;
        anyswallowed = 1;
        switchfullscreen();
        toggledat = SDL_GetTicks();
    } else {
        pressed |= buttonsof(sym.sym);
    }
}

/* The buttons whose keys are held, and those tapped since the last poll. */
unsigned long heldkeys() {
    Uint8 *keys = SDL_GetKeyState(NULL);
    if (anyswallowed && SDL_GetTicks() - toggledat > SETTLEMS) {
        anyswallowed = 0;
        for (int k = 0; k < SDLK_LAST; k++) {
            swallowed[k] = swallowed[k] && keys[k];
            anyswallowed = anyswallowed || swallowed[k];
        }
    }
    unsigned long state = pressed;
    pressed = 0;
    for (int role = 0; role < ROLES; role++) {
        for (int i = 0; i < bindings[role]; i++) {
            SDLKey key = bound[role][i].key;
            if (keys[key] && !swallowed[key]) {
                state |= CONTROLS[role].buttons;
            }
        }
    }
    return state;
}

} // namespace

void preparepoll() {
    /* Read by SDL2 under sdl12-compat only: left to itself, every pump also
     * looks for pads plugged in, which SDL 1.2 never shows the game; the
     * poll updates the pad itself. A player's own choice stands. */
    setenv("SDL_AUTO_UPDATE_JOYSTICKS", "0", 0);
}

void startkeys(const settings &s) {
    for (int role = 0; role < ROLES; role++) {
        bindings[role] = 0;
        std::vector<std::string> names = keysof(s, role);
        for (size_t i = 0; i < names.size() && bindings[role] < BOUNDKEYS; i++) {
            if (keybyname(names[i], &bound[role][bindings[role]])) {
                bindings[role]++;
            }
        }
    }
}

std::string keyssummary(const settings &s) {
    struct part {
        int first, second;
        const char *does;
    };
    const part parts[] = {
        {ROLE_START, -1, "starts a game"},
        {ROLE_UP, ROLE_DOWN, "thrust"},
        {ROLE_LEFT, ROLE_RIGHT, "pick a base"},
        {ROLE_AIMUP, ROLE_AIMDOWN, "aim"},
        {ROLE_SELECT, -1, "pauses"},
        {ROLE_LEAVE, -1, "leaves"},
    };
    std::string line = "Keys:";
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; i++) {
        std::string keys = keylabel(keysof(s, parts[i].first)[0]);
        if (parts[i].second >= 0) {
            keys += "/" + keylabel(keysof(s, parts[i].second)[0]);
        }
        line += std::string(i > 0 ? "," : "") + " " + keys + " " + parts[i].does;
    }
    return line + "; " + keylabel(keysof(s, ROLE_FULLSCREEN)[0]) + " fullscreen, " +
           keylabel(keysof(s, ROLE_SCREENSHOT)[0]) +
           " a screenshot.\nAll the keys and pads: torvanel --help" +
           (*settingsfile() != '\0' ? std::string("; your own in ") + settingsfile() : "") + "\n";
}

void waitmachine(Uint32 ms) {
    if (ms > 0) {
        SDL_Delay(ms);
    }
    SDL_Event quit;
    while (windowhidden() && !stopsignalled() &&
           SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUITMASK) == 0) {
        SDL_Delay(HIDDENWAITMS);
        SDL_PumpEvents();
    }
}

void pumpmachine() {
    /* One pump a poll: SDL_PollEvent pumps again at every call, and under
     * sdl12-compat each pump asks the X server anew. */
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        if (event.type == SDL_QUIT) {
            closing = 1;
        } else if (event.type == SDL_KEYDOWN) {
            keydown(event.key.keysym);
        } else if (event.type == SDL_VIDEORESIZE) {
            resized = 1;
            resizew = event.resize.w;
            resizeh = event.resize.h;
        } else if (event.type == SDL_VIDEOEXPOSE) {
            exposed = 1;
        } else {
            latchpadevent(event);
        }
    }
    if (resized) {
        resized = 0;
        exposed = 0;
        resizewindow(resizew, resizeh);
    }
    if (exposed) {
        exposed = 0;
        redrawwindow();
    }
}

int closerequested() {
    return closing || stopsignalled();
}

unsigned long machinebuttons(SDL_Joystick *joy) {
    if (!replaying()) {
        pollpad(joy);
    }
    return heldkeys();
}

int machinepadbutton(SDL_Joystick *joy, int button) {
    return padheld(joy, button);
}
