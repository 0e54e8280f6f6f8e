// An LD_PRELOAD stand-in for joystick 0, so the real program can be played
// with a pad where there is none. FAKEPAD_SCRIPT holds a pad script
// (padscript.h) played one poll per SDL_JoystickUpdate; FAKEPAD_LOG gets a
// line for every control read: the poll, then bN for button N, hN for hat N,
// aN for axis N. FAKEPAD_RAISE="N,SIGNAL" sends the process that signal at
// its poll N (from 0), so it comes at an exact poll. FAKEPAD_WAIT="N,A,G"
// holds the program at its poll N: it opens the FIFO A for writing (the test
// learns it has got there), then the FIFO G for reading (until the test lets
// it go), so two programs can be brought to one moment without a clock.
//
// Unless told otherwise the pad is the handheld's: named "GP2X", 19 buttons,
// no hats or axes, so a script's buttons are the game's. FAKEPAD_NAME names
// it, FAKEPAD_CONTROLS gives its numbers of buttons, hats and axes ("11 1 6"),
// and FAKEPAD_RAW plays its own controls poll by poll (joystickscript.h), queuing
// the events a real pad would.
//
// FAKEPAD_SYSFS stands in for /sys/class/input, where the game learns a
// pad's bus, vendor, product and version (its js0/device/ as the kernel's).
// FAKEPAD_DEV stands in for /dev/input: the pad is plugged in while it holds
// a file js0, so the test plugs it in and out, and the game's watch on
// /dev/input watches that folder instead.
#include "joystickscript.h"
#include "padscript.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Pad {
    padscript::Script script;
    long poll = -1;
    std::FILE *log = nullptr;
    long raiseat = -1;
    int raised = 0;
    long waitat = -1;
    std::string arrived, go;
    Pad() {
        if (const char *r = std::getenv("FAKEPAD_RAISE"))
            std::sscanf(r, "%ld,%d", &raiseat, &raised);
        if (const char *w = std::getenv("FAKEPAD_WAIT")) {
            std::string text = w;
            std::string::size_type a = text.find(','), b = text.find(',', a + 1);
            waitat = std::atol(text.c_str());
            arrived = text.substr(a + 1, b - a - 1);
            go = text.substr(b + 1);
        }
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

// The rest of the pad: its name and size, and the FAKEPAD_RAW script.
struct Controls {
    std::string name = "GP2X";
    int buttons = padscript::BUTTONS, hats = 0, axes = 0;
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
                _exit(2);
            }
        }
    }
    // Moves to poll `poll`, queuing what changed and what was tapped since
    // the poll before, as SDL does when joystick events are on.
    void update(long poll) {
        fakecontrols::State next = raw.at(int(poll));
        std::vector<SDL_Event> events = fakecontrols::events(now, next, raw.tapsat(int(poll)));
        now = next;
        if (SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE)
            for (SDL_Event &e : events)
                SDL_PushEvent(&e);
    }
    void log(const std::string &what) {
        if (std::FILE *f = pad().log) {
            std::fprintf(f, "%ld %s\n", pad().poll, what.c_str());
            std::fflush(f);
        }
    }
};

Controls &controls() {
    static Controls c;
    return c;
}

bool plugged() {
    const char *dev = std::getenv("FAKEPAD_DEV");
    struct stat st;
    return dev == nullptr || stat((std::string(dev) + "/js0").c_str(), &st) == 0;
}

// `path` in FAKEPAD_SYSFS when it names a file of /sys/class/input; without
// it, nowhere: the machine's own pads never lend the fake one their IDs.
std::string insysfs(const char *path) {
    const char *root = std::getenv("FAKEPAD_SYSFS");
    const char prefix[] = "/sys/class/input/";
    if (path == nullptr || std::strncmp(path, prefix, sizeof prefix - 1) != 0)
        return path != nullptr ? path : "";
    return std::string(root != nullptr ? root : "/nonexistent/fakepad-sysfs") + "/" +
           (path + sizeof prefix - 1);
}

