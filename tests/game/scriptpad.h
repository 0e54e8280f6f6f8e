// A platform for tests: the pad plays a script, every presented screen is
// handed to the test, and nothing waits. Linked instead of a real platform.
#pragma once

#include "padscript.h"

#include <SDL.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scriptpad {

using padscript::Buttons;

// What `fail` throws, so a test can see the message.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Read {
    int poll;
    int button;
};

struct State {
    // Buttons held at poll number `poll` (0-based); the game's own flow
    // decides how many polls a frame takes.
    std::function<Buttons(int poll)> pad = [](int) { return padscript::EXIT; };
    // Called with the screen at every presented frame; `flip` counts from 0.
    std::function<void(SDL_Surface *screen, int flip)> onflip;
    // Called at every poll, before the buttons are read.
    std::function<void(int poll)> onpoll;
    // Called as the program starts, its world as a new program's: where a
    // test sets up the world torvanel_main plays in.
    std::function<void()> onstart;
    unsigned seed = 1;
    int polls = 0;
    int flips = 0;
    int handbacks = 0;
    std::vector<Read> reads;
    bool logreads = false;
    Buttons current = 0;
};

extern State state;

// Fresh state: no polls yet, L + R held from the first poll on.
void reset();

// The pad plays the script from the next poll on, and the run takes its seed.
void play(const padscript::Script &script);
void play(const std::string &text);

} // namespace scriptpad
