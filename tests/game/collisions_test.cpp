/*
 * Checks which bullets hit which blocks and what a hit scores. checkcollision compares two
 * rectangles, each given as corner and size. collisions takes a side's bullets in slot order, lets
 * each hit at most one block of that side, marks both dead and adds to the score. The pools are
 * global, so the fixture resets the world before each test.
 */
#include "functions.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckCollision, ComparesClosedSpans) {
    // A span runs from x to x + w with both ends counted: a bullet at 10, width 2, meets a block
    // at 12 but not one at 13.
    struct Case {
        const char *what;
        int x1, y1, w1, h1, x2, y2, w2, h2;
        int meet;
    } cases[] = {
        {"bullet overlapping a block's corner", 10, 10, 2, 2, 12, 12, 8, 8, 1},
        {"one pixel gap to the right", 10, 10, 2, 2, 13, 10, 8, 8, 0},
        {"bullet on the block's right edge", 30, 10, 2, 2, 20, 10, 10, 10, 1},
        {"bullet one past the right edge", 31, 10, 2, 2, 20, 10, 10, 10, 0},
        {"touching below", 10, 20, 2, 2, 10, 12, 8, 8, 1},
        {"one pixel gap below", 10, 21, 2, 2, 10, 12, 8, 8, 0},
        {"touching above", 10, 10, 2, 2, 10, 12, 8, 8, 1},
        {"one pixel gap above", 10, 9, 2, 2, 10, 12, 8, 8, 0},
        {"inside", 14, 14, 2, 2, 10, 10, 19, 19, 1},
        {"far away", 100, 100, 2, 2, 10, 10, 19, 19, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkcollision(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.meet) << c.what;
}

class Collisions : public ::testing::Test {
  protected:
    void SetUp() override {
        support::resetworld();
    }
    static void putbullet(int side, int j, int x, int y) {
        bullets[side][j] = {1, 30, x * 256, y * 256, 90, {20, 167, 12}};
    }
    static void putblock(int side, int k, int x, int y, int w) {
        blocks[side][k] = {1, x * 256, y * 256, w, w, 90, {210, 0, 0}, 20 - w, 260, 0};
    }
};

TEST_F(Collisions, EachBulletTakesTheLowestBlockItMeetsAndOnlyThatOne) {
    // The slot number decides, not the order of placing: bullet 4 takes block 1 for 9, bullet 9 is
    // left with block 3 for 12, and 5 becomes 26.
    putblock(0, 3, 50, 50, 12);
    putblock(0, 1, 52, 52, 9);
    putbullet(0, 4, 55, 55);  // meets both
    putbullet(0, 9, 56, 56);  // meets both, comes second
    putbullet(0, 12, 57, 57); // nothing left for it
    int score = 5;
    collisions(&score);
    EXPECT_EQ(blocks[0][1].alive, 0);
    EXPECT_EQ(bullets[0][4].alive, 0);
    EXPECT_EQ(blocks[0][3].alive, 0);
    EXPECT_EQ(bullets[0][9].alive, 0);
    EXPECT_EQ(bullets[0][12].alive, 1);
    EXPECT_EQ(score, 5 + 9 + 12) << "each hit scores the block's width";
}

TEST_F(Collisions, SidesNeverMeet) {
    // Each bullet lies inside a block of the other side, so a test across sides would score.
    putblock(1, 0, 50, 50, 12);
    putbullet(0, 0, 55, 55);
    putblock(0, 0, 250, 50, 12);
    putbullet(1, 0, 255, 55);
    int score = 0;
    collisions(&score);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(blocks[0][0].alive + blocks[1][0].alive + bullets[0][0].alive + bullets[1][0].alive,
              4);
}

TEST_F(Collisions, UsePixelPositionsOfFixedPointCoordinates) {
    putblock(1, 0, 200, 100, 8);
    // In raw units this is beyond the block's edge at 208 * 256; it touches only once the fraction
    // is dropped.
    bullets[1][0] = {1, 1, 208 * 256 + 255, 100 * 256, 90, {51, 198, 43}};
    bullets[1][1] = {1, 1, 209 * 256, 100 * 256, 90, {51, 198, 43}};
    int score = 0;
    collisions(&score);
    EXPECT_EQ(bullets[1][0].alive, 0) << "column 208 touches the block's right edge";
    EXPECT_EQ(score, 8);
    // Put back because bullet 0 removed the block before bullet 1 had its turn; without it the
    // miss would prove nothing.
    putblock(1, 0, 200, 100, 8);
    collisions(&score);
    EXPECT_EQ(bullets[1][1].alive, 1) << "column 209 is one past it";
}

} // namespace
