/*
 * Checks where bullets start, how they fly, fade and die, and how many rand draws they take. In a
 * frame, handlebullets has each base fire into the lowest free slot of its own pool, then moves
 * the live bullets, new ones included. Positions are in 1/256 pixel, and a level or vertical
 * bullet covers 254 of these units a frame. Filling the pools keeps the bases from firing, so a
 * bullet placed by hand can be followed without random spread.
 */
#include "playfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class Bullets : public Playfield {
  protected:
    // Keeps the pools full so that handlebullets spawns nothing.
    void fillpools() {
        // Row and column 100 lie well inside the bounds, so a single move kills none of them.
        for (auto &side : bullets)
            for (bullet &b : side)
                b = {1, 0, 100 * 256, 100 * 256, 90, {51, 198, 43}};
    }
};

TEST_F(Bullets, SpawnFromTheBaseCentreWithOneDrawOfSpread) {
    for (unsigned seed : {1u, 2u, 77u, 12345u}) {
        support::resetworld();
        initbases();
        bases[1].y = 20000;
        bases[1].angle = 60;
        srand(seed);
        createbullet(1);
        int next = rand();

        srand(seed);
        // Nine values, -4 to 4, centred on the base's aim.
        int spread = (rand() / 16) % 9 - 4;
        const bullet &b = bullets[1][0];
        EXPECT_EQ(b.alive, 1);
        EXPECT_EQ(b.age, 0);
        // 768 is 3 pixels, from the base's corner to its centre: 183 + 3 is column 186.
        EXPECT_EQ(b.x, 183 * 256 + 768);
        EXPECT_EQ(b.y, 20000 + 768);
        EXPECT_EQ(b.angle, 60 + spread);
        EXPECT_EQ(support::RGB({b.color[0], b.color[1], b.color[2]}), support::GREEN);
        EXPECT_EQ(rand(), next) << "more than one draw for a bullet";
    }
}

TEST_F(Bullets, SpreadCoversMinus4ToPlus4) {
    srand(5);
    int seen[9] = {};
    for (int i = 0; i < 2000; i++) {
        // Freed each time, so the new bullet is always the one in slot 0.
        bullets[0][0].alive = 0;
        createbullet(0);
        int d = bullets[0][0].angle - 105;
        ASSERT_GE(d, -4);
        ASSERT_LE(d, 4);
        seen[d + 4]++;
    }
    for (int n : seen)
        EXPECT_GT(n, 0);
}

TEST_F(Bullets, TakeTheLowestFreeSlotAndDrawNothingWhenFull) {
    fillpools();
    bullets[0][7].alive = 0;
    bullets[0][3].alive = 0;
    createbullet(0);
    EXPECT_EQ(bullets[0][3].age, 0);
    // Fillers have age 0 too; the position is what tells a new bullet from one standing at 100 *
    // 256.
    EXPECT_EQ(bullets[0][3].x, 171 * 256 + 768);
    EXPECT_EQ(bullets[0][7].alive, 0);

    fillpools();
    srand(9);
    int first = rand();
    srand(9);
    createbullet(0);
    createbullet(1);
    EXPECT_EQ(rand(), first) << "a full pool made a draw";
}

// Side 0 aimed level lives its full 140 frames; watch it age and fade. The
// base keeps firing into the slots above it, which never run out.
TEST_F(Bullets, FadeChannelByChannelAndExpireAtAge140) {
    // Placed by hand because a fired bullet would carry spread. After 139 moves x is 44544 - 254 *
    // 139 = 9238, column 36, so it dies of age and not at the left bound, column 18.
    bullets[0][0] = {1, 0, 171 * 256 + 768, 35072 + 768, 90, {51, 198, 43}};
    for (int n = 1; n <= 140; n++) {
        handlebullets(sin, cos);
        const bullet &b = bullets[0][0];
        if (n == 140) {
            EXPECT_EQ(b.alive, 0) << "still alive at age 140";
            break;
        }
        ASSERT_EQ(b.alive, 1) << "died early at move " << n;
        EXPECT_EQ(b.age, n);
        EXPECT_EQ(b.x, 171 * 256 + 768 - 254 * n);
        EXPECT_EQ(b.y, 35072 + 768);
        // Each channel loses 1 a move and stops at 1: red gets there at move 50 and blue at 42,
        // while green is still fading at the end.
        support::RGB expected{std::max(51 - n, 1), std::max(198 - n, 1), std::max(43 - n, 1)};
        EXPECT_EQ(support::RGB({b.color[0], b.color[1], b.color[2]}), expected) << n;
        if (n == 139) {
            EXPECT_EQ(expected, support::RGB({1, 59, 1})) << "the last colour drawn";
        }
    }
}

