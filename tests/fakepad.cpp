// An LD_PRELOAD stand-in for joystick 0, so the real program can be played
// with a pad where there is none. FAKEPAD_POLLS lists the buttons held at
// each SDL_JoystickUpdate as decimal bit masks, separated by commas (the last
// one holds from then on); FAKEPAD_LOG gets a line "poll button" for every
// button read. FAKEPAD_RAISE="N,SIGNAL" sends the process that signal as it
// polls for the Nth time (from 0), so a signal can come at an exact poll.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Pad {
    std::vector<unsigned long> polls;
    int poll = -1;
    std::FILE *log = nullptr;
    int raiseat = -1, raised = 0;
    Pad() {
        if (const char *r = std::getenv("FAKEPAD_RAISE"))
            std::sscanf(r, "%d,%d", &raiseat, &raised);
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
        std::fprintf(p.log, "%d %d\n", p.poll, button);
        std::fflush(p.log);
    }
    return button >= 0 && button < 32 && (p.held() >> button) & 1 ? 1 : 0;
}

} // extern "C"
