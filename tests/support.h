// Shared by the tests: a scratch working directory with the font in it,
// the built program run in it, pixel reads, and a clean world.
#pragma once

#include <SDL.h>

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace support {

// Makes a fresh directory, links the font into it and works there until
// destroyed: the game reads and writes its files in the current directory.
class ScratchDir {
  public:
    explicit ScratchDir(bool withfont = true);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::filesystem::path &path() const {
        return dir_;
    }

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// The canvas exactly as the game makes it.
SDL_Surface *makecanvas();

struct RGB {
    int r, g, b;
    bool operator==(const RGB &o) const {
        return r == o.r && g == o.g && b == o.b;
    }
};
std::ostream &operator<<(std::ostream &os, const RGB &c);

// The pixel as stored, and as the colour it stands for.
Uint32 pixelat(SDL_Surface *s, int x, int y);
RGB colorat(SDL_Surface *s, int x, int y);
// What `c` looks like once stored in this surface's format.
RGB stored(SDL_Surface *s, RGB c);

// A picture as the game's (16 bits, RGB 565), one of its pixels, and a fill
// with every pixel different from its neighbours, so a misplaced one shows.
SDL_Surface *picture16(int w, int h);
Uint16 &pixel16(SDL_Surface *s, int x, int y);
void pattern(SDL_Surface *s);

inline const RGB BLACK{0, 0, 0}, GREEN{51, 198, 43}, GREY{180, 180, 180}, DARKGREY{60, 60, 60},
    MIDGREY{111, 111, 111}, ORANGERED{220, 71, 25}, ORANGE{255, 120, 0}, RED{210, 0, 0};

// True if any pixel in the rectangle is not black.
bool lit(SDL_Surface *s, int x, int y, int w, int h);

// All objects back to their state at program start, and a CRC of them all
// (world.cpp).
void resetworld();
unsigned worldcrc();

// The built program (TORVANEL_PROGRAM), run in the current directory with
// SDL's dummy video driver unless `environment` says otherwise; `through`
// is a command that starts it (with the program and options as its
// arguments), as a shell that sets limits first.
using Environment = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
    int status; // the exit status, or 128 + the signal that ended it
    std::string out, err;
};

class Running {
  public:
    Running(const std::vector<std::string> &options, const Environment &environment,
            const std::vector<std::string> &through = {});
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
    pid_t pid() const {
        return pid_;
    }
    // Waits for the end; past the limit the program is killed and the test
    // fails.
    Outcome finish(int seconds = 60);

  private:
    pid_t pid_ = -1;
    std::FILE *out_ = nullptr, *err_ = nullptr;
};

Outcome runprogram(const std::vector<std::string> &options, const Environment &environment = {},
                   const std::vector<std::string> &through = {});

std::vector<unsigned char> readfile(const std::filesystem::path &p);
std::string readtext(const std::filesystem::path &p);
std::vector<std::string> readlines(const std::filesystem::path &p);
void writefile(const std::filesystem::path &p, const std::vector<unsigned char> &bytes);

// The names in the current folder that begin with `prefix`, sorted.
std::vector<std::filesystem::path> named(const std::string &prefix);
// Waits until the frame log `log` of a running program, still under its
// temporary name, has n lines: the program has shown that many pictures.
void waitlines(const std::string &log, size_t n);

} // namespace support
