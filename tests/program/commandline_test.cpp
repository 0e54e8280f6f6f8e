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
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using support::named;
using support::Outcome;
using support::readlines;
using support::Running;
using support::waitlines;

// Runs the program to its end in the current folder with this video driver.
Outcome run(const std::vector<std::string> &args, const char *videodriver = "dummy") {
    return support::runprogram(args, {{"SDL_VIDEODRIVER", videodriver}});
}

// 20 polls on the title, START for 3, then 199 polls of thrust in a game.
void writeshortgame(const fs::path &p) {
    support::writefile(
        p, encodereplay(padscript::toreplay(padscript::parse("seed 5; 20; 3 start; 200 up"))));
}

// Runs the program with no display at all and no video driver named.
Outcome runbare(const std::vector<std::string> &args) {
    return support::runprogram(
        args, {},
        {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"});
}

size_t lines(const std::string &text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

TEST(BuiltProgramCommandLine, HelpAndBadOptions) {
    support::ScratchDir dir;
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--replay FILE"), std::string::npos);
    // Packagers and frontends read the licence off the second line.
    Outcome version = run({"--version"}, "nosuchdriver");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "torvanel " TORVANEL_VERSION "\n"
                           "MIT licence, copyright 2026 The Torvanel developers\n");
    EXPECT_EQ(version.err, "");
    // An answer the player never got is no success.
    for (const char *asked : {"--help", "--version", "--where"}) {
        SCOPED_TRACE(asked);
        Outcome o =
            support::runprogram({asked}, {}, {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("No space left"), std::string::npos) << o.err;
        EXPECT_EQ(lines(o.err), 1u) << o.err;
    }

    // What the player typed is echoed with its control characters escaped,
    // so the line stays one line.
    struct Case {
        std::vector<std::string> args;
        const char *mentions;
    } cases[] = {
        {{"--scale", "9"}, "\"9\""},
        {{"--bogus"}, "--bogus"},
        {{"--fast"}, "--fast"},
        {{"extra"}, "extra"},
        {{"--scale", "1\n"}, "\"1\\n\""},
        {{"--bo\x1b[2Jgus\\"}, "\"--bo\\x1b[2Jgus\\\\\""},
        {{"--replay", "no\nsuch\r.rpl"}, "no\\nsuch\\x0d.rpl: "},
        {{"--record", "gone\x7f/run.rpl"}, "gone\\x7f/run.rpl"},
        {{"--pad-map", "dpup:x3"}, "\"dpup:x3\" is not a button"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        Outcome o = run(c.args, "nosuchdriver");
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("torvanel: ", 0), 0u) << o.err;
        EXPECT_EQ(lines(o.err), 1u) << o.err;
        EXPECT_NE(o.err.find(c.mentions), std::string::npos) << o.err;
        // Refused alike where there is no display at all.
        Outcome bare = runbare(c.args);
        EXPECT_EQ(bare.status, o.status);
        EXPECT_EQ(bare.err, o.err);
    }
    // The answers come before SDL starts: they need no display.
    for (const char *asked : {"--help", "--version", "--where"}) {
        SCOPED_TRACE(asked);
        Outcome o = runbare({asked});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out, run({asked}).out);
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
    EXPECT_FALSE(fs::exists("live.log")) << "the frame log, too, only carries its name complete";
    std::vector<fs::path> leftovers = named("run.rpl.");
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(run({"--replay", leftovers[0].string()}, "nosuchdriver").status, 2);
}

// What is in the folder: each name with its kind and, for a file, its bytes.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> seen;
    for (const fs::directory_entry &e : fs::directory_iterator(".")) {
        std::string name = e.path().filename().string();
        if (e.is_symlink())
            seen[name] = "link to " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            seen[name] = support::readtext(e.path());
        else
            seen[name] = e.is_directory() ? "folder" : "other";
    }
    return seen;
}

// Before anything starts, so no run, refused or failed, leaves anything
// behind. The font is a copy: a fault must not reach the build's own.
TEST(BuiltProgramCommandLine, OutputsNeverReplaceTheRunsOtherFilesNorAnythingButAFile) {
    support::ScratchDir dir(false);
    fs::copy_file(TORVANEL_FONT_PATH, "torvanel.ttf");
    fs::create_symlink("torvanel.ttf", "font.link");
    writeshortgame("short.rpl");
    support::writefile("torvanel.sco", {7, 0, 0, 0});
    std::ofstream("torvanel.pad") << "leftshoulder:b4,rightshoulder:b5\n";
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
        {{"--record", "torvanel.pad"}, "the pad mapping"},
        {{"--frame-log", "./torvanel.pad"}, "the pad mapping"},
        {{"--record", "torvanel.conf"}, "the settings"},
        {{"--frame-log", "torvanel.state"}, "the window's state"},
        {{"--frame-log", ".torvanel.sco.Ab12Cd"}, "a temporary file of the best score"},
        {{"--record", "folder/../.torvanel.sco.x"}, "a temporary file of the best score"},
        {{"--record", "/dev/null"}, "not an ordinary file"},
        {{"--frame-log", "/dev/null"}, "not an ordinary file"},
        {{"--frame-log", "fifo"}, "not an ordinary file"},
        {{"--record", "folder"}, "not an ordinary file"},
        {{"--frame-log", "f.log", "--record", "no/such/folder/x.rpl"}, "x.rpl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
        // An unusable video driver: reaching SDL would end with status 1.
        Outcome o = run(c.args, "nosuchdriver");
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.mentions), std::string::npos) << o.err;
        EXPECT_EQ(lines(o.err), 1u) << o.err;
        EXPECT_EQ(snapshot(), before);
    }
    // A score file not made yet is guarded all the same.
    fs::remove("torvanel.sco");
    Outcome o = run({"--frame-log", "folder/../torvanel.sco"}, "nosuchdriver");
    EXPECT_EQ(o.status, 2);
    EXPECT_FALSE(fs::exists("torvanel.sco")) << o.err;
}

