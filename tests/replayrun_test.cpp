// The built program with the desktop's options, run as a player would run
// it: recording, playing back, refusing, and scaling without changing a pixel.
#include "replay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const unsigned long START = 1ul << 8, UP = 1ul << 0, EXIT = (1ul << 10) | (1ul << 11);

struct Child {
    pid_t pid = -1;
    // Waits for the end, with a generous limit: a program that blocks fails.
    int wait() {
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the program did not end";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Runs argv in the current folder; its output goes to out.txt and err.txt
// there.
Child spawn(std::vector<std::string> argv, const char *videodriver) {
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_VIDEODRIVER", videodriver, 1);
        std::vector<char *> args;
        for (std::string &a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return c;
}

// Starts the program.
Child start(std::vector<std::string> args, const char *videodriver = "dummy") {
    args.insert(args.begin(), TORVANEL_PROGRAM);
    return spawn(std::move(args), videodriver);
}

int run(std::vector<std::string> args, const char *videodriver = "dummy") {
    return start(std::move(args), videodriver).wait();
}

std::string text(const fs::path &p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using support::readlines;

// The names in the current folder that begin with `prefix`.
std::vector<fs::path> named(const std::string &prefix) {
    std::vector<fs::path> found;
    for (const fs::directory_entry &e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(e.path().filename());
    std::sort(found.begin(), found.end());
    return found;
}

// Waits until the frame log of a running program, still under its
// temporary name, has n lines.
void waitlines(const std::string &log, size_t n) {
    for (int i = 0; i < 500; i++) {
        std::vector<fs::path> live = named(log + ".unfinished-");
        if (live.size() == 1 && readlines(live[0]).size() >= n)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FAIL() << "the program shows nothing";
}

void writereplay(const fs::path &p, unsigned long seed, std::vector<replayrun> runs) {
    replay r;
    r.seed = seed;
    r.runs = std::move(runs);
    support::writefile(p, encodereplay(r));
}

// 20 polls on the title, START for 3, then 199 polls of thrust in a game.
void writeshortgame(const fs::path &p) {
    writereplay(p, 5, {{20, 0}, {3, START}, {200, UP}});
}

TEST(Program, HelpAndBadOptions) {
    support::ScratchDir dir;
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(text("out.txt").find("--replay FILE"), std::string::npos);

    for (std::vector<std::string> args :
         {std::vector<std::string>{"--scale", "9"}, {"--bogus"}, {"--fast"}, {"extra"}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(run(args, "nosuchdriver"), 2);
        std::string err = text("err.txt");
        EXPECT_EQ(err.rfind("torvanel: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(Program, BadReplaysAreRefusedBeforeAnythingStarts) {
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
        EXPECT_EQ(run({"--replay", c.file, "--fast", "--frame-log", "f.log"}, "nosuchdriver"), 2);
        std::string err = text("err.txt");
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists("f.log"));
    }
    EXPECT_FALSE(fs::exists("torvanel.sco"));
}

TEST(Program, ReplayEndsWhenTheRecordingRunsOut) {
    support::ScratchDir dir;
    writeshortgame("short.rpl");
    ASSERT_EQ(run({"--replay", "short.rpl", "--fast", "--frame-log", "f.log"}), 0)
        << text("err.txt");
    // 21 title pictures (20 polls, then START); the wait for its release
    // shows nothing; 199 game frames, and one more in which the exit chord
    // that follows the recording ends the game.
    std::vector<std::string> frames = readlines("f.log");
    EXPECT_EQ(frames.size(), 221u);
    EXPECT_EQ(frames[0], frames[20]) << "the title";
    EXPECT_NE(frames[21], frames[20]) << "the game";
}

TEST(Program, ScaleAndFullscreenDoNotChangeThePicture) {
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
        ASSERT_EQ(run(args), 0) << text("err.txt");
        seen.push_back(readlines("f.log"));
    }
    for (size_t i = 1; i < seen.size(); i++)
        EXPECT_EQ(seen[i], seen[0]) << "option set " << i;
}

TEST(Program, RecordingOfAClosedRunPlaysBackTheSame) {
    support::ScratchDir dir;
    Child game = start({"--record", "run.rpl", "--frame-log", "live.log", "--scale", "2"});
    waitlines("live.log", 30);
    // What closing the window does: SDL turns the signal into a quit request.
    kill(game.pid, SIGTERM);
    ASSERT_EQ(game.wait(), 0) << text("err.txt");

    replay r;
    std::string error;
    ASSERT_TRUE(loadreplay("run.rpl", &r, &error)) << error;
    ASSERT_FALSE(r.runs.empty());
    EXPECT_EQ(r.runs.back().state, EXIT) << "the close request as the game saw it";
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 5)
        << "font, out, err, live.log, run.rpl, nothing unfinished";

    ASSERT_EQ(run({"--replay", "run.rpl", "--fast", "--frame-log", "back.log"}), 0)
        << text("err.txt");
    EXPECT_EQ(readlines("back.log"), readlines("live.log"));
}

TEST(Program, KilledRecordingLeavesNoReplay) {
    support::ScratchDir dir;
    Child game = start({"--record", "run.rpl", "--frame-log", "live.log"});
    waitlines("live.log", 10);
    kill(game.pid, SIGKILL);
    game.wait();
    EXPECT_FALSE(fs::exists("run.rpl"));
    EXPECT_FALSE(fs::exists("live.log")) << "the frame log, too, only carries its name complete";
    std::vector<fs::path> leftovers = named("run.rpl.");
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(run({"--replay", leftovers[0].string()}, "nosuchdriver"), 2);
}

// What is in the folder: each name with its kind and, for a file, its bytes.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> seen;
    for (const fs::directory_entry &e : fs::directory_iterator(".")) {
        std::string name = e.path().filename().string();
        if (name == "out.txt" || name == "err.txt")
            continue;
        if (e.is_symlink())
            seen[name] = "link to " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            seen[name] = text(e.path());
        else
            seen[name] = e.is_directory() ? "folder" : "other";
    }
    return seen;
}

// Before anything starts, so no run, refused or failed, leaves anything
// behind. The font is a copy: a fault must not reach the build's own.
TEST(Program, OutputsNeverReplaceTheRunsOtherFilesNorAnythingButAFile) {
    support::ScratchDir dir(false);
    fs::copy_file(TORVANEL_FONT_PATH, "torvanel.ttf");
    fs::create_symlink("torvanel.ttf", "font.link");
    writeshortgame("short.rpl");
    support::writefile("torvanel.sco", {7, 0, 0, 0});
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0666), 0);
    const std::map<std::string, std::string> before = snapshot();
    struct Case {
        std::vector<std::string> args;
        const char *mentions;
    } cases[] = {
        {{"--replay", "short.rpl", "--frame-log", "short.rpl"}, "the replay"},
        {{"--replay", "short.rpl", "--frame-log", "./short.rpl"}, "the replay"},
        {{"--record", "run.rpl", "--frame-log", "run.rpl"}, "run.rpl"},
        {{"--record", "o.rpl", "--frame-log", "./o.rpl"}, "o.rpl"},
        {{"--frame-log", "torvanel.sco"}, "the best score"},
        {{"--record", "./torvanel.sco"}, "the best score"},
        {{"--frame-log", "font.link"}, "the font"},
        {{"--record", "torvanel.ttf"}, "the font"},
        {{"--record", "/dev/null"}, "not an ordinary file"},
        {{"--frame-log", "/dev/null"}, "not an ordinary file"},
        {{"--frame-log", "fifo"}, "not an ordinary file"},
        {{"--record", "folder"}, "not an ordinary file"},
        {{"--frame-log", "f.log", "--record", "no/such/folder/x.rpl"}, "x.rpl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
        // An unusable video driver: reaching SDL would end with status 1.
        EXPECT_EQ(run(c.args, "nosuchdriver"), 2);
        std::string err = text("err.txt");
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(snapshot(), before);
    }
    // A score file not made yet is guarded all the same.
    fs::remove("torvanel.sco");
    EXPECT_EQ(run({"--frame-log", "folder/../torvanel.sco"}, "nosuchdriver"), 2);
    EXPECT_FALSE(fs::exists("torvanel.sco")) << text("err.txt");
}

// Opening a FIFO waits for a writer for ever: each of the game's files is
// refused or passed over instead, within the runs' time limit.
TEST(Program, AFifoInPlaceOfAFileNeverBlocks) {
    support::ScratchDir dir;
    ASSERT_EQ(mkfifo("fifo.rpl", 0666), 0);
    EXPECT_EQ(run({"--replay", "fifo.rpl"}, "nosuchdriver"), 2);
    EXPECT_NE(text("err.txt").find("not an ordinary file"), std::string::npos) << text("err.txt");

    // The score file is read when a game starts: one that cannot be read
    // leaves the best score as it was.
    writeshortgame("short.rpl");
    ASSERT_EQ(mkfifo("torvanel.sco", 0666), 0);
    EXPECT_EQ(run({"--replay", "short.rpl", "--fast"}), 0) << text("err.txt");
    EXPECT_TRUE(fs::is_fifo("torvanel.sco"));

    fs::remove("torvanel.ttf");
    ASSERT_EQ(mkfifo("torvanel.ttf", 0666), 0);
    EXPECT_EQ(run({"--replay", "short.rpl", "--fast"}), 1);
    std::string err = text("err.txt");
    EXPECT_EQ(err, "torvanel: cannot open the font torvanel.ttf: not an ordinary file\n");
}

// A run whose recording or frame log could not be written has failed.
TEST(Program, UnwrittenRecordingsAndLogsEndWithStatus1) {
    support::ScratchDir dir;
    writeshortgame("short.rpl");
    // A file size limit that the frame log soon passes.
    EXPECT_EQ(spawn({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"",
                     TORVANEL_PROGRAM, "--replay", "short.rpl", "--fast", "--frame-log", "f.log"},
                    "dummy")
                  .wait(),
              1);
    EXPECT_NE(text("err.txt").find("cannot write the frame log f.log"), std::string::npos)
        << text("err.txt");
    EXPECT_TRUE(named("f.log").empty()) << "nothing of it is left";

    // The target's name is taken by a folder while the game runs: the whole
    // recording stays under its temporary name, and says so.
    Child game = start({"--record", "run.rpl", "--frame-log", "live.log"});
    waitlines("live.log", 10);
    fs::create_directories("run.rpl/in-the-way");
    kill(game.pid, SIGTERM);
    EXPECT_EQ(game.wait(), 1);
    std::string err = text("err.txt");
    std::vector<fs::path> kept = named("run.rpl.");
    ASSERT_EQ(kept.size(), 1u) << err;
    EXPECT_NE(err.find(kept[0].filename().string()), std::string::npos) << err;
    fs::remove("torvanel.sco");
    EXPECT_EQ(run({"--replay", kept[0].string(), "--fast", "--frame-log", "back.log"}), 0)
        << text("err.txt");
    EXPECT_EQ(readlines("back.log"), readlines("live.log"));
}

} // namespace
