/*
 * Checks how the best score is loaded from and saved to torvanel.sco, a four-byte little-endian
 * file. The tests set the global hiscore, call gethiscore or savehiscore, and then look at both
 * the variable and the files left behind. Each starts with a reset world and its own scratch
 * directory. The later tests make saving fail or run it as another user, to show when the old file
 * has to survive.
 */
#include "functions.h"
#include "support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
}

TEST_F(ScoreFile, ReadsLittleEndianAndShortFilesReplaceOnlyLowBytes) {
    // Bytes replace the score from the lowest up: three bytes aa bb cc over 0x11223344 leave the
    // top 0x11 and give 0x11ccbbaa.
    struct Case {
        const char *what;
        Bytes bytes;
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
        // Set again for each case, since the previous load changed it.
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
    // Cleared first, so the value checked next can only have come from the file.
    hiscore = 0;
    gethiscore();
    EXPECT_EQ(hiscore, 0x01020305);
}

TEST_F(ScoreFile, AnEqualOrLowerScoreLeavesTheFileAlone) {
    // File and memory disagree on purpose: a save that wrote anything would turn the 42 into
    // another number.
    writefile("torvanel.sco", {42, 0, 0, 0});
    hiscore = 100;
    savehiscore(100);
    savehiscore(99);
    EXPECT_EQ(hiscore, 100);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({42, 0, 0, 0}));
}

TEST_F(ScoreFile, ZeroNeverCreatesTheFile) {
    // The best score is 0 after the reset, so 0 does not beat it.
    savehiscore(0);
    EXPECT_FALSE(fs::exists("torvanel.sco"));
}

TEST_F(ScoreFile, ALeftoverTemporaryFileDoesNotStopASave) {
    writefile("torvanel.sco.tmp", {1, 2});
    savehiscore(7);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({7, 0, 0, 0}));
    EXPECT_FALSE(fs::exists("torvanel.sco.tmp"));
}

// Root ignores permissions, so the failures are made another way: a
// directory where the temporary file goes, and a file size limit that cuts
// the write short.
TEST_F(ScoreFile, AFailedSaveLeavesTheOldFileWhole) {
    writefile("torvanel.sco", {9, 0, 0, 0});
    hiscore = 9;
    fs::create_directory("torvanel.sco.tmp");
    savehiscore(50);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({9, 0, 0, 0})) << "temporary file could not be made";
    fs::remove("torvanel.sco.tmp");

    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process; ignored, it
    // lets the write fail with an error instead.
    auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Two bytes is less than the four a save needs. Only the soft limit is lowered, so it can be
    // raised again below.
    tiny.rlim_cur = 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    savehiscore(60);
    // Restored before the checks, because the limit holds for every file this process writes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({9, 0, 0, 0})) << "write cut short";
    EXPECT_FALSE(fs::exists("torvanel.sco.tmp")) << "half-written temporary file left behind";
}

// What a player without root rights meets: saves run in a child that has
// dropped to an unprivileged user, since root may write anywhere.
class ScoreFilePermissions : public ScoreFile {
  protected:
    void SetUp() override {
        ScoreFile::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as another user";
    }
    // Saves `score` (over a best score of 9) as user nobody.
    void saveasnobody(int score) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group has to go first: once the user has changed, the process may no longer
            // change its group.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            hiscore = 9;
            savehiscore(score);
            // Leaves without running destructors or exit handlers, so the child does not clean up
            // things that belong to the parent test.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
};

TEST_F(ScoreFilePermissions, AWritableFileInAClosedFolderIsOverwrittenInPlace) {
    writefile("torvanel.sco", {9, 0, 0, 0, 0xee, 0xee});
    fs::permissions("torvanel.sco", fs::perms(0666));
    // Others may not create files in this directory, so no temporary file can be made, but the
    // score file itself is open to all. The save must also shorten it: six bytes become four, with
    // no 0xee left.
    fs::permissions(".", fs::perms(0755));
    saveasnobody(0x0201);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
    EXPECT_FALSE(fs::exists("torvanel.sco.tmp"));
}

TEST_F(ScoreFilePermissions, AFileThePlayerMayNotWriteIsKept) {
    writefile("torvanel.sco", {9, 0, 0, 0});
    fs::permissions("torvanel.sco", fs::perms(0444));
    // The reverse case: the directory would let anyone replace the file, yet its own read-only
    // mode must be respected.
    fs::permissions(".", fs::perms(0777));
    saveasnobody(50);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({9, 0, 0, 0}));
    EXPECT_FALSE(fs::exists("torvanel.sco.tmp"));
}

} // namespace
