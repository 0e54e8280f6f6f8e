/* The pads the game knows without a mapping, by their vendor and product,
 * by a line of the controller database, or by their name and counts of
 * buttons, axes and hats, each read by the numbering its Linux driver gives
 * it (xpad, hid-sony and hid-playstation, hid-nintendo), or SDL2's own when
 * sdl12-compat runs the game over SDL2's drivers. And --pads, to see what a
 * pad is and what its controls are called. */
#include "pad.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "messages.h"
#include "printable.h"
#include "signals.h"

namespace {

/* Xbox numbering, the standard layout; some drivers (the older joystick
 * interface) show the d-pad as the two axes after the sticks and triggers. */
const char XBOXHAT[] = "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
                       "guide:b8,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1";
const char XBOXAXES[] = "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
                        "guide:b8,dpup:-a7,dpright:+a6,dpdown:+a7,dpleft:-a6,leftx:a0,lefty:a1";
/* hid-sony (PlayStation 4) and hid-playstation (5): Cross, Circle,
 * Triangle, Square, L1, R1, L2, R2, Share or Create, Options, PS, L3, R3. */
const char PSHAT[] = "a:b0,b:b1,y:b2,x:b3,leftshoulder:b4,rightshoulder:b5,back:b8,start:b9,"
                     "guide:b10,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1";
const char PSAXES[] = "a:b0,b:b1,y:b2,x:b3,leftshoulder:b4,rightshoulder:b5,back:b8,start:b9,"
                      "guide:b10,dpup:-a7,dpright:+a6,dpdown:+a7,dpleft:-a6,leftx:a0,lefty:a1";
/* hid-nintendo's Pro Controller, by where the buttons sit: B (bottom), A,
 * X (top), Y, Capture, L, R, ZL, ZR, minus, plus, Home, the sticks. */
const char SWITCHHAT[] = "a:b0,b:b1,y:b2,x:b3,leftshoulder:b5,rightshoulder:b6,back:b9,start:b10,"
                         "guide:b11,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,"
                         "lefty:a1";
const char SWITCHAXES[] = "a:b0,b:b1,y:b2,x:b3,leftshoulder:b5,rightshoulder:b6,back:b9,"
                          "start:b10,guide:b11,dpup:-a5,dpright:+a4,dpdown:+a5,dpleft:-a4,"
                          "leftx:a0,lefty:a1";
/* SDL2's own drivers number a pad's buttons as its game controllers have
 * them, the d-pad among them. */
const char SDL2PAD[] = "a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftshoulder:b9,"
                       "rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,"
                       "lefty:a1";

const char XBOXWORDS[] = "xbox|x-box|microsoft|xinput|x360";
const char PSWORDS[] = "wireless controller|dualshock|dualsense|playstation|ps4|ps5|sony";
const char SWITCHWORDS[] = "pro controller|nintendo|switch";

struct knownpad {
    const char *words; /* any of them in the name, in any case */
    int buttons, axes, hats;
    const char *mapping;
    const char *label;
};

const knownpad KNOWN[] = {
    {XBOXWORDS, 11, 6, 1, XBOXHAT, "an Xbox pad (xpad)"},
    {XBOXWORDS, 11, 8, 0, XBOXAXES, "an Xbox pad (xpad, d-pad on axes 6 and 7)"},
    /* SDL2 counts a Series pad's Share key after the buttons. */
    {XBOXWORDS, 12, 6, 1, XBOXHAT, "an Xbox pad (xpad, Share as button 11)"},
    {PSWORDS, 13, 6, 1, PSHAT, "a PlayStation 4 or 5 pad (hid-sony, hid-playstation)"},
    {PSWORDS, 13, 8, 0, PSAXES,
     "a PlayStation 4 or 5 pad (hid-sony, hid-playstation, d-pad on axes 6 and 7)"},
    {SWITCHWORDS, 14, 4, 1, SWITCHHAT, "a Nintendo Switch Pro Controller (hid-nintendo)"},
    {SWITCHWORDS, 14, 6, 0, SWITCHAXES,
     "a Nintendo Switch Pro Controller (hid-nintendo, d-pad on axes 4 and 5)"},
};
const char SDL2LABEL[] = "a game controller numbered by SDL2 (sdl12-compat)";

/* The same pads by their USB vendor and product, whatever name and counts
 * their driver gives them; the d-pad is on a hat, or on the last axes from
 * the older joystick interface. */
struct family {
    const char *hat, *axes;
    int dpadaxes; /* the axes the joystick interface counts */
    const char *label, *onaxes;
};
enum { XBOX, PLAYSTATION, SWITCHPRO };
const family FAMILIES[] = {
    {XBOXHAT, XBOXAXES, 8, "an Xbox pad", "axes 6 and 7"},
    {PSHAT, PSAXES, 8, "a PlayStation 4 or 5 pad", "axes 6 and 7"},
    {SWITCHHAT, SWITCHAXES, 6, "a Nintendo Switch Pro Controller", "axes 4 and 5"},
};
const int USB = 0x03;
struct knownid {
    int vendor, product, family;
    int usbonly; /* over Bluetooth its driver numbers it otherwise */
};
const knownid KNOWNIDS[] = {
    {0x045e, 0x028e, XBOX, 1},        /* Xbox 360 */
    {0x045e, 0x028f, XBOX, 1},        /* Xbox 360, its charging cable */
    {0x045e, 0x0719, XBOX, 1},        /* Xbox 360 wireless receiver */
    {0x045e, 0x02d1, XBOX, 1},        /* Xbox One */
    {0x045e, 0x02dd, XBOX, 1},        /* Xbox One (2015) */
    {0x045e, 0x02e3, XBOX, 1},        /* Xbox One Elite */
    {0x045e, 0x02ea, XBOX, 1},        /* Xbox One S */
    {0x045e, 0x0b00, XBOX, 1},        /* Xbox Elite 2 */
    {0x045e, 0x0b12, XBOX, 1},        /* Xbox Series X|S */
    {0x054c, 0x05c4, PLAYSTATION, 0}, /* DualShock 4 */
    {0x054c, 0x09cc, PLAYSTATION, 0}, /* DualShock 4, second model */
    {0x054c, 0x0ba0, PLAYSTATION, 0}, /* DualShock 4 wireless adapter */
    {0x054c, 0x0ce6, PLAYSTATION, 0}, /* DualSense */
    {0x054c, 0x0df2, PLAYSTATION, 0}, /* DualSense Edge */
    {0x057e, 0x2009, SWITCHPRO, 0},   /* Switch Pro Controller */
};

/* SDL2's own drivers under sdl12-compat: no hat, its six axes, and the
 * buttons of a game controller. */
int sdl2numbered(int buttons, int axes, int hats) {
    return hats == 0 && axes == 6 && buttons >= 15 && buttons <= 26;
}

/* A line naming controls the pad lacks is for another numbering of it (the
 * joystick interface's, SDL2's own drivers'). */
int fits(const padmap &m, int buttons, int axes, int hats) {
    for (int r = 0; r < PADROLES; r++) {
        const padinput &in = m.roles[r];
        if ((in.kind == PADBUTTON && in.index >= buttons) ||
            (in.kind == PADAXIS && in.index >= axes) || (in.kind == PADHAT && in.index >= hats)) {
            return 0;
        }
    }
    return 1;
}

const knownid *knownbyid(const padid &id) {
    for (size_t i = 0; i < sizeof KNOWNIDS / sizeof KNOWNIDS[0]; i++) {
        const knownid &k = KNOWNIDS[i];
        if (k.vendor == id.vendor && k.product == id.product && (!k.usbonly || id.bus == USB)) {
            return &k;
        }
    }
    return NULL;
}

/* `word` in `name`, in any case. */
int contains(const char *name, const char *word, size_t len) {
    for (const char *p = name; *p != '\0'; p++) {
        size_t i = 0;
        while (i < len && p[i] != '\0' && tolower((unsigned char)p[i]) == word[i]) {
            i++;
        }
        if (i == len) {
            return 1;
        }
    }
    return 0;
}

/* Any of the words, split by '|'. */
int named(const char *name, const char *words) {
    if (name == NULL) {
        return 0;
    }
    for (const char *w = words; *w != '\0';) {
        const char *bar = strchr(w, '|');
        size_t len = bar != NULL ? (size_t)(bar - w) : strlen(w);
        if (contains(name, w, len)) {
            return 1;
        }
        w += len + (bar != NULL ? 1 : 0);
    }
    return 0;
}

} // namespace

