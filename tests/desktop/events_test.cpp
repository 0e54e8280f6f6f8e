// The desktop platform's pad: keys and window events, with no window shown.
#include "platform.h"

#include "controls.h"
#include "keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SDL_Event keyevent(Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

unsigned long buttonsheld() {
    unsigned long held = 0;
    for (int button = 0; button < BUTTONS; button++)
        held |= (unsigned long)readbutton(nullptr, button) << button;
    return held;
}

// A key pressed and let go between two polls is held at the next poll only:
// the events say so, the keyboard's state never does.
TEST(DesktopPad, AKeyTappedBetweenPollsIsHeldAtTheNextPoll) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    ASSERT_NE(openscreen(), nullptr) << SDL_GetError();
    // Every default key of the controls table that holds the game's
    // buttons, and a key bound to nothing.
    struct Case {
        SDLKey key;
        unsigned long buttons;
    };
    std::vector<Case> cases = {{SDLK_q, 0}};
    for (const control &c : CONTROLS)
        for (const char *name : c.keys) {
            keybinding k;
            if (c.buttons == 0 || name == nullptr)
                continue;
            ASSERT_TRUE(keybyname(name, &k)) << name;
            cases.push_back({k.key, c.buttons});
        }
    updatepad(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        SDL_Event down = keyevent(SDL_KEYDOWN, c.key), up = keyevent(SDL_KEYUP, c.key);
        ASSERT_EQ(SDL_PushEvent(&down), 0);
        ASSERT_EQ(SDL_PushEvent(&up), 0);
        updatepad(nullptr);
        EXPECT_EQ(buttonsheld(), c.buttons);
        updatepad(nullptr);
        EXPECT_EQ(buttonsheld(), 0ul) << "one poll only";
    }
    // Two taps, two keys, one poll.
    SDL_Event taps[] = {keyevent(SDL_KEYDOWN, SDLK_a), keyevent(SDL_KEYUP, SDLK_a),
                        keyevent(SDL_KEYDOWN, SDLK_LEFT), keyevent(SDL_KEYUP, SDLK_LEFT)};
    for (SDL_Event &e : taps)
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    updatepad(nullptr);
    EXPECT_EQ(buttonsheld(), (1ul << 14) | (1ul << 12));
    // Alt+Enter switches to fullscreen and is never START.
    SDL_Event altenter[] = {keyevent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT),
                            keyevent(SDL_KEYUP, SDLK_RETURN, KMOD_LALT)};
    for (SDL_Event &e : altenter)
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    updatepad(nullptr);
    EXPECT_EQ(buttonsheld(), 0ul);
    SDL_Quit();
}

// One test: a close request is remembered for the rest of the run.
TEST(DesktopPad, AClosedWindowHoldsTheExitChordFromThenOn) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    ASSERT_NE(openscreen(), nullptr) << SDL_GetError();

    updatepad(nullptr);
    for (int button = 0; button < BUTTONS; button++)
        EXPECT_EQ(readbutton(nullptr, button), 0) << "button " << button << " with no key held";
    EXPECT_EQ(readbutton(nullptr, -1), 0);
    EXPECT_EQ(readbutton(nullptr, 99), 0);

    SDL_Event quit;
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    // Fill the queue behind it: draining must not lose the request.
    for (int i = 0; i < 200; i++) {
        SDL_Event e;
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
    }
    for (int poll = 0; poll < 3; poll++) {
        updatepad(nullptr);
        EXPECT_EQ(readbutton(nullptr, 10), 1) << "L, poll " << poll;
        EXPECT_EQ(readbutton(nullptr, 11), 1) << "R, poll " << poll;
        EXPECT_EQ(readbutton(nullptr, 8), 0) << "START";
        EXPECT_EQ(readbutton(nullptr, 9), 0) << "SELECT";
    }
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "the queue is drained at every poll";
    SDL_Quit();
}

} // namespace
