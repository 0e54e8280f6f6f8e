/*
 * Runs the game against one global state: a test resets it, gives it a script and hooks, and
 * afterwards reads the counts that polls and flips left there.
 */
#include "scriptpad.h"

#include "platform.h"

#include <utility>

namespace scriptpad {

State state;

void reset() {
    state = State();
}

void play(const padscript::Script &script) {
    state.seed = static_cast<unsigned>(script.seed);
    // The list is copied into the lambda, so the script need not outlive this call. With three
    // listed polls, 0 to 2 come from the list and 3 onwards give `then`.
    state.pad = [polls = script.polllist(), then = script.then](int poll) {
        return poll < static_cast<int>(polls.size()) ? polls[size_t(poll)] : then;
    };
}

void play(const std::string &text) {
    play(padscript::parse(text));
}

} // namespace scriptpad

using scriptpad::state;

void startplatform(int, char *[]) {
    if (state.onstart)
        state.onstart();
}

const char *fontfile() {
    return "torvanel.ttf";
}

unsigned int startseed() {
    return state.seed;
}

SDL_Surface *openscreen() {
    return SDL_SetVideoMode(320, 240, 16, 0);
}

void updatepad(SDL_Joystick *) {
    if (state.onpoll)
        state.onpoll(state.polls);
    state.current = state.pad(state.polls);
    state.polls++;
}

int readbutton(SDL_Joystick *, int button) {
    // updatepad has already counted the poll, so less 1 names the one these buttons came from; a
    // read before any poll logs -1.
    if (state.logreads)
        state.reads.push_back({state.polls - 1, button});
    return (state.current >> button) & 1u;
}

void flipscreen(SDL_Surface *screen) {
    SDL_Flip(screen);
    if (state.onflip)
        state.onflip(screen, state.flips);
    state.flips++;
}

void handback() {
    state.handbacks++;
}

// Throwing unwinds through the game to the test, so control never returns to the caller.
void fail(const char *what, const char *why) {
    throw scriptpad::Failure(std::string(what) + ": " + why);
}
