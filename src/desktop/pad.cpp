/* Joystick 0 on the desktop, read by what its controls do: a standard pad
 * by the default layout, the handheld's own pad by its button numbers, and
 * any other pad by a mapping in SDL's game-controller syntax, the one the
 * community's controller database is written in. */
#include "pad.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "messages.h"
#include "textfile.h"

namespace {

const int NOROLE = -1;

/* The outputs of SDL's mapping syntax: a button, or an axis with its two
 * halves. Those the game has no use for are still checked. */
struct output {
    const char *name;
    int axis;
    int role;     /* a button's; an axis's negative half */
    int positive; /* an axis's positive half */
};
const output OUTPUTS[] = {
    {"a", 0, PAD_A, NOROLE},
    {"b", 0, NOROLE, NOROLE},
    {"x", 0, NOROLE, NOROLE},
    {"y", 0, PAD_Y, NOROLE},
    {"back", 0, PAD_BACK, NOROLE},
    {"guide", 0, NOROLE, NOROLE},
    {"start", 0, PAD_START, NOROLE},
    {"leftstick", 0, NOROLE, NOROLE},
    {"rightstick", 0, NOROLE, NOROLE},
    {"leftshoulder", 0, PAD_LEFTSHOULDER, NOROLE},
    {"rightshoulder", 0, PAD_RIGHTSHOULDER, NOROLE},
    {"dpup", 0, PAD_DPUP, NOROLE},
    {"dpdown", 0, PAD_DPDOWN, NOROLE},
    {"dpleft", 0, PAD_DPLEFT, NOROLE},
    {"dpright", 0, PAD_DPRIGHT, NOROLE},
    {"misc1", 0, NOROLE, NOROLE},
    {"paddle1", 0, NOROLE, NOROLE},
    {"paddle2", 0, NOROLE, NOROLE},
    {"paddle3", 0, NOROLE, NOROLE},
    {"paddle4", 0, NOROLE, NOROLE},
    {"touchpad", 0, NOROLE, NOROLE},
    {"leftx", 1, PAD_STICKLEFT, PAD_STICKRIGHT},
    {"lefty", 1, PAD_STICKUP, PAD_STICKDOWN},
    {"rightx", 1, NOROLE, NOROLE},
    {"righty", 1, NOROLE, NOROLE},
    {"lefttrigger", 1, NOROLE, NOROLE},
    {"righttrigger", 1, NOROLE, NOROLE},
};

const padinput NOINPUT = {PADNONE, 0, 0};
const int MAXINDEX = 1000; /* far beyond any pad, short of any overflow */

/* Reads a decimal number below MAXINDEX at `*pos`, moving past it. */
int readnumber(const std::string &s, size_t *pos, int *n) {
    size_t start = *pos;
    *n = 0;
    while (*pos < s.size() && isdigit((unsigned char)s[*pos]) && *pos - start < 4) {
        *n = *n * 10 + (s[*pos] - '0');
        *pos += 1;
    }
    return *pos > start && *n < MAXINDEX;
}

/* "b3", "h0.4", "a1", "-a2", "+a5", "a1~". `*full` tells a whole axis from a
 * half one. */
int parseinput(const std::string &s, padinput *in, int *full) {
    size_t pos = 0;
    int half = 0;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        half = s[pos] == '+' ? 1 : -1;
        pos++;
    }
    if (pos >= s.size()) {
        return 0;
    }
    char kind = s[pos++];
    int index = 0, value = 0;
    if (kind == 'b' && half == 0 && readnumber(s, &pos, &index)) {
        in->kind = PADBUTTON;
    } else if (kind == 'h' && half == 0 && readnumber(s, &pos, &index) && pos < s.size() &&
               s[pos] == '.' && readnumber(s, &++pos, &value) && value >= 1 && value <= 15) {
        in->kind = PADHAT;
    } else if (kind == 'a' && readnumber(s, &pos, &index)) {
        in->kind = PADAXIS;
        value = half != 0 ? half : 1;
        if (pos < s.size() && s[pos] == '~') {
            value = -value;
            pos++;
        }
    } else {
        return 0;
    }
    in->index = index;
    in->value = value;
    *full = in->kind == PADAXIS && half == 0;
    return pos == s.size();
}

