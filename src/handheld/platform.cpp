/* The GP2X handheld: the pad is joystick 0, the device's own speed sets the
 * pace, and leaving hands the device back to its menu. */
#include "platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "SDL_ttf.h"

#include "gamefiles.h"

void startplatform(int, char *[]) {}

const char *fontfile() {
    return FONTFILE;
}

unsigned int startseed() {
    return (unsigned int)time(NULL);
}

SDL_Surface *openscreen() {
    return SDL_SetVideoMode(SCREENWIDTH, SCREENHEIGHT, 16, 0);
}

void updatepad(SDL_Joystick *) {
    SDL_JoystickUpdate();
}

int readbutton(SDL_Joystick *joy, int button) {
    return joy != NULL && SDL_JoystickGetButton(joy, button) ? 1 : 0;
}

void flipscreen(SDL_Surface *screen) {
    SDL_Flip(screen);
}

void handback() {
    if (chdir("/usr/gp2x") != 0) {
        /* the menu may still start from elsewhere */
    }
    execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", (char *)NULL);
}

void fail(const char *what, const char *why) {
    fprintf(stderr, "torvanel: %s: %s\n", what, why);
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    SDL_Quit();
    /* A device left on a blank screen is worse than a lost message. */
    handback();
    exit(1);
}
