/*
 * Moves, draws and scores the objects of a frame. The arrays bases, bullets and blocks hold the
 * whole playfield; a bullet or block slot is free while its alive is 0, and a new object takes the
 * first free one. Directions come from the tables setangles fills, so it must run before
 * handlebullets and handleblocks. Bullets start from their base's current place, so bases move
 * first; collisions then works on the positions both movers left, and the drawing functions only
 * read the result. The best score lives in hiscore between gethiscore and savehiscore.
 */
#include "functions.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "durable.h"
#include "gamefiles.h"
#include "messages.h"
#include "platform.h"

base bases[SIDES];
bullet bullets[SIDES][MAXBULLETS];
block blocks[SIDES][MAXBLOCKS];
int hiscore = 0;

void clearprogram() {
    memset(bases, 0, sizeof bases);
    memset(bullets, 0, sizeof bullets);
    memset(blocks, 0, sizeof blocks);
    hiscore = 0;
}

namespace {

const int GREEN[3] = {51, 198, 43};
const int GREY[3] = {180, 180, 180};
const int DARKGREY[3] = {60, 60, 60};
const int MIDGREY[3] = {111, 111, 111};
const int ORANGERED[3] = {220, 71, 25};
const int ORANGE[3] = {255, 120, 0};
const int RED[3] = {210, 0, 0};

/* Every random quantity takes one fresh draw of its own: the sequence of
 * draws decides what the player sees, so none is ever shared or skipped. */
int randomdraw(int n) {
    // Drops the low four bits of rand(), then takes the remainder: 0 to n - 1, and n must be above
    // 0. A rand() of 1000 with n = 9 gives 62 % 9 = 8.
    return (rand() / 16) % n;
}

void setcolor(int *color, const int *from) {
    color[0] = from[0];
    color[1] = from[1];
    color[2] = from[2];
}

void fillrect(SDL_Surface *surface, int x, int y, int w, int h, const int *color) {
    SDL_Rect r;
    r.x = (Sint16)x;
    r.y = (Sint16)y;
    // Width and height must not be negative: as Uint16, -1 would become 65535.
    r.w = (Uint16)w;
    r.h = (Uint16)h;
    SDL_FillRect(surface, &r,
                 SDL_MapRGB(surface->format, (Uint8)color[0], (Uint8)color[1], (Uint8)color[2]));
}

void drawtext(SDL_Surface *surface, TTF_Font *font, const char *text, int x, int y) {
    SDL_Color grey;
    grey.r = (Uint8)GREY[0];
    grey.g = (Uint8)GREY[1];
    grey.b = (Uint8)GREY[2];
    grey.unused = 0;
    SDL_Surface *rendered = TTF_RenderText_Blended(font, text, grey);
    if (rendered == NULL) {
        return;
    }
    SDL_Rect at;
    at.x = (Sint16)x;
    at.y = (Sint16)y;
    at.w = 0;
    at.h = 0;
    SDL_BlitSurface(rendered, NULL, surface, &at);
    // The rendered surface is new on each call; kept, it would leak two per frame from drawscore
    // alone.
    SDL_FreeSurface(rendered);
}

} // namespace

/* ---- Pad ---- */

void getinput(SDL_Joystick *joy, int *turn, int *selected, int *quit, int *done) {
    updatepad(joy);
    int select = readbutton(joy, 9);
    int down = readbutton(joy, 15);
    int up = readbutton(joy, 14);
    int left = readbutton(joy, 12);
    int right = readbutton(joy, 13);
    int thrustup = readbutton(joy, 0);
    int thrustdown = readbutton(joy, 4);
    int r = readbutton(joy, 11);
    int l = readbutton(joy, 10);

    /* The readings above stay in force after the pause. */
    if (select) {
        pause(joy, quit, done);
    }
    if (r && l) {
        *quit = 1;
        *done = 1;
    }

    if (down) {
        *turn = 1;
    } else if (up) {
        *turn = -1;
    } else {
        *turn = 0;
    }

    if (left) {
        *selected = 0;
    } else if (right) {
        *selected = 1;
    }

    // Looked up after left and right are applied, so thrust already acts on the newly chosen base.
    base *b = &bases[*selected];
    // Thrust adds 4 and handlebases takes 2 back, a net gain of 2 per frame up to about 768, or 3
    // pixels a frame.
    if (thrustup && b->vy > -768) {
        b->vy -= 4;
    } else if (thrustdown && b->vy < 768) {
        b->vy += 4;
    }
}