// Opening a FIFO waits for a writer for ever: each of the game's files is
// refused or passed over instead, within the runs' time limit.
TEST(BuiltProgramCommandLine, AFifoInPlaceOfAFileNeverBlocks) {
    support::ScratchDir dir;
    ASSERT_EQ(mkfifo("fifo.rpl", 0666), 0);
    Outcome o = run({"--replay", "fifo.rpl"}, "nosuchdriver");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("not an ordinary file"), std::string::npos) << o.err;

    // The score file is read when a game starts: one that cannot be read
    // leaves the best score as it was.
    writeshortgame("short.rpl");
    ASSERT_EQ(mkfifo("torvanel.sco", 0666), 0);
    o = run({"--replay", "short.rpl", "--fast"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_fifo("torvanel.sco"));

    // The pad mapping is read at start, when no replay is given.
    ASSERT_EQ(mkfifo("torvanel.pad", 0666), 0);
    o = run({}, "nosuchdriver");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "torvanel: torvanel.pad: not an ordinary file\n");
    fs::remove("torvanel.pad");

    fs::remove("torvanel.ttf");
    ASSERT_EQ(mkfifo("torvanel.ttf", 0666), 0);
    o = run({"--replay", "short.rpl", "--fast"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "torvanel: cannot open the font torvanel.ttf: not an ordinary file\n");
}

// FAKEPAD_WAIT's first FIFO: true once the program held there has got there
// (it opened its end and closed it again), false after a minute.
bool arrived(const char *fifo) {
    int fd = open(fifo, O_RDONLY | O_NONBLOCK);
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, 60000);
    close(fd);
    return n == 1 && (p.revents & POLLHUP);
}

std::vector<unsigned char> scorebytes(int score) {
    return {static_cast<unsigned char>(score), static_cast<unsigned char>(score >> 8), 0, 0};
}

