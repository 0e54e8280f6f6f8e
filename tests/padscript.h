// Pad scripts: what a pad holds poll by poll, as short text that reads and
// diffs in review. The golden runs, the scripted pad and the fake pad all
// take it; a player's recording (.rpl) converts to and from it losslessly.
//
//   # a comment; blank lines are ignored
//   seed 20260101      the random seed of the run (1 unless said)
//   20                 20 polls with nothing held
//   3 start            3 polls with START held
//   200 up aimup       200 polls of thrust up with the aim turning up
//   then none          held once the script is over (L R unless said)
//
// A poll line is a count and the buttons held, by name or as b0..b18:
//   up 0, down 4, start 8, select 9, L 10, R 11, left 12, right 13,
//   aimup 14, aimdown 15 (the game's own pad numbers); `none` is nothing.
// ';' ends a line as a newline does, so a short script fits on one line.
// Adjacent lines with the same buttons stay apart, so a recording's runs
// come back exactly as they were.
#pragma once

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls.h"

namespace padscript {

// Bit n set: pad button n held.
using Buttons = unsigned long;

using ::BUTTONS;
constexpr Buttons button(int n) {
    return Buttons(1) << n;
}
constexpr Buttons NONE = 0, UP = button(0), DOWN = button(4), START = button(8), SELECT = button(9),
                  L = button(10), R = button(11), LEFT = button(12), RIGHT = button(13),
                  AIMUP = button(14), AIMDOWN = button(15), EXIT = L | R;

struct Run {
    unsigned long count;
    Buttons held;
    bool operator==(const Run &o) const {
        return count == o.count && held == o.held;
    }
};

struct Script {
    unsigned long seed = 1; // the C library's own when srand is never called
    std::vector<Run> runs;
    Buttons then = EXIT; // held after the last run, for good

    Script &add(unsigned long count, Buttons held) {
        runs.push_back({count, held});
        return *this;
    }
    unsigned long polls() const {
        unsigned long n = 0;
        for (const Run &r : runs)
            n += r.count;
        return n;
    }
    // What the pad holds at poll `poll` (0-based).
    Buttons at(unsigned long poll) const {
        for (const Run &r : runs) {
            if (poll < r.count)
                return r.held;
            poll -= r.count;
        }
        return then;
    }
    // The holds poll by poll, one entry per poll (for a cursor that walks on).
    std::vector<Buttons> polllist() const {
        std::vector<Buttons> out;
        for (const Run &r : runs)
            out.insert(out.end(), r.count, r.held);
        return out;
    }
};

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline const char *const NAMES[BUTTONS] = {
    "up", "b1", "b2",   "b3",    "down",  "b5",      "b6",  "b7",  "start", "select",
    "L",  "R",  "left", "right", "aimup", "aimdown", "b16", "b17", "b18"};

inline Buttons parsebuttons(std::istream &words, const std::string &where) {
    Buttons held = 0;
    for (std::string w; words >> w;) {
        int n = -1;
        for (int i = 0; i < BUTTONS; i++)
            if (w == NAMES[i] || w == "b" + std::to_string(i))
                n = i;
        if (n < 0 && w != "none")
            throw Error(where + "no button '" + w + "'");
        if (n >= 0)
            held |= button(n);
    }
    return held;
}

inline std::string formatbuttons(Buttons held) {
    std::string out;
    for (int i = 0; i < BUTTONS; i++)
        if (held & button(i))
            out += std::string(out.empty() ? "" : " ") + NAMES[i];
    return out;
}

inline Script parse(const std::string &text) {
    Script s;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        number++;
        line = line.substr(0, line.find('#'));
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, ';');) {
            std::istringstream words(part);
            std::string first;
            if (!(words >> first))
                continue;
            std::string where = "pad script line " + std::to_string(number) + ": ";
            if (first == "seed") {
                std::string value;
                words >> value;
                char *end = nullptr;
                s.seed = std::strtoul(value.c_str(), &end, 10);
                if (value.empty() || *end || value[0] == '-' || words >> value)
                    throw Error(where + "seed needs a number");
            } else if (first == "then") {
                s.then = parsebuttons(words, where);
            } else {
                char *end = nullptr;
                unsigned long count = std::strtoul(first.c_str(), &end, 10);
                if (*end || count == 0 || first[0] == '-')
                    throw Error(where + "'" + first + "' is not a count of polls");
                s.runs.push_back({count, parsebuttons(words, where)});
            }
        }
    }
    return s;
}

inline std::string format(const Script &s) {
    std::string out = "seed " + std::to_string(s.seed) + "\n";
    for (const Run &r : s.runs) {
        std::string held = formatbuttons(r.held);
        out += std::to_string(r.count) + (held.empty() ? "" : " ") + held + "\n";
    }
    if (s.then != EXIT)
        out += "then " + (s.then ? formatbuttons(s.then) : std::string("none")) + "\n";
    return out;
}

} // namespace padscript