void pause(SDL_Joystick *joy, int *quit, int *done) {
    // Waits out the press that opened the pause; otherwise the loop below would take it for the
    // one that ends it.
    do {
        updatepad(joy);
    } while (readbutton(joy, 9));

    for (;;) {
        updatepad(joy);
        int select = readbutton(joy, 9);
        int r = readbutton(joy, 11);
        int l = readbutton(joy, 10);
        // Leaving sets done as well as quit, so the title loop ends along with the game.
        if (r && l) {
            *quit = 1;
            *done = 1;
            return;
        }
        if (select) {
            break;
        }
    }

    // Without this wait the next getinput would still see the button held and pause again.
    do {
        updatepad(joy);
    } while (readbutton(joy, 9));
}

/* ---- Direction tables ---- */

void setangles(int *sintable, int *costable) {
    /* 3.1415, not pi: the game's headings were tuned on these tables. */
    const double k = 3.1415 / 180;
    for (int i = 90; i <= 270; i++) {
        // Index 0 is 90 degrees, so costable is never positive and the sign of facing picks left
        // or right. The cast cuts toward zero: level flight, index 90, gives -127, just under half
        // a pixel.
        costable[i - 90] = (int)(cos(i * k) * 128);
        sintable[i - 90] = (int)(sin(i * k) * 128);
    }
}

/* ---- Bases ---- */

void initbases() {
    bases[0].x = 171;
    bases[1].x = 183;
    bases[0].facing = 1;
    bases[1].facing = -1;
    for (int i = 0; i < SIDES; i++) {
        // 137 * 256: a 6-pixel base at row 137 has its centre at 140, the middle of the window's
        // rows 20 to 259.
        bases[i].y = 35072;
        bases[i].angle = 105;
        /* vy is left alone: a coasting base carries its speed into the next game. */
    }
}

void adjustangle(int selected, int turn) {
    base *b = &bases[selected];
    if (turn == 0) {
        return;
    }
    if (turn == -1 && b->angle <= 4) {
        return;
    }
    // An aim of 175 may still step to 176. The range 4 to 176 leaves room for the spread of 4
    // either way in createbullet, so a bullet's angle stays within the tables' 0 to 180.
    if (turn == 1 && b->angle > 175) {
        return;
    }
    b->angle += turn;
}

void handlebases() {
    for (int i = 0; i < SIDES; i++) {
        base *b = &bases[i];
        b->y += b->vy;
        // Friction stops exactly at 0 because vy stays even: it starts at 0 and changes by 4 or 2.
        // An odd speed would flip between 1 and -1 for ever.
        if (b->vy < 0) {
            b->vy += 2;
        } else if (b->vy > 0) {
            b->vy -= 2;
        }
        /* No clamping: a base past an end only has its speed turned round. */
        if ((b->y >> 8) < 20 || (b->y >> 8) > 254) {
            b->vy = -b->vy;
        }
    }
}

void drawtracks(SDL_Surface *surface) {
    for (int i = 0; i < SIDES; i++) {
        fillrect(surface, bases[i].x - 1, 20, 8, 240, DARKGREY);
    }
}

void drawbases(SDL_Surface *surface, int selected) {
    for (int i = 0; i < SIDES; i++) {
        int top = bases[i].y >> 8;
        fillrect(surface, bases[i].x, top, 6, 6, i == selected ? ORANGERED : GREY);
        fillrect(surface, bases[i].x + 1, top + 1, 4, 4, MIDGREY);
    }
}

/* ---- Bullets ---- */

