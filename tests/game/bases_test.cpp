/*
 * Pins down how the two bases are placed, turned and moved, with exact integers. They live in the
 * global bases array, so the fixture resets the world and places them before each test, which then
 * overwrites the fields it needs. A base's y is in 1/256 pixel, so its row is y >> 8.
 */
#include "functions.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

class Bases : public ::testing::Test {
  protected:
    void SetUp() override {
        support::resetworld();
        initbases();
    }
};

TEST_F(Bases, StartCentredOnTheirTracksAimingOutwardAndKeepTheirSpeed) {
    // The fourth value is vy, which initbases has to leave alone; the rest must be overwritten.
    bases[0] = {1, 2, 3, 40, 5};
    bases[1] = {6, 7, 8, -90, 10};
    initbases();
    EXPECT_EQ(bases[0].x, 171);
    EXPECT_EQ(bases[1].x, 183);
    EXPECT_EQ(bases[0].facing, 1);
    EXPECT_EQ(bases[1].facing, -1);
    for (const base &b : bases) {
        EXPECT_EQ(b.y, 35072);
        EXPECT_EQ(b.angle, 105);
    }
    EXPECT_EQ(bases[0].vy, 40);
    EXPECT_EQ(bases[1].vy, -90);
}

TEST_F(Bases, AimTurnsOneStepAndStopsAt4And176) {
    // A step is refused at or past the limit it heads for, but nothing is pulled back into range:
    // 3 turned by -1 stays 3.
    struct Case {
        int angle, turn, expected;
    } cases[] = {
        {105, 0, 105}, {105, -1, 104}, {105, 1, 106}, {5, -1, 4}, {4, -1, 4},     {3, -1, 3},
        {175, 1, 176}, {176, 1, 176},  {177, 1, 177}, {4, 1, 5},  {176, -1, 175},
    };
    for (const Case &c : cases) {
        bases[1].angle = c.angle;
        bases[0].angle = 50;
        adjustangle(1, c.turn);
        EXPECT_EQ(bases[1].angle, c.expected) << "from " << c.angle << " turning " << c.turn;
        EXPECT_EQ(bases[0].angle, 50) << "the other base turned";
    }
}

TEST_F(Bases, CoastWithFrictionUntilAtRest) {
    bases[0].vy = 10;
    bases[1].vy = -7 * 2;
    int y0 = bases[0].y, y1 = bases[1].y;
    // Each frame moves by the current speed, then takes 2 off it: 10 is at rest after five frames,
    // 14 after seven.
    for (int i = 0; i < 10; i++)
        handlebases();
    EXPECT_EQ(bases[0].y, y0 + 10 + 8 + 6 + 4 + 2);
    EXPECT_EQ(bases[0].vy, 0);
    EXPECT_EQ(bases[1].y, y1 - (14 + 12 + 10 + 8 + 6 + 4 + 2));
    EXPECT_EQ(bases[1].vy, 0);
}

// No clamping: past an end, only the speed left after friction turns round.
TEST_F(Bases, BounceOffTheEndsWithoutClamping) {
    struct Case {
        const char *what;
        int y, vy;
        int ynext, vynext; // after one frame
        int yafter;        // after one more
    } cases[] = {
        {"up across the top", 5200, -100, 5100, 98, 5198},
        {"down across the bottom", 65200, 100, 65300, -98, 65202},
        {"inside the band", 30000, -100, 29900, -98, 29802},
    };
    // From 5200 (row 20) -100 leads to 5100 (row 19), so the speed loses 2 and turns to 98.
    for (const Case &c : cases) {
        bases[0].y = c.y;
        bases[0].vy = c.vy;
        handlebases();
        EXPECT_EQ(bases[0].y, c.ynext) << c.what;
        EXPECT_EQ(bases[0].vy, c.vynext) << c.what;
        handlebases();
        EXPECT_EQ(bases[0].y, c.yafter) << c.what;
    }
}

// Crossing from the very edge of the band, the base never gets back in.
TEST_F(Bases, ComeToRestJustOutsideAfterCrossingFromTheEdge) {
    struct Case {
        int y, vy, rest;
    } cases[] = {{5120, -10, 5114}, {65278, 10, 65284}};
    for (const Case &c : cases) {
        bases[1].y = c.y;
        bases[1].vy = c.vy;
        // 5120 goes to 5110, 5118, 5112, 5116 and 5114: the speed turns round each frame spent
        // outside, and 5118 is still row 19.
        for (int i = 0; i < 12; i++) {
            handlebases();
            EXPECT_TRUE((bases[1].y >> 8) < 20 || (bases[1].y >> 8) > 254) << "frame " << i;
        }
        EXPECT_EQ(bases[1].y, c.rest);
        EXPECT_EQ(bases[1].vy, 0);
    }
}

} // namespace