std::string padcounts(int buttons, int axes, int hats) {
    char text[96];
    snprintf(text, sizeof text, "%d button%s, %d ax%s, %d hat%s", buttons, buttons == 1 ? "" : "s",
             axes, axes == 1 ? "is" : "es", hats, hats == 1 ? "" : "s");
    return text;
}

namespace {

/* One pad's controls as last seen, to tell what has just been pressed. */
struct seen {
    SDL_Joystick *joy;
    int index;
    std::vector<int> buttons, hats, axes; /* axes: 1 the positive half, 2 the negative */
};

int halves(int value) {
    return (value > PADDEADZONE ? 1 : 0) | (value < -PADDEADZONE ? 2 : 0);
}

void look(seen *s, int report) {
    int index = s->index;
    char line[64];
    for (size_t b = 0; b < s->buttons.size(); b++) {
        int now = SDL_JoystickGetButton(s->joy, (int)b);
        if (now && !s->buttons[b] && report) {
            snprintf(line, sizeof line, "pad %d: b%d\n", index, (int)b);
            fputs(line, stdout);
        }
        s->buttons[b] = now;
    }
    for (size_t h = 0; h < s->hats.size(); h++) {
        int now = SDL_JoystickGetHat(s->joy, (int)h);
        for (int bit = 1; bit <= 8 && report; bit <<= 1) {
            if ((now & bit) && !(s->hats[h] & bit)) {
                snprintf(line, sizeof line, "pad %d: h%d.%d\n", index, (int)h, bit);
                fputs(line, stdout);
            }
        }
        s->hats[h] = now;
    }
    for (size_t a = 0; a < s->axes.size(); a++) {
        int now = halves(SDL_JoystickGetAxis(s->joy, (int)a));
        for (int half = 1; half <= 2 && report; half++) {
            if ((now & half) && !(s->axes[a] & half)) {
                snprintf(line, sizeof line, "pad %d: %ca%d\n", index, half == 1 ? '+' : '-',
                         (int)a);
                fputs(line, stdout);
            }
        }
        s->axes[a] = now;
    }
}

const Uint32 LOOKMS = 10;

} // namespace