void createbullet(int side) {
    // With no slot free, nothing is created and no random number is drawn. One bullet a frame,
    // each gone after 140 moves at most, keeps a side within its 150 slots.
    for (int j = 0; j < MAXBULLETS; j++) {
        bullet *b = &bullets[side][j];
        if (b->alive) {
            continue;
        }
        b->alive = 1;
        b->age = 0;
        /* From the centre of the 6x6 base. */
        b->x = bases[side].x * 256 + 768;
        b->y = bases[side].y + 768;
        // Spread of -4 to 4 around the aim; the result indexes both tables directly.
        b->angle = bases[side].angle + (randomdraw(9) - 4);
        setcolor(b->color, GREEN);
        return;
    }
}

void handlebullets(int *sintable, int *costable) {
    for (int side = 0; side < SIDES; side++) {
        createbullet(side);
        for (int j = 0; j < MAXBULLETS; j++) {
            bullet *b = &bullets[side][j];
            if (!b->alive) {
                continue;
            }
            // costable is zero or negative, so the left side's bullets (facing 1) fly left and the
            // right side's fly right, at most 254/256 pixel a frame.
            b->x += costable[b->angle] * bases[side].facing * 2;
            b->y -= sintable[b->angle] * 2;
            b->age += 1;
            for (int c = 0; c < 3; c++) {
                // Fades one step a frame and stops at 1: green falls from 198 to 59 by the last
                // frame a bullet can be drawn, while red and blue bottom out earlier.
                if (b->color[c] > 1) {
                    b->color[c] -= 1;
                }
            }
            // A bullet is 2 pixels wide, so at column 17 it covers 17 and 18, wholly left of the
            // window's first column, 20.
            if ((b->x >> 8) <= 17 || (b->x >> 8) > 340) {
                b->alive = 0;
            }
            if ((b->y >> 8) <= 17 || (b->y >> 8) > 260) {
                b->alive = 0;
            }
            if (b->age == 140) {
                b->alive = 0;
            }
        }
    }
}

void drawbullets(SDL_Surface *surface) {
    for (int side = 0; side < SIDES; side++) {
        for (int j = 0; j < MAXBULLETS; j++) {
            const bullet *b = &bullets[side][j];
            if (b->alive) {
                fillrect(surface, b->x >> 8, b->y >> 8, 2, 2, b->color);
            }
        }
    }
}

/* ---- Blocks ---- */

void createblock(int side) {
    for (int j = 0; j < MAXBLOCKS; j++) {
        block *b = &blocks[side][j];
        if (b->alive) {
            continue;
        }
        b->alive = 1;
        // Angles 4 to 175, within the tables. The draws run in the order angle, colour, size, row;
        // swapping them changes every later object for the same seed.
        b->angle = randomdraw(172) + 4;
        setcolor(b->color, randomdraw(2) == 0 ? ORANGE : RED);
        b->w = randomdraw(12) + 8;
        b->h = b->w;
        // A block at this row ends exactly where the window begins. The row drawn below can be
        // smaller: with h = 8, ymin is 12, and a block drawn at row 5 is gone in its first frame.
        b->ymin = 20 - b->h;
        b->ymax = 260;
        /* Both start just outside the visible window, touching its edge. */
        if (side == 0) {
            b->xgoal = 180 - b->w;
            b->x = (20 - b->w) * 256;
        } else {
            b->xgoal = 180;
            b->x = 340 * 256;
        }
        b->y = randomdraw(260) * 256;
        return;
    }
}

void handleblocks(int *sintable, int *costable, int *life, int *quit) {
    for (int side = 0; side < SIDES; side++) {
        createblock(side);
        for (int j = 0; j < MAXBLOCKS; j++) {
            block *b = &blocks[side][j];
            if (!b->alive) {
                continue;
            }
            /* Against the bullets' sign: blocks head for the centre line. */
            b->x -= costable[b->angle] * bases[side].facing;
            b->y -= sintable[b->angle];

            // On the left, xgoal is 180 less the width: a 10-pixel block is through at column 171,
            // when its right edge passes 180.
            int through = side == 0 ? (b->x >> 8) > b->xgoal : (b->x >> 8) < b->xgoal;
            if (through) {
                b->alive = 0;
                *life -= b->w * 128;
                // Half a pixel of bar is lost per pixel of width: w = 10 costs 1280, or 5 pixels.
                // Exactly 0 plays on; the clamp keeps drawlife's height from going negative.
                if (*life < 0) {
                    *life = 0;
                    *quit = 1;
                }
            }
            if ((b->y >> 8) < b->ymin || (b->y >> 8) > b->ymax) {
                b->alive = 0;
            }
        }
    }
}

