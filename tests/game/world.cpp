/*
 * Zeroes the global game arrays and the best score, and checksums that same memory in a fixed
 * order, each result seeding the next.
 */
#include "functions.h"
#include "picture.h"
#include "support.h"

#include <cstring>

void support::resetworld() {
    std::memset(bases, 0, sizeof bases);
    std::memset(bullets, 0, sizeof bullets);
    std::memset(blocks, 0, sizeof blocks);
    hiscore = 0;
}

unsigned support::worldcrc() {
    unsigned long c = updatecrc(0, bases, sizeof bases);
    c = updatecrc(c, bullets, sizeof bullets);
    c = updatecrc(c, blocks, sizeof blocks);
    return static_cast<unsigned>(updatecrc(c, &hiscore, sizeof hiscore));
}
