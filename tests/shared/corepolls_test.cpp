// The libretro core's seam (src/libretro/platform.cpp) over a frontend and a
// game stack of the test's own: every case of pollcases.h, the player's
// buttons read from the RetroPad button by button, a close as the core's
// wind-down requests it, and a hand-back at every poll after the first
// since the last picture, whoever holds the buttons.
#include "core.h"
#include "platform.h"
#include "pollcases.h"
#include "polls.h"
#include "replay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

padscript::Script player;
long poll = 0;
long handbacks = 0;
long inputpolls = 0;

void countinputpoll() {
    inputpolls++;
}

} // namespace

retro_input_poll_t inputpoll = countinputpoll;

int padbutton(int button) {
    return player.at(static_cast<unsigned long>(poll)) >> button & 1;
}

void yieldgame() {
    handbacks++;
}

void abandongame() {
    std::abort();
}

const char *corefont() {
    return "";
}

void tell(enum retro_log_level, const std::string &) {}

extern "C" time_t time(time_t *t) {
    if (t != nullptr)
        *t = pollcases::CLOCK;
    return pollcases::CLOCK;
}

namespace {

TEST(CorePoll, EveryCaseOnTheRetroPad) {
    support::ScratchDir dir(false);
    for (const pollcases::Case &c : pollcases::CASES) {
        SCOPED_TRACE(c.what);
        std::string replayfile;
        if (c.replay != nullptr) {
            replayfile = (dir.path() / "run.rpl").string();
            support::writefile(replayfile,
                               encodereplay(padscript::toreplay(pollcases::script(c.replay))));
        }
        std::string why;
        ASSERT_TRUE(choosegame(c.replay != nullptr ? replayfile.c_str() : nullptr, &why)) << why;
        beginrun();
        player = pollcases::script(c.player);
        handbacks = 0;
        inputpolls = 0;
        EXPECT_EQ(startseed(), pollcases::seedof(c));
        for (poll = 0; poll < pollcases::POLLS; poll++) {
            if (poll == c.closeat)
                closepolls(); // as the core's wind-down does
            updatepad(nullptr);
            unsigned long read = 0;
            for (int b = 0; b < BUTTONS; b++)
                read |= (unsigned long)readbutton(nullptr, b) << b;
            EXPECT_EQ(padscript::formatbuttons(read),
                      padscript::formatbuttons(pollcases::readat(c, poll)))
                << "poll " << poll;
        }
        EXPECT_EQ(handbacks, pollcases::POLLS - 1) << "a hand-back at every poll but the first";
        long live = c.replay != nullptr ? 0 : c.closeat >= 0 ? c.closeat : pollcases::POLLS;
        EXPECT_EQ(inputpolls, live) << "the frontend's input is polled only for the player";
    }
}

} // namespace
