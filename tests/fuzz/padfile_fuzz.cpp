// torvanel.pad as the game reads it at start: its lines, comments and
// byte-order mark, then the mapping (startpad).
#include <cstdint>

#include "pad.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::enterscratch();
    fuzz::writefile(PADFILE, data, size);
    options o = options();
    o.pad = PADLAYOUT_AUTO;
    try {
        startpad(o);
    } catch (const fuzz::Refused &) {
    }
    return 0;
}
