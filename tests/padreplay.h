// Pad scripts to and from the player's recordings (.rpl, src/shared/replay.h): the
// same seed and runs, so a script fed as a recording gives the game the same
// buttons at every poll. Needs torvanel_shared linked.
#pragma once

#include "padscript.h"
#include "replay.h"

namespace padscript {

// A recording always ends with L + R held, so only such scripts convert.
inline replay toreplay(const Script &s) {
    if (s.then != EXIT)
        throw Error("a recording holds L R once it is over, not '" + formatbuttons(s.then) + "'");
    replay r;
    r.seed = s.seed;
    for (const Run &run : s.runs) {
        if (run.count > 0xFFFFFFFFul)
            throw Error("a recording counts at most 4294967295 polls in a run");
        r.runs.push_back({static_cast<unsigned>(run.count), static_cast<unsigned>(run.held)});
    }
    return r;
}

inline Script fromreplay(const replay &r) {
    Script s;
    s.seed = r.seed;
    for (const replayrun &run : r.runs)
        s.runs.push_back({run.count, run.state});
    return s;
}

} // namespace padscript
