#include "pacedpoll.h"

#include "pace.h"

namespace {

/* Unpaced, the machine still gets a turn now and then (the browser's page
 * would freeze). */
const long FASTYIELD = 50;

int fast = 0;
long polls = 0;

} // namespace

int startpolls(const char *replayfile, int unpaced, std::string *error) {
    if (!loadpolls(replayfile, error)) {
        return 0;
    }
    fast = replayfile != NULL && unpaced;
    return 1;
}

void pollbuttons(SDL_Joystick *joy) {
    if (!fast) {
        waitmachine(pacedelay(SDL_GetTicks()));
    } else if (++polls % FASTYIELD == 0) {
        waitmachine(0);
    }
    pumpmachine();
    /* With no pad open there is nothing to update (sdl12-compat would look
     * for new pads, which SDL 1.2 never shows). */
    if (joy != NULL) {
        SDL_JoystickUpdate();
    }
    unsigned long live = machinebuttons(joy);
    if (closerequested()) {
        closepolls();
    }
    takepoll(live);
}
