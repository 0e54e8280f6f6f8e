// The poll of the machines that pace themselves (the desktop, the page),
// over a machine of the test's own: every case of pollcases.h, the
// player's buttons read as a whole (keys) and button by button (a pad), and
// the recording of what the game read.
#include "pacedpoll.h"
#include "pollcases.h"
#include "replay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the functions below read in place of real hardware. A test replaces the whole object before
// each run, then moves `poll` itself, so the player's script, the close request and the counters
// all follow the same index.
struct Machine {
    padscript::Script player;
    long poll = 0;
    // -1 means the player never asks to close; 0 would mean from the first poll on.
    long closeat = -1;
    bool pad = false; // the player's buttons come from a pad read button by button
    long waits = 0;
    long padreads = 0;
};
Machine machine;

padscript::Buttons playerholds() {
    return machine.player.at(static_cast<unsigned long>(machine.poll));
}

} // namespace

// Counts the call instead of sleeping, so a test runs at full speed and pacing shows as a number.
void waitmachine(Uint32) {
    machine.waits++;
}

void pumpmachine() {}

// Once true it stays true for the later polls, because the comparison is with the poll index and
// nothing clears it.
int closerequested() {
    return machine.closeat >= 0 && machine.poll >= machine.closeat;
}

// With a pad this reports nothing held, so a button can reach the game only through
// machinepadbutton().
unsigned long machinebuttons(SDL_Joystick *) {
    return machine.pad ? 0 : playerholds();
}

// The read is counted before it is known whether a pad is in use, so the count rises with keys as
// well. The shift binds tighter than the mask: with 0x100 held, button 8 gives 1 and button 7
// gives 0.
int machinepadbutton(SDL_Joystick *, int button) {
    machine.padreads++;
    return machine.pad && (playerholds() >> button & 1);
}

namespace {

TEST(PacedPoll, EveryCaseAsThePlayerHoldsTheKeysOrAPad) {
    support::ScratchDir dir(false);
    for (const pollcases::Case &c : pollcases::CASES) {
        for (bool pad : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (pad ? ", a pad" : ", keys"));
            std::string replayfile;
            if (c.replay != nullptr) {
                replayfile = (dir.path() / "run.rpl").string();
                support::writefile(replayfile,
                                   encodereplay(padscript::toreplay(pollcases::script(c.replay))));
            }
            // The counters start again at zero, as the number of waits is compared with POLLS for
            // this run alone.
            machine = Machine();
            machine.player = pollcases::script(c.player);
            machine.closeat = c.closeat;
            machine.pad = pad;
            std::string error;
            ASSERT_TRUE(startpolls(c.replay != nullptr ? replayfile.c_str() : nullptr, 0, &error))
                << error;
            std::string recorded = (dir.path() / "recorded.rpl").string();
            ASSERT_TRUE(recordpolls(recorded.c_str(), &error)) << error;
            EXPECT_EQ(pollseed(pollcases::CLOCK), pollcases::seedof(c));
            EXPECT_EQ(replaying(), c.replay != nullptr ? 1 : 0);
            for (machine.poll = 0; machine.poll < pollcases::POLLS; machine.poll++) {
                long padreads = machine.padreads;
                pollbuttons(nullptr);
                unsigned long read = 0;
                // Puts the single button answers back into one mask, button b at bit b, to compare
                // with the expected state and with lastpoll().
                for (int b = 0; b < BUTTONS; b++)
                    read |= (unsigned long)polledbutton(nullptr, b) << b;
                EXPECT_EQ(padscript::formatbuttons(read),
                          padscript::formatbuttons(pollcases::readat(c, machine.poll)))
                    << "poll " << machine.poll;
                EXPECT_EQ(lastpoll(), read) << "poll " << machine.poll;
                // At poll `closeat` the request is already there, so that poll no longer belongs
                // to the player.
                bool heldforplayer =
                    c.replay == nullptr && (c.closeat < 0 || machine.poll < c.closeat);
                EXPECT_EQ(machine.padreads - padreads, heldforplayer ? BUTTONS : 0)
                    << "the pad is read only while the player holds the buttons, poll "
                    << machine.poll;
            }
            // One below and one past the valid button numbers both read as not held.
            EXPECT_EQ(polledbutton(nullptr, -1), 0);
            EXPECT_EQ(polledbutton(nullptr, BUTTONS), 0);
            EXPECT_EQ(machine.waits, pollcases::POLLS) << "paced: one wait a poll";
            ASSERT_TRUE(finishpolls());
            replay back;
            ASSERT_TRUE(loadreplay(recorded.c_str(), &back, &error)) << error;
            EXPECT_EQ(back.seed, pollcases::seedof(c));
            replayplayer player;
            player.load(back);
            unsigned long state;
            for (long poll = 0; poll < pollcases::POLLS; poll++) {
                ASSERT_TRUE(player.next(&state));
                EXPECT_EQ(state, pollcases::readat(c, poll)) << "recorded poll " << poll;
            }
            EXPECT_FALSE(player.next(&state)) << "one recorded state a poll";
        }
    }
}

// Unpaced, a recorded run still gives the machine a turn now and then.
TEST(PacedPoll, AnUnpacedReplayWaitsForNothing) {
    support::ScratchDir dir(false);
    std::string replayfile = (dir.path() / "run.rpl").string();
    support::writefile(replayfile,
                       encodereplay(padscript::toreplay(pollcases::script("seed 1; 200 up"))));
    machine = Machine();
    std::string error;
    ASSERT_TRUE(startpolls(replayfile.c_str(), 1, &error)) << error;
    for (machine.poll = 0; machine.poll < 200; machine.poll++)
        pollbuttons(nullptr);
    // A paced run would wait 200 times here, once a poll; fewer than 10 leaves room only for the
    // occasional turn.
    EXPECT_GT(machine.waits, 0);
    EXPECT_LT(machine.waits, 10);
    EXPECT_TRUE(finishpolls());
}

} // namespace
