#include "game.h"

#include "functions.h"
#include "platform.h"

void game(SDL_Joystick *joy, SDL_Surface *screen, TTF_Font *bigfont, int *done) {
    int quit = 0;
    int selected = 1;
    int turn = 0;
    int score = 0;
    int life = FULLLIFE;
    int sintable[ANGLES];
    int costable[ANGLES];

    /* Drawn with a margin all round, so objects enter and leave the picture
     * without clipping rules of their own. */
    SDL_Surface *canvas = SDL_CreateRGBSurface(0, 360, 280, 16, 0, 0, 0, 0);
    if (canvas == NULL) {
        fail("cannot make the 360x280 canvas", SDL_GetError());
    }
    SDL_Rect source = {20, 20, 320, 240};
    SDL_Rect destination = {0, 0, 0, 0};

    setangles(sintable, costable);
    initbases();
    gethiscore();

    /* The order of these steps is the game: a new object moves in the frame
     * it appears, and the frame that ends a game is still shown. */
    while (!quit) {
        getinput(joy, &turn, &selected, &quit, done);
        adjustangle(selected, turn);
        whitescreen(canvas);
        handlebases();
        handlebullets(sintable, costable);
        handleblocks(sintable, costable, &life, &quit);
        collisions(&score);
        drawtracks(canvas);
        drawlife(canvas, life);
        drawscore(canvas, bigfont, score, hiscore);
        drawblocks(canvas);
        drawbullets(canvas);
        drawbases(canvas, selected);
        showall(canvas, screen, source, destination);
    }

    savehiscore(score);
    SDL_FreeSurface(canvas);
}

void whitescreen(SDL_Surface *surface) {
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 0));
}

void showall(SDL_Surface *canvas, SDL_Surface *screen, SDL_Rect source, SDL_Rect destination) {
    SDL_UpperBlit(canvas, &source, screen, &destination);
    flipscreen(screen);
}
