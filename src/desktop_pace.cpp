/* The desktop's pace: the game counts in frames, so the player must get 60
 * of them each second whatever the machine. */
#include "desktop.h"

namespace {

const int FRAMESPERSECOND = 60;
const Uint32 GIVEUPMS = 250; /* this far behind, start the pace afresh */

int paced = 0;
Uint32 origin = 0; /* time of the pace's last whole second */
Uint32 ticks = 0;  /* polls since origin */

} // namespace

/* Deadlines follow from the previous ones, not from "now", so the pace
 * does not drift; sleeping, never spinning, keeps an idle game cheap. */
void waitframe() {
    Uint32 now = SDL_GetTicks();
    if (!paced) {
        paced = 1;
        origin = now;
        ticks = 0;
        return;
    }
    ticks++;
    if (ticks == FRAMESPERSECOND) {
        origin += 1000;
        ticks = 0;
    }
    Uint32 deadline = origin + ticks * 1000 / FRAMESPERSECOND;
    Sint32 ahead = (Sint32)(deadline - now);
    if (ahead > 0) {
        SDL_Delay((Uint32)ahead);
    } else if ((Uint32)-ahead > GIVEUPMS) {
        /* Suspended or stalled: rushing to catch up would be unplayable. */
        origin = now;
        ticks = 0;
    }
}
