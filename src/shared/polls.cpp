#include "polls.h"

#include "controls.h"
#include "messages.h"
#include "replay.h"

namespace {

int playing = 0;
replay recording; /* every run starts from its first poll */
replayplayer player;
replaywriter recorder;
int polled = 0;             /* a poll has happened, so the next one records it */
unsigned long pollheld = 0; /* the buttons at the last poll */
unsigned long seen = 0;     /* what the game has read held since then, pad included */
int closing = 0;            /* a close was requested: the exit chord alone is held */

} // namespace

int loadpolls(const char *replayfile, std::string *error) {
    playing = 0;
    recording = replay();
    if (replayfile != NULL) {
        if (!loadreplay(replayfile, &recording, error)) {
            return 0;
        }
        playing = 1;
    }
    restartpolls();
    return 1;
}

void restartpolls() {
    player.load(recording);
    polled = 0;
    pollheld = 0;
    seen = 0;
    closing = 0;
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

void closepolls() {
    closing = 1;
}

int pollsclosed() {
    return closing;
}

void takepoll(unsigned long live) {
    /* A poll is recorded once the game has read what it wanted of it:
     * buttons it never read cannot matter to a replay. */
    if (polled) {
        recorder.add(seen);
    }
    polled = 1;
    unsigned long state = live;
    if (playing && !player.next(&state)) {
        /* The recorded run is over: the exit chord ends a game and the
         * program. */
        state = EXITCHORD;
    }
    if (closing) {
        state = EXITCHORD;
    }
    pollheld = state;
    seen = state;
}

int polledbutton(SDL_Joystick *joy, int button) {
    if (button < 0 || button >= BUTTONS) {
        return 0;
    }
    int pad = !playing && !closing && machinepadbutton(joy, button);
    if (pad) {
        seen |= 1ul << button;
    }
    return pad || (pollheld >> button) & 1 ? 1 : 0;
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
