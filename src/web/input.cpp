/* The web page's pad: the keys of the controls table, read from the page's
 * key events, the page's touch controls, and any pad the browser offers with
 * its standard layout. A key or a control pressed and let go between two
 * polls still counts as held at the next one. */
#include "web.h"

#include <string.h>

#include <string>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "controls.h"

BEGINPAGESCRIPTS

EM_JS(void, requestfullscreen, (void), { Module.torvanelFullscreen(); })

/* A row of the page's table of keys. */
EM_JS(void, showcontrol, (const char *keys, const char *pad, const char *does), {
    var table = document.getElementById("controls");
    if (table) {
        var row = table.insertRow(-1);
        [ keys, pad, does ].forEach(
            function(text) { row.insertCell(-1).innerHTML = UTF8ToString(text); });
    }
})

/* A touch control of the page, for the role the controls table names
 * `role`: the page places it by that name. */
EM_JS(void, showtouch, (const char *role, const char *name, unsigned int buttons), {
    var place = document.querySelector('[data-place~="' + UTF8ToString(role) + '"]');
    if (place) {
        var b = document.createElement("button");
        b.type = "button";
        b.tabIndex = -1;
        b.className = "control";
        b.dataset.role = UTF8ToString(role);
        b.dataset.buttons = buttons >>> 0;
        b.textContent = UTF8ToString(name);
        b.setAttribute("aria-label", b.textContent);
        place.appendChild(b);
    }
})

/* From now on state[0] holds the buttons of the controls under the page's
 * touches (and the mouse, its button down) and state[1] gains every button
 * they press: the poll reads both without a call out. A touch holds
 * whatever control it is on now, so a finger sliding over the d-pad changes
 * direction and one that leaves a control lets it go; a corner of the
 * d-pad holds both its neighbours. A control clicked by other means (a
 * screen reader) is tapped. */
EM_JS(void, watchtouches, (unsigned int *state), {
    var held = 0;
    var touches = [];
    var mouse = [];
    function buttonsof(role) {
        var c = document.querySelector('.control[data-role="' + role + '"]');
        return c ? Number(c.dataset.buttons) : 0;
    }
    function at(x, y) {
        var e = document.elementFromPoint(x, y);
        var c = e && e.closest("[data-buttons], [data-between]");
        if (!c) {
            return 0;
        }
        if (c.dataset.between) {
            return c.dataset.between.split(" ").reduce(
                function(b, role) { return b | buttonsof(role); }, 0);
        }
        return Number(c.dataset.buttons);
    }
    function update() {
        var now = 0;
        touches.concat(mouse).forEach(function(t) { now |= at(t.clientX, t.clientY); });
        HEAPU32[(state >> 2) + 1] |= now & ~held;
        HEAPU32[state >> 2] = held = now >>> 0;
        document.querySelectorAll(".control").forEach(function(c) {
            var b = Number(c.dataset.buttons);
            c.classList.toggle("held", (held & b) == b);
        });
    }
    function ontouch(e) {
        touches = Array.from(e.touches);
        update();
        /* No scrolling, zooming, menu or mouse events from a touch meant for
         * the game; a link still follows. */
        if (e.cancelable && !(e.target.closest && e.target.closest("a"))) {
            e.preventDefault();
        }
    }
    [ "touchstart", "touchmove", "touchend", "touchcancel" ].forEach(
        function(type) { document.addEventListener(type, ontouch, {passive : false}); });
    function onmouse(e) {
        if (!(e.buttons & 1) && mouse.length == 0) {
            return;
        }
        mouse = e.buttons & 1 ? [e] : [];
        update();
    }
    [ "mousedown", "mousemove", "mouseup" ].forEach(
        function(type) { document.addEventListener(type, onmouse); });
    document.addEventListener(
        "click", function(e) {
            var c = e.detail == 0 && e.target.closest && e.target.closest(".control");
            if (c) {
                HEAPU32[(state >> 2) + 1] |= Number(c.dataset.buttons);
            }
        });
    document.addEventListener(
        "visibilitychange", function() {
            touches = [];
            mouse = [];
            update();
        });
    document.addEventListener(
        "contextmenu", function(e) {
            if (e.target.closest && e.target.closest("#touch")) {
                e.preventDefault();
            }
        });
})

