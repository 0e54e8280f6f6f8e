/*
 * Clears or checksums the same four globals, so both functions must cover the same set. Each CRC
 * seeds the next, so order matters.
 */
#include "functions.h"
#include "support.h"

#include <cstring>

void support::resetworld() {
    std::memset(bases, 0, sizeof bases);
    std::memset(bullets, 0, sizeof bullets);
    std::memset(blocks, 0, sizeof blocks);
    hiscore = 0;
}

unsigned support::worldcrc() {
    unsigned c = crcbytes(bases, sizeof bases);
    c = crcbytes(bullets, sizeof bullets, c);
    c = crcbytes(blocks, sizeof blocks, c);
    return crcbytes(&hiscore, sizeof hiscore, c);
}
