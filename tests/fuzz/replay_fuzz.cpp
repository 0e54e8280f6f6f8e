// The recorded run (.rpl): decodereplay on any bytes; what it takes is
// encoded and read back as the same runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    replay r;
    std::string error;
    if (!decodereplay(bytes, &r, &error)) {
        if (error.empty())
            std::abort(); // a refusal says why
        return 0;
    }
    replay again;
    if (!decodereplay(encodereplay(r), &again, &error) || again.seed != r.seed ||
        again.runs.size() != r.runs.size())
        std::abort();
    for (size_t i = 0; i < r.runs.size(); i++)
        if (again.runs[i].count != r.runs[i].count || again.runs[i].state != r.runs[i].state)
            std::abort();
    // A day of polls is billions: the first ones are enough.
    replayplayer player;
    player.load(r);
    unsigned long state;
    for (long poll = 0; poll < 100000 && player.next(&state); poll++)
        if (state >> 19)
            std::abort(); // only the pad's 19 buttons
    return 0;
}