TEST_F(Bullets, DieOnTheFirstMoveThatLeavesTheirBounds) {
    // Columns 18 to 340 and rows 18 to 260 are inside. 4862 - 254 is 4608, exactly 18 * 256, and
    // one unit less is column 17; 87041 + 254 is 87295, one short of 341 * 256.
    struct Case {
        const char *what;
        int side, angle, x, y;
        bool alive;
    } cases[] = {
        {"left, ends at column 18", 0, 90, 4862, 100 * 256, true},
        {"left, ends at column 17", 0, 90, 4861, 100 * 256, false},
        {"right, ends at column 340", 1, 90, 87041, 100 * 256, true},
        {"right, ends at column 341", 1, 90, 87042, 100 * 256, false},
        {"up, ends at row 18", 0, 0, 100 * 256, 4862, true},
        {"up, ends at row 17", 0, 0, 100 * 256, 4861, false},
        {"down, ends at row 260", 1, 180, 200 * 256, 66561, true},
        {"down, ends at row 261", 1, 180, 200 * 256, 66562, false},
    };
    for (const Case &c : cases) {
        fillpools();
        bullets[c.side][0] = {1, 0, c.x, c.y, c.angle, {51, 198, 43}};
        handlebullets(sin, cos);
        EXPECT_EQ(bullets[c.side][0].alive, c.alive ? 1 : 0) << c.what;
    }
}

// Straight up: no sideways drift, 254/256 pixel per frame.
TEST_F(Bullets, HeadingZeroRisesStraight) {
    fillpools();
    bullets[1][0] = {1, 0, 200 * 256, 200 * 256, 0, {51, 198, 43}};
    handlebullets(sin, cos);
    EXPECT_EQ(bullets[1][0].x, 200 * 256);
    // Headings count from straight up, so cos[0] is 0 and sin[0] is 127, which a bullet applies
    // twice.
    EXPECT_EQ(bullets[1][0].y, 200 * 256 - 254);
}

TEST_F(Bullets, EachBaseFiresOnePerFrameAndTheNewOneMovesAtOnce) {
    srand(3);
    handlebullets(sin, cos);
    for (int side = 0; side < SIDES; side++) {
        const bullet &b = bullets[side][0];
        EXPECT_EQ(b.alive, 1);
        EXPECT_EQ(b.age, 1);
        // cos is negative at these headings, so facing 1 sends side 0 to the left and facing -1
        // sends side 1 to the right.
        EXPECT_EQ(b.x, bases[side].x * 256 + 768 + cos[b.angle] * bases[side].facing * 2);
        EXPECT_EQ(b.y, 35072 + 768 - sin[b.angle] * 2);
        EXPECT_EQ(bullets[side][1].alive, 0);
    }
    EXPECT_LT(bullets[0][0].x, 174 * 256) << "side 0 flies left";
    EXPECT_GT(bullets[1][0].x, 186 * 256) << "side 1 flies right";
}

// A base resting far outside its band fires bullets that never live.
TEST_F(Bullets, BaseFarOutsideItsBandFiresBulletsThatDieAtOnce) {
    // A bullet starts 3 rows below the base's y and, at headings 101 to 109, sinks less than a
    // row. From 13 it starts at row 16, above the top bound of 18, but from 16 at row 19. From 259
    // it starts at 262, past 260, but from 256 at 259.
    struct Case {
        int row;
        bool alwaysdie;
    } cases[] = {{13, true}, {10, true}, {259, true}, {262, true}, {16, false}, {256, false}};
    for (const Case &c : cases) {
        int deaths = 0;
        srand(11);
        for (int i = 0; i < 200; i++) {
            support::resetworld();
            initbases();
            bases[0].y = c.row * 256;
            handlebullets(sin, cos);
            deaths += bullets[0][0].alive ? 0 : 1;
        }
        if (c.alwaysdie)
            EXPECT_EQ(deaths, 200) << "row " << c.row;
        else
            EXPECT_EQ(deaths, 0) << "row " << c.row;
    }
}

} // namespace
