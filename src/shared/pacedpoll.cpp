#include "pacedpoll.h"

#include "controls.h"
#include "messages.h"
#include "pace.h"
#include "replay.h"

namespace {

/* Unpaced, the machine still gets a turn now and then (the browser's page
 * would freeze). */
const long FASTYIELD = 50;

int playing = 0;
int fast = 0;
replay recording;
replayplayer player;
replaywriter recorder;
long polls = 0;
int polled = 0;         /* a poll has happened, so the next one records it */
unsigned long held = 0; /* the buttons at the last poll */
unsigned long seen = 0; /* what the game has read held since then, pad included */
int closed = 0;         /* a close request came: the exit chord alone is held */

} // namespace

int startpolls(const char *replayfile, int unpaced, std::string *error) {
    if (replayfile != NULL) {
        if (!loadreplay(replayfile, &recording, error)) {
            return 0;
        }
        player.load(recording);
        playing = 1;
        fast = unpaced;
    }
    return 1;
}

int recordpolls(const char *file, std::string *error) {
    return recorder.open(file, error);
}

unsigned int pollseed(unsigned int clock) {
    unsigned int seed = playing ? (unsigned int)recording.seed : clock;
    recorder.start(seed);
    return seed;
}

int replaying() {
    return playing;
}

void pollbuttons(SDL_Joystick *joy) {
    if (!(playing && fast)) {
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
    /* A poll is recorded once the game has read what it wanted of it:
     * buttons it never read cannot matter to a replay. */
    if (polled) {
        recorder.add(seen);
    }
    polled = 1;
    unsigned long state = live;
    if (playing && !player.next(&state)) {
        /* The recording is over: the exit chord ends a game and the program. */
        state = EXITCHORD;
    }
    /* From a close request on, L + R alone is held, keys and pad ignored: a
     * game ends the way L + R ends it, score saved, and every wait for a
     * release ends at once. Held START or SELECT would keep those waits
     * going. The recording keeps it so, and plays back the same. */
    if (closerequested()) {
        closed = 1;
        state = EXITCHORD;
    }
    held = state;
    seen = state;
}

/* The pad is read here, where the game reads a button, so its reads come in
 * the game's own order. */
int polledbutton(SDL_Joystick *joy, int button) {
    if (button < 0 || button >= BUTTONS) {
        return 0;
    }
    int pad = !playing && !closed && machinepadbutton(joy, button);
    if (pad) {
        seen |= 1ul << button;
    }
    return pad || (held >> button) & 1 ? 1 : 0;
}

unsigned long lastpoll() {
    return seen;
}

int finishpolls() {
    if (polled) {
        recorder.add(seen);
        polled = 0;
    }
    std::string error;
    if (!recorder.finish(&error)) {
        complain(error);
        return 0;
    }
    return 1;
}

void discardpolls() {
    recorder.discard();
}
