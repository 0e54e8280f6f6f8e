// The built program, started as a player would start it.
#include "replay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Child {
    pid_t pid = -1;
    int errfd = -1;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

Child start(const char *videodriver, const std::vector<std::string> &options = {},
            const Environment &environment = {}) {
    std::vector<std::string> args = {TORVANEL_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipefd[2];
    if (pipe(pipefd) != 0)
        throw std::runtime_error("pipe");
    Child r;
    r.pid = fork();
    if (r.pid == 0) {
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        setenv("SDL_VIDEODRIVER", videodriver, 1);
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(TORVANEL_PROGRAM, argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    r.errfd = pipefd[0];
    return r;
}

// Waits for the end, with a generous limit; returns the exit status and
// what the program wrote on stderr.
std::pair<int, std::string> finish(Child r) {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(r.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(r.pid, SIGKILL);
            waitpid(r.pid, &status, 0);
            ADD_FAILURE() << "the program did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string err;
    char buf[512];
    ssize_t n;
    while ((n = read(r.errfd, buf, sizeof buf)) > 0)
        err.append(buf, size_t(n));
    close(r.errfd);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err};
}

// True once the process handles SIGTERM itself, that is, SDL is up.
bool catchesterm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

TEST(BuiltProgram, FailuresAreOneLineOnStderrAndStatus1) {
    struct Case {
        const char *what;
        bool font;
        const char *driver;
        const char *mentions;
    } cases[] = {
        {"no font", false, "dummy", "torvanel.ttf"},
        {"no video", true, "no-such-driver", "SDL"},
    };
    for (const Case &c : cases) {
        support::ScratchDir dir(c.font);
        auto [status, err] = finish(start(c.driver));
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
}

TEST(BuiltProgram, SigtermOnTheTitleScreenLeavesCleanly) {
    support::ScratchDir dir;
    Child r = start("dummy");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!catchesterm(r.pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(catchesterm(r.pid)) << "SDL never came up";
    kill(r.pid, SIGTERM);
    auto [status, err] = finish(r);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_FALSE(std::filesystem::exists("torvanel.sco")) << "no game, no score file";
}

// With a pad attached: a stand-in for joystick 0 that logs every read.
class WithPad : public ::testing::Test {
  protected:
    support::ScratchDir dir;
    // Runs the program on the pad's polls; returns its status.
    int play(const std::vector<unsigned long> &polls, const std::vector<std::string> &options,
             const Environment &pad = {}) {
        std::string list;
        for (unsigned long mask : polls)
            list += (list.empty() ? "" : ",") + std::to_string(mask);
        Environment environment = {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                                   {"FAKEPAD_POLLS", list},
                                   {"FAKEPAD_LOG", "reads.log"}};
        environment.insert(environment.end(), pad.begin(), pad.end());
        auto [status, err] = finish(start("dummy", options, environment));
        EXPECT_EQ(err, "");
        return status;
    }
    // The controls read at each poll, in order.
    std::map<int, std::vector<std::string>> reads() {
        std::map<int, std::vector<std::string>> byPoll;
        std::ifstream log("reads.log");
        int poll;
        std::string control;
        while (log >> poll >> control)
            byPoll[poll].push_back(control);
        return byPoll;
    }
};

constexpr unsigned long START = 1ul << 8, EXIT = (1ul << 10) | (1ul << 11);

// A player's own pad: its name, its numbers of buttons, hats and axes, and
// what its controls do poll by poll (tests/controls.h).
Environment ownpad(const std::string &name, const std::string &controls, const std::string &raw) {
    return {{"FAKEPAD_NAME", name}, {"FAKEPAD_CONTROLS", controls}, {"FAKEPAD_RAW", raw}};
}

const char XBOX[] = "Microsoft X-Box 360 pad";

TEST_F(WithPad, EveryPollReadsItsButtonsFromThePadInOrder) {
    using Reads = std::map<int, std::vector<std::string>>;
    const Reads byNumber = {
        {0, {"b8", "b11", "b10"}}, // title
        {1, {"b8"}},               // waiting for START's release
        {2, {"b8"}},               // released
        {3, {"b9", "b15", "b14", "b12", "b13", "b0", "b4", "b11", "b10"}}, // the game's only frame
    };
    // The same buttons in the same order, each read from its controls.
    const Reads byLayout = {
        {0, {"b7", "b5", "b4"}},
        {1, {"b7"}},
        {2, {"b7"}},
        {3, {"b6", "b0", "b3", "h0", "a0", "h0", "a0", "h0", "a1", "h0", "a1", "b5", "b4"}},
    };
    const char *handheld = "2 b8; 1; then b10 b11", *standard = "2 b7; 1; then b4 b5";
    struct Case {
        const char *what;
        std::vector<std::string> options;
        Environment pad;
        const Reads &expected;
    } cases[] = {
        {"the handheld's pad, as before", {}, {}, byNumber},
        {"a name with GP2X in any case",
         {},
         ownpad("GamePark gp2x Joystick", "19 0 0", handheld),
         byNumber},
        {"--pad gp2x", {"--pad", "gp2x"}, ownpad(XBOX, "19 1 6", handheld), byNumber},
        {"a standard pad", {}, ownpad(XBOX, "11 1 6", standard), byLayout},
        {"--pad standard", {"--pad", "standard"}, ownpad("GP2X", "19 1 6", standard), byLayout},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--frame-log", "frames.log"});
        EXPECT_EQ(play(c.pad.empty() ? std::vector<unsigned long>{START, START, 0, EXIT}
                                     : std::vector<unsigned long>{},
                       options, c.pad),
                  0);
        EXPECT_EQ(reads(), c.expected);
        EXPECT_EQ(support::readlines("frames.log").size(), 2u) << "the title, then one frame";
    }
}

// The buttons the game read held at each poll, from a recording.
std::vector<unsigned long> recorded(const char *path) {
    replay r;
    std::string error;
    EXPECT_TRUE(loadreplay(path, &r, &error)) << error;
    std::vector<unsigned long> polls;
    for (const replayrun &run : r.runs)
        polls.insert(polls.end(), run.count, run.state);
    return polls;
}

// Start, thrust both ways with the d-pad and the stick, both bases, the aim
// both ways, a pause, and the shoulders to leave: the game reads what the
// same run on the keys (the game's own buttons) gives it, poll for poll.
TEST_F(WithPad, AWholeRunWithThePlayersOwnPadAndNoKeyboard) {
    const char *buttons = "2; 1 b8; 1; 10 b0; 10 b0; 10 b4; 10 b4; 5 b13; 20 b0; 5 b12; "
                          "15 b14; 15 b15; 2 b9; 10; 2 b9; 10; then b10 b11";
    ASSERT_EQ(play({}, {"--record", "keys.rpl", "--frame-log", "keys.log"},
                   ownpad("GP2X", "19 0 0", buttons)),
              0);
    std::vector<unsigned long> keys = recorded("keys.rpl");
    size_t frames = support::readlines("keys.log").size();
    unsigned long everything = 0;
    for (unsigned long poll : keys)
        everything |= poll;
    ASSERT_EQ(everything, 0xFF11ul) << "every button of the game, read held";

    const char *database =
        "050000004c050000cc09000000810000,PS4 Controller,a:b0,b:b1,back:b8,dpdown:h0.4,"
        "dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b11,"
        "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,"
        "rightx:a3,righty:a4,start:b9,x:b3,y:b2,platform:Linux,";
    const char *padfile = "# my SNES-style pad, d-pad on axes\n\n"
                          "03000000790000001100000010010000,Retrolink SNES Controller,a:b2,"
                          "b:b1,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,"
                          "leftshoulder:b4,rightshoulder:b5,start:b9,x:b3,y:b0,platform:Linux,\n";
    struct Case {
        const char *what;
        std::vector<std::string> options;
        const char *file;
        Environment pad;
    } cases[] = {
        {"the default layout",
         {},
         nullptr,
         ownpad(XBOX, "11 1 6",
                "2; 1 b7; 1; 10 h0.1; 10 a1=-32768; 10 h0.4; 10 a1=20000; 5 h0.2; "
                "20 a1=-20000; 5 a0=-30000; 15 b3; 15 b0; 2 b6; 10; 2 b6; 10; then b4 b5")},
        {"the default layout, d-pad as axes 6 and 7",
         {},
         nullptr,
         ownpad(XBOX, "11 0 8",
                "2; 1 b7; 1; 20 a7=-32767; 20 a7=32767; 5 a6=32767; 20 a1=-32768; 5 a6=-32767; "
                "15 b3; 15 b0; 2 b6; 10; 2 b6; 10; then b4 b5")},
        {"a line from the controller database",
         {"--pad-map", database},
         nullptr,
         ownpad("Sony Interactive Entertainment Wireless Controller", "13 1 6",
                "2; 1 b9; 1; 20 h0.1; 20 h0.4; 5 a0=32767; 20 a1=-32768; 5 h0.8; 15 b2; "
                "15 b0; 2 b8; 10; 2 b8; 10; then b4 b5")},
        {"torvanel.pad",
         {},
         padfile,
         ownpad("USB Gamepad ", "10 0 2",
                "2; 1 b9; 1; 20 a1=-32768; 20 a1=32767; 5 a0=32767; 20 a1=-32768; "
                "5 a0=-32768; 15 b0; 15 b2; 2 b8; 10; 2 b8; 10; then b4 b5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file)
            std::ofstream("torvanel.pad") << c.file;
        std::filesystem::remove("torvanel.sco");
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--record", "pad.rpl", "--frame-log", "pad.log"});
        ASSERT_EQ(play({}, options, c.pad), 0) << "left with the shoulders";
        EXPECT_EQ(recorded("pad.rpl"), keys);
        EXPECT_EQ(support::readlines("pad.log").size(), frames);
        std::filesystem::remove("torvanel.pad");
    }
}

// What the game reads at each poll of a game, for one pad's controls.
TEST_F(WithPad, WhatThePadsControlsHoldPollByPoll) {
    constexpr unsigned long UP = 1ul << 0, DOWN = 1ul << 4, L = 1ul << 10, R = 1ul << 11,
                            LEFT = 1ul << 12, RIGHT = 1ul << 13, AIMUP = 1ul << 14;
    const int Z = 12000; // the dead zone
    struct Case {
        const char *what;
        std::string controls;
        std::vector<unsigned long> polls; // from the game's first frame on
    } cases[] = {
        {"the dead zone's edges",
         "1 a1=-" + std::to_string(Z) + "; 1 a1=-" + std::to_string(Z + 1) +
             "; 1 a1=" + std::to_string(Z) + "; 1 a1=" + std::to_string(Z + 1) + "; 1 a0=-" +
             std::to_string(Z + 1) + "; 1 a0=" + std::to_string(Z + 1),
         {0, UP, 0, DOWN, LEFT, RIGHT}},
        {"d-pad and stick at once",
         "1 h0.1 a1=-30000; 1 h0.1 a1=30000; 1 h0.9 a0=30000",
         {UP, UP | DOWN, UP | LEFT | RIGHT}},
        {"a stick let go into the dead zone",
         "3 a1=-30000; 1 a1=-5000; 1 a1=-12000; 1",
         {UP, UP, UP, 0, 0, 0}},
        {"taps between polls",
         "1 tap:b3; 1; 1 tap:h0.4; 1 tap:a0=30000; 1 tap:a0=9000; 1",
         {AIMUP, 0, DOWN, RIGHT, 0, 0}},
        {"one shoulder alone, then both", "30 b4; 30 b5; 1 b4 b5; 5",
         [&] {
             std::vector<unsigned long> p(30, L);
             p.insert(p.end(), 30, R);
             p.push_back(L | R); // the game ends there
             return p;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(play({}, {"--record", "run.rpl"},
                       ownpad(XBOX, "11 1 6", "1; 1 tap:b7; 1; " + c.controls + "; then b4 b5")),
                  0);
        std::vector<unsigned long> expected = {0, START, 0}; // started by a tap
        expected.insert(expected.end(), c.polls.begin(), c.polls.end());
        if (expected.back() != (L | R))
            expected.push_back(L | R);
        EXPECT_EQ(recorded("run.rpl"), expected);
    }
}

// A pad with fewer controls than the layout names: what it lacks is never
// read and never held.
TEST_F(WithPad, ControlsThePadLacksAreNeverHeld) {
    ASSERT_EQ(play({},
                   {"--record", "run.rpl", "--pad-map",
                    "start:b3,leftshoulder:b0,"
                    "rightshoulder:b1,dpup:h0.1,"
                    "lefty:a1,y:b9"},
                   ownpad("Tiny pad", "4 0 1", "1 b3; 1; 5 h0.1 a1=-30000 b9; then b0 b1")),
              0);
    std::vector<unsigned long> expected = {START, 0, 0, 0, 0, 0, 0, EXIT};
    EXPECT_EQ(recorded("run.rpl"), expected);
    for (const auto &[poll, controls] : reads())
        for (const std::string &control : controls)
            EXPECT_TRUE(control == "b0" || control == "b1" || control == "b3")
                << control << " read at poll " << poll;
}

// A mapping that cannot be read stops the program before anything starts.
TEST(BuiltProgram, AMalformedPadMappingIsRefusedWithStatus2) {
    struct Case {
        std::vector<std::string> options;
        const char *file;
        const char *error;
    } cases[] = {
        {{"--pad-map", "a:b0,dpup:x3"},
         nullptr,
         "torvanel: --pad-map: \"dpup:x3\" is not a button, hat or axis\n"},
        {{},
         "a:b0,dpup:h0.0\n",
         "torvanel: torvanel.pad: \"dpup:h0.0\" is not a button, hat or axis\n"},
        {{},
         "# two pads\na:b0\n\ny:b3\n",
         "torvanel: torvanel.pad: line 4 is a second mapping (one pad, one line)\n"},
        {{}, "# nothing yet\n", "torvanel: torvanel.pad: holds no mapping\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        support::ScratchDir dir;
        if (c.file)
            std::ofstream("torvanel.pad") << c.file;
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--record", "run.rpl", "--frame-log", "frames.log"});
        auto [status, err] = finish(start("dummy", options));
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, c.error);
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator("."))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        std::vector<std::string> before = {"torvanel.ttf"};
        if (c.file)
            before.push_back("torvanel.pad");
        std::sort(before.begin(), before.end());
        EXPECT_EQ(left, before) << "no file made";
    }
    // A layout chosen on the command line leaves the file unread.
    for (std::vector<std::string> options : {std::vector<std::string>{"--pad", "gp2x"},
                                             {"--pad", "standard"},
                                             {"--pad-map", "leftshoulder:b4,rightshoulder:b5"}}) {
        support::ScratchDir dir;
        std::ofstream("torvanel.pad") << "dpup:x3\n";
        auto [status, err] = finish(start("dummy", options,
                                          {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                                           {"FAKEPAD_POLLS", std::to_string(EXIT)},
                                           {"FAKEPAD_RAW", "then b4 b5"}}));
        EXPECT_EQ(status, 0) << options[0] << ": " << err;
    }
}

// The recording keeps what the game read from the pad.
TEST_F(WithPad, ARecordedRunWithThePadPlaysBackTheSame) {
    std::vector<unsigned long> polls = {START, 0};
    for (int i = 0; i < 300; i++) {
        unsigned long thrust = i % 60 < 30 ? 1ul << 0 : 1ul << 4;
        unsigned long aim = i % 90 < 45 ? 1ul << 14 : 1ul << 15;
        unsigned long base = i % 120 < 60 ? 1ul << 12 : 1ul << 13;
        polls.push_back(thrust | aim | base);
    }
    polls.push_back(EXIT);
    ASSERT_EQ(play(polls, {"--record", "run.rpl", "--frame-log", "live.log"}), 0);
    std::filesystem::remove("torvanel.sco"); // both runs start from the same best score
    // The pad is still there, holding other buttons, and a mapping file
    // that would be refused: a replay looks at neither.
    std::ofstream("torvanel.pad") << "dpup:x3\n";
    auto [status, err] =
        finish(start("dummy", {"--replay", "run.rpl", "--fast", "--frame-log", "again.log"},
                     {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                      {"FAKEPAD_POLLS", std::to_string(START)},
                      {"FAKEPAD_LOG", "reads.log"}}));
    ASSERT_EQ(status, 0) << err;
    std::vector<std::string> live = support::readlines("live.log");
    EXPECT_EQ(live.size(), 302u);
    EXPECT_EQ(support::readlines("again.log"), live);
    EXPECT_TRUE(reads().empty()) << "a replay never reads the pad";
}

} // namespace
