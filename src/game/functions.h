/* Everything a frame calls: the objects of the playfield, the pad, the status
 * display and the best score. Positions marked "fixed" are in 1/256 pixel;
 * every coordinate is on the 360x280 canvas, whose visible window starts at
 * (20, 20). Index 0 of every per-side array is the left half, 1 the right. */
#ifndef TORVANEL_FUNCTIONS_H
#define TORVANEL_FUNCTIONS_H

#include "SDL.h"
#include "SDL_ttf.h"

const int SIDES = 2;
const int MAXBULLETS = 150; /* per side */
const int MAXBLOCKS = 20;   /* per side */
const int ANGLES = 181;     /* table indices 0 (up) .. 90 (level) .. 180 (down) */
const int FULLLIFE = 61440; /* 240 pixels of life bar, fixed */

struct base {
    int x;      /* left edge, pixels; never changes */
    int y;      /* top edge, fixed */
    int angle;  /* aim, 4..176 */
    int vy;     /* fixed per frame, negative is up */
    int facing; /* +1 on the left, -1 on the right */
};

struct bullet {
    int alive;
    int age; /* frames moved */
    int x;   /* fixed */
    int y;   /* fixed */
    int angle;
    int color[3];
};

struct block {
    int alive;
    int x; /* fixed */
    int y; /* fixed */
    int w;
    int h;
    int angle;
    int color[3];
    int ymin;  /* smallest top edge before it counts as gone */
    int ymax;  /* largest top edge before it counts as gone */
    int xgoal; /* last left-edge column on its own side of the centre line */
};

/* These outlive a game: only the bases' position, aim and facing are reset. */
extern base bases[SIDES];
extern bullet bullets[SIDES][MAXBULLETS];
extern block blocks[SIDES][MAXBLOCKS];
extern int hiscore;

/* All of them as at the program's start, for a machine that runs the
 * program again in the same process. */
void clearprogram();

/* Pad */
void getinput(SDL_Joystick *joy, int *turn, int *selected, int *quit, int *done);
void pause(SDL_Joystick *joy, int *quit, int *done);

/* Direction tables */
void setangles(int *sintable, int *costable);

/* Bases */
void initbases();
void adjustangle(int selected, int turn);
void handlebases();
void drawtracks(SDL_Surface *surface);
void drawbases(SDL_Surface *surface, int selected);

/* Bullets */
void createbullet(int side);
void handlebullets(int *sintable, int *costable);
void drawbullets(SDL_Surface *surface);

/* Blocks */
void createblock(int side);
void handleblocks(int *sintable, int *costable, int *life, int *quit);
void drawblocks(SDL_Surface *surface);

/* Hits */
void collisions(int *score);
int checkcollision(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);

/* Status */
void drawlife(SDL_Surface *surface, int life);
void drawscore(SDL_Surface *surface, TTF_Font *font, int score, int hiscore);

/* Best score, kept in "torvanel.sco" in the current directory */
void gethiscore();
void savehiscore(int score);

#endif
