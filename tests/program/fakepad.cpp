// An LD_PRELOAD stand-in for joystick 0, so the real program can be played
// with a pad where there is none. FAKEPAD_SCRIPT holds a pad script
// (padscript.h) played one poll per SDL_JoystickUpdate; FAKEPAD_LOG gets a
// line "poll button" for every button read. FAKEPAD_RAISE="N,SIGNAL" sends
// the process that signal at its poll N (from 0), so it comes at an exact
// poll.
#include "padscript.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

struct Pad {
    padscript::Script script;
    long poll = -1;
    std::FILE *log = nullptr;
    long raiseat = -1;
    int raised = 0;
    Pad() {
        if (const char *r = std::getenv("FAKEPAD_RAISE"))
            std::sscanf(r, "%ld,%d", &raiseat, &raised);
        if (const char *text = std::getenv("FAKEPAD_SCRIPT")) {
            try {
                script = padscript::parse(text);
            } catch (const padscript::Error &e) {
                std::fprintf(stderr, "fakepad: %s\n", e.what());
                _exit(2);
            }
        } else {
            script.then = padscript::NONE;
        }
        if (const char *path = std::getenv("FAKEPAD_LOG"))
            log = std::fopen(path, "w");
    }
    padscript::Buttons held() const {
        return poll < 0 ? 0 : script.at(static_cast<unsigned long>(poll));
    }
};

Pad &pad() {
    static Pad p;
    return p;
}

char joystick[64];

} // namespace

extern "C" {

int SDL_NumJoysticks(void) {
    return 1;
}

SDL_Joystick *SDL_JoystickOpen(int index) {
    return index == 0 ? reinterpret_cast<SDL_Joystick *>(joystick) : nullptr;
}

void SDL_JoystickUpdate(void) {
    Pad &p = pad();
    p.poll++;
    if (p.poll == p.raiseat)
        std::raise(p.raised);
}

Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button) {
    Pad &p = pad();
    if (p.log) {
        std::fprintf(p.log, "%ld %d\n", p.poll, button);
        std::fflush(p.log);
    }
    return button >= 0 && button < padscript::BUTTONS && (p.held() >> button) & 1 ? 1 : 0;
}

} // extern "C"
