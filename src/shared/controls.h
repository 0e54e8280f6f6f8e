/* The controls of every machine, by what they do: the game's buttons each
 * role holds, its default keys and its place on a standard pad. Each machine
 * translates the key names and the pad's controls into its own numbers; the
 * help texts are made from here too. */
#ifndef TORVANEL_CONTROLS_H
#define TORVANEL_CONTROLS_H

#include <string>

/* The pad's buttons as the handheld numbers them; a poll's buttons are a
 * mask, bit n for button n. */
const int BUTTONS = 19;
/* L and R; both at once, the exit chord, end a game and the program. */
const unsigned long LBUTTON = 1ul << 10;
const unsigned long RBUTTON = 1ul << 11;
const unsigned long EXITCHORD = LBUTTON | RBUTTON;

enum role {
    ROLE_UP,
    ROLE_DOWN,
    ROLE_LEFT,
    ROLE_RIGHT,
    ROLE_AIMUP,
    ROLE_AIMDOWN,
    ROLE_START,
    ROLE_SELECT,
    ROLE_L,
    ROLE_R,
    ROLE_LEAVE,
    ROLE_FULLSCREEN,
    ROLE_SCREENSHOT,
    ROLES
};

/* A standard pad's controls, named as SDL's game-controller mappings name
 * them; a machine reads each by its own numbering. */
enum padrole {
    PAD_DPUP,
    PAD_DPDOWN,
    PAD_DPLEFT,
    PAD_DPRIGHT,
    PAD_STICKUP,
    PAD_STICKDOWN,
    PAD_STICKLEFT,
    PAD_STICKRIGHT,
    PAD_A,
    PAD_Y,
    PAD_START,
    PAD_BACK,
    PAD_LEFTSHOULDER,
    PAD_RIGHTSHOULDER,
    PADROLES
};
const int NOPAD = -1;
/* How far a stick goes from its centre, of 32767, before it counts. */
const int PADDEADZONE = 12000;
const int AXISMAX = 32767;

const int MAXKEYS = 2;
const int MAXPADS = 2;

/* CONTROLS has a row for each role, in the roles' order; each row names its
 * role, and the tests hold the two in step. */
struct control {
    int role;
    const char *name;      /* as the desktop's settings name it: keys.NAME */
    unsigned long buttons; /* the game's buttons it holds; 0: the machine's own */
    /* Default keys, by SDL 1.2's key names ("alt+" a modifier held with
     * it); NULL where there are fewer. */
    const char *keys[MAXKEYS];
    int pad[MAXPADS]; /* the standard pad's controls; NOPAD where there are fewer */
    const char *does;
};

extern const control CONTROLS[ROLES];

/* The standard pad's control as a player reads it: "d-pad up". */
const char *padrolelabel(int padrole);

/* The role whose settings name is `name`; -1 if none. */
int findrole(const std::string &name);

/* The table as text for --help, one line a role: its name, its keys, its
 * controls on a standard pad, and what it does. */
std::string describecontrols();

#endif
