/*
 * Checks how blocks are spawned, moved, lost and charged against the player's life. createblock
 * fills a free slot in one side's pool; handleblocks runs a frame, spawning first, then moving the
 * blocks and dropping those that crossed the centre line or left their band. Tests of movement and
 * life fill both pools beforehand, so that only the blocks they place matter, and pass in their
 * own life and quit. Spawn tests reseed rand and repeat the draws by hand, which makes the number
 * and order of draws part of what is checked.
 */
#include "playfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class Blocks : public Playfield {
  protected:
    // Fills both pools with blocks that leave their band at their first move,
    // at no cost, so that no spawn or draw gets in the way.
    void fillpools() {
        // Row 300 is past ymax 260, so the first move removes them. Column 100 is short of the
        // line on both sides, since side 0 has to get above its xgoal and side 1 below it.
        for (int side = 0; side < SIDES; side++)
            for (block &b : blocks[side])
                b = {1,  100 * 256,     300 * 256, 8,   8,
                     90, {255, 120, 0}, 12,        260, side == 0 ? 172 : 0};
    }
    // A block on `side` that crosses the centre line at its next move.
    static block crossing(int side, int w) {
        // A level block moves 127 a frame. On side 0, 129 + 127 makes 256, exactly one column past
        // xgoal; on side 1, 180 * 256 - 127 falls in column 179, one below the goal of 180.
        block b = {1, 0, 100 * 256, w, w, 90, {210, 0, 0}, 20 - w, 260, 0};
        b.xgoal = side == 0 ? 180 - w : 180;
        b.x = side == 0 ? (180 - w) * 256 + 129 : 180 * 256;
        return b;
    }
};

TEST_F(Blocks, SpawnJustOutsideTheWindowFromFourDrawsInOrder) {
    for (unsigned seed : {1u, 42u, 1000u, 31337u}) {
        for (int side = 0; side < SIDES; side++) {
            support::resetworld();
            srand(seed);
            createblock(side);
            // Has to equal the fifth draw of the repeated sequence below; one draw more or fewer
            // in createblock would shift it.
            int next = rand();

            srand(seed);
            // One statement per draw keeps the order fixed. In the last, % is applied before *, so
            // y is a whole row from 0 to 259 times 256.
            int angle = (rand() / 16) % 172 + 4;
            int red = (rand() / 16) % 2;
            int w = (rand() / 16) % 12 + 8;
            int y = (rand() / 16) % 260 * 256;

            const block &b = blocks[side][0];
            EXPECT_EQ(b.alive, 1);
            EXPECT_EQ(b.angle, angle);
            EXPECT_EQ(support::RGB({b.color[0], b.color[1], b.color[2]}),
                      red ? support::RED : support::ORANGE);
            EXPECT_EQ(b.w, w);
            EXPECT_EQ(b.h, w);
            EXPECT_EQ(b.ymin, 20 - w);
            EXPECT_EQ(b.ymax, 260);
            EXPECT_EQ(b.xgoal, side == 0 ? 180 - w : 180);
            EXPECT_EQ(b.x, side == 0 ? (20 - w) * 256 : 340 * 256);
            EXPECT_EQ(b.y, y);
            EXPECT_EQ(rand(), next) << "a block takes exactly four draws";
        }
    }
}

TEST_F(Blocks, SpawnRangesAreCovered) {
    srand(8);
    int minw = 99, maxw = 0, mina = 999, maxa = 0, miny = 999, maxy = 0, reds = 0;
    for (int i = 0; i < 5000; i++) {
        // Frees slot 0 so that each spawn lands there again and the pool never fills up.
        blocks[1][0].alive = 0;
        createblock(1);
        const block &b = blocks[1][0];
        minw = std::min(minw, b.w), maxw = std::max(maxw, b.w);
        mina = std::min(mina, b.angle), maxa = std::max(maxa, b.angle);
        miny = std::min(miny, b.y >> 8), maxy = std::max(maxy, b.y >> 8);
        reds += b.color[0] == 210;
    }
    EXPECT_EQ(minw, 8);
    EXPECT_EQ(maxw, 19);
    EXPECT_EQ(mina, 4);
    EXPECT_EQ(maxa, 175);
    EXPECT_EQ(miny, 0);
    EXPECT_EQ(maxy, 259);
    EXPECT_GT(reds, 0);
    EXPECT_LT(reds, 5000);
}

