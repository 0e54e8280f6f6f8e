#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace support {

ScratchDir::ScratchDir(bool withfont) : previous_(fs::current_path()) {
    std::string tmpl = (fs::temp_directory_path() / "torvanel-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    if (withfont)
        fs::create_symlink(TORVANEL_FONT_PATH, dir_ / "torvanel.ttf");
    fs::current_path(dir_);
}

ScratchDir::~ScratchDir() {
    fs::current_path(previous_);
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

RGB stored(SDL_Surface *s, RGB c) {
    Uint8 r, g, b;
    SDL_GetRGB(SDL_MapRGB(s->format, c.r, c.g, c.b), s->format, &r, &g, &b);
    return {r, g, b};
}

bool lit(SDL_Surface *s, int x, int y, int w, int h) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (!(colorat(s, i, j) == BLACK))
                return true;
    return false;
}

unsigned crcbytes(const void *data, size_t size, unsigned crc) {
    const Uint8 *p = static_cast<const Uint8 *>(data);
    unsigned c = ~crc;
    for (size_t i = 0; i < size; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

unsigned crc(SDL_Surface *s) {
    unsigned c = 0;
    for (int y = 0; y < s->h; y++)
        c = crcbytes(static_cast<const Uint8 *>(s->pixels) + y * s->pitch,
                     size_t(s->w) * s->format->BytesPerPixel, c);
    return c;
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

} // namespace support

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
