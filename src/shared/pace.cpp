/* 60 polls a second, for the machines that pace themselves: the game counts
 * in frames, so the player must get 60 of them each second whatever the
 * machine. */
#include "pace.h"

namespace {

const int FRAMESPERSECOND = 60;
const Uint32 GIVEUPMS = 250; /* this far behind, start the pace afresh */

int paced = 0;
Uint32 origin = 0; /* time of the pace's last whole second */
Uint32 ticks = 0;  /* polls since origin */

} // namespace

/* Deadlines follow from the previous ones, not from "now", so the pace
 * does not drift; waiting, never spinning, keeps an idle game cheap. */
Uint32 pacedelay(Uint32 now) {
    if (!paced) {
        paced = 1;
        origin = now;
        ticks = 0;
        return 0;
    }
    ticks++;
    if (ticks == FRAMESPERSECOND) {
        origin += 1000;
        ticks = 0;
    }
    Uint32 deadline = origin + ticks * 1000 / FRAMESPERSECOND;
    Sint32 ahead = (Sint32)(deadline - now);
    if (ahead > 0) {
        return (Uint32)ahead;
    }
    if ((Uint32)-ahead > GIVEUPMS) {
        /* Suspended or stalled: rushing to catch up would be unplayable. */
        origin = now;
        ticks = 0;
    }
    return 0;
}