TEST_F(Blocks, FullPoolMakesNoDrawAndFreedSlotsAreReusedNextFrame) {
    fillpools();
    int life = FULLLIFE, quit = 0;
    srand(4);
    int draws[9];
    for (int &d : draws)
        d = rand();
    srand(4);
    // The fillers die during this call, yet nothing is drawn: free slots are looked for before the
    // blocks move.
    handleblocks(sin, cos, &life, &quit);
    EXPECT_EQ(rand(), draws[0]) << "a full pool made a draw";
    for (auto &side : blocks)
        for (const block &b : side)
            EXPECT_EQ(b.alive, 0) << "the fillers left their band";

    // Seeded again because the check above used up a draw.
    srand(4);
    handleblocks(sin, cos, &life, &quit);
    EXPECT_EQ(rand(), draws[8]) << "each side spawns with four draws";
    EXPECT_EQ(life, FULLLIFE);
}

TEST_F(Blocks, DriftTowardTheCentreLineAtHalfTheBulletsScale) {
    fillpools();
    blocks[0][0] = {1, 50 * 256, 100 * 256, 10, 10, 60, {255, 120, 0}, 10, 260, 170};
    blocks[1][0] = {1, 300 * 256, 100 * 256, 10, 10, 120, {255, 120, 0}, 10, 260, 180};
    int life = FULLLIFE, quit = 0;
    handleblocks(sin, cos, &life, &quit);
    // Heading 60 is 30 degrees above level: 127 * cos 30 rounds to 110, and 127 * sin 30 is 63.5,
    // which the table holds as 64. For heading 120 it holds -63, hence the 63 below.
    EXPECT_EQ(blocks[0][0].x, 50 * 256 + 110);
    EXPECT_EQ(blocks[0][0].y, 100 * 256 - 64);
    EXPECT_EQ(blocks[1][0].x, 300 * 256 - 110);
    EXPECT_EQ(blocks[1][0].y, 100 * 256 + 63);
}

// Life is in 1/256 pixel of bar; a block costs its width times 128.
TEST_F(Blocks, GettingThroughCostsLifeAndOnlyGoingBelowZeroEndsTheGame) {
    // 60288 is the full 61440 less 9 * 128. A block of width 8 costs 1024, so life 1024 drops to 0
    // and play goes on; from 0 it would drop to -1024, so life stays 0 and quit is set.
    struct Case {
        const char *what;
        int side, w, life;
        int lifeafter, quit;
    } cases[] = {
        {"full life, width 9", 0, 9, FULLLIFE, 60288, 0},
        {"right side, width 19", 1, 19, FULLLIFE, FULLLIFE - 19 * 128, 0},
        {"down to exactly 0", 0, 8, 8 * 128, 0, 0},
        {"from exactly 0", 1, 8, 0, 0, 1},
        {"below 0 is clamped", 0, 12, 100, 0, 1},
    };
    for (const Case &c : cases) {
        fillpools();
        blocks[c.side][0] = crossing(c.side, c.w);
        int life = c.life, quit = 0;
        handleblocks(sin, cos, &life, &quit);
        EXPECT_EQ(blocks[c.side][0].alive, 0) << c.what;
        EXPECT_EQ(life, c.lifeafter) << c.what;
        EXPECT_EQ(quit, c.quit) << c.what;
    }
}

TEST_F(Blocks, OneColumnShortOfTheLineIsNotThrough) {
    fillpools();
    blocks[0][0] = crossing(0, 10);
    blocks[0][0].x -= 128; // one move brings it to its xgoal, not past
    blocks[1][0] = crossing(1, 10);
    // One move ends at 180 * 256 + 1, still column 180, the goal itself.
    blocks[1][0].x += 128;
    int life = FULLLIFE, quit = 0;
    handleblocks(sin, cos, &life, &quit);
    EXPECT_EQ(blocks[0][0].alive, 1);
    EXPECT_EQ(blocks[1][0].alive, 1);
    EXPECT_EQ(life, FULLLIFE);
}