template <typename F> F real(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int openat(const char *name, const char *path, int flags, va_list more) {
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(more, int)) : 0;
    using Open = int (*)(const char *, int, ...);
    static Open next = real<Open>(name);
    // SDL never opens the machine's own input devices: a pad or a node made
    // while a test runs would be SDL's joystick too, whose updates would
    // play the fake pad's script ahead of the game's polls.
    if (path != nullptr && std::strncmp(path, "/dev/input/", 11) == 0) {
        errno = ENOENT;
        return -1;
    }
    return next(insysfs(path).c_str(), flags, mode);
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    int fd = openat("open", path, flags, more);
    va_end(more);
    return fd;
}

int open64(const char *path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    int fd = openat("open64", path, flags, more);
    va_end(more);
    return fd;
}

int inotify_add_watch(int fd, const char *path, uint32_t mask) {
    using Watch = int (*)(int, const char *, uint32_t);
    static Watch next = real<Watch>("inotify_add_watch");
    if (std::strcmp(path, "/dev/input") != 0)
        return next(fd, path, mask);
    // The machine's own devices never reach the fake pad's game: without
    // FAKEPAD_DEV there is no /dev/input at all.
    const char *dev = std::getenv("FAKEPAD_DEV");
    if (dev == nullptr) {
        errno = ENOENT;
        return -1;
    }
    return next(fd, dev, mask);
}

int SDL_NumJoysticks(void) {
    return plugged() ? 1 : 0;
}

SDL_Joystick *SDL_JoystickOpen(int index) {
    return index == 0 && plugged() ? reinterpret_cast<SDL_Joystick *>(joystick) : nullptr;
}

void SDL_JoystickClose(SDL_Joystick *) {}

void SDL_JoystickUpdate(void) {
    Pad &p = pad();
    p.poll++;
    controls().update(p.poll);
    if (p.poll == p.raiseat)
        std::raise(p.raised);
    if (p.poll == p.waitat) {
        // Each open waits for the test to open the other end.
        close(open(p.arrived.c_str(), O_WRONLY));
        close(open(p.go.c_str(), O_RDONLY));
    }
}

// sdl12-compat hands the joystick events pushed above back with `which` left
// unset (whatever its stack held); the fake pad is pad 0, as SDL 1.2 gives it.
int SDL_PeepEvents(SDL_Event *events, int count, SDL_eventaction action, Uint32 mask) {
    using Peep = int (*)(SDL_Event *, int, SDL_eventaction, Uint32);
    static Peep next = real<Peep>("SDL_PeepEvents");
    int n = next(events, count, action, mask);
    for (int i = 0; i < n; i++) {
        SDL_Event &e = events[i];
        if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP)
            e.jbutton.which = 0;
        else if (e.type == SDL_JOYHATMOTION)
            e.jhat.which = 0;
        else if (e.type == SDL_JOYAXISMOTION)
            e.jaxis.which = 0;
    }
    return n;
}

const char *SDL_JoystickName(int index) {
    return index == 0 && plugged() ? controls().name.c_str() : nullptr;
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
    c.log("h" + std::to_string(hat));
    return hat >= 0 && hat < c.hats ? Uint8(c.now.hat(hat)) : 0;
}

Sint16 SDL_JoystickGetAxis(SDL_Joystick *, int axis) {
    Controls &c = controls();
    c.log("a" + std::to_string(axis));
    return axis >= 0 && axis < c.axes ? Sint16(c.now.axis(axis)) : 0;
}

Uint8 SDL_JoystickGetButton(SDL_Joystick *, int button) {
    Controls &c = controls();
    c.log("b" + std::to_string(button));
    if (button < 0 || button >= c.buttons)
        return 0;
    bool scripted = button < padscript::BUTTONS && (pad().held() >> button) & 1;
    return scripted || c.now.button(button) ? 1 : 0;
}

} // extern "C"
