// A joystick's own controls poll by poll, for the fake pad (FAKEPAD_RAW):
//
//   2 b7               2 polls with button 7 held
//   30 h0.1 a0=-20000  hat 0 up and axis 0 at -20000 for 30 polls
//   1 tap:b6           button 6 pressed and let go between two polls
//   then b4 b5         held once the script is over (nothing unless said)
//
// A control is bN (button N held), hN.D (hat N at direction bits D: 1 up,
// 2 right, 4 down, 8 left), aN=V (axis N at V, -32768..32767); tap:CONTROL
// is one that went there and back before the run's first poll, so only the
// events queued for that poll show it. ';' ends a line as a newline does.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fakecontrols {

struct State {
    std::map<int, int> buttons, hats, axes; // what is not there is at rest
    int button(int n) const {
        auto i = buttons.find(n);
        return i == buttons.end() ? 0 : i->second;
    }
    int hat(int n) const {
        auto i = hats.find(n);
        return i == hats.end() ? 0 : i->second;
    }
    int axis(int n) const {
        auto i = axes.find(n);
        return i == axes.end() ? 0 : i->second;
    }
};

struct Run {
    int count;
    State held, taps;
};

struct Script {
    std::vector<Run> runs;
    State then;
    const Run *runat(int poll, int *first) const {
        for (const Run &r : runs) {
            if (poll < r.count) {
                *first = poll == 0;
                return &r;
            }
            poll -= r.count;
        }
        return nullptr;
    }
    State at(int poll) const {
        int first;
        const Run *r = runat(poll, &first);
        return r ? r->held : then;
    }
    State tapsat(int poll) const {
        int first;
        const Run *r = runat(poll, &first);
        return r && first ? r->taps : State();
    }
};

inline bool parsecontrol(const std::string &w, State *s) {
    int n, v;
    char end;
    if (std::sscanf(w.c_str(), "b%d%c", &n, &end) == 1 && n >= 0)
        s->buttons[n] = 1;
    else if (std::sscanf(w.c_str(), "h%d.%d%c", &n, &v, &end) == 2 && n >= 0 && v >= 0 && v < 16)
        s->hats[n] = v;
    else if (std::sscanf(w.c_str(), "a%d=%d%c", &n, &v, &end) == 2 && n >= 0 && v >= -32768 &&
             v <= 32767)
        s->axes[n] = v;
    else
        return false;
    return true;
}

inline bool parse(const std::string &text, Script *out, std::string *error) {
    Script s;
    std::string all = text;
    for (char &c : all)
        if (c == ';')
            c = '\n';
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
            continue;
        Run r{0, {}, {}};
        if (first != "then" && (std::sscanf(first.c_str(), "%d", &r.count) != 1 || r.count < 1)) {
            *error = "'" + first + "' is not a count of polls";
            return false;
        }
        for (std::string w; words >> w;) {
            bool tap = w.rfind("tap:", 0) == 0;
            if (!parsecontrol(tap ? w.substr(4) : w, tap ? &r.taps : &r.held)) {
                *error = "no control '" + w + "'";
                return false;
            }
        }
        if (first == "then")
            s.then = r.held;
        else
            s.runs.push_back(r);
    }
    *out = s;
    return true;
}

// The events a real pad queues going from `was` to `now`, with `taps` gone
// through on the way: buttons, then hats, then axes.
inline std::vector<SDL_Event> events(const State &was, const State &now, const State &taps) {
    enum Kind { BUTTON, HAT, AXIS };
    struct Part {
        Kind kind;
        std::map<int, int> State::*controls;
    };
    const Part parts[] = {{BUTTON, &State::buttons}, {HAT, &State::hats}, {AXIS, &State::axes}};
    std::vector<SDL_Event> out;
    auto emit = [&out](Kind kind, int n, int value) {
        SDL_Event e{};
        if (kind == BUTTON) {
            e.type = value ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
            e.jbutton.button = Uint8(n);
            e.jbutton.state = value ? SDL_PRESSED : SDL_RELEASED;
        } else if (kind == HAT) {
            e.type = SDL_JOYHATMOTION;
            e.jhat.hat = Uint8(n);
            e.jhat.value = Uint8(value);
        } else {
            e.type = SDL_JOYAXISMOTION;
            e.jaxis.axis = Uint8(n);
            e.jaxis.value = Sint16(value);
        }
        out.push_back(e);
    };
    // A tap goes there and back: a button down and up, a hat or an axis
    // back to where it was.
    for (const Part &p : parts)
        for (const auto &[n, v] : taps.*p.controls) {
            auto from = (was.*p.controls).find(n);
            int rest = from == (was.*p.controls).end() ? 0 : from->second;
            emit(p.kind, n, p.kind == BUTTON ? 1 : v);
            emit(p.kind, n, p.kind == BUTTON ? 0 : rest);
        }
    // Then what differs between the two polls, as it is now.
    for (const Part &p : parts) {
        const std::map<int, int> &a = was.*p.controls, &b = now.*p.controls;
        std::map<int, int> keys = a;
        keys.insert(b.begin(), b.end());
        for (const auto &[n, v] : keys) {
            (void)v;
            auto from = a.find(n), to = b.find(n);
            int x = from == a.end() ? 0 : from->second, y = to == b.end() ? 0 : to->second;
            if (x != y)
                emit(p.kind, n, y);
        }
    }
    return out;
}

// A run that works every control of a pad once by its numbers (`p` names
// them: start, up, down, right, left, y, a, back, l, r), stick included,
// and leaves with L + R.
template <typename Pad> std::string everycontrol(const Pad &p) {
    auto b = [](int n) { return "b" + std::to_string(n); };
    return "2; 1 " + b(p.start) + "; 1; 10 " + p.up + "; 10 a1=-32768; 10 " + p.down +
           "; 10 a1=32767; 5 " + p.right + "; 5 " + p.left + "; 5 a0=32767; 5 a0=-32768; 15 " +
           b(p.y) + "; 15 " + b(p.a) + "; 2 " + b(p.back) + "; 10; 2 " + b(p.back) + "; 10; 3 " +
           b(p.l) + "; 3 " + b(p.r) + "; then " + b(p.l) + " " + b(p.r);
}

} // namespace fakecontrols
