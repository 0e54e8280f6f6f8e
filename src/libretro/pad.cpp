/* The RetroPad by the controls table's roles, the frontend's own mapping in
 * front of it. Each read asks the frontend, where and when the game reads,
 * so a frontend's pad is seen as the game's own pad is. */
#include "core.h"

#include "controls.h"

namespace {

const unsigned NORETRO = ~0u;

/* The standard pad's controls on the RetroPad, whose X and B are its top
 * and bottom face buttons; the stick is left to the frontend's mapping. */
const unsigned RETROPAD[PADROLES] = {
    RETRO_DEVICE_ID_JOYPAD_UP,
    RETRO_DEVICE_ID_JOYPAD_DOWN,
    RETRO_DEVICE_ID_JOYPAD_LEFT,
    RETRO_DEVICE_ID_JOYPAD_RIGHT,
    NORETRO,
    NORETRO,
    NORETRO,
    NORETRO,
    RETRO_DEVICE_ID_JOYPAD_B,
    RETRO_DEVICE_ID_JOYPAD_X,
    RETRO_DEVICE_ID_JOYPAD_START,
    RETRO_DEVICE_ID_JOYPAD_SELECT,
    RETRO_DEVICE_ID_JOYPAD_L,
    RETRO_DEVICE_ID_JOYPAD_R,
};

unsigned retroid(const control &c, int p) {
    return c.pad[p] == NOPAD ? NORETRO : RETROPAD[c.pad[p]];
}

} // namespace

int padbutton(int button) {
    if (button < 0 || button >= BUTTONS) {
        return 0;
    }
    int held = 0;
    for (int role = 0; role < ROLES; role++) {
        const control &c = CONTROLS[role];
        if (!((c.buttons >> button) & 1)) {
            continue;
        }
        for (int p = 0; p < MAXPADS; p++) {
            unsigned id = retroid(c, p);
            if (id != NORETRO && inputstate(0, RETRO_DEVICE_JOYPAD, 0, id) != 0) {
                held = 1;
            }
        }
    }
    return held;
}

void describepad() {
    retro_input_descriptor described[ROLES * MAXPADS + 1];
    int n = 0;
    for (int role = 0; role < ROLES; role++) {
        for (int p = 0; p < MAXPADS; p++) {
            unsigned id = retroid(CONTROLS[role], p);
            if (id != NORETRO) {
                described[n].port = 0;
                described[n].device = RETRO_DEVICE_JOYPAD;
                described[n].index = 0;
                described[n].id = id;
                described[n].description = CONTROLS[role].does;
                n++;
            }
        }
    }
    described[n].port = 0;
    described[n].device = 0;
    described[n].index = 0;
    described[n].id = 0;
    described[n].description = NULL;
    environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, described);
}