TEST_F(Blocks, SeveralThroughInOneFrameEachCostAndTheFrameRunsOn) {
    fillpools();
    for (int j = 0; j < 3; j++)
        blocks[0][j] = crossing(0, 10);
    for (int j = 0; j < 2; j++)
        blocks[1][j] = crossing(1, 10);
    // The three left blocks cost 3840 together against a life of 3839, so they alone end the game,
    // and the two on the right must still be moved and removed.
    int life = 3 * 10 * 128 - 1, quit = 0;
    handleblocks(sin, cos, &life, &quit);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(life, 0);
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(blocks[0][j].alive, 0);
    for (int j = 0; j < 2; j++)
        EXPECT_EQ(blocks[1][j].alive, 0) << "the rest of the frame still ran";
}

TEST_F(Blocks, LeavingTheBandCostsNothingButThroughAndOutCostsOnce) {
    // Starting at y 0, a rise of 64 gives -64, which has to count as row -1 and not row 0. From
    // the bottom, 63 more reaches row 261. Column 165 is short of the goal of 170, while 171 is
    // already past it.
    struct Case {
        const char *what;
        int angle, x, y;
        bool through;
    } cases[] = {
        {"out above, near the line", 60, 165 * 256, 0, false},
        {"out below, near the line", 120, 165 * 256, 260 * 256 + 255, false},
        {"through and out above at once", 30, 171 * 256, 0, true},
    };
    for (const Case &c : cases) {
        fillpools();
        block b = crossing(0, 10);
        b.angle = c.angle;
        b.x = c.x;
        b.y = c.y;
        b.ymin = 0;
        blocks[0][0] = b;
        int life = FULLLIFE, quit = 0;
        handleblocks(sin, cos, &life, &quit);
        EXPECT_EQ(blocks[0][0].alive, 0) << c.what;
        EXPECT_EQ(life, c.through ? FULLLIFE - 1280 : FULLLIFE) << c.what;
    }
}

// Heading 90 at the top of its band: out of sight all the way, still costs.
TEST_F(Blocks, HiddenLevelBlockStillCostsLife) {
    fillpools();
    block b = crossing(1, 12);
    // Level flight leaves y unchanged, and a row equal to ymin is still inside the band, so the
    // block lasts until it crosses.
    b.y = b.ymin * 256;
    blocks[1][0] = b;
    int life = FULLLIFE, quit = 0;
    handleblocks(sin, cos, &life, &quit);
    EXPECT_EQ(life, FULLLIFE - 12 * 128);
}

// A frame draws bullet 0, bullet 1, block 0 (four), block 1 (four).
TEST_F(Blocks, AFrameDrawsInTheGamesOrder) {
    srand(2026);
    handlebullets(sin, cos);
    int life = FULLLIFE, quit = 0;
    handleblocks(sin, cos, &life, &quit);
    int after = rand();

    srand(2026);
    // Two draws for the bullets and eight for the blocks; the eleventh must match the one taken
    // after the frame.
    int r[10];
    for (int &v : r)
        v = rand() / 16;
    EXPECT_EQ(rand(), after);
    EXPECT_EQ(bullets[0][0].angle, 105 + r[0] % 9 - 4);
    EXPECT_EQ(bullets[1][0].angle, 105 + r[1] % 9 - 4);
    for (int side = 0; side < SIDES; side++) {
        const int *d = r + 2 + 4 * side;
        const block &b = blocks[side][0];
        EXPECT_EQ(b.angle, d[0] % 172 + 4) << side;
        EXPECT_EQ(b.color[0], d[1] % 2 ? 210 : 255) << side;
        EXPECT_EQ(b.w, d[2] % 12 + 8) << side;
        // A new block moves in the frame that spawns it, so y is already one step from the drawn
        // row. That step can take it out of its band, so alive is not checked here.
        EXPECT_EQ(b.y, (d[3] % 260) * 256 - sin[b.angle]) << side;
    }
}

} // namespace
