/*
 * Starts SDL, the screen and the fonts, then shows the title until L + R ends the program or START
 * runs a game. The flag done is shared with the game, which sets it when the player leaves from
 * there, so the title loop ends too. What was opened is released before control goes back to the
 * platform.
 */
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "SDL.h"
#include "SDL_ttf.h"

#include "durable.h"
#include "functions.h"
#include "game.h"
#include "platform.h"

namespace {

// One line of the title screen; x and y place its top left corner in screen pixels, without the
// canvas margin.
struct titleline {
    const char *text;
    int big;
    int green; /* else grey */
    int x;
    int y;
};

const titleline TITLE[] = {
    {"TORVANEL", 1, 1, 20, 20},
    {"A Torvanel team game, 2026", 0, 1, 20, 38},
    {"www.example.org/torvanel", 0, 1, 20, 48},
    {"[START] Start Game", 0, 0, 20, 68},
    {"[SELECT] Pause", 0, 0, 20, 78},
    {"[L + R] Exit", 0, 0, 20, 88},
};

TTF_Font *openfont(int size) {
    std::string what = std::string("cannot open the font ") + fontfile();
    /* A FIFO or a device in its place would block the start for good. */
    int fd = openordinary(fontfile());
    if (fd == NOTORDINARY) {
        fail(what.c_str(), "not an ordinary file");
    }
    // The descriptor served only for the check. Any other negative result is not fatal here: the
    // name may stand for a font held in memory, and TTF_OpenFont decides.
    if (fd >= 0) {
        close(fd);
    }
    TTF_Font *font = TTF_OpenFont(fontfile(), size);
    if (font == NULL) {
        fail(what.c_str(), TTF_GetError());
    }
    return font;
}

/* Rendered anew on every pass, like every text of the game. */
void drawtitle(SDL_Surface *screen, TTF_Font *bigfont, TTF_Font *smallfont) {
    for (size_t i = 0; i < sizeof TITLE / sizeof TITLE[0]; i++) {
        const titleline &line = TITLE[i];
        SDL_Color color;
        // The same green and grey as GREEN and GREY in functions.cpp, repeated by value, so a
        // change there must be made here too.
        color.r = line.green ? 51 : 180;
        color.g = line.green ? 198 : 180;
        color.b = line.green ? 43 : 180;
        color.unused = 0;
        SDL_Surface *text =
            TTF_RenderText_Blended(line.big ? bigfont : smallfont, line.text, color);
        if (text == NULL) {
            continue;
        }
        SDL_Rect at;
        at.x = (Sint16)line.x;
        at.y = (Sint16)line.y;
        at.w = 0;
        at.h = 0;
        SDL_BlitSurface(text, NULL, screen, &at);
        SDL_FreeSurface(text);
    }
}

} // namespace

int main(int argc, char *argv[]) {
    // Comes first, because the process may run main again with the last run's objects and best
    // score still in memory.
    clearprogram();
    startplatform(argc, argv);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        fail("cannot start SDL", SDL_GetError());
    }
    if (TTF_Init() != 0) {
        fail("cannot start SDL_ttf", TTF_GetError());
    }
    // Seeded once per program: a second game goes on with the same sequence of draws.
    srand(startseed());
    int done = 0;
    /* No pad is fine: the platform offers keys instead. */
    SDL_Joystick *joy = SDL_JoystickOpen(0);
    SDL_Surface *screen = openscreen();
    if (screen == NULL) {
        fail("cannot set the 320x240 16-bit video mode", SDL_GetError());
    }
    TTF_Font *bigfont = openfont(18);
    TTF_Font *smallfont = openfont(10);
    SDL_ShowCursor(0);

    while (!done) {
        whitescreen(screen);
        drawtitle(screen, bigfont, smallfont);
        flipscreen(screen);

        // One update serves the three readings below, so they describe the same moment.
        updatepad(joy);
        int start = readbutton(joy, 8);
        int r = readbutton(joy, 11);
        int l = readbutton(joy, 10);
        if (r && l) {
            done = 1;
        }
        if (start) {
            /* A game starts on the release, never while START is down. */
            do {
                updatepad(joy);
            } while (readbutton(joy, 8));
            game(joy, screen, bigfont, &done);
        }
    }

    // Fonts are closed while SDL_ttf is still up, and SDL_ttf is shut down before SDL.
    TTF_CloseFont(bigfont);
    TTF_CloseFont(smallfont);
    TTF_Quit();
    SDL_Quit();
    // Last, because it need not return: on the handheld it replaces the process with the menu.
    handback();
    return 0;
}
