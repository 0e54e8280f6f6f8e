/* The game's loop on a stack of its own: a coroutine (ucontext), switched to
 * and from on the frontend's own thread. A thread would have needed a strict
 * hand-off around every call anyway, and would put the game's SDL, its
 * errno and the frontend's callbacks on a second thread; with a coroutine
 * exactly one of the two runs at any time, and the game never knows. */
#include <stdlib.h>
#include <ucontext.h>

#include "core.h"
#include "platform.h"
#include "polls.h"

namespace {

const size_t STACKSIZE = 1024 * 1024;
/* Far more polls than any wind-down takes: L + R ends a game, a pause and
 * the title screen at their next poll. */
const int WINDPOLLS = 1000;

ucontext_t frontend;
ucontext_t game;
char *stack = NULL;
int running = 0;
int windpolls = 0;

char programname[] = "torvanel";
char *arguments[] = {programname, NULL};

void rungame() {
    torvanel_main(1, arguments);
    running = 0;
    /* uc_link goes back to the frontend. */
}

} // namespace

int startgame() {
    if (stack == NULL) {
        stack = (char *)malloc(STACKSIZE);
        if (stack == NULL) {
            return 0;
        }
    }
    if (getcontext(&game) != 0) {
        return 0;
    }
    game.uc_stack.ss_sp = stack;
    game.uc_stack.ss_size = STACKSIZE;
    game.uc_link = &frontend;
    makecontext(&game, rungame, 0);
    beginrun();
    running = 1;
    return 1;
}

int resumegame() {
    if (running) {
        swapcontext(&frontend, &game);
    }
    return running;
}

void yieldgame() {
    /* Winding down: closed polls hold L + R alone. */
    if (pollsclosed()) {
        if (++windpolls <= WINDPOLLS) {
            return;
        }
        /* It does not end: leave it where it is. */
        running = 0;
    }
    swapcontext(&game, &frontend);
}

void abandongame() {
    running = 0;
    swapcontext(&game, &frontend);
    abort(); /* never resumed */
}

int gamerunning() {
    return running;
}

void windgame() {
    windpolls = 0;
    closepolls();
    while (resumegame()) {
    }
}

void dropgame() {
    free(stack);
    stack = NULL;
}
