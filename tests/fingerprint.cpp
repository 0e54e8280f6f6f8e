// Plays one fixed run of the whole program (fixed seed, scripted pad) and
// writes down what it saw: the direction tables, the first random draws, a
// CRC-32 of every presented frame and the bytes of the score file. The text
// is compared with a committed golden file, on x86-64 and on ARM alike, so
// any difference of CPU, compiler or C library that changes the game shows.
//
//   fingerprint GOLDEN          compare; on a difference write
//                               fingerprint.actual.txt and exit 1
//   fingerprint --write FILE    write the fingerprint (tools/fingerprint-golden.sh)
#include "functions.h"
#include "scriptpad.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

int torvanel_main(int argc, char *argv[]);

namespace fs = std::filesystem;
using scriptpad::Buttons;
using scriptpad::press;

namespace {

const unsigned SEED = 20260101;
const int DRAWS = 64;
// The pad gives up (L + R) after this many polls; the run holds two games,
// the first ended by running out of life.
const int POLLS = 5000;

[[noreturn]] void die(const std::string &why) {
    std::fprintf(stderr, "fingerprint: %s\n", why.c_str());
    std::exit(1);
}

unsigned crc32(const unsigned char *p, size_t n, unsigned c = 0) {
    static unsigned table[256];
    if (!table[1]) {
        for (unsigned i = 0; i < 256; i++) {
            unsigned t = i;
            for (int k = 0; k < 8; k++)
                t = (t >> 1) ^ (0xEDB88320u & (0u - (t & 1u)));
            table[i] = t;
        }
    }
    c = ~c;
    for (size_t i = 0; i < n; i++)
        c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

unsigned framecrc(SDL_Surface *s) {
    SDL_LockSurface(s);
    unsigned c = 0;
    for (int y = 0; y < s->h; y++)
        c = crc32(static_cast<const unsigned char *>(s->pixels) + y * s->pitch,
                  size_t(s->w) * s->format->BytesPerPixel, c);
    SDL_UnlockSurface(s);
    return c;
}

// START tapped now and then (ignored in play, starts a game on the title
// screen), and in play every control in turn, a pause among them.
Buttons pad(int poll) {
    if (poll >= POLLS)
        return scriptpad::EXIT;
    if (poll % 300 < 2)
        return press({scriptpad::START});
    int phase = poll / 40 % 8, step = poll % 40;
    switch (phase) {
    case 0:
        return press({0, 14});
    case 1:
        return press({12, 4});
    case 2:
        return press({0, 15});
    case 3:
        return step < 20 ? press({13, 4}) : press({0, 4});
    case 4:
        // SELECT held, released, pressed, released: one pause.
        return step == 0 || step == 1 || step == 5 ? press({scriptpad::SELECT}) : press({14});
    case 5:
        return press({12, 13, 14, 15});
    case 6:
        return press({13});
    default:
        return scriptpad::NONE;
    }
}

std::string hex(unsigned v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

std::string fingerprint() {
    std::ostringstream out;

    int sintable[ANGLES], costable[ANGLES];
    setangles(sintable, costable);
    for (int i = 0; i < ANGLES; i++)
        out << "angle " << i << " sin " << sintable[i] << " cos " << costable[i] << "\n";

    std::srand(SEED);
    for (int i = 0; i < DRAWS; i++)
        out << "rand " << i << " " << std::rand() << "\n";

    // The game reads and writes its files in the current directory.
    std::string tmpl = (fs::temp_directory_path() / "torvanel-fingerprint-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        die(std::string("cannot make a scratch directory: ") + std::strerror(errno));
    fs::path dir = tmpl, previous = fs::current_path();
    fs::create_symlink(TORVANEL_FONT_PATH, dir / "torvanel.ttf");
    fs::current_path(dir);

    scriptpad::reset();
    scriptpad::state.seed = SEED;
    scriptpad::state.pad = pad;
    scriptpad::state.onflip = [&out](SDL_Surface *screen, int flip) {
        out << "frame " << flip << " " << hex(framecrc(screen)) << "\n";
    };
    char name[] = "torvanel";
    char *argv[] = {name, nullptr};
    int status = 0;
    try {
        status = torvanel_main(1, argv);
    } catch (const scriptpad::Failure &e) {
        die(std::string("the program failed: ") + e.what());
    }
    out << "polls " << scriptpad::state.polls << " exit " << status << " handbacks "
        << scriptpad::state.handbacks << "\n";

    std::ifstream sco("torvanel.sco", std::ios::binary);
    if (!sco)
        die("the run left no torvanel.sco");
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(sco),
                                     std::istreambuf_iterator<char>()};
    out << "torvanel.sco";
    for (unsigned char b : bytes)
        out << " " << hex(b).substr(6);
    out << "\n";

    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return out.str();
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

} // namespace

int main(int argc, char *argv[]) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    bool write = argc == 3 && std::string(argv[1]) == "--write";
    if (!write && argc != 2)
        die("usage: fingerprint GOLDEN | fingerprint --write FILE");

    std::string got = fingerprint();
    if (write) {
        std::ofstream(argv[2], std::ios::binary) << got;
        return 0;
    }

    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        die(std::string("cannot read ") + argv[1]);
    std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (got == want)
        return 0;
    std::ofstream("fingerprint.actual.txt", std::ios::binary) << got;
    std::vector<std::string> g = lines(got), w = lines(want);
    size_t i = 0;
    while (i < g.size() && i < w.size() && g[i] == w[i])
        i++;
    die("differs from " + std::string(argv[1]) + " at line " + std::to_string(i + 1) +
        ": expected '" + (i < w.size() ? w[i] : "<end>") + "', got '" +
        (i < g.size() ? g[i] : "<end>") + "' (all of it in fingerprint.actual.txt)");
}
