// The poll every machine takes (src/shared/polls.h), as cases: who holds the
// buttons at each poll (the player, a recorded run, L + R once it is over or
// from a close request on) and the seed. polls_test.cpp runs them through the
// paced poll of the desktop and the page, corepolls_test.cpp through the
// libretro core's seam.
#pragma once

#include "padreplay.h"
#include "padscript.h"

namespace pollcases {

struct Case {
    const char *what;
    const char *replay; // the recorded run's pad script; nullptr: live
    const char *player; // what the player holds, poll by poll
    long closeat;       // the poll from which a close is requested; -1: none
    const char *read;   // what the game reads, poll by poll
};

// Every case is read for this many polls.
const long POLLS = 6;
// The clock a live run is seeded from.
const unsigned CLOCK = 4242;

inline const Case CASES[] = {
    {"live", nullptr, "1; 2 start; 1 up aimup; 1 L R; 1 select", -1,
     "1; 2 start; 1 up aimup; 1 L R; 1 select"},
    {"a replay in the player's place", "seed 77; 2 up; 2 start; 2 select", "6 down", -1,
     "2 up; 2 start; 2 select"},
    {"a replay over holds L + R", "seed 9; 1 start; 2 select", "6 down", -1,
     "1 start; 2 select; 3 L R"},
    {"a close request holds L + R alone", nullptr, "2 start; 4 start select", 2, "2 start; 4 L R"},
    {"a close in a replay", "seed 5; 6 up", "6", 4, "4 up; 2 L R"},
    {"a close at the first poll", nullptr, "6 start", 0, "6 L R"},
};

inline padscript::Script script(const char *text) {
    return padscript::parse(text);
}

// What a case's game reads at `poll`.
inline padscript::Buttons readat(const Case &c, long poll) {
    return script(c.read).at(static_cast<unsigned long>(poll));
}

inline unsigned seedof(const Case &c) {
    return c.replay != nullptr ? static_cast<unsigned>(script(c.replay).seed) : CLOCK;
}

} // namespace pollcases
