#include "functions.h"
#include "support.h"

#include <cstring>

void support::resetworld() {
    std::memset(bases, 0, sizeof bases);
    std::memset(bullets, 0, sizeof bullets);
    std::memset(blocks, 0, sizeof blocks);
    hiscore = 0;
}
