/* The RetroPad by role: one row per game button, the frontend's own
 * mapping in front of it. Each read asks the frontend, where and when the
 * game reads, so a frontend's pad is seen as the game's own pad is. */
#include "core.h"

namespace {

struct padrole {
    int button;  /* the game's own pad number */
    unsigned id; /* RETRO_DEVICE_ID_JOYPAD_* */
    const char *role;
};

const padrole PAD[] = {
    {0, RETRO_DEVICE_ID_JOYPAD_UP, "Thrust up"},
    {4, RETRO_DEVICE_ID_JOYPAD_DOWN, "Thrust down"},
    {12, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left base"},
    {13, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right base"},
    {14, RETRO_DEVICE_ID_JOYPAD_X, "Aim up"},
    {15, RETRO_DEVICE_ID_JOYPAD_B, "Aim down"},
    {8, RETRO_DEVICE_ID_JOYPAD_START, "Start"},
    {9, RETRO_DEVICE_ID_JOYPAD_SELECT, "Pause"},
    {10, RETRO_DEVICE_ID_JOYPAD_L, "Leave (with R)"},
    {11, RETRO_DEVICE_ID_JOYPAD_R, "Leave (with L)"},
};
const int ROLES = sizeof PAD / sizeof PAD[0];

} // namespace

int padbutton(int button) {
    for (int i = 0; i < ROLES; i++) {
        if (PAD[i].button == button) {
            return inputstate(0, RETRO_DEVICE_JOYPAD, 0, PAD[i].id) != 0;
        }
    }
    return 0;
}

void describepad() {
    retro_input_descriptor described[ROLES + 1];
    for (int i = 0; i < ROLES; i++) {
        described[i].port = 0;
        described[i].device = RETRO_DEVICE_JOYPAD;
        described[i].index = 0;
        described[i].id = PAD[i].id;
        described[i].description = PAD[i].role;
    }
    described[ROLES].port = 0;
    described[ROLES].device = 0;
    described[ROLES].index = 0;
    described[ROLES].id = 0;
    described[ROLES].description = NULL;
    environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, described);
}
