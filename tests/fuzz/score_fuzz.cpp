// The best score's file, torvanel.sco, as the game reads it (gethiscore):
// its first four bytes, little-endian, over the score held before.
#include <cstdint>
#include <cstdlib>

#include "functions.h"
#include "gamefiles.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::enterscratch();
    fuzz::writefile(SCOREFILE, data, size);
    hiscore = 0x5a5a5a5a;
    gethiscore();
    uint32_t want = 0x5a5a5a5a;
    for (size_t i = 0; i < size && i < 4; i++)
        want = (want & ~(0xffu << (8 * i))) | uint32_t(data[i]) << (8 * i);
    if (uint32_t(hiscore) != want)
        std::abort();
    return 0;
}