ENDPAGESCRIPTS

namespace {

/* SDL's key names as the browser names the keys: KeyboardEvent.code, or for
 * a letter or a digit the character it types, as the desktop reads them. */
const char *const CODES[][2] = {
    {"up", "ArrowUp"},
    {"down", "ArrowDown"},
    {"left", "ArrowLeft"},
    {"right", "ArrowRight"},
    {"return", "Enter"},
    {"enter", "NumpadEnter"},
    {"left shift", "ShiftLeft"},
    {"right shift", "ShiftRight"},
    {"escape", "Escape"},
    {"space", "Space"},
    {"tab", "Tab"},
    {"backspace", "Backspace"},
    {"left ctrl", "ControlLeft"},
    {"right ctrl", "ControlRight"},
    {"left alt", "AltLeft"},
    {"right alt", "AltRight"},
};

/* How the page shows a key: the arrows as arrows, a letter as its capital. */
const char *const LABELS[][2] = {
    {"up", "&uarr;"},    {"down", "&darr;"},           {"left", "&larr;"},
    {"right", "&rarr;"}, {"return", "Return"},         {"enter", "keypad Enter"},
    {"escape", "Esc"},   {"left shift", "left Shift"}, {"right shift", "right Shift"},
};

std::string keymarkup(const std::string &sdlname) {
    std::string name = sdlname, label;
    if (name.compare(0, 4, "alt+") == 0) {
        label = "<kbd>Alt</kbd> + ";
        name = name.substr(4);
    }
    std::string shown = name;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        shown[0] = (char)(name[0] - 'a' + 'A');
    }
    for (size_t i = 0; i < sizeof LABELS / sizeof LABELS[0]; i++) {
        if (name == LABELS[i][0]) {
            shown = LABELS[i][1];
        }
    }
    return label + "<kbd>" + shown + "</kbd>";
}

struct webkey {
    std::string name;
    unsigned long buttons;
    int fullscreen; /* switches fullscreen: 1 with Alt held, 2 alone */
    int down;
    int swallowed; /* switched fullscreen: no button until let go */
};
webkey keys[ROLES * MAXKEYS];
int nkeys = 0;
unsigned long tapped = 0;

/* The page's touch controls, by the controls table's roles, and the names
 * they show. */
const struct {
    int role;
    const char *name;
} TOUCHES[] = {
    {ROLE_UP, "Up"},       {ROLE_DOWN, "Down"},     {ROLE_LEFT, "Left"},
    {ROLE_RIGHT, "Right"}, {ROLE_AIMUP, "Aim up"},  {ROLE_AIMDOWN, "Aim down"},
    {ROLE_START, "Start"}, {ROLE_SELECT, "Select"},
};
/* The buttons under the touches, and those pressed since the last poll
 * (watchtouches). */
unsigned int touched[2] = {0, 0};

/* The standard layout's numbers of the Gamepad API, by the controls table's
 * pad roles; the sticks are axes 0 and 1. */
const int PADNUMBERS[PADROLES] = {12, 13, 14, 15, -1, -1, -1, -1, 0, 3, 9, 8, 4, 5};
const double STICK = (double)PADDEADZONE / AXISMAX;

void addkey(const char *sdlname, int role) {
    std::string name = sdlname;
    int alt = name.compare(0, 4, "alt+") == 0;
    if (alt) {
        name = name.substr(4);
    }
    if (name.size() != 1) {
        size_t c = 0;
        while (c < sizeof CODES / sizeof CODES[0] && name != CODES[c][0]) {
            c++;
        }
        if (c == sizeof CODES / sizeof CODES[0]) {
            return; /* a key the page does not take */
        }
        name = CODES[c][1];
    }
    int k = 0;
    while (k < nkeys && keys[k].name != name) {
        k++;
    }
    if (k == nkeys) {
        webkey fresh = {name, 0, 0, 0, 0};
        keys[nkeys++] = fresh;
    }
    if (role == ROLE_FULLSCREEN) {
        keys[k].fullscreen = alt ? 1 : 2;
    } else {
        keys[k].buttons |= CONTROLS[role].buttons;
    }
}

