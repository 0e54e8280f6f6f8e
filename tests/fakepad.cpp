// An LD_PRELOAD stand-in for joystick 0, so the real program can be played
// with a pad where there is none. FAKEPAD_POLLS lists the buttons held at
// each SDL_JoystickUpdate as decimal bit masks, separated by commas (the last
// one holds from then on); FAKEPAD_LOG gets a line for every control read:
// the poll, then bN for button N, hN for hat N, aN for axis N.
//
// Unless told otherwise the pad is the handheld's: named "GP2X", 19 buttons,
// no hats or axes. FAKEPAD_NAME names it, FAKEPAD_CONTROLS gives its numbers
// of buttons, hats and axes ("11 1 6"), and FAKEPAD_RAW plays its controls
// poll by poll (controls.h), queuing the events a real pad would.
#include "controls.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Pad {
    std::vector<unsigned long> polls;
    int poll = -1;
    std::FILE *log = nullptr;
    Pad() {
        if (const char *list = std::getenv("FAKEPAD_POLLS")) {
            for (const char *p = list; *p;) {
                char *end;
                polls.push_back(std::strtoul(p, &end, 10));
                p = *end == ',' ? end + 1 : end + (*end != '\0');
            }
        }
        if (const char *path = std::getenv("FAKEPAD_LOG"))
            log = std::fopen(path, "w");
    }
    unsigned long held() const {
        if (polls.empty() || poll < 0)
            return 0;
        return polls[size_t(poll) < polls.size() ? size_t(poll) : polls.size() - 1];
    }
};

Pad &pad() {
    static Pad p;
    return p;
}

char joystick[64];

// The rest of the pad: its name and size, and the FAKEPAD_RAW script.
struct Controls {
    std::string name = "GP2X";
    int buttons = 19, hats = 0, axes = 0;
    fakecontrols::Script raw;
    fakecontrols::State now;
    Controls() {
        if (const char *n = std::getenv("FAKEPAD_NAME"))
            name = n;
        if (const char *c = std::getenv("FAKEPAD_CONTROLS"))
            std::sscanf(c, "%d %d %d", &buttons, &hats, &axes);
        if (const char *text = std::getenv("FAKEPAD_RAW")) {
            std::string error;
            if (!fakecontrols::parse(text, &raw, &error)) {
                std::fprintf(stderr, "fakepad: FAKEPAD_RAW: %s\n", error.c_str());
                std::exit(2);
            }
        }
    }
    // Moves to poll `poll`, queuing what changed and what was tapped since
    // the poll before, as SDL does when joystick events are on.
    void update(int poll) {
        fakecontrols::State next = raw.at(poll);
        std::vector<SDL_Event> events = fakecontrols::events(now, next, raw.tapsat(poll));
        now = next;
        if (SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE)
            for (SDL_Event &e : events)
                SDL_PushEvent(&e);
    }
    void log(int poll, const char *what) {
        if (std::FILE *f = pad().log) {
            std::fprintf(f, "%d %s\n", poll, what);
            std::fflush(f);
        }
    }
};

Controls &controls() {
    static Controls c;
    return c;
}

} // namespace

extern "C" {

int SDL_NumJoysticks(void) {
    return 1;
}

SDL_Joystick *SDL_JoystickOpen(int index) {
    return index == 0 ? reinterpret_cast<SDL_Joystick *>(joystick) : nullptr;
}

void SDL_JoystickUpdate(void) {
    pad().poll++;
    controls().update(pad().poll);
}

const char *SDL_JoystickName(int index) {
    return index == 0 ? controls().name.c_str() : nullptr;
}

int SDL_JoystickNumButtons(SDL_Joystick *) {
    return controls().buttons;
}

int SDL_JoystickNumHats(SDL_Joystick *) {
    return controls().hats;
}

int SDL_JoystickNumAxes(SDL_Joystick *) {
    return controls().axes;
}

Uint8 SDL_JoystickGetHat(SDL_Joystick *, int hat) {
    Controls &c = controls();
    c.log(pad().poll, ("h" + std::to_string(hat)).c_str());
    return hat >= 0 && hat < c.hats ? c.now.hat(hat) : 0;
}

Sint16 SDL_JoystickGetAxis(SDL_Joystick *, int axis) {
    Controls &c = controls();
    c.log(pad().poll, ("a" + std::to_string(axis)).c_str());
    return axis >= 0 && axis < c.axes ? c.now.axis(axis) : 0;
}

Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button) {
    Pad &p = pad();
    if (p.log) {
        std::fprintf(p.log, "%d b%d\n", p.poll, button);
        std::fflush(p.log);
    }
    return button >= 0 && button < 32 && button < controls().buttons &&
                   ((p.held() >> button) & 1 || controls().now.button(button))
               ? 1
               : 0;
}

} // extern "C"
