// Draws the game's icon from its own shapes and colours: the two grey bases
// back to back on their tracks, green bullets flying outward, an orange and
// an orange-red block drifting in, all on black. The design is a 32x32 grid
// of rectangles; each size is drawn from it with 8x8 samples per pixel, so
// every run gives the same bytes.
//
// Usage: drawicon DIR SIZE...   writes DIR/SIZExSIZE/torvanel.png for each
//                               SIZE and DIR/scalable/torvanel.svg
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Colour {
    int r, g, b;
};

const Colour BLACK = {0, 0, 0};
const Colour GREEN = {51, 198, 43};
const Colour GREY = {180, 180, 180};
const Colour DARKGREY = {60, 60, 60};
const Colour MIDGREY = {111, 111, 111};
const Colour ORANGERED = {220, 71, 25};
const Colour ORANGE = {255, 120, 0};

struct Rect {
    int x, y, w, h;
    Colour colour;
};

const int GRID = 32;

// Later rectangles cover earlier ones.
const std::vector<Rect> DESIGN = {
    {0, 0, 32, 32, BLACK},
    // The tracks, then the bases on them: the left one selected.
    {12, 2, 1, 28, DARKGREY},
    {19, 2, 1, 28, DARKGREY},
    {10, 13, 6, 6, ORANGERED},
    {11, 14, 4, 4, MIDGREY},
    {16, 13, 6, 6, GREY},
    {17, 14, 4, 4, MIDGREY},
    // Bullets, fading as they fly.
    {6, 11, 2, 2, GREEN},
    {2, 9, 2, 2, {34, 132, 29}},
    {24, 19, 2, 2, GREEN},
    {28, 21, 2, 2, {34, 132, 29}},
    // Blocks coming in.
    {23, 4, 6, 6, ORANGE},
    {2, 22, 5, 5, ORANGERED},
};

Colour at(int ux, int uy) {
    Colour c = BLACK;
    for (const Rect &r : DESIGN)
        if (ux >= r.x && ux < r.x + r.w && uy >= r.y && uy < r.y + r.h)
            c = r.colour;
    return c;
}

std::vector<unsigned char> draw(int size) {
    const int SAMPLES = 8;
    std::vector<unsigned char> rgb(size_t(size) * size * 3);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < SAMPLES; sy++) {
                for (int sx = 0; sx < SAMPLES; sx++) {
                    // The sample's place on the grid, in whole numbers only.
                    int ux = ((x * SAMPLES + sx) * 2 + 1) * GRID / (size * SAMPLES * 2);
                    int uy = ((y * SAMPLES + sy) * 2 + 1) * GRID / (size * SAMPLES * 2);
                    Colour c = at(ux, uy);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                }
            }
            unsigned char *p = &rgb[(size_t(y) * size + x) * 3];
            for (int i = 0; i < 3; i++)
                p[i] = static_cast<unsigned char>((sum[i] + SAMPLES * SAMPLES / 2) /
                                                  (SAMPLES * SAMPLES));
        }
    }
    return rgb;
}

bool writepng(const fs::path &path, int size, const std::vector<unsigned char> &rgb) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; y++)
        png_write_row(png, &rgb[size_t(y) * size * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

std::string hex(const Colour &c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

bool writesvg(const fs::path &path) {
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
        << GRID << " " << GRID << "\" shape-rendering=\"crispEdges\">\n";
    for (const Rect &r : DESIGN)
        out << "  <rect x=\"" << r.x << "\" y=\"" << r.y << "\" width=\"" << r.w << "\" height=\""
            << r.h << "\" fill=\"" << hex(r.colour) << "\"/>\n";
    out << "</svg>\n";
    return bool(out);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: drawicon DIR SIZE...\n");
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code ec;
    for (int i = 2; i < argc; i++) {
        int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "drawicon: bad size %s\n", argv[i]);
            return 2;
        }
        fs::path sub = dir / (std::to_string(size) + "x" + std::to_string(size));
        fs::create_directories(sub, ec);
        if (!writepng(sub / "torvanel.png", size, draw(size))) {
            std::fprintf(stderr, "drawicon: cannot write %s\n", (sub / "torvanel.png").c_str());
            return 1;
        }
    }
    fs::create_directories(dir / "scalable", ec);
    if (!writesvg(dir / "scalable" / "torvanel.svg")) {
        std::fprintf(stderr, "drawicon: cannot write the SVG\n");
        return 1;
    }
    return 0;
}
