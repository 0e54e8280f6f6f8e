// The desktop platform's pad: keys and window events, with no window shown.
#include "platform.h"

#include <gtest/gtest.h>

namespace {

// One test: a close request is remembered for the rest of the run.
TEST(DesktopPad, AClosedWindowHoldsTheExitChordFromThenOn) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    ASSERT_NE(openscreen(), nullptr) << SDL_GetError();

    updatepad(nullptr);
    for (int button = 0; button < 19; button++)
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