const char *knownpadmap(const char *name, int buttons, int axes, int hats, std::string *label) {
    for (size_t i = 0; i < sizeof KNOWN / sizeof KNOWN[0]; i++) {
        const knownpad &k = KNOWN[i];
        if (named(name, k.words) && buttons == k.buttons && axes == k.axes && hats == k.hats) {
            *label = k.label;
            return k.mapping;
        }
    }
    std::string all = std::string(XBOXWORDS) + "|" + PSWORDS + "|" + SWITCHWORDS;
    if (named(name, all.c_str()) && sdl2numbered(buttons, axes, hats)) {
        *label = SDL2LABEL;
        return SDL2PAD;
    }
    return NULL;
}

void identifypad(const char *name, int buttons, int axes, int hats, padreading *out) {
    out->mapping.clear();
    out->label.clear();
    out->guid.clear();
    out->line = NULL;
    padid id;
    if (findpadid(name, &id)) {
        out->guid = padguid(id);
        const knownid *k = knownbyid(id);
        /* SDL2's numbering is none the database's lines describe. */
        if (k != NULL && sdl2numbered(buttons, axes, hats)) {
            out->mapping = SDL2PAD;
            out->label = SDL2LABEL;
            return;
        }
        const padsdbline *line = findpadsdb(padsdb(), out->guid);
        padmap m;
        std::string error;
        int read = line != NULL && parsepadmap(line->text, &m, &error);
        if (read && fits(m, buttons, axes, hats)) {
            out->mapping = line->text;
            out->line = line;
            return;
        }
        if (line != NULL && !read) {
            char where[32];
            snprintf(where, sizeof where, " line %d: ", line->number);
            complain(printable(line->from) + where + error + "; the line is passed by");
        }
        if (k != NULL) {
            const family &f = FAMILIES[k->family];
            int onaxes = hats == 0 && axes >= f.dpadaxes;
            out->mapping = onaxes ? f.axes : f.hat;
            out->label = std::string(f.label) + ", known by its IDs" +
                         (onaxes ? std::string(" (d-pad on ") + f.onaxes + ")" : "");
            return;
        }
    }
    const char *known = knownpadmap(name, buttons, axes, hats, &out->label);
    if (known != NULL) {
        out->mapping = known;
    }
}

