// The built program, started as a player would start it.
#include "padscript.h"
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

using support::Outcome;
using support::Running;
using support::runprogram;

// True once the process handles SIGTERM itself: the program has begun.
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
        auto [status, out, err] = runprogram({}, {{"SDL_VIDEODRIVER", c.driver}});
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
}

TEST(BuiltProgram, SigtermOnTheTitleScreenLeavesCleanly) {
    support::ScratchDir dir;
    Running r({}, {});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!catchesterm(r.pid()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(catchesterm(r.pid())) << "the program never began";
    kill(r.pid(), SIGTERM);
    auto [status, out, err] = r.finish();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_FALSE(std::filesystem::exists("torvanel.sco")) << "no game, no score file";
}

// With a pad attached: a stand-in for joystick 0 that logs every read.
class BuiltProgramWithPad : public ::testing::Test {
  protected:
    support::ScratchDir dir;
    support::Environment withpad(const padscript::Script &script) {
        return {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                {"FAKEPAD_SCRIPT", padscript::format(script)},
                {"FAKEPAD_LOG", "reads.log"}};
    }
    // Runs the program on the pad script; returns its status.
    int play(const padscript::Script &script, const std::vector<std::string> &options) {
        auto [status, out, err] = runprogram(options, withpad(script));
        EXPECT_EQ(err, "");
        return status;
    }
    // The buttons read at each poll, in order.
    std::map<int, std::vector<int>> reads() {
        std::map<int, std::vector<int>> byPoll;
        std::ifstream log("reads.log");
        int poll, button;
        while (log >> poll >> button)
            byPoll[poll].push_back(button);
        return byPoll;
    }
};

using namespace padscript;

TEST_F(BuiltProgramWithPad, EveryPollReadsItsButtonsFromThePadInOrder) {
    EXPECT_EQ(play(parse("2 start; 1"), {"--frame-log", "frames.log"}), 0);
    std::map<int, std::vector<int>> expected = {
        {0, {8, 11, 10}},                       // title
        {1, {8}},                               // waiting for START's release
        {2, {8}},                               // released
        {3, {9, 15, 14, 12, 13, 0, 4, 11, 10}}, // the game's only frame
    };
    EXPECT_EQ(reads(), expected);
    EXPECT_EQ(support::readlines("frames.log").size(), 2u) << "the title, then one frame";
}

// The recording keeps what the game read from the pad.
TEST_F(BuiltProgramWithPad, ARecordedRunWithThePadPlaysBackTheSame) {
    Script polls = parse("1 start; 1");
    for (int i = 0; i < 300; i++)
        polls.add(1, (i % 60 < 30 ? UP : DOWN) | (i % 90 < 45 ? AIMUP : AIMDOWN) |
                         (i % 120 < 60 ? LEFT : RIGHT));
    ASSERT_EQ(play(polls, {"--record", "run.rpl", "--frame-log", "live.log"}), 0);
    std::filesystem::remove("torvanel.sco"); // both runs start from the same best score
    auto [status, out, err] =
        runprogram({"--replay", "run.rpl", "--fast", "--frame-log", "again.log"});
    ASSERT_EQ(status, 0) << err;
    std::vector<std::string> live = support::readlines("live.log");
    EXPECT_EQ(live.size(), 302u);
    EXPECT_EQ(support::readlines("again.log"), live);
}

// A stop signal with a pad button held: the pad adds nothing from then on,
// so the game's waits for its release end, the run leaves with status 0, and
// its recording plays back the same, score file included.
TEST_F(BuiltProgramWithPad, AStopSignalWithAButtonHeldEndsARunThatPlaysBackTheSame) {
    struct Case {
        const char *what, *script;
        int waitfor; // the poll to reach before the signal
        int sig;
    } cases[] = {
        {"START held on the title", "then start", 3, SIGTERM},
        {"in play", "1 start; then none", 30, SIGINT},
        {"SELECT held in the pause", "1 start; 10; then select", 14, SIGHUP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("torvanel.sco");
        std::filesystem::remove("reads.log");
        Running game({"--record", "run.rpl", "--frame-log", "live.log"}, withpad(parse(c.script)));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((reads().empty() || reads().rbegin()->first < c.waitfor) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(game.pid(), c.sig);
        auto [status, out, err] = game.finish();
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");

        replay recorded;
        std::string error;
        ASSERT_TRUE(loadreplay("run.rpl", &recorded, &error)) << error;
        EXPECT_EQ(recorded.runs.back().state, EXIT) << "the chord alone, nothing from the pad";
        std::vector<unsigned char> score = support::readfile("torvanel.sco");
        std::filesystem::remove("torvanel.sco");
        Outcome again = runprogram({"--replay", "run.rpl", "--fast", "--frame-log", "again.log"});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(support::readlines("again.log"), support::readlines("live.log"));
        EXPECT_EQ(support::readfile("torvanel.sco"), score);
    }
}

} // namespace