// Two games in one folder, brought to their last poll by the stand-in pad:
// a game whose score is below what another game saved while it played
// leaves the better one, and two games saving at the same moment both save,
// the better score last on disk.
TEST(BuiltProgramCommandLine, TwoGamesInOneFolderNeverLowerTheBestScore) {
    support::ScratchDir dir;
    // 288 and 603 points; the last poll of each is the one past its script.
    support::writefile("low.rpl", encodereplay(padscript::toreplay(
                                      padscript::parse("seed 11; 20; 3 start; 300 up"))));
    support::writefile("high.rpl", encodereplay(padscript::toreplay(
                                       padscript::parse("seed 7; 20; 3 start; 600 up"))));
    ASSERT_EQ(mkfifo("low.here", 0600), 0);
    ASSERT_EQ(mkfifo("high.here", 0600), 0);
    ASSERT_EQ(mkfifo("go", 0600), 0);
    auto held = [](const char *wait) {
        return support::Environment{
            {"SDL_VIDEODRIVER", "dummy"}, {"LD_PRELOAD", TORVANEL_FAKEPAD}, {"FAKEPAD_WAIT", wait}};
    };
    const std::vector<std::string> low = {"--replay", "low.rpl", "--fast"};
    const std::vector<std::string> high = {"--replay", "high.rpl", "--fast"};

    {
        Running first(low, held("323,low.here,go"));
        ASSERT_TRUE(arrived("low.here"));
        Outcome better = run(high);
        EXPECT_EQ(better.status, 0) << better.err;
        EXPECT_EQ(support::readfile("torvanel.sco"), scorebytes(603));
        int go = open("go", O_RDWR); // lets it go, and any that comes later
        Outcome last = first.finish();
        close(go);
        EXPECT_EQ(last.status, 0) << last.err;
        EXPECT_EQ(last.err, "");
        EXPECT_EQ(support::readfile("torvanel.sco"), scorebytes(603))
            << "the game that started first compared with what it read then";
    }

    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(round);
        fs::remove("torvanel.sco");
        Running a(low, held("323,low.here,go"));
        Running b(high, held("623,high.here,go"));
        ASSERT_TRUE(arrived("low.here"));
        ASSERT_TRUE(arrived("high.here"));
        int go = open("go", O_RDWR);
        Outcome ea = a.finish(), eb = b.finish();
        close(go);
        EXPECT_EQ(ea.err, "");
        EXPECT_EQ(eb.err, "");
        EXPECT_EQ(support::readfile("torvanel.sco"), scorebytes(603));
        EXPECT_EQ(named(".torvanel.sco"), std::vector<fs::path>()) << "temporary files left";
    }
}

