// The built program, started as a player would start it.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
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

Child start(const char *videodriver) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        throw std::runtime_error("pipe");
    Child r;
    r.pid = fork();
    if (r.pid == 0) {
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        setenv("SDL_VIDEODRIVER", videodriver, 1);
        execl(TORVANEL_PROGRAM, TORVANEL_PROGRAM, static_cast<char *>(nullptr));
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

} // namespace