/* The pad as this run reads it: the joystick's name and counts pick the
 * handheld's numbers or a known pad's layout, unless the player chose one
 * (a padlayout) or a mapping. */
enum { BYNAME = PADLAYOUT_AUTO, CHOSEN = -1 };
int layout = BYNAME;
std::string chosenby;
padmap chosen; /* the player's mapping */
padmap map;    /* the one in use, once the pad has been seen */
int gp2x = 0;  /* read by the handheld's numbers */
/* The joystick open now: the game's own until pads come or go, then one
 * of this file's, since starting SDL's joysticks again ends the game's. */
SDL_Joystick *current = NULL;
int adopted = 0;
SDL_Joystick *pad = NULL; /* the one met, once `current` has been seen */
std::string told;         /* the unknown pad last said */
int buttons = 0, hats = 0, axes = 0;

/* Pressed since the last poll (`pending`), and at the last one (`latched`). */
const int LATCHBUTTONS = 64, LATCHHATS = 8, LATCHAXES = 32;
struct presses {
    unsigned char buttons[LATCHBUTTONS];
    unsigned char hats[LATCHHATS];
    unsigned char axes[LATCHAXES]; /* 1 the positive half, 2 the negative */
};
presses pending, latched;

void refusemap(const char *where, const std::string &error) {
    refuse(std::string(where) + ": " + error);
}

/* torvanel.pad: one mapping line; blank lines and # comments around it. */
int readpadfile(const char *name, padmap *out) {
    std::string text, mapping, why;
    int found = readtextfile(name, PADFILELIMIT, &text, &why);
    if (found == TEXTMISSING) {
        return 0;
    }
    if (found == TEXTREFUSED) {
        refuse(why);
    }
    if (found == TEXTTOOLARGE) {
        char limit[96];
        snprintf(limit, sizeof limit, "is over %lu bytes, the most a mapping file may hold",
                 (unsigned long)PADFILELIMIT);
        refusemap(name, limit);
    }
    size_t start = skipbom(text);
    int line = 0;
    std::string l;
    while (nextline(text, &start, &l)) {
        line++;
        if (l.empty() || l[0] == '#') {
            continue;
        }
        if (!mapping.empty()) {
            char what[64];
            snprintf(what, sizeof what, "line %d is a second mapping (one pad, one line)", line);
            refusemap(name, what);
        }
        mapping = l;
    }
    std::string error;
    if (mapping.empty()) {
        refusemap(name, "holds no mapping");
    }
    if (!parsepadmap(mapping, out, &error)) {
        refusemap(name, error);
    }
    return 1;
}

int isgp2xname(const char *name) {
    const char *word = "gp2x";
    for (const char *p = name; p != NULL && *p != '\0'; p++) {
        int i = 0;
        while (word[i] != '\0' && tolower((unsigned char)p[i]) == word[i]) {
            i++;
        }
        if (word[i] == '\0') {
            return 1;
        }
    }
    return 0;
}

/* First sight of the joystick: what it has, and how to read it. */
void meetpad(SDL_Joystick *joy) {
    pad = joy;
    buttons = SDL_JoystickNumButtons(joy);
    hats = SDL_JoystickNumHats(joy);
    axes = SDL_JoystickNumAxes(joy);
    const char *name = SDL_JoystickName(0);
    gp2x = layout == PADLAYOUT_GP2X || (layout == BYNAME && isgp2xname(name));
    std::string error, label;
    if (layout == CHOSEN) {
        map = chosen;
    } else if (layout == BYNAME && !gp2x) {
        padreading r;
        identifypad(name, buttons, axes, hats, &r);
        std::string said = std::string(name != NULL ? name : "") + "," + r.guid;
        if (r.mapping.empty() && told != said) {
            told = said; /* once, not at every plug */
            complain(std::string("the pad \"") + (name != NULL ? name : "") + "\" (" +
                     padcounts(buttons, axes, hats) +
                     ") is not one the game knows: read as an Xbox pad. Give it a mapping "
                     "with --pad-map or torvanel.pad; torvanel --pads shows its controls");
        }
        if (r.mapping.empty()) {
            r.mapping = layoutmap(PADLAYOUT_STANDARD, buttons, axes, hats);
        }
        parsepadmap(r.mapping, &map, &error);
    } else if (!gp2x) {
        parsepadmap(layoutmap(layout, buttons, axes, hats), &map, &error);
    }
    memset(&pending, 0, sizeof pending);
    memset(&latched, 0, sizeof latched);
    SDL_JoystickEventState(SDL_ENABLE);
}