int findkey(const EmscriptenKeyboardEvent *e) {
    char letter[2] = {0, 0};
    if (strlen(e->key) == 1) {
        letter[0] =
            e->key[0] >= 'A' && e->key[0] <= 'Z' ? (char)(e->key[0] - 'A' + 'a') : e->key[0];
    }
    for (int i = 0; i < nkeys; i++) {
        if (keys[i].name == e->code || keys[i].name == letter) {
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
    webkey &key = keys[k];
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (key.fullscreen == 2 || (key.fullscreen == 1 && e->altKey)) {
            if (!e->repeat) {
                requestfullscreen();
            }
            key.swallowed = 1;
        } else if (!key.swallowed) {
            key.down = 1;
            tapped |= key.buttons;
        }
    } else {
        key.down = 0;
        key.swallowed = 0;
    }
    /* The game's keys never scroll the page or act in the browser. */
    return EM_TRUE;
}

/* Keys let go while the page was not looking would stay held. */
EM_BOOL onblur(int, const EmscriptenFocusEvent *, void *) {
    for (int i = 0; i < nkeys; i++) {
        keys[i].down = 0;
    }
    return EM_FALSE;
}

int padroleheld(const EmscriptenGamepadEvent &pad, int padrole) {
    switch (padrole) {
    case PAD_STICKUP:
        return pad.numAxes >= 2 && pad.axis[1] < -STICK;
    case PAD_STICKDOWN:
        return pad.numAxes >= 2 && pad.axis[1] > STICK;
    case PAD_STICKLEFT:
        return pad.numAxes >= 2 && pad.axis[0] < -STICK;
    case PAD_STICKRIGHT:
        return pad.numAxes >= 2 && pad.axis[0] > STICK;
    }
    int number = PADNUMBERS[padrole];
    return number >= 0 && number < pad.numButtons && pad.digitalButton[number];
}

/* Asking the browser for its pads is a good part of a poll's cost: while it
 * has none, it is asked four times a second, not at every poll. */
const int PADLOOKS = 15;
int padless = 0; /* polls since the browser last said it had no pad */

unsigned long padbuttons() {
    if (padless > 0 && padless < PADLOOKS) {
        padless++;
        return 0;
    }
    padless = 1;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        return 0;
    }
    unsigned long state = 0;
    int pads = emscripten_get_num_gamepads();
    for (int i = 0; i < pads; i++) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) {
            continue;
        }
        padless = 0;
        if (strcmp(pad.mapping, "standard") != 0) {
            continue;
        }
        for (int role = 0; role < ROLES; role++) {
            for (int p = 0; p < MAXPADS && CONTROLS[role].pad[p] != NOPAD; p++) {
                if (padroleheld(pad, CONTROLS[role].pad[p])) {
                    state |= CONTROLS[role].buttons;
                }
            }
        }
    }
    return state;
}

} // namespace

void startinput() {
    for (int role = 0; role < ROLES; role++) {
        const control &c = CONTROLS[role];
        if (c.buttons == 0 && role != ROLE_FULLSCREEN) {
            continue; /* the desktop's own, such as its screenshots */
        }
        std::string shown, pad;
        for (int i = 0; i < MAXKEYS && c.keys[i] != NULL; i++) {
            addkey(c.keys[i], role);
            shown += (i > 0 ? " " : "") + keymarkup(c.keys[i]);
        }
        for (int p = 0; p < MAXPADS && c.pad[p] != NOPAD; p++) {
            pad += std::string(p > 0 ? ", " : "") + padrolelabel(c.pad[p]);
        }
        showcontrol(shown.c_str(), pad.c_str(), c.does);
    }
    for (size_t t = 0; t < sizeof TOUCHES / sizeof TOUCHES[0]; t++) {
        const control &c = CONTROLS[TOUCHES[t].role];
        showtouch(c.name, TOUCHES[t].name, (unsigned int)c.buttons);
    }
    watchtouches(touched);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, onkey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, onkey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, onblur);
}

unsigned long heldbuttons() {
    unsigned long state = tapped | touched[0] | touched[1];
    tapped = 0;
    touched[1] = 0;
    for (int i = 0; i < nkeys; i++) {
        if (keys[i].down) {
            state |= keys[i].buttons;
        }
    }
    return state | padbuttons();
}
