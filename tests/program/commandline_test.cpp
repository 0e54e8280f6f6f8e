// The built program with the desktop's options, run as a player would run
// it: recording, playing back, refusing, and scaling without changing a pixel.
#include "padreplay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using support::Outcome;
using support::readlines;
using support::Running;

// Runs the program to its end in the current folder with this video driver.
Outcome run(const std::vector<std::string> &args, const char *videodriver = "dummy") {
    return support::runprogram(args, {{"SDL_VIDEODRIVER", videodriver}});
}

void waitlines(const fs::path &p, size_t n) {
    for (int i = 0; i < 500 && readlines(p).size() < n; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(readlines(p).size(), n) << "the program shows nothing";
}

// 20 polls on the title, START for 3, then 199 polls of thrust in a game.
void writeshortgame(const fs::path &p) {
    support::writefile(
        p, encodereplay(padscript::toreplay(padscript::parse("seed 5; 20; 3 start; 200 up"))));
}

size_t lines(const std::string &text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// Files in the current folder whose names start with `prefix`.
std::vector<fs::path> named(const std::string &prefix) {
    std::vector<fs::path> found;
    for (const fs::directory_entry &e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(e.path());
    return found;
}

TEST(BuiltProgramCommandLine, HelpAndBadOptions) {
    support::ScratchDir dir;
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--replay FILE"), std::string::npos);

    for (std::vector<std::string> args :
         {std::vector<std::string>{"--scale", "9"}, {"--bogus"}, {"--fast"}, {"extra"}}) {
        SCOPED_TRACE(args[0]);
        Outcome o = run(args, "nosuchdriver");
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("torvanel: ", 0), 0u) << o.err;
        EXPECT_EQ(lines(o.err), 1u) << o.err;
    }
}

TEST(BuiltProgramCommandLine, BadReplaysAreRefusedBeforeAnythingStarts) {
    support::ScratchDir dir;
    writeshortgame("good.rpl");
    std::vector<unsigned char> good = support::readfile("good.rpl");
    std::vector<unsigned char> cut(good.begin(), good.end() - 3);
    support::writefile("cut.rpl", cut);
    std::vector<unsigned char> v2 = good;
    v2[8] = 2;
    support::writefile("v2.rpl", v2);
    support::writefile("text.rpl", {'h', 'e', 'l', 'l', 'o', '\n'});

    fs::create_directory("folder.rpl");

    struct Case {
        const char *file, *mentions;
    } cases[] = {{"missing.rpl", "cannot open"},
                 {"cut.rpl", "truncated"},
                 {"v2.rpl", "version 2"},
                 {"text.rpl", "not a Torvanel replay"},
                 {"/dev/zero", "not an ordinary file"},
                 {"folder.rpl", "not an ordinary file"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // An unusable video driver: reaching SDL would end with status 1.
        Outcome o = run({"--replay", c.file, "--fast", "--frame-log", "f.log"}, "nosuchdriver");
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.mentions), std::string::npos) << o.err;
        EXPECT_EQ(lines(o.err), 1u) << o.err;
        EXPECT_FALSE(fs::exists("f.log"));
    }
    EXPECT_FALSE(fs::exists("torvanel.sco"));
}

TEST(BuiltProgramCommandLine, ReplayEndsWhenTheRecordingRunsOut) {
    support::ScratchDir dir;
    writeshortgame("short.rpl");
    Outcome o = run({"--replay", "short.rpl", "--fast", "--frame-log", "f.log"});
    ASSERT_EQ(o.status, 0) << o.err;
    // 21 title pictures (20 polls, then START); the wait for its release
    // shows nothing; 199 game frames, and one more in which the exit chord
    // that follows the recording ends the game.
    std::vector<std::string> frames = readlines("f.log");
    EXPECT_EQ(frames.size(), 221u);
    EXPECT_EQ(frames[0], frames[20]) << "the title";
    EXPECT_NE(frames[21], frames[20]) << "the game";
}

TEST(BuiltProgramCommandLine, ScaleAndFullscreenDoNotChangeThePicture) {
    support::ScratchDir dir;
    writeshortgame("short.rpl");
    std::vector<std::vector<std::string>> seen;
    for (std::vector<std::string> extra : {std::vector<std::string>{"--scale", "1"},
                                           {"--scale", "3"},
                                           {"--fullscreen", "--scale", "2"},
                                           {}}) {
        fs::remove("torvanel.sco");
        std::vector<std::string> args = {"--replay", "short.rpl", "--fast", "--frame-log", "f.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        seen.push_back(readlines("f.log"));
    }
    for (size_t i = 1; i < seen.size(); i++)
        EXPECT_EQ(seen[i], seen[0]) << "option set " << i;
}

TEST(BuiltProgramCommandLine, RecordingOfAClosedRunPlaysBackTheSame) {
    support::ScratchDir dir;
    Running game({"--record", "run.rpl", "--frame-log", "live.log", "--scale", "2"}, {});
    waitlines("live.log", 30);
    // What closing the window does: SDL turns the signal into a quit request.
    kill(game.pid(), SIGTERM);
    Outcome live = game.finish();
    ASSERT_EQ(live.status, 0) << live.err;

    replay r;
    std::string error;
    ASSERT_TRUE(loadreplay("run.rpl", &r, &error)) << error;
    ASSERT_FALSE(r.runs.empty());
    EXPECT_EQ(r.runs.back().state, padscript::EXIT) << "the close request as the game saw it";
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3)
        << "font, live.log, run.rpl, nothing unfinished";

    Outcome back = run({"--replay", "run.rpl", "--fast", "--frame-log", "back.log"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(readlines("back.log"), readlines("live.log"));
}

TEST(BuiltProgramCommandLine, KilledRecordingLeavesNoReplay) {
    support::ScratchDir dir;
    Running game({"--record", "run.rpl", "--frame-log", "live.log"}, {});
    waitlines("live.log", 10);
    kill(game.pid(), SIGKILL);
    game.finish();
    EXPECT_FALSE(fs::exists("run.rpl"));
    std::vector<fs::path> leftovers = named("run.rpl.");
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(run({"--replay", leftovers[0].string()}, "nosuchdriver").status, 2);
}

TEST(BuiltProgramCommandLine, FilesOfOneRunMayNotOverwriteEachOther) {
    support::ScratchDir dir;
    writeshortgame("short.rpl");
    std::vector<unsigned char> before = support::readfile("short.rpl");
    fs::create_directory("folder");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--replay", "short.rpl", "--frame-log", "short.rpl"},
          {"--replay", "short.rpl", "--frame-log", "./short.rpl"},
          {"--record", "run.rpl", "--frame-log", "run.rpl"},
          {"--record", "folder"}}) {
        SCOPED_TRACE(args.back());
        Outcome o = run(args, "nosuchdriver");
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(lines(o.err), 1u) << o.err;
    }
    EXPECT_EQ(support::readfile("short.rpl"), before);
    EXPECT_FALSE(fs::exists("run.rpl"));
}

// A run whose recording or frame log could not be written has failed.
TEST(BuiltProgramCommandLine, UnwrittenRecordingsAndLogsEndWithStatus1) {
    support::ScratchDir dir;
    writeshortgame("short.rpl");
    Outcome full = run({"--replay", "short.rpl", "--fast", "--frame-log", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("frame log"), std::string::npos) << full.err;

    // The target's name is taken by a folder while the game runs: the whole
    // recording stays under its temporary name, and says so.
    Running game({"--record", "run.rpl", "--frame-log", "live.log"}, {});
    waitlines("live.log", 10);
    fs::create_directories("run.rpl/in-the-way");
    kill(game.pid(), SIGTERM);
    Outcome live = game.finish();
    EXPECT_EQ(live.status, 1);
    std::vector<fs::path> kept = named("run.rpl.");
    ASSERT_EQ(kept.size(), 1u) << live.err;
    EXPECT_NE(live.err.find(kept[0].filename().string()), std::string::npos) << live.err;
    fs::remove("torvanel.sco");
    Outcome back = run({"--replay", kept[0].string(), "--fast", "--frame-log", "back.log"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(readlines("back.log"), readlines("live.log"));
}

} // namespace