/* A mapping may name controls this pad does not have. */
int present(const padinput &in) {
    switch (in.kind) {
    case PADBUTTON:
        return in.index < buttons;
    case PADHAT:
        return in.index < hats;
    case PADAXIS:
        return in.index < axes;
    }
    return 0;
}

int readcontrol(const padinput &in) {
    switch (in.kind) {
    case PADBUTTON:
        return SDL_JoystickGetButton(pad, in.index);
    case PADHAT:
        return SDL_JoystickGetHat(pad, in.index);
    case PADAXIS:
        return SDL_JoystickGetAxis(pad, in.index);
    }
    return 0;
}

int pressed(const padinput &in) {
    switch (in.kind) {
    case PADBUTTON:
        return in.index < LATCHBUTTONS && latched.buttons[in.index];
    case PADHAT:
        return in.index < LATCHHATS && (latched.hats[in.index] & in.value) != 0;
    case PADAXIS:
        return in.index < LATCHAXES && (latched.axes[in.index] & (in.value > 0 ? 1 : 2)) != 0;
    }
    return 0;
}

int held(const padinput &in) {
    if (!present(in)) {
        return 0;
    }
    /* Read even when the press is known, so every poll reads the same. */
    int now = padinputheld(in, readcontrol(in));
    return now || pressed(in);
}

} // namespace

int parsepadmap(const std::string &text, padmap *out, std::string *error) {
    padmap m;
    for (int r = 0; r < PADROLES; r++) {
        m.roles[r] = NOINPUT;
    }
    std::vector<std::string> fields = splitfields(text);
    /* A database line starts with the pad's GUID and name. */
    size_t first = fields[0].find(':') == std::string::npos ? 2 : 0;
    for (size_t i = first; i < fields.size(); i++) {
        const std::string &field = fields[i];
        if (field.empty()) {
            continue;
        }
        std::string name, value;
        if (!splitpair(field, ':', &name, &value)) {
            *error = quoted(field) + " is not a name:control pair";
            return 0;
        }
        int half = 0;
        if (!name.empty() && (name[0] == '+' || name[0] == '-')) {
            half = name[0] == '+' ? 1 : -1;
            name = name.substr(1);
        }
        const output *o = NULL;
        for (size_t k = 0; k < sizeof OUTPUTS / sizeof OUTPUTS[0]; k++) {
            if (name == OUTPUTS[k].name) {
                o = &OUTPUTS[k];
            }
        }
        if (o == NULL) {
            continue; /* platform:, hints and fields of later versions */
        }
        if (half != 0 && !o->axis) {
            *error = quoted(field) + ": only an axis has halves";
            return 0;
        }
        padinput in;
        int full = 0;
        if (!parseinput(value, &in, &full)) {
            *error = quoted(field) + " is not a button, hat or axis";
            return 0;
        }
        if (!o->axis) {
            if (o->role != NOROLE) {
                m.roles[o->role] = in;
            }
        } else if (half != 0) {
            int role = half > 0 ? o->positive : o->role;
            if (role != NOROLE) {
                m.roles[role] = in;
            }
        } else if (o->role != NOROLE) {
            /* A whole axis feeds both halves; a button or half an axis only
             * the positive one. */
            m.roles[o->positive] = in;
            m.roles[o->role] = NOINPUT;
            if (full) {
                m.roles[o->role] = in;
                m.roles[o->role].value = -in.value;
            }
        }
    }
    int any = 0;
    for (int r = 0; r < PADROLES; r++) {
        any = any || m.roles[r].kind != PADNONE;
    }
    if (!any) {
        *error = "maps none of a, y, start, back, the shoulders, the d-pad or the left stick";
        return 0;
    }
    *out = m;
    return 1;
}

