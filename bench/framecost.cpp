// Instructions per frame of play, counted by callgrind, beside the least a
// frame can cost: clear the 360x280 canvas, blit its 320x240 window, flip.
// Both are measured in this one process, headless (SDL's dummy video).
//
//   valgrind --tool=callgrind --collect-atstart=no framecost FONT FRAMES
//
// Prints a checksum of every presented picture of the game, so a change
// meant only to be faster can be shown to draw the same frames.
#include <SDL.h>
#include <SDL_ttf.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>

#include "game.h"
#include "platform.h"

namespace {

const int WARMUP = 300; // bullets and blocks in full flow by then
int frames = 1000;
int poll = 0;
int measured = 0;
bool collecting = false;
unsigned long checksum = 2166136261u;

void collect(bool on) {
    if (on != collecting) {
        CALLGRIND_TOGGLE_COLLECT;
        collecting = on;
    }
}

void fold(SDL_Surface *s) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) {
        const unsigned char *row = static_cast<const unsigned char *>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->w * 2; i++) {
            checksum = (checksum ^ row[i]) * 16777619u;
        }
    }
    SDL_UnlockSurface(s);
}

} // namespace

// The platform, scripted: no buttons, then L + R once enough frames ran.
void startplatform(int, char *[]) {}
unsigned int startseed() {
    return 12345;
}
SDL_Surface *openscreen() {
    return SDL_SetVideoMode(320, 240, 16, 0);
}
void updatepad(SDL_Joystick *) {
    poll++;
    if (poll == WARMUP) {
        collect(true);
    }
}
int readbutton(SDL_Joystick *, int button) {
    return (button == 10 || button == 11) && poll >= WARMUP + frames;
}
void flipscreen(SDL_Surface *screen) {
    SDL_Flip(screen);
    if (collecting) {
        measured++;
    }
    bool was = collecting;
    collect(false);
    fold(screen);
    collect(was);
}
void handback() {}
void fail(const char *what, const char *why) {
    std::fprintf(stderr, "framecost: %s: %s\n", what, why);
    std::exit(1);
}

int main(int argc, char *argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: framecost FONT FRAMES\n");
        return 1;
    }
    frames = std::atoi(argv[2]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        fail("cannot start SDL", SDL_GetError());
    }
    std::srand(startseed());
    SDL_Surface *screen = openscreen();
    TTF_Font *font = TTF_OpenFont(argv[1], 18);
    if (screen == NULL || font == NULL) {
        fail("cannot open the screen or the font", SDL_GetError());
    }

    int done = 0;
    game(NULL, screen, font, &done);
    collect(false);
    CALLGRIND_DUMP_STATS_AT("play");
    std::printf("play: %d frames measured (of %d polls), checksum %08lx\n", measured, poll,
                checksum & 0xffffffffu);
    if (measured < frames) {
        std::printf("play: the game ended early, at poll %d\n", poll);
    }

    // The floor: what every frame of the game must do at the least.
    SDL_Surface *canvas = SDL_CreateRGBSurface(0, 360, 280, 16, 0, 0, 0, 0);
    SDL_Rect source = {20, 20, 320, 240};
    collect(true);
    for (int i = 0; i < frames; i++) {
        SDL_FillRect(canvas, NULL, SDL_MapRGB(canvas->format, 0, 0, 0));
        SDL_Rect destination = {0, 0, 0, 0};
        SDL_UpperBlit(canvas, &source, screen, &destination);
        SDL_Flip(screen);
    }
    collect(false);
    CALLGRIND_DUMP_STATS_AT("floor");
    std::printf("floor: %d frames\n", frames);

    SDL_FreeSurface(canvas);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