const char *layoutmap(int layout, int buttons, int axes, int hats) {
    (void)buttons;
    switch (layout) {
    case PADLAYOUT_PLAYSTATION:
        return hats == 0 && axes == 8 ? PSAXES : PSHAT;
    case PADLAYOUT_SWITCH:
        return hats == 0 && axes == 6 ? SWITCHAXES : SWITCHHAT;
    }
    return hats == 0 && axes == 8 ? XBOXAXES : XBOXHAT;
}

void listpads(const std::string &chosen) {
    if (SDL_Init(SDL_INIT_JOYSTICK) != 0) {
        complain(std::string("cannot start SDL's joysticks: ") + SDL_GetError());
        exit(1);
    }
    int n = SDL_NumJoysticks();
    if (n <= 0) {
        SDL_Quit();
        answer("No pad: SDL sees none. SDL 1.2 sees only the pads plugged in before it "
               "starts:\nplug the pad in, then start torvanel --pads again.\n");
    }
    std::vector<seen> pads;
    std::string text;
    for (int i = 0; i < n; i++) {
        seen s;
        s.joy = SDL_JoystickOpen(i);
        s.index = i;
        const char *name = SDL_JoystickName(i);
        char head[32];
        snprintf(head, sizeof head, "pad %d: \"", i);
        if (s.joy == NULL) {
            text += head + printable(name != NULL ? name : "") +
                    "\", cannot be opened: " + SDL_GetError() + "\n";
            continue;
        }
        int buttons = SDL_JoystickNumButtons(s.joy), axes = SDL_JoystickNumAxes(s.joy),
            hats = SDL_JoystickNumHats(s.joy);
        s.buttons.assign(buttons > 0 ? buttons : 0, 0);
        s.axes.assign(axes > 0 ? axes : 0, 0);
        s.hats.assign(hats > 0 ? hats : 0, 0);
        std::string how;
        padreading r;
        if (i == 0) {
            identifypad(name, buttons, axes, hats, &r);
        }
        if (!r.guid.empty()) {
            how = "GUID " + r.guid + "\n       ";
        }
        if (i > 0) {
            how = "the game reads pad 0 only";
        } else if (!chosen.empty()) {
            how += "read by the layout chosen in " + chosen;
        } else if (named(name, "gp2x")) {
            how += "read by the handheld's button numbers";
        } else if (r.line != NULL) {
            char where[32];
            snprintf(where, sizeof where, "line %d of ", r.line->number);
            how += std::string("read by ") + where + printable(r.line->from) + ":\n       " +
                   printable(r.line->text);
        } else if (!r.mapping.empty()) {
            how += "read as " + r.label;
        } else {
            how += "not a pad the game knows: read as an Xbox pad; give it a mapping with "
                   "--pad-map or torvanel.pad";
        }
        text += head + printable(name != NULL ? name : "") + "\", " +
                padcounts(buttons, axes, hats) + "\n       " + how + "\n";
        pads.push_back(s);
    }
    text += "Press the pads' controls to see their names in a mapping (b3: button 3, h0.1: "
            "hat 0 up,\n-a1: axis 1's negative half). Ctrl+C ends.\n";
    fputs(text.c_str(), stdout);
    fflush(stdout);
    SDL_JoystickEventState(SDL_IGNORE);
    for (int first = 1; !stopsignalled(); first = 0) {
        SDL_JoystickUpdate();
        for (size_t i = 0; i < pads.size(); i++) {
            look(&pads[i], !first);
        }
        if (fflush(stdout) != 0 || ferror(stdout)) {
            exit(1);
        }
        SDL_Delay(LOOKMS);
    }
    exit(0);
}
