/*
 * Checks the two direction tables that setangles fills: exact entries at chosen angles, then the
 * sign and range of every entry. Each test builds its own tables, so neither depends on the other.
 */
#include "functions.h"

#include <gtest/gtest.h>

namespace {

struct Tables {
    int sin[ANGLES], cos[ANGLES];
    Tables() {
        setangles(sin, cos);
    }
};

struct Telling {
    int index, cos, sin;
};

// The game's tables use 3.1415 for pi; with the exact value several of these
// entries would differ by one (128, 63, -128, -64, -128).
TEST(DirectionTables, HoldTheTruncatedValues) {
    const Telling cases[] = {
        {0, 0, 127},   {1, -2, 127},     {30, -63, 110},   {60, -110, 64},
        {90, -127, 0}, {120, -110, -63}, {150, -64, -110}, {180, 0, -127},
    };
    Tables t;
    for (const Telling &c : cases) {
        EXPECT_EQ(t.cos[c.index], c.cos) << "costable[" << c.index << "]";
        EXPECT_EQ(t.sin[c.index], c.sin) << "sintable[" << c.index << "]";
    }
}

TEST(DirectionTables, PointOutwardAndNeverReach128) {
    Tables t;
    for (int a = 0; a < ANGLES; a++) {
        EXPECT_LE(t.cos[a], 0) << a;
        EXPECT_GE(t.cos[a], -127) << a;
        EXPECT_LE(t.sin[a], 127) << a;
        EXPECT_GE(t.sin[a], -127) << a;
        // Index 90 is in neither strict check, because the sine there is exactly 0: positive
        // before it, negative after.
        if (a < 90) {
            EXPECT_GT(t.sin[a], 0) << a;
        }
        if (a > 90) {
            EXPECT_LT(t.sin[a], 0) << a;
        }
    }
}

} // namespace
