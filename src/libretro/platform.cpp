/* The seam's answers inside a libretro frontend. The game hands control
 * back with every picture it presents: one retro_run runs it to its next
 * picture. A second poll before that picture (the game waits in a pause, or
 * for START's release) hands back too, whoever holds the buttons, so that
 * every poll is a frame of its own and the frontend keeps running; a
 * recorded run given as content holds the buttons in the player's place
 * (polls.h). Leaving, or a failure, asks the frontend to shut down. */
#include "platform.h"

#include <string.h>
#include <time.h>

#include <string>

#include "SDL_ttf.h"

#include "core.h"
#include "polls.h"

unsigned short picture[WIDTH * HEIGHT];
int fresh = 0;
int gameleft = 0;
int gamefailed = 0;

namespace {

int polled = 0; /* a poll since the last hand-back */

void handover() {
    polled = 0;
    yieldgame();
}

} // namespace

int choosegame(const char *replayfile, std::string *why) {
    return loadpolls(replayfile, why);
}

void beginrun() {
    fresh = 0;
    polled = 0;
    gameleft = 0;
    gamefailed = 0;
    memset(picture, 0, sizeof picture);
    restartpolls();
}

/* SDL's dummy video driver is set in its environment (environment.cpp). */
void startplatform(int, char *[]) {}

const char *fontfile() {
    return corefont();
}

unsigned int startseed() {
    return pollseed((unsigned int)time(NULL));
}

SDL_Surface *openscreen() {
    SDL_WM_SetCaption("TORVANEL", "TORVANEL");
    return SDL_SetVideoMode(WIDTH, HEIGHT, 16, SDL_SWSURFACE);
}

void updatepad(SDL_Joystick *) {
    if (polled) {
        handover();
    }
    polled = 1;
    if (!replaying() && !pollsclosed()) {
        inputpoll();
    }
    takepoll(0);
}

int readbutton(SDL_Joystick *joy, int button) {
    return polledbutton(joy, button);
}

/* The RetroPad is read button by button, where the game reads them. */
int machinepadbutton(SDL_Joystick *, int button) {
    return padbutton(button);
}

void flipscreen(SDL_Surface *screen) {
    SDL_Flip(screen);
    if (screen->w != WIDTH || screen->h != HEIGHT || screen->format->BytesPerPixel != 2 ||
        (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)) {
        return;
    }
    for (int y = 0; y < HEIGHT; y++) {
        memcpy(picture + y * WIDTH, (const char *)screen->pixels + y * screen->pitch, WIDTH * 2);
    }
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
    fresh = 1;
    handover();
}

/* The frontend is asked to shut down when control is back with it. */
void handback() {
    gameleft = 1;
}

void fail(const char *what, const char *why) {
    tell(RETRO_LOG_ERROR, std::string("torvanel: ") + what + ": " + why);
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    SDL_Quit();
    gamefailed = 1;
    gameleft = 1;
    abandongame();
}
