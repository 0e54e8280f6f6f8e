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
    // Starts the program on the pad's polls.
    Child begin(const std::vector<unsigned long> &polls, const std::vector<std::string> &options) {
        std::string list;
        for (unsigned long mask : polls)
            list += (list.empty() ? "" : ",") + std::to_string(mask);
        return start("dummy", options,
                     {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                      {"FAKEPAD_POLLS", list},
                      {"FAKEPAD_LOG", "reads.log"}});
    }
    // Runs the program on the pad's polls; returns its status.
    int play(const std::vector<unsigned long> &polls, const std::vector<std::string> &options) {
        auto [status, err] = finish(begin(polls, options));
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

constexpr unsigned long START = 1ul << 8, EXIT = (1ul << 10) | (1ul << 11);

TEST_F(WithPad, EveryPollReadsItsButtonsFromThePadInOrder) {
    EXPECT_EQ(play({START, START, 0, EXIT}, {"--frame-log", "frames.log"}), 0);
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
    auto [status, err] =
        finish(start("dummy", {"--replay", "run.rpl", "--fast", "--frame-log", "again.log"}));
    ASSERT_EQ(status, 0) << err;
    std::vector<std::string> live = support::readlines("live.log");
    EXPECT_EQ(live.size(), 302u);
    EXPECT_EQ(support::readlines("again.log"), live);
}

// A stop signal with a pad button held: the pad adds nothing from then on,
// so the game's waits for its release end, the run leaves with status 0, and
// its recording plays back the same, score file included.
TEST_F(WithPad, AStopSignalWithAButtonHeldEndsARunThatPlaysBackTheSame) {
    constexpr unsigned long SELECT = 1ul << 9;
    // START, ten frames of play, then SELECT at poll 12, held.
    std::vector<unsigned long> pausing = {START, 0};
    pausing.insert(pausing.end(), 10, 0);
    pausing.push_back(SELECT);
    struct Case {
        const char *what;
        std::vector<unsigned long> polls;
        int waitfor; // the poll to reach before the signal
        int sig;
    } cases[] = {
        {"START held on the title", {START}, 3, SIGTERM},
        {"in play", {START, 0}, 30, SIGINT},
        {"SELECT held in the pause", pausing, 15, SIGHUP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("torvanel.sco");
        std::filesystem::remove("reads.log");
        Child game = begin(c.polls, {"--record", "run.rpl", "--frame-log", "live.log"});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((reads().empty() || reads().rbegin()->first < c.waitfor) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(game.pid, c.sig);
        auto [status, err] = finish(game);
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");

        replay recorded;
        std::string error;
        ASSERT_TRUE(loadreplay("run.rpl", &recorded, &error)) << error;
        EXPECT_EQ(recorded.runs.back().state, EXIT) << "the chord alone, nothing from the pad";
        std::vector<unsigned char> score = support::readfile("torvanel.sco");
        std::filesystem::remove("torvanel.sco");
        auto [again, againerr] =
            finish(start("dummy", {"--replay", "run.rpl", "--fast", "--frame-log", "again.log"}));
        ASSERT_EQ(again, 0) << againerr;
        EXPECT_EQ(support::readlines("again.log"), support::readlines("live.log"));
        EXPECT_EQ(support::readfile("torvanel.sco"), score);
    }
}

} // namespace
