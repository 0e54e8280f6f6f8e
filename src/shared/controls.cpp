/*
 * Keeps the constant table of roles and answers lookups from it, with no state that changes. The
 * table's rows and the pad labels are both found by position, so their order has to follow the
 * enums. A name is turned into a row number by a linear search, and the help text is built by
 * walking the same rows, with pad numbers turned into words through the label lookup.
 */
#include "controls.h"

namespace {

// Indexed by padrole, so a control added to the enum needs its label at the same place here; a
// missing last one would be NULL, which describecontrols cannot append to a string.
const char *const PADLABELS[PADROLES] = {
    "d-pad up",   "d-pad down", "d-pad left",    "d-pad right",    "stick up",
    "stick down", "stick left", "stick right",   "A (bottom)",     "Y (top)",
    "Start",      "Back",       "left shoulder", "right shoulder",
};

} // namespace

/* Escape is L and R at once; Alt+Enter's Return is never START. */
const control CONTROLS[ROLES] = {
    {ROLE_UP, "up", 1ul << 0, {"up", NULL}, {PAD_DPUP, PAD_STICKUP}, "thrust the selected base up"},
    {ROLE_DOWN,
     "down",
     1ul << 4,
     {"down", NULL},
     {PAD_DPDOWN, PAD_STICKDOWN},
     "thrust the selected base down"},
    {ROLE_LEFT,
     "left",
     1ul << 12,
     {"left", NULL},
     {PAD_DPLEFT, PAD_STICKLEFT},
     "select the left base"},
    {ROLE_RIGHT,
     "right",
     1ul << 13,
     {"right", NULL},
     {PAD_DPRIGHT, PAD_STICKRIGHT},
     "select the right base"},
    {ROLE_AIMUP, "aimup", 1ul << 14, {"a", NULL}, {PAD_Y, NOPAD}, "turn the aim toward up"},
    {ROLE_AIMDOWN, "aimdown", 1ul << 15, {"z", NULL}, {PAD_A, NOPAD}, "turn the aim toward down"},
    {ROLE_START,
     "start",
     1ul << 8,
     {"return", "enter"},
     {PAD_START, NOPAD},
     "START: start a game on release"},
    {ROLE_SELECT, "select", 1ul << 9, {"p", NULL}, {PAD_BACK, NOPAD}, "SELECT: pause, and resume"},
    {ROLE_L,
     "l",
     LBUTTON,
     {"left shift", NULL},
     {PAD_LEFTSHOULDER, NOPAD},
     "L: with R, end the game and leave"},
    {ROLE_R,
     "r",
     RBUTTON,
     {"right shift", NULL},
     {PAD_RIGHTSHOULDER, NOPAD},
     "R: with L, end the game and leave"},
    {ROLE_LEAVE,
     "leave",
     EXITCHORD,
     {"escape", NULL},
     {NOPAD, NOPAD},
     "end the game and leave (L + R)"},
    {ROLE_FULLSCREEN,
     "fullscreen",
     0,
     {"alt+return", "alt+enter"},
     {NOPAD, NOPAD},
     "fullscreen or a window"},
    {ROLE_SCREENSHOT,
     "screenshot",
     0,
     {"f12", NULL},
     {NOPAD, NOPAD},
     "save the picture (torvanel-NNNN.png)"},
};

const char *padrolelabel(int padrole) {
    // NOPAD is -1 and so gives the empty string instead of reading before the array.
    return padrole >= 0 && padrole < PADROLES ? PADLABELS[padrole] : "";
}

int findrole(const std::string &name) {
    for (int r = 0; r < ROLES; r++) {
        // The match is exact, case included: "aimup" gives 4, "AimUp" gives -1.
        if (name == CONTROLS[r].name) {
            return r;
        }
    }
    return -1;
}

std::string describecontrols() {
    std::string text;
    for (int r = 0; r < ROLES; r++) {
        const control &c = CONTROLS[r];
        std::string keys, pad;
        // The first NULL ends the list, so a row fills its keys from the front; the pad loop
        // treats NOPAD likewise.
        for (int k = 0; k < MAXKEYS && c.keys[k] != NULL; k++) {
            keys += std::string(k > 0 ? ", " : "") + c.keys[k];
        }
        for (int p = 0; p < MAXPADS && c.pad[p] != NOPAD; p++) {
            pad += std::string(p > 0 ? "/" : "") + padrolelabel(c.pad[p]);
        }
        std::string line = std::string("  ") + c.name;
        // Pads to column 13, or by one space when the text already reaches it, so columns never
        // run together. With "alt+return, alt+enter" the line is 34 long, past 31, and becomes 35.
        line.resize(line.size() < 13 ? 13 : line.size() + 1, ' ');
        line += keys;
        line.resize(line.size() < 31 ? 31 : line.size() + 1, ' ');
        line += pad;
        line.resize(line.size() < 55 ? 55 : line.size() + 1, ' ');
        text += line + c.does + "\n";
    }
    return text;
}
