// The pad script: what it reads, what it refuses, and that it writes back
// exactly what it read, since the golden runs are kept in it.
#include "padscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace padscript;

namespace {

TEST(PadScript, ReadsCountsButtonsSeedAndWhatIsHeldAfter) {
    Script s = parse("# a run\n"
                     "seed 42\n"
                     "\n"
                     "20\n"
                     "3 start   # START\n"
                     "2 up aimup; 1 L R; 1 b16 none\n"
                     "then select\n");
    EXPECT_EQ(s.seed, 42u);
    // Buttons named together on a line become one mask, and a semicolon ends a run just as a
    // newline does. A count with no names, or with none, holds nothing.
    std::vector<padscript::Run> want = {
        {20, NONE}, {3, START}, {2, UP | AIMUP}, {1, EXIT}, {1, button(16)}};
    EXPECT_EQ(s.runs, want);
    EXPECT_EQ(s.then, SELECT);
    // 20 + 3 + 2 + 1 + 1 polls. They are numbered from 0, so poll 19 is the last of the first run,
    // 26 the last of the script, and 27 the first that falls to the then line.
    EXPECT_EQ(s.polls(), 27u);
    EXPECT_EQ(s.at(19), NONE);
    EXPECT_EQ(s.at(20), START);
    EXPECT_EQ(s.at(26), button(16));
    EXPECT_EQ(s.at(27), SELECT);

    Script plain = parse("1 left right aimdown down");
    EXPECT_EQ(plain.seed, 1u) << "the C library's own seed";
    EXPECT_EQ(plain.then, EXIT) << "L + R once it is over, as after a recording";
    EXPECT_EQ(plain.at(0), LEFT | RIGHT | AIMDOWN | DOWN);
}

TEST(PadScript, RefusesWhatItCannotReadNamingTheLine) {
    struct Case {
        const char *text, *mentions;
    } cases[] = {
        {"1 start\n2 jump", "line 2: no button 'jump'"},
        {"0 start", "'0' is not a count"},
        {"-3", "'-3' is not a count"},
        {"start", "'start' is not a count"},
        {"2x up", "'2x' is not a count"},
        {"seed", "seed needs a number"},
        {"seed 1 2", "seed needs a number"},
        {"seed -1", "seed needs a number"},
        {"1 b19", "no button 'b19'"},
    };
    for (const Case &c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const Error &e) {
            // Only part of the message has to match, so the wording around it may change.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(PadScript, WritesBackExactlyWhatItRead) {
    Script s;
    // The largest 32-bit value, which must survive being written and read back.
    s.seed = 4294967295ul;
    // The last mask has every button's bit set, so the text below shows each name format uses,
    // with bN for those that have no other.
    s.add(5, NONE).add(3, START).add(3, START).add(1, (1ul << BUTTONS) - 1);
    std::string text = format(s);
    EXPECT_EQ(text, "seed 4294967295\n5\n3 start\n3 start\n1 up b1 b2 b3 down b5 b6 b7 start "
                    "select L R left right aimup aimdown b16 b17 b18\n");
    Script back = parse(text);
    EXPECT_EQ(back.seed, s.seed);
    EXPECT_EQ(back.runs, s.runs) << "adjacent runs alike stay apart";
    EXPECT_EQ(back.then, EXIT);
    // Holding nothing afterwards differs from the default of EXIT, so it has to survive the round
    // trip as well.
    s.then = NONE;
    EXPECT_EQ(parse(format(s)).then, NONE);
}

} // namespace
