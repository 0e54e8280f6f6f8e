/*
 * Checks what the drawing functions put on an off-screen canvas by setting world objects directly,
 * calling a drawing function and reading pixels back. World positions are held in 1/256 pixel, so
 * the tests use fractional parts to prove that drawing drops them. Expected colours other than
 * black go through stored() for the same surface, so that both sides of a comparison have the
 * surface's own precision. The last test works without the fixtures and follows a canvas onto a
 * video surface.
 */
#include "functions.h"
#include "game.h"
#include "picture.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace support;

namespace {

class Drawing : public ::testing::Test {
  protected:
    SDL_Surface *canvas = nullptr;
    void SetUp() override {
        resetworld();
        canvas = makecanvas();
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_NE(canvas, nullptr);
        whitescreen(canvas);
    }
    void TearDown() override {
        SDL_FreeSurface(canvas);
    }
    RGB at(int x, int y) {
        return colorat(canvas, x, y);
    }
    RGB want(RGB c) {
        return stored(canvas, c);
    }
    // Only the rectangle is lit, in one colour.
    void expectonly(int x, int y, int w, int h, RGB c, const char *what) {
        // The scan covers the whole canvas, so a stray pixel far from the object fails too. ASSERT
        // leaves just this helper; a caller that must stop has to ask HasFatalFailure.
        for (int j = 0; j < canvas->h; j++)
            for (int i = 0; i < canvas->w; i++) {
                // The right and bottom edges are excluded: x 100 with w 2 lights columns 100 and
                // 101. A height of 0 demands a wholly black canvas.
                bool inside = i >= x && i < x + w && j >= y && j < y + h;
                ASSERT_EQ(at(i, j), inside ? want(c) : BLACK) << what << " at " << i << "," << j;
            }
    }
};

TEST_F(Drawing, WhitescreenClearsToBlack) {
    SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, 1, 2, 3));
    whitescreen(canvas);
    // 360 by 280 is the 320 by 240 window with 20 pixels of margin on each side.
    EXPECT_FALSE(lit(canvas, 0, 0, 360, 280));
}

TEST_F(Drawing, TracksAreDarkGreyStripsBesideTheCentreLine) {
    initbases();
    drawtracks(canvas);
    for (int y = 0; y < 280; y++)
        for (int x = 160; x < 200; x++) {
            // Rows 20 to 259 are the 240 rows of the window. Two strips of 8 columns leave 178 to
            // 181 black, which is where the life bar goes.
            bool track = y >= 20 && y <= 259 && ((x >= 170 && x <= 177) || (x >= 182 && x <= 189));
            ASSERT_EQ(at(x, y), track ? want(DARKGREY) : BLACK) << x << "," << y;
        }
}

