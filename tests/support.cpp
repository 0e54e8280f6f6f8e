/*
 * Gives the tests a folder of their own, pixel and file helpers, and the built program as a child
 * process. ScratchDir changes the working directory of the whole process, and the relative paths
 * used by named() and waitlines(), like the child itself, depend on it. Running starts the child
 * in its constructor with output going to temporary files, finish() reaps it and then reads them,
 * and the destructor kills a child that was never finished. main() chooses SDL's dummy video
 * driver before the tests run, and children inherit that choice.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;

namespace support {

// The old directory is noted before anything changes, as the destructor has to go back there.
ScratchDir::ScratchDir(bool withfont) : previous_(fs::current_path()) {
    std::string tmpl = (fs::temp_directory_path() / "torvanel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
    // name is valid only afterwards.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    if (withfont)
        fs::create_symlink(TORVANEL_FONT_PATH, dir_ / "torvanel.ttf");
    fs::current_path(dir_);
}

ScratchDir::~ScratchDir() {
    // Leaves the folder before deleting it, so the process never stands in a directory that is
    // gone.
    fs::current_path(previous_);
    // With an error code, a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

SDL_Surface *makecanvas() {
    return SDL_CreateRGBSurface(0, 360, 280, 16, 0, 0, 0, 0);
}

std::ostream &operator<<(std::ostream &os, const RGB &c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Uint32 pixelat(SDL_Surface *s, int x, int y) {
    // The pitch counts bytes, so the row is found on a byte pointer before the cast to the pixel's
    // size.
    const Uint8 *row = static_cast<const Uint8 *>(s->pixels) + y * s->pitch;
    switch (s->format->BytesPerPixel) {
    case 2:
        return reinterpret_cast<const Uint16 *>(row)[x];
    case 4:
        return reinterpret_cast<const Uint32 *>(row)[x];
    default:
        ADD_FAILURE() << "unexpected pixel size";
        return 0;
    }
}

RGB colorat(SDL_Surface *s, int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(pixelat(s, x, y), s->format, &r, &g, &b);
    return {r, g, b};
}

// Goes to the surface's format and back, so an expected colour loses the same low bits as a drawn
// one. In RGB 565, (51, 198, 43) is kept as 6, 49 and 5.
RGB stored(SDL_Surface *s, RGB c) {
    Uint8 r, g, b;
    SDL_GetRGB(SDL_MapRGB(s->format, c.r, c.g, c.b), s->format, &r, &g, &b);
    return {r, g, b};
}

SDL_Surface *picture16(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

// Gives a reference into the surface's memory, for reading and writing. The surface must have
// 16-bit pixels and the point must lie inside it, as neither is checked.
Uint16 &pixel16(SDL_Surface *s, int x, int y) {
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch)[x];
}

// A step right adds 977 and a step down 131, modulo 65536: (0, 0) holds 1, (1, 0) holds 978 and
// (0, 1) holds 132.
void pattern(SDL_Surface *s) {
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            pixel16(s, x, y) = static_cast<Uint16>(x * 977 + y * 131 + 1);
}

bool lit(SDL_Surface *s, int x, int y, int w, int h) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (!(colorat(s, i, j) == BLACK))
                return true;
    return false;
}

Running::Running(const std::vector<std::string> &options, const Environment &environment,
                 const std::vector<std::string> &through)
    : out_(std::tmpfile()), err_(std::tmpfile()) {
    if (!out_ || !err_)
        throw std::runtime_error("no room for the program's output");
    std::vector<std::string> args = through;
    args.push_back(TORVANEL_PROGRAM);
    args.insert(args.end(), options.begin(), options.end());
    // The pointers lead into the strings of `args`, which must not change or move until execv()
    // has used them.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(fileno(out_), 1);
        dup2(fileno(err_), 2);
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        // execv does not search PATH, so the first word of `through`, when given, has to be a
        // path. It returns only on failure, and _exit then ends the child without running the test
        // program's exit handlers.
        execv(argv[0], argv.data());
        _exit(127);
    }
}

// The pid is still positive only if finish() has not reaped the child; a finished one is neither
// signalled nor waited for again.
Running::~Running() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::fclose(out_);
    std::fclose(err_);
}

namespace {

std::string contents(std::FILE *f) {
    std::string text;
    // The child wrote through a duplicate of this descriptor and so moved the shared file position
    // to the end of its output.
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    return text;
}

} // namespace

Outcome Running::finish(int seconds) {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // With WNOHANG, zero means still running, so this loop looks every 5 ms until the child ends
    // or the deadline passes.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            ADD_FAILURE() << "the program did not end within " << seconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The number may now be given to another process, so the destructor must not use it.
    pid_ = -1;
    // A child killed at the deadline by SIGKILL (9) reports 128 + 9 = 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), contents(out_),
            contents(err_)};
}

Outcome runprogram(const std::vector<std::string> &options, const Environment &environment,
                   const std::vector<std::string> &through) {
    return Running(options, environment, through).finish();
}

std::string readtext(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> readfile(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> readlines(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

void writefile(const fs::path &p, const std::vector<unsigned char> &bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

std::vector<fs::path> named(const std::string &prefix) {
    std::vector<fs::path> found;
    // Searching backwards from position 0 can match only at the very start of the name.
    for (const fs::directory_entry &e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(e.path().filename());
    std::sort(found.begin(), found.end());
    return found;
}

void waitlines(const std::string &log, size_t n) {
    // Tries 500 times with 20 ms between, so about ten seconds before it gives up.
    for (int i = 0; i < 500; i++) {
        std::vector<fs::path> live = named(log + ".unfinished-");
        if (live.size() == 1 && readlines(live[0]).size() >= n)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // FAIL() returns from this function alone; the calling test goes on unless it checks for a
    // fatal failure.
    FAIL() << "the program shows nothing";
}

} // namespace support

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
