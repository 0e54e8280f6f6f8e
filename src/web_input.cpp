/* The web page's pad: the desktop's keys, read from the page's key events,
 * and any pad the browser offers with its standard layout. A key pressed
 * and let go between two polls still counts as held at the next one. */
#include "web.h"

#include <string.h>

#include <emscripten.h>
#include <emscripten/html5.h>

/* Debian 13's emscripten (3.1.69) takes each EM_JS function's address as a
 * data pointer, which -pedantic refuses. */
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wpedantic"
EM_JS(void, togglefullscreen, (void), { Module.torvanelFullscreen(); })
#pragma clang diagnostic pop

namespace {

const unsigned long L = 1ul << 10;
const unsigned long R = 1ul << 11;

struct keybutton {
    const char *name; /* KeyboardEvent.code, or .key for letters */
    unsigned long buttons;
};

/* Letters by what they type, as the desktop reads them; the rest by place. */
const keybutton KEYS[] = {
    {"ArrowUp", 1ul << 0},     {"ArrowDown", 1ul << 4}, {"Enter", 1ul << 8},
    {"NumpadEnter", 1ul << 8}, {"p", 1ul << 9},         {"ShiftLeft", L},
    {"ShiftRight", R},         {"Escape", L | R},       {"ArrowLeft", 1ul << 12},
    {"ArrowRight", 1ul << 13}, {"a", 1ul << 14},        {"z", 1ul << 15},
};
const int NKEYS = sizeof KEYS / sizeof KEYS[0];

int down[NKEYS];
unsigned long tapped = 0;
/* An Enter pressed with Alt switches fullscreen and is not START. */
int swallowed[NKEYS];

/* Standard layout: the browser's button number, the game's button. */
const int PADBUTTONS[][2] = {
    {12, 0}, {13, 4}, {14, 12}, {15, 13}, /* d-pad */
    {3, 14}, {0, 15},                     /* top and bottom face buttons: aim */
    {9, 8},  {8, 9},                      /* Start, Back */
    {4, 10}, {5, 11},                     /* shoulders */
};
/* The desktop pad's dead zone, 12000 of 32767. */
const double STICK = 12000.0 / 32767;

int findkey(const EmscriptenKeyboardEvent *e) {
    char letter[2] = {0, 0};
    if (strlen(e->key) == 1) {
        letter[0] =
            e->key[0] >= 'A' && e->key[0] <= 'Z' ? (char)(e->key[0] - 'A' + 'a') : e->key[0];
    }
    for (int i = 0; i < NKEYS; i++) {
        if (strcmp(KEYS[i].name, e->code) == 0 || strcmp(KEYS[i].name, letter) == 0) {
            return i;
        }
    }
    return -1;
}

EM_BOOL onkey(int type, const EmscriptenKeyboardEvent *e, void *) {
    int k = findkey(e);
    if (k < 0) {
        return EM_FALSE;
    }
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (KEYS[k].buttons == (1ul << 8) && e->altKey) {
            if (!e->repeat) {
                togglefullscreen();
            }
            swallowed[k] = 1;
        } else if (!swallowed[k]) {
            down[k] = 1;
            tapped |= KEYS[k].buttons;
        }
    } else {
        down[k] = 0;
        swallowed[k] = 0;
    }
    /* The game's keys never scroll the page or act in the browser. */
    return EM_TRUE;
}

/* Keys let go while the page was not looking would stay held. */
EM_BOOL onblur(int, const EmscriptenFocusEvent *, void *) {
    for (int i = 0; i < NKEYS; i++) {
        down[i] = 0;
    }
    return EM_FALSE;
}

unsigned long padbuttons() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        return 0;
    }
    unsigned long state = 0;
    int pads = emscripten_get_num_gamepads();
    for (int i = 0; i < pads; i++) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected ||
            strcmp(pad.mapping, "standard") != 0) {
            continue;
        }
        for (size_t b = 0; b < sizeof PADBUTTONS / sizeof PADBUTTONS[0]; b++) {
            if (PADBUTTONS[b][0] < pad.numButtons && pad.digitalButton[PADBUTTONS[b][0]]) {
                state |= 1ul << PADBUTTONS[b][1];
            }
        }
        if (pad.numAxes >= 2) {
            if (pad.axis[1] < -STICK) {
                state |= 1ul << 0;
            }
            if (pad.axis[1] > STICK) {
                state |= 1ul << 4;
            }
            if (pad.axis[0] < -STICK) {
                state |= 1ul << 12;
            }
            if (pad.axis[0] > STICK) {
                state |= 1ul << 13;
            }
        }
    }
    return state;
}

} // namespace

void startinput() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, onkey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, onkey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, onblur);
}

unsigned long pollbuttons() {
    unsigned long state = tapped;
    tapped = 0;
    for (int i = 0; i < NKEYS; i++) {
        if (down[i]) {
            state |= KEYS[i].buttons;
        }
    }
    return state | padbuttons();
}