TEST_F(Drawing, SelectedBaseHasAnOrangeRedRimTheOtherGrey) {
    initbases();
    // A fraction of 255/256 must still draw at row 100; rounding would move the base to row 101.
    bases[0].y = 100 * 256 + 255;
    drawbases(canvas, 1);
    // Base 0 covers 171..176 by 100..105 and base 1 covers 183..188 by 137..142. The probes take
    // the rim, the inner square one pixel further in, and points just outside.
    struct Probe {
        int x, y;
        RGB c;
    } probes[] = {
        {171, 100, GREY},      {176, 105, GREY},    {172, 101, MIDGREY}, {175, 104, MIDGREY},
        {177, 100, BLACK},     {171, 106, BLACK},   {171, 99, BLACK},    {183, 137, ORANGERED},
        {188, 142, ORANGERED}, {184, 138, MIDGREY}, {187, 141, MIDGREY}, {189, 137, BLACK},
        {183, 143, BLACK},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(at(p.x, p.y), p.c == BLACK ? BLACK : want(p.c)) << p.x << "," << p.y;
}

TEST_F(Drawing, BulletIsATwoPixelSquareInItsOwnColour) {
    // The x fraction of 200/256 would round up to column 101, so the square at column 100 shows
    // that it is cut off.
    bullets[1][7] = {1, 10, 100 * 256 + 200, 50 * 256 + 10, 90, {41, 188, 33}};
    drawbullets(canvas);
    expectonly(100, 50, 2, 2, {41, 188, 33}, "bullet");
}

TEST_F(Drawing, LaterObjectsPaintOverEarlierOnes) {
    // The squares are two pixels wide and overlap: (101,50) belongs to the first and second
    // bullet, (101,51) to all three. The colour left there tells which was painted last.
    bullets[0][3] = {1, 10, 100 * 256, 50 * 256, 90, {10, 10, 10}};
    bullets[1][0] = {1, 10, 101 * 256, 50 * 256, 90, {200, 200, 200}};
    bullets[1][1] = {1, 10, 100 * 256, 51 * 256, 90, {100, 100, 100}};
    drawbullets(canvas);
    EXPECT_EQ(at(100, 50), want({10, 10, 10}));
    EXPECT_EQ(at(101, 50), want({200, 200, 200})) << "side 1 after side 0";
    EXPECT_EQ(at(101, 51), want({100, 100, 100})) << "higher slot after lower";
}

TEST_F(Drawing, BlockIsASquareOfItsWidth) {
    blocks[0][19] = {1, 30 * 256 + 128, 40 * 256 + 255, 13, 13, 90, {210, 0, 0}, 7, 260, 167};
    // This block is not alive. If it were drawn it would light pixels at (200,40), which the full
    // scan below would catch.
    blocks[1][2] = {0, 200 * 256, 40 * 256, 13, 13, 90, {255, 120, 0}, 7, 260, 180};
    drawblocks(canvas);
    expectonly(30, 40, 13, 13, RED, "block");
}

TEST_F(Drawing, LifeBarStandsOnTheBottomOfTheWindow) {
    struct Case {
        // The height is life / 256 with the remainder dropped: 60288 / 256 is 235.5 and gives 235,
        // 255 gives no bar at all and 256 gives one row.
        int life, height;
    } cases[] = {{FULLLIFE, 240}, {60288, 235}, {255, 0}, {256, 1}, {0, 0}};
    for (const Case &c : cases) {
        whitescreen(canvas);
        drawlife(canvas, c.life);
        // The bar grows upwards from row 259: a height of 235 starts at row 25.
        expectonly(178, 260 - c.height, 4, c.height, GREEN, "life bar");
        if (HasFatalFailure())
            return;
    }
}

class Texts : public Drawing {
  protected:
    TTF_Font *font = nullptr;
    void SetUp() override {
        Drawing::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        font = TTF_OpenFont(TORVANEL_FONT_PATH, 18);
        ASSERT_NE(font, nullptr) << TTF_GetError();
    }
    void TearDown() override {
        // The font has to be closed while SDL_ttf is still running, hence before TTF_Quit.
        TTF_CloseFont(font);
        TTF_Quit();
        Drawing::TearDown();
    }
    // Lit pixels, all grey or darker grey, only inside the text boxes.
    void expecttexts(const std::vector<SDL_Rect> &boxes) {
        for (const SDL_Rect &b : boxes)
            EXPECT_TRUE(lit(canvas, b.x, b.y, b.w, b.h)) << "nothing at " << b.x << "," << b.y;
        for (int y = 0; y < canvas->h; y++)
            for (int x = 0; x < canvas->w; x++) {
                bool inside = false;
                for (const SDL_Rect &b : boxes)
                    inside |= x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                // Smoothed glyph edges blend towards black, so the test sets an upper limit and a
                // small spread between channels instead of one exact grey.
                RGB c = at(x, y);
                if (!inside)
                    ASSERT_EQ(c, BLACK) << x << "," << y;
                else
                    ASSERT_TRUE(c.r <= 183 && std::abs(c.r - c.g) < 8 && std::abs(c.b - c.g) < 8)
                        << "not grey at " << x << "," << y << ": " << c;
            }
    }
    SDL_Rect box(const char *text, int x, int y) {
        // Measuring with the same font keeps the boxes right for whatever glyph sizes the font
        // has.
        int w = 0, h = 0;
        TTF_SizeText(font, text, &w, &h);
        return SDL_Rect{Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    }
};

TEST_F(Texts, ScoreAtTheBottomLeftBestScoreAtTheTopLeft) {
    drawscore(canvas, font, 0, 1234);
    // The score is placed by its bottom edge, so its top depends on the font height; the best
    // score has a fixed top at row 26.
    int top = 254 - TTF_FontHeight(font);
    expecttexts({box("0", 30, top), box("1234", 30, 26)});
}

TEST_F(Texts, NegativeScoresKeepTheirSign) {
    drawscore(canvas, font, -5, 77);
    int top = 254 - TTF_FontHeight(font);
    expecttexts({box("-5", 30, top), box("77", 30, 26)});
    // Lit boxes cannot tell a minus sign from another mark, so the pictures for -5 and 5 are also
    // compared.
    unsigned withsign = picturecrc(canvas);
    whitescreen(canvas);
    drawscore(canvas, font, 5, 77);
    EXPECT_NE(picturecrc(canvas), withsign);
}

// The window at (20, 20) of the canvas lands at the screen's top-left corner.
TEST(Present, ShowallCopiesTheVisibleWindow) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Surface *screen = SDL_SetVideoMode(320, 240, 16, 0);
    ASSERT_NE(screen, nullptr);
    SDL_Surface *canvas = makecanvas();
    SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, 255, 0, 0));
    // Blue fills exactly the window and red surrounds it, so a copy shifted by one pixel would
    // bring red into a corner.
    SDL_Rect inner = {20, 20, 320, 240};
    SDL_FillRect(canvas, &inner, SDL_MapRGB(canvas->format, 0, 0, 255));
    // Canvas (20,259) is the window's last row and must arrive at screen (0,239).
    SDL_Rect dot = {20, 259, 1, 1};
    SDL_FillRect(canvas, &dot, SDL_MapRGB(canvas->format, 0, 255, 0));
    SDL_Rect source = {20, 20, 320, 240}, destination = {0, 0, 0, 0};
    showall(canvas, screen, source, destination);
    EXPECT_EQ(colorat(screen, 0, 0), stored(screen, {0, 0, 255}));
    EXPECT_EQ(colorat(screen, 319, 0), stored(screen, {0, 0, 255}));
    EXPECT_EQ(colorat(screen, 0, 239), stored(screen, {0, 255, 0}));
    EXPECT_EQ(colorat(screen, 319, 239), stored(screen, {0, 0, 255}));
    // The screen belongs to SDL and goes with SDL_Quit, so just the canvas is freed by hand.
    SDL_FreeSurface(canvas);
    SDL_Quit();
}

} // namespace
