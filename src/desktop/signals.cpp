/* Ctrl+C, SIGTERM and a closed terminal (SIGHUP) ask the game to stop the
 * way closing its window does. SDL catches only the first two, and puts the
 * defaults back when it shuts down, before the recording and the frame log
 * are finished. Handlers of our own, set before SDL starts, keep it from
 * setting its own (it only replaces the defaults) and outlive it. */
#include "signals.h"

#include <signal.h>
#include <string.h>

namespace {

volatile sig_atomic_t stopped = 0;

void onstop(int) {
    stopped = 1;
}

} // namespace

void catchstopsignals() {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (size_t i = 0; i < sizeof signals / sizeof signals[0]; i++) {
        struct sigaction action;
        /* Started with it ignored (nohup, a background job): so it stays. */
        if (sigaction(signals[i], NULL, &action) == 0 && action.sa_handler == SIG_IGN) {
            continue;
        }
        memset(&action, 0, sizeof action);
        action.sa_handler = onstop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signals[i], &action, NULL);
    }
}

int stopsignalled() {
    return stopped;
}