// The score file as the game always kept it: a short file is read as far as
// it goes, and a better score then replaces it whole; a score that does not
// beat what it read leaves it as it is.
TEST(BuiltProgramCommandLine, AShortScoreFilePlaysAndSavesAsEver) {
    support::ScratchDir dir;
    support::writefile("high.rpl", encodereplay(padscript::toreplay(
                                       padscript::parse("seed 7; 20; 3 start; 600 up"))));
    struct Case {
        std::vector<unsigned char> before, after;
        const char *said;
    } cases[] = {
        {{5, 0},
         scorebytes(603),
         "torvanel: torvanel.sco was not a score file (2 bytes, not 4); replaced\n"},
        {{0xff, 0x7f}, {0xff, 0x7f}, ""},
        {{}, scorebytes(603), ""},
        {{1, 0, 0, 0, '\n', 'x'},
         scorebytes(603),
         "torvanel: torvanel.sco was not a score file (6 bytes, not 4); replaced\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.size());
        support::writefile("torvanel.sco", c.before);
        Outcome o = run({"--replay", "high.rpl", "--fast"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, c.said);
        EXPECT_EQ(support::readfile("torvanel.sco"), c.after);
    }
}

// In a shared (1777) folder, as a player with no special rights: links
// another user made are never followed, by the score's save or read, a
// recording or a frame log, so the player's own files stay as they are.
TEST(BuiltProgramCommandLine, AnotherUsersLinksInASharedFolderAreNeverFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    const uid_t player = 65534, other = 12345;
    support::ScratchDir dir(false);
    fs::permissions(".", fs::perms(01777));
    fs::copy_file(TORVANEL_FONT_PATH, "torvanel.ttf");
    writeshortgame("short.rpl");
    fs::create_directory("mine");
    ASSERT_EQ(chown("mine", player, player), 0);
    for (const char *name : {"torvanel.sco", "run.rpl", "frames.log"}) {
        std::string mine = std::string("mine/") + name + ".txt";
        std::ofstream(mine) << "9999 the player's notes\n";
        ASSERT_EQ(chown(mine.c_str(), player, player), 0);
        fs::create_symlink(mine, name);
        ASSERT_EQ(lchown(name, other, other), 0);
    }
    const std::vector<std::string> asplayer = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
    const support::Environment env = {{"SDL_VIDEODRIVER", "dummy"}};
    struct Case {
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{"--record", "run.rpl"},
         "torvanel: cannot write the replay run.rpl: run.rpl: a link another user (uid 12345) "
         "made; not followed\n"},
        {{"--replay", "short.rpl", "--fast", "--frame-log", "frames.log"},
         "torvanel: cannot write the frame log frames.log: frames.log: a link another user (uid "
         "12345) made; not followed\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        // Refused before the display: reaching SDL would end with status 1.
        Outcome o = support::runprogram(c.args, {{"SDL_VIDEODRIVER", "nosuchdriver"}}, asplayer);
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_EQ(o.err, c.said);
    }
    // The best score read through the link would be "9999"'s first bytes.
    support::writefile("high.rpl", encodereplay(padscript::toreplay(
                                       padscript::parse("seed 7; 20; 3 start; 600 up"))));
    Outcome o = support::runprogram({"--replay", "high.rpl", "--fast"}, env, asplayer);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "torvanel: cannot save the best score: torvanel.sco: a link another user "
                     "(uid 12345) made; not followed\n");
    for (const char *name : {"torvanel.sco", "run.rpl", "frames.log"})
        EXPECT_EQ(support::readtext(std::string("mine/") + name + ".txt"),
                  "9999 the player's notes\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("mine"), fs::directory_iterator()), 3);

    // Another user's font does not make the shared folder the game's, with
    // the settings and pad mapping that user left there.
    fs::create_directory("planted");
    fs::permissions("planted", fs::perms(01777));
    fs::copy_file(TORVANEL_FONT_PATH, "planted/torvanel.ttf");
    ASSERT_EQ(chown("planted/torvanel.ttf", other, other), 0);
    std::ofstream("planted/torvanel.conf") << "keys.leave = space\n";
    fs::current_path("planted");
    Outcome where = support::runprogram(
        {"--where"}, {{"HOME", (fs::current_path() / "home").string()}}, asplayer);
    fs::current_path("..");
    EXPECT_EQ(where.status, 0);
    EXPECT_EQ(where.err, "torvanel: torvanel.ttf here is another user's (uid 12345): this folder "
                         "is not taken as the game's\n");
    EXPECT_EQ(where.out.find("portable"), std::string::npos) << where.out;
}

// A run whose recording or frame log could not be written has failed.
TEST(BuiltProgramCommandLine, UnwrittenRecordingsAndLogsEndWithStatus1) {
    support::ScratchDir dir;
    writeshortgame("short.rpl");
    // A file size limit that the frame log soon passes.
    Outcome full =
        support::runprogram({"--replay", "short.rpl", "--fast", "--frame-log", "f.log"}, {},
                            {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write the frame log f.log"), std::string::npos) << full.err;
    EXPECT_TRUE(named("f.log").empty()) << "nothing of it is left";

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

// The first `polls` polls of a script, the exit chord after them.
padscript::Script firstpolls(padscript::Script s, unsigned long polls) {
    std::vector<padscript::Run> runs;
    for (const padscript::Run &r : s.runs) {
        if (polls == 0)
            break;
        runs.push_back({std::min(r.count, polls), r.held});
        polls -= runs.back().count;
    }
    s.runs = runs;
    s.then = padscript::EXIT;
    return s;
}

// Ctrl+C, SIGTERM and a closed terminal end a run the way the exit chord
// at that poll would, whatever the game waits for: the title's wait for
// START's release and the pause's waits read nothing but START or SELECT,
// held here for billions of polls. The signal comes at an exact poll (the
// stand-in pad sends it), and the run must show what the replay cut short
// there shows, its end holding the chord: the same pictures, the same score
// file.
struct Held {
    const char *what;
    const char *script; // START read at poll 20; play from 24, scored by 300;
                        // SELECT read at 623
    unsigned long at;   // the poll the signal comes at, from 0
    bool scores;
};

void PrintTo(const Held &h, std::ostream *os) {
    *os << h.what;
}

const Held HELD[] = {
    {"Title", "seed 5; 4000000000", 10, false},
    {"TitleStartHeld", "seed 5; 20; 4000000000 start", 25, false},
    {"Play", "seed 5; 20; 3 start; 4000000000", 300, true},
    {"PausingSelectHeld", "seed 5; 20; 3 start; 600; 4000000000 select", 630, true},
    {"Paused", "seed 5; 20; 3 start; 600; 1 select; 4000000000", 630, true},
    {"ResumingSelectHeld", "seed 5; 20; 3 start; 600; 1 select; 5; 4000000000 select", 635, true},
};

class BuiltProgramStopSignal : public ::testing::TestWithParam<std::tuple<Held, int>> {};

TEST_P(BuiltProgramStopSignal, EndsTheRunAsLPlusRWouldWhateverIsHeld) {
    const auto &[c, sig] = GetParam();
    support::ScratchDir dir;
    padscript::Script held = padscript::parse(c.script);
    support::writefile("held.rpl", encodereplay(padscript::toreplay(held)));
    Outcome o =
        support::runprogram({"--replay", "held.rpl", "--fast", "--frame-log", "held.log"},
                            {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                             {"FAKEPAD_RAISE", std::to_string(c.at) + "," + std::to_string(sig)}});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::vector<unsigned char> score = support::readfile("torvanel.sco");
    EXPECT_EQ(!score.empty(), c.scores);

    fs::remove("torvanel.sco");
    support::writefile("same.rpl", encodereplay(padscript::toreplay(firstpolls(held, c.at))));
    Outcome same = run({"--replay", "same.rpl", "--fast", "--frame-log", "same.log"});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(readlines("held.log"), readlines("same.log"));
    EXPECT_EQ(support::readfile("torvanel.sco"), score);
}

INSTANTIATE_TEST_SUITE_P(, BuiltProgramStopSignal,
                         ::testing::Combine(::testing::ValuesIn(HELD),
                                            ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const auto &info) {
                             int sig = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).what) +
                                    (sig == SIGTERM  ? "Term"
                                     : sig == SIGINT ? "Int"
                                                     : "Hup");
                         });

// SDL puts the default handlers back when it shuts down: signals that keep
// coming then, while the recording and the frame log are finished, must not
// cut them short.
TEST(BuiltProgramCommandLine, SignalsWhileTheRunIsFinishedLoseNothing) {
    support::ScratchDir dir;
    Running game({"--record", "run.rpl", "--frame-log", "live.log"}, {});
    waitlines("live.log", 10);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    siginfo_t ended{};
    for (int i = 0; i < 100000 && ended.si_pid == 0; i++) {
        kill(game.pid(), signals[i % 3]);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        waitid(P_PID, id_t(game.pid()), &ended, WEXITED | WNOHANG | WNOWAIT);
    }
    Outcome live = game.finish();
    ASSERT_EQ(live.status, 0) << live.err;
    fs::remove("torvanel.sco");
    Outcome back = run({"--replay", "run.rpl", "--fast", "--frame-log", "back.log"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(readlines("back.log"), readlines("live.log"));
}

} // namespace

namespace {

// The settings file: where --where says it is, portable or installed, read
// before anything starts and refused whole, in one line naming its line.
TEST(BuiltProgramCommandLine, TheSettingsFileIsWhereWhereSaysAndRefusedBeforeAnythingStarts) {
    support::ScratchDir dir;
    fs::path here = fs::current_path();
    std::string portable = (here / "torvanel.conf").string();
    Outcome where = run({"--where"});
    EXPECT_NE(where.out.find("\nsettings: " + portable + "\n"), std::string::npos) << where.out;
    EXPECT_NE(where.out.find("\nwindow: " + (here / "torvanel.state").string() + "\n"),
              std::string::npos)
        << where.out;

    std::ofstream("torvanel.conf")
        << "# Space to start\nkeys.start = space\nkeys.select = escape\n";
    Outcome bad = run({"--record", "run.rpl", "--frame-log", "f.log"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "torvanel: " + portable +
                           ":3: \"escape\" is already keys.leave's key (by default): give "
                           "keys.leave another\n");
    EXPECT_FALSE(fs::exists("run.rpl.unfinished") || fs::exists("f.log")) << "nothing made";
    std::ofstream("torvanel.conf") << "keys.start = space, return\nkeys.select = p\n";
    EXPECT_EQ(run({"--replay", "none.rpl"}).err.find(portable), std::string::npos)
        << "a good file is taken";
    std::ofstream("torvanel.conf") << std::string(70000, '\x01') << "\n";
    Outcome big = run({"--replay", "none.rpl"});
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(big.err, "torvanel: " + portable +
                           ": too large for a settings file (over 65536 "
                           "bytes)\n");
    std::ofstream("torvanel.conf") << std::string(100, '\x01') << "\n";
    std::string escaped;
    for (int i = 0; i < 40; i++)
        escaped += "\\x01";
    EXPECT_EQ(run({"--replay", "none.rpl"}).err,
              "torvanel: " + portable + ":1: \"" + escaped + "...\" is not \"name = value\"\n")
        << "a short piece of the line, its bytes escaped";
    std::ofstream("torvanel.conf") << "\xef\xbb\xbfkeys.start = space\n";
    EXPECT_EQ(run({"--replay", "none.rpl"}).err.find(portable), std::string::npos)
        << "a byte-order mark is skipped";

    // Installed: the XDG config and state folders, a relative one ignored.
    support::ScratchDir installed(false);
    fs::path home = fs::current_path();
    struct Case {
        support::Environment env;
        fs::path settings, state;
    } cases[] = {
        {{{"XDG_CONFIG_HOME", (home / "config").string()},
          {"XDG_STATE_HOME", (home / "state").string()}},
         home / "config/torvanel/torvanel.conf",
         home / "state/torvanel/torvanel.state"},
        {{{"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", ""}, {"HOME", (home / "me").string()}},
         home / "me/.config/torvanel/torvanel.conf",
         home / "me/.local/state/torvanel/torvanel.state"},
    };
    for (const Case &c : cases) {
        support::Environment env = c.env;
        env.push_back({"XDG_DATA_HOME", (home / "data").string()});
        env.push_back({"SDL_VIDEODRIVER", "dummy"});
        Outcome w = support::runprogram({"--where"}, env);
        EXPECT_NE(w.out.find("\nsettings: " + c.settings.string() + "\n"), std::string::npos)
            << w.out;
        EXPECT_NE(w.out.find("\nwindow: " + c.state.string() + "\n"), std::string::npos) << w.out;
        fs::create_directories(c.settings.parent_path());
        std::ofstream(c.settings) << "scale = 9\n";
        Outcome o = support::runprogram({}, env);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "torvanel: " + c.settings.string() +
                             ":1: scale wants a whole number from 1 to 8 or \"auto\", not "
                             "\"9\"\n");
        EXPECT_FALSE(fs::exists(c.state)) << "the game writes no state it was not given";
    }
}

} // namespace