int padinputheld(const padinput &in, int reading) {
    switch (in.kind) {
    case PADBUTTON:
        return reading != 0;
    case PADHAT:
        return (reading & in.value) != 0;
    case PADAXIS:
        return in.value > 0 ? reading > PADDEADZONE : reading < -PADDEADZONE;
    }
    return 0;
}

void startpad(const options &o) {
    if (o.padmap != NULL) {
        std::string error;
        if (!parsepadmap(o.padmap, &chosen, &error)) {
            refusemap("--pad-map", error);
        }
        layout = CHOSEN;
        chosenby = "--pad-map";
    } else if (o.pad != PADLAYOUT_AUTO) {
        layout = o.pad;
        chosenby = std::string("--pad ") + padlayoutname(o.pad);
    } else if (o.replay == NULL && readpadfile(PADFILE, &chosen)) {
        layout = CHOSEN;
        chosenby = PADFILE;
    } else if (o.replay == NULL) {
        readpadsdb();
    }
}

std::string padchosenby() {
    return chosenby;
}

void latchpadevent(const SDL_Event &event) {
    if (pad == NULL) {
        return;
    }
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
        if (event.jbutton.which == 0 && event.jbutton.button < LATCHBUTTONS) {
            pending.buttons[event.jbutton.button] = 1;
        }
        break;
    case SDL_JOYHATMOTION:
        if (event.jhat.which == 0 && event.jhat.hat < LATCHHATS) {
            pending.hats[event.jhat.hat] |= event.jhat.value;
        }
        break;
    case SDL_JOYAXISMOTION:
        if (event.jaxis.which == 0 && event.jaxis.axis < LATCHAXES) {
            padinput plus = {PADAXIS, event.jaxis.axis, 1};
            padinput minus = {PADAXIS, event.jaxis.axis, -1};
            pending.axes[event.jaxis.axis] |= (padinputheld(plus, event.jaxis.value) ? 1 : 0) |
                                              (padinputheld(minus, event.jaxis.value) ? 2 : 0);
        }
        break;
    }
}

namespace {

/* Starts SDL's joysticks again to learn the pads there are now: the pad
 * that went lets go of all it held, and one that came is read from the
 * next poll. */
void reopenpads() {
    if (current != NULL) {
        SDL_JoystickClose(current);
    }
    current = NULL;
    pad = NULL;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 && SDL_NumJoysticks() > 0) {
        current = SDL_JoystickOpen(0);
    }
    SDL_Event events[16];
    while (SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYEVENTMASK) > 0) {
    }
    memset(&pending, 0, sizeof pending);
    memset(&latched, 0, sizeof latched);
}

} // namespace

void pollpad(SDL_Joystick *joy) {
    if (!adopted) {
        adopted = 1;
        current = joy;
    }
    if (padschanged(SDL_GetTicks())) {
        reopenpads();
    }
    if (current == NULL) {
        return;
    }
    if (current != pad) {
        meetpad(current);
    }
    /* The poll updates SDL's pads only when the game has one of its own. */
    if (joy == NULL) {
        SDL_JoystickUpdate();
    }
    /* What the update itself has just queued belongs to this poll too. */
    SDL_Event events[16];
    int n;
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYEVENTMASK)) > 0) {
        for (int i = 0; i < n; i++) {
            latchpadevent(events[i]);
        }
    }
    latched = pending;
    memset(&pending, 0, sizeof pending);
}

int padheld(SDL_Joystick *joy, int button) {
    (void)joy; /* the game's own may have been replaced */
    if (pad == NULL || button < 0 || button >= BUTTONS) {
        return 0;
    }
    if (gp2x) {
        padinput in = {PADBUTTON, button, 0};
        return held(in);
    }
    /* Every control that feeds the button is read, in the table's order. */
    int on = 0;
    for (int role = 0; role < ROLES; role++) {
        if ((CONTROLS[role].buttons >> button) & 1) {
            for (int i = 0; i < MAXPADS && CONTROLS[role].pad[i] != NOPAD; i++) {
                if (held(map.roles[CONTROLS[role].pad[i]])) {
                    on = 1;
                }
            }
        }
    }
    return on;
}