void drawblocks(SDL_Surface *surface) {
    for (int side = 0; side < SIDES; side++) {
        for (int j = 0; j < MAXBLOCKS; j++) {
            const block *b = &blocks[side][j];
            if (b->alive) {
                fillrect(surface, b->x >> 8, b->y >> 8, b->w, b->h, b->color);
            }
        }
    }
}

/* ---- Hits ---- */

void collisions(int *score) {
    // Each side's bullets meet only that side's blocks. A block that got through this frame is
    // already dead here, so it costs life and cannot score.
    for (int side = 0; side < SIDES; side++) {
        for (int j = 0; j < MAXBULLETS; j++) {
            bullet *b = &bullets[side][j];
            /* Most slots are empty; skip them before walking the blocks. */
            for (int k = 0; k < MAXBLOCKS && b->alive; k++) {
                block *target = &blocks[side][k];
                if (!target->alive) {
                    continue;
                }
                if (checkcollision(b->x >> 8, b->y >> 8, 2, 2, target->x >> 8, target->y >> 8,
                                   target->w, target->h)) {
                    // Clearing alive also ends the walk over the blocks, so one bullet takes one
                    // block at most, the lowest slot first.
                    b->alive = 0;
                    target->alive = 0;
                    *score += target->w;
                }
            }
        }
    }
}

/* Closed spans: rectangles that only touch edge to edge still meet. */
int checkcollision(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
    if (y1 > y2 + h2) {
        return 0;
    }
    if (y1 + h1 < y2) {
        return 0;
    }
    if (x1 > x2 + w2) {
        return 0;
    }
    if (x1 + w1 < x2) {
        return 0;
    }
    return 1;
}

/* ---- Status ---- */

void drawlife(SDL_Surface *surface, int life) {
    // Whole pixels only: full life gives 240, rows 20 to 259, and less than 256 left shows no bar
    // though the game goes on.
    int height = life >> 8;
    fillrect(surface, 178, 260 - height, 4, height, GREEN);
}

void drawscore(SDL_Surface *surface, TTF_Font *font, int score, int hiscore) {
    char text[50];
    sprintf(text, "%d", score);
    drawtext(surface, font, text, 30, 254 - TTF_FontHeight(font));
    sprintf(text, "%d", hiscore);
    drawtext(surface, font, text, 30, 26);
}

/* ---- Best score ---- */

/* Four bytes, little-endian. A short file replaces only the low-order bytes
 * it holds; no file, or anything but an ordinary file, changes nothing. */
void gethiscore() {
    unsigned char bytes[4];
    long n = readstart(SCOREFILE, bytes, sizeof bytes);
    unsigned int value = (unsigned int)hiscore;
    // A count of zero or less leaves hiscore as it was. With 258 in memory (bytes 2, 1), a
    // one-byte file holding 5 gives 261.
    for (long i = 0; i < n; i++) {
        value &= ~(0xFFu << (8 * i));
        value |= (unsigned int)bytes[i] << (8 * i);
    }
    hiscore = (int)value;
}

/* A better score is kept, four bytes little-endian; if the file cannot take
 * it the game goes on and the old file is still whole. */
void savehiscore(int score) {
    if (hiscore >= score) {
        return;
    }
    // Set before the write, so the new best stands for later games even when saving fails.
    hiscore = score;

    unsigned int value = (unsigned int)hiscore;
    unsigned char bytes[4];
    for (int i = 0; i < 4; i++) {
        bytes[i] = (unsigned char)(value >> (8 * i));
    }
    std::string why;
    // The text in why serves both outcomes: the reason for a failure, or a remark to pass on after
    // a save that worked.
    if (!savebestscore(SCOREFILE, bytes, sizeof bytes, &why)) {
        complain("cannot save the best score: " + why);
    } else if (!why.empty()) {
        complain(why);
    }
}
