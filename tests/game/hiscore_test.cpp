/*
 * Drives gethiscore and savehiscore against torvanel.sco, using relative paths, and compares the
 * hiscore global with the raw bytes on disk. gethiscore overlays the file's bytes on the value
 * already in memory, so tests set hiscore before loading. savehiscore compares with that same
 * global, raises it, then writes four bytes. The later tests put short, overlong or non-regular
 * files in the way and check the text sent to stderr.
 */
#include "functions.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using support::readfile;
using support::writefile;
using Bytes = std::vector<unsigned char>;

namespace {

class ScoreFile : public ::testing::Test {
  protected:
    support::ScratchDir dir{false};
    void SetUp() override {
        support::resetworld();
    }
};

TEST_F(ScoreFile, MissingOrUnreadableKeepsTheScoreInMemory) {
    hiscore = 321;
    gethiscore();
    EXPECT_EQ(hiscore, 321) << "no file";
    fs::create_directory("torvanel.sco");
    gethiscore();
    EXPECT_EQ(hiscore, 321) << "a directory in its place";
    // The directory must go first, since mkfifo fails when the name is taken.
    fs::remove("torvanel.sco");
    ASSERT_EQ(mkfifo("torvanel.sco", 0666), 0);
    gethiscore(); // a FIFO with no writer: must not block
    EXPECT_EQ(hiscore, 321) << "a FIFO in its place";
}

TEST_F(ScoreFile, ReadsLittleEndianAndShortFilesReplaceOnlyLowBytes) {
    struct Case {
        const char *what;
        Bytes bytes;
        // Four different starting bytes show which were replaced: aa bb cc fills the low three and
        // leaves 0x11 on top, giving 0x11ccbbaa.
        int expected; // starting from 0x11223344
    } cases[] = {
        {"four bytes", {0x04, 0x03, 0x02, 0x01}, 0x01020304},
        {"negative", {0xff, 0xff, 0xff, 0xff}, -1},
        {"longer file: first four", {0x10, 0, 0, 0, 0x99}, 16},
        {"three bytes", {0xaa, 0xbb, 0xcc}, 0x11ccbbaa},
        {"one byte", {0x07}, 0x11223307},
        {"empty", {}, 0x11223344},
    };
    for (const Case &c : cases) {
        writefile("torvanel.sco", c.bytes);
        hiscore = 0x11223344;
        gethiscore();
        EXPECT_EQ(hiscore, c.expected) << c.what;
    }
}

TEST_F(ScoreFile, ABetterScoreIsWrittenAsFourLittleEndianBytes) {
    savehiscore(0x01020304);
    EXPECT_EQ(hiscore, 0x01020304);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({0x04, 0x03, 0x02, 0x01}));
    savehiscore(0x01020305);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({0x05, 0x03, 0x02, 0x01}));
    EXPECT_FALSE(fs::exists("torvanel.sco.tmp"));
    // Clearing memory proves that the value checked next came from the file.
    hiscore = 0;
    gethiscore();
    EXPECT_EQ(hiscore, 0x01020305);
}

TEST_F(ScoreFile, AnEqualOrLowerScoreLeavesTheFileAlone) {
    // 42 is below both scores offered, so a comparison with the file instead of hiscore would
    // rewrite it and fail here.
    writefile("torvanel.sco", {42, 0, 0, 0});
    hiscore = 100;
    savehiscore(100);
    savehiscore(99);
    EXPECT_EQ(hiscore, 100);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({42, 0, 0, 0}));
}

TEST_F(ScoreFile, ZeroNeverCreatesTheFile) {
    savehiscore(0);
    EXPECT_FALSE(fs::exists("torvanel.sco"));
}

// A short or damaged file of the player's is read as far as it goes and
// then replaced whole by a better score, game after game.
TEST_F(ScoreFile, AShortOrDamagedFileTakesTheNextBetterScore) {
    struct Case {
        const char *what;
        Bytes bytes;
        // 0x100 is 00 01 00 00 in file order. One byte 05 leaves the 01, giving 0x105, while 20 00
        // overwrites it, giving 0x20.
        int read, saved; // read from a hiscore of 0x100, then a game scores `saved`
    } cases[] = {
        {"two bytes", {0x20, 0x00}, 0x20, 0x21},
        {"one byte", {0x05}, 0x105, 0x106},
        {"three bytes", {0x01, 0x02, 0x00}, 0x201, 0x300},
        {"a long text", {'h', 'i', 0, 0, 'x', 'y', 'z'}, 0x6968, 0x7000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writefile("torvanel.sco", c.bytes);
        hiscore = 0x100;
        gethiscore();
        EXPECT_EQ(hiscore, c.read);
        // The capture surrounds the first save alone, and the exact match rules out additional
        // output.
        testing::internal::CaptureStderr();
        savehiscore(c.saved);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "torvanel: torvanel.sco was not a score file (" + std::to_string(c.bytes.size()) +
                      " bytes, not 4); replaced\n");
        unsigned v = unsigned(c.saved);
        EXPECT_EQ(readfile("torvanel.sco"),
                  Bytes({Uint8(v), Uint8(v >> 8), Uint8(v >> 16), Uint8(v >> 24)}));
        // The file is now four bytes long, so this is an ordinary save. No case carries out of the
        // low byte, so checking byte 0 is enough.
        savehiscore(c.saved + 1);
        EXPECT_EQ(readfile("torvanel.sco")[0], Uint8(v + 1)) << "and the game after";
    }
}

// The file's own faults (links, modes, folders, crashes) are durable_test's.
TEST_F(ScoreFile, ASaveThatFailsSaysWhyInOneLineAndTheGameKeepsTheScore) {
    ASSERT_EQ(mkfifo("torvanel.sco", 0666), 0);
    // 50 must beat this value, or savehiscore would never try to write.
    hiscore = 9;
    testing::internal::CaptureStderr();
    savehiscore(50);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "torvanel: cannot save the best score: torvanel.sco: not an ordinary file\n");
    EXPECT_EQ(hiscore, 50);
    // The FIFO must survive: a save that renamed a new file over it would fail here.
    EXPECT_TRUE(fs::is_fifo("torvanel.sco"));
}

} // namespace
