// The picture every machine shows: scaling, its colours on a window, the
// areas sent again, and its CRC-32.
#include "picture.h"
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Areas = std::vector<std::array<int, 4>>; // x, y, w, h

using support::pattern;
using support::picture16;
// A short name for the helper. It returns a reference into the surface, so the tests both read
// pixels through it and write them.
Uint16 &(&at)(SDL_Surface *, int, int) = support::pixel16;

// The window formats a display may have: 32 and 24 bits both ways round,
// 15 and 16 bits.
struct Format {
    // The masks say which bits of a pixel hold each colour; bits is the depth that SDL is asked
    // for, so the 15-bit format still takes two bytes a pixel.
    const char *name;
    int bits;
    Uint32 r, g, b;
};
// The band test picks entries 0 and 5 by index, and the full picture test entry 0, so new formats
// belong at the end.
const Format FORMATS[] = {
    {"32-bit RGB", 32, 0xFF0000, 0x00FF00, 0x0000FF},
    {"32-bit BGR", 32, 0x0000FF, 0x00FF00, 0xFF0000},
    {"24-bit RGB", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"24-bit BGR", 24, 0x0000FF, 0x00FF00, 0xFF0000},
    {"15-bit", 15, 0x7C00, 0x03E0, 0x001F},
    {"16-bit", 16, 0xF800, 0x07E0, 0x001F},
};

// A surface in ordinary memory without alpha, whose pixels can be read without locking it. The
// caller frees it.
SDL_Surface *window(const Format &f, int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.bits, f.r, f.g, f.b, 0);
}

// The pixel's bytes as they lie in memory, first byte lowest.
Uint32 pixelat(SDL_Surface *s, int x, int y) {
    // Rows are found by pitch, since SDL may pad them. Going byte by byte also suits 24-bit
    // pixels, which no integer type matches: the bytes 11 22 33 in hex give 0x332211.
    const Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    for (int i = 0; i < s->format->BytesPerPixel; i++)
        v |= Uint32(p[i]) << (8 * i);
    return v;
}

// What the player sees must be what SDL's own conversion of the 16-bit
// picture always showed: every one of the 65,536 values, in every format,
// on the runtime the test runs on (ctest runs it on both).
TEST(ColorTable, ShowsEveryValueAsSdlsOwnConversionDoes) {
    // ctest runs it once more on each runtime, the system's or the one
    // tools/sdl12.sh fetched (sdl12-compat says 1.2.50 on).
    if (const char *expected = getenv("TORVANEL_EXPECT_SDL12")) {
        // Any expected value other than "compat" asks for the classic library. The patch number of
        // the library linked at run time decides, not that of the headers.
        bool compat = SDL_Linked_Version()->patch >= 50, wanted = std::string(expected) == "compat";
        if (compat != wanted) {
            std::string why = std::string(wanted ? "sdl12-compat" : "the classic SDL 1.2") +
                              " is not on this machine: bash tools/sdl12.sh build fetches it";
            // A missing runtime normally skips the test; this variable turns the skip into a
            // failure, for a run that must cover both. Either way the test ends here.
            if (getenv("TORVANEL_ALL_RUNTIMES") != nullptr)
                FAIL() << why;
            GTEST_SKIP() << why;
        }
    }
    // 256 x 256 pixels hold each 16-bit value exactly once, with the low byte as column and the
    // high byte as row: 0x1234 lies at column 52, row 18.
    SDL_Surface *values = picture16(256, 256);
    for (int v = 0; v < 65536; v++)
        at(values, v % 256, v / 256) = static_cast<Uint16>(v);
    // Static keeps the large table off the stack. It is filled anew for each format, so
    // makecolortable must leave nothing behind from the one before.
    static colortable table;
    for (const Format &f : FORMATS) {
        SCOPED_TRACE(f.name);
        SDL_Surface *sdls = window(f, 256, 256), *ours = window(f, 256, 256);
        ASSERT_EQ(SDL_BlitSurface(values, nullptr, sdls, nullptr), 0) << SDL_GetError();
        ASSERT_TRUE(makecolortable(ours->format, &table));
        EXPECT_EQ(table.same, f.bits == 16) << "only the picture's own layout is copied as it is";
        scaleup(values, ours, &table, 1, 0, 0);
        // Every mismatch is counted but only the first five are printed, since one wrong mask
        // could spoil tens of thousands of values.
        int wrong = 0;
        for (int v = 0; v < 65536; v++) {
            Uint32 want = pixelat(sdls, v % 256, v / 256), got = pixelat(ours, v % 256, v / 256);
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << std::hex << "value " << v << ": " << got << ", SDL gives " << want;
        }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(sdls);
        SDL_FreeSurface(ours);
    }
    SDL_Surface *palette = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 8, 0, 0, 0, 0);
    EXPECT_FALSE(makecolortable(palette->format, &table)) << "an 8-bit window loses colours";
    SDL_FreeSurface(palette);
    SDL_FreeSurface(values);
}

TEST(Scaler, EveryPixelBecomesAnNbyNBlockInEveryFormat) {
    SDL_Surface *from = picture16(7, 5);
    pattern(from);
    static colortable table;
    for (const Format &f : FORMATS)
        for (int n : {1, 2, 3}) {
            SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(n));
            // The picture sits away from the window's corner, and the window is one pixel wider
            // than even margins need. Writing outside the picture on any side would therefore
            // show.
            const int left = 3, top = 2;
            SDL_Surface *to = window(f, 7 * n + 2 * left + 1, 5 * n + 2 * top);
            ASSERT_TRUE(makecolortable(to->format, &table));
            // The fill is cut down to the bits the format has, then read back from the corner,
            // which lies in the margin. This gives the untouched value in the same form pixelat
            // gives the others.
            SDL_FillRect(to, nullptr, 0xABCDEF & (f.r | f.g | f.b));
            Uint32 around = pixelat(to, 0, 0);
            scaleup(from, to, &table, n, left, top);
            for (int y = 0; y < to->h; y++)
                for (int x = 0; x < to->w; x++) {
                    // At n = 2 the picture covers x from 3 to 16, and x = 8 shows column (8 - 3) /
                    // 2 = 2. In the margin the source pixel is not looked up, as it would lie
                    // outside the picture.
                    int sx = x - left, sy = y - top;
                    bool inside = sx >= 0 && sy >= 0 && sx < 7 * n && sy < 5 * n;
                    Uint32 want = inside ? table.pixel[at(from, sx / n, sy / n)] : around;
                    ASSERT_EQ(pixelat(to, x, y), want) << "at " << x << "," << y;
                }
            SDL_FreeSurface(to);
        }
    SDL_FreeSurface(from);
}

TEST(Scaler, FullPictureAtTwoAndFour) {
    SDL_Surface *from = picture16(320, 240);
    pattern(from);
    static colortable table;
    for (int n : {2, 4}) {
        SDL_Surface *to = window(FORMATS[0], 320 * n, 240 * n);
        ASSERT_TRUE(makecolortable(to->format, &table));
        scaleup(from, to, &table, n, 0, 0);
        // Only the edge rows and columns are sampled, but each whole block is: k counts through
        // its pixels row by row, so at n = 4, k = 6 is the third pixel of the second row.
        for (int y : {0, 1, 239})
            for (int x : {0, 1, 318, 319})
                for (int k = 0; k < n * n; k++)
                    ASSERT_EQ(pixelat(to, x * n + k % n, y * n + k / n),
                              table.pixel[at(from, x, y)]);
        SDL_FreeSurface(to);
    }
    SDL_FreeSurface(from);
}

TEST(Scaler, ABandOfRowsLeavesTheOthersAlone) {
    SDL_Surface *from = picture16(7, 6);
    pattern(from);
    static colortable table;
    // One format that needs its colours converted and the one copied as it is.
    for (const Format &f : {FORMATS[0], FORMATS[5]})
        for (int n : {1, 3}) {
            SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(n));
            SDL_Surface *to = window(f, 7 * n, 6 * n);
            ASSERT_TRUE(makecolortable(to->format, &table));
            SDL_FillRect(to, nullptr, 0x1234 & (f.r | f.g | f.b));
            Uint32 before = pixelat(to, 0, 0);
            // The band is given in the picture's pixels, not the window's: rows 2 and 3, which at
            // n = 3 are window rows 6 to 11.
            const area band = {0, 2, 7, 2};
            scalearea(from, to, &table, n, 0, 0, band);
            for (int y = 0; y < to->h; y++)
                for (int x = 0; x < to->w; x++) {
                    bool inband = y / n >= 2 && y / n < 4;
                    ASSERT_EQ(pixelat(to, x, y),
                              inband ? table.pixel[at(from, x / n, y / n)] : before)
                        << "at " << x << "," << y;
                }
            SDL_FreeSurface(to);
        }
    SDL_FreeSurface(from);
}

TEST(Scaler, AnAreaLeavesTheRestAlone) {
    SDL_Surface *from = picture16(7, 6);
    pattern(from);
    static colortable table;
    // Touches no edge of the picture, so there are pixels to leave alone on all four sides. At n =
    // 3 with the margins below it covers window columns 7 to 15 and rows 5 to 16.
    const area a = {2, 1, 3, 4};
    for (const Format &f : FORMATS)
        for (int n : {1, 3}) {
            SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(n));
            const int left = 1, top = 2;
            SDL_Surface *to = window(f, 7 * n + 2 * left, 6 * n + 2 * top);
            ASSERT_TRUE(makecolortable(to->format, &table));
            SDL_FillRect(to, nullptr, 0x1234 & (f.r | f.g | f.b));
            Uint32 before = pixelat(to, 0, 0);
            scalearea(from, to, &table, n, left, top, a);
            for (int y = 0; y < to->h; y++)
                for (int x = 0; x < to->w; x++) {
                    int sx = (x - left) / n, sy = (y - top) / n;
                    // Judged in window coordinates because division rounds towards zero: at n = 3,
                    // x = 0 gives (0 - 1) / 3 = 0, which would pass for the first column though it
                    // lies in the margin.
                    bool inside = x >= left + a.x * n && x < left + (a.x + a.w) * n &&
                                  y >= top + a.y * n && y < top + (a.y + a.h) * n;
                    ASSERT_EQ(pixelat(to, x, y), inside ? table.pixel[at(from, sx, sy)] : before)
                        << "at " << x << "," << y;
                }
            SDL_FreeSurface(to);
        }
    SDL_FreeSurface(from);
}

// What the window and the canvas are sent again: the tiles that changed, joined into runs one
// tile apart at most, each run trimmed to the rows that changed in its band
// of tiles; too many runs for the room given grow the last area instead.
TEST(ChangedAreas, CoverWhatChangedAndAreKept) {
    using Pixels = std::vector<std::pair<int, int>>; // x, y
    // Tiles are 16 pixels square. Changes at x = 0 and 40 lie in tiles 0 and 2 and join to a width
    // of 48; x = 48 is tile 3 and stays apart. With room for two, the change at (200, 20) has no
    // area left, so the one at x = 96 grows to reach column 207 and row 20: 112 wide, 21 high.
    struct Case {
        const char *what;
        int w, h;
        Pixels changed;
        int most;
        Areas areas;
    } cases[] = {
        {"nothing", 320, 40, {}, 8, {}},
        {"the first pixel", 320, 40, {{0, 0}}, 8, {{0, 0, 16, 1}}},
        {"the last pixel", 320, 40, {{319, 39}}, 8, {{304, 39, 16, 1}}},
        {"rows of one band of tiles", 320, 40, {{20, 3}, {25, 9}}, 8, {{16, 3, 16, 7}}},
        {"a tile between, joined", 320, 40, {{0, 5}, {40, 5}}, 8, {{0, 5, 48, 1}}},
        {"two tiles between, apart",
         320,
         40,
         {{0, 5}, {48, 5}},
         8,
         {{0, 5, 16, 1}, {48, 5, 16, 1}}},
        {"two bands of tiles",
         320,
         40,
         {{100, 15}, {100, 16}},
         8,
         {{96, 15, 16, 1}, {96, 16, 16, 1}}},
        {"a last tile narrower", 40, 20, {{39, 19}}, 8, {{32, 19, 8, 1}}},
        {"more runs than room",
         320,
         40,
         {{0, 0}, {100, 0}, {200, 20}},
         2,
         {{0, 0, 16, 1}, {96, 0, 112, 21}}},
        {"room for one", 320, 40, {{0, 0}, {319, 39}}, 1, {{0, 0, 320, 40}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface *s = picture16(c.w, c.h);
        pattern(s);
        // The kept copy is packed, w values a row with no padding, unlike the surface, so it is
        // filled pixel by pixel.
        std::vector<Uint16> kept(c.w * c.h);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++)
                kept[y * c.w + x] = at(s, x, y);
        // Flipping a bit changes the pixel whatever the pattern put there.
        for (auto [x, y] : c.changed)
            at(s, x, y) ^= 0x8000;
        // Holds the largest room a row above asks for; a row with more needs a larger array.
        area out[8];
        int count = changedareas(s, kept.data(), out, c.most);
        Areas got;
        for (int i = 0; i < count; i++)
            got.push_back({out[i].x, out[i].y, out[i].w, out[i].h});
        // The order counts too: bands from top to bottom, and runs from left to right within a
        // band.
        EXPECT_EQ(got, c.areas);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++)
                ASSERT_EQ(kept[y * c.w + x], at(s, x, y)) << "kept at " << x << "," << y;
        EXPECT_EQ(changedareas(s, kept.data(), out, c.most), 0) << "kept is the picture";
        SDL_FreeSurface(s);
    }
}

// The first picture is shown whole and kept; after that only what changed,
// until the window lets its copy go.
TEST(ChangedAreas, TheFirstPictureIsShownWhole) {
    SDL_Surface *s = picture16(40, 20);
    pattern(s);
    std::vector<Uint16> kept(40 * 20);
    // Tells whether kept holds a picture yet. The first call sets it to 1; setting it back to 0
    // asks for the whole picture again.
    int keeping = 0;
    area out[8];
    // Reads out at the time it is called, so it means something only after a call that returned an
    // area.
    auto first = [&] { return Areas{{out[0].x, out[0].y, out[0].w, out[0].h}}; };
    ASSERT_EQ(areastoshow(s, kept.data(), &keeping, out, 8), 1);
    EXPECT_EQ(first(), (Areas{{0, 0, 40, 20}}));
    EXPECT_EQ(keeping, 1);
    EXPECT_EQ(areastoshow(s, kept.data(), &keeping, out, 8), 0) << "nothing changed since";
    at(s, 5, 7) ^= 0x8000;
    ASSERT_EQ(areastoshow(s, kept.data(), &keeping, out, 8), 1);
    EXPECT_EQ(first(), (Areas{{0, 7, 16, 1}}));
    // The kept pixels still match the picture here, so the whole picture comes back because of the
    // flag alone.
    keeping = 0;
    ASSERT_EQ(areastoshow(s, kept.data(), &keeping, out, 8), 1);
    EXPECT_EQ(first(), (Areas{{0, 0, 40, 20}})) << "a copy let go is taken anew";
    SDL_FreeSurface(s);
}

// Scattered changes with little room, and on a picture wider than a word
// has bits for its tiles: every changed pixel lies in an area, every area on
// the picture.
TEST(ChangedAreas, LeaveNoChangedPixelOut) {
    // A fixed seed, so that a failing round can be run again with the same C library.
    std::srand(7);
    for (auto [w, h] : {std::pair{320, 240}, std::pair{2000, 8}})
        for (int most : {1, 3, 64})
            for (int round = 0; round < 20; round++) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + ", room for " +
                             std::to_string(most) + ", round " + std::to_string(round));
                SDL_Surface *s = picture16(w, h);
                pattern(s);
                std::vector<Uint16> kept(w * h);
                for (int y = 0; y < h; y++)
                    for (int x = 0; x < w; x++)
                        kept[y * w + x] = at(s, x, y);
                // From 1 change in round 0 up to 191 in round 19, to go from plenty of room to far
                // too little.
                for (int i = 0; i < 1 + round * 10; i++)
                    at(s, std::rand() % w, std::rand() % h) ^= 1;
                // Found by comparing, because a pixel picked twice is flipped back and has not
                // changed. This must come before changedareas, which brings kept up to date.
                std::vector<std::pair<int, int>> changed;
                for (int y = 0; y < h; y++)
                    for (int x = 0; x < w; x++)
                        if (at(s, x, y) != kept[y * w + x])
                            changed.push_back({x, y});
                area out[64];
                int count = changedareas(s, kept.data(), out, most);
                ASSERT_LE(count, most);
                ASSERT_EQ(count == 0, changed.empty());
                for (int i = 0; i < count; i++) {
                    ASSERT_TRUE(out[i].x >= 0 && out[i].y >= 0 && out[i].w > 0 && out[i].h > 0 &&
                                out[i].x + out[i].w <= w && out[i].y + out[i].h <= h)
                        << "area " << i << " at " << out[i].x << "," << out[i].y << ", " << out[i].w
                        << "x" << out[i].h;
                }
                // Areas may cover unchanged pixels as well, since tiles are joined and areas
                // grown; only a changed pixel left out is an error.
                for (auto [x, y] : changed) {
                    bool in = false;
                    for (int i = 0; i < count; i++)
                        in = in || (x >= out[i].x && x < out[i].x + out[i].w && y >= out[i].y &&
                                    y < out[i].y + out[i].h);
                    ASSERT_TRUE(in) << x << "," << y << " changed and is in no area";
                }
                SDL_FreeSurface(s);
            }
}

// The first argument is the CRC so far, 0 to begin with. Splitting the data between calls must not
// alter the result, and an empty piece returns the value it was given.
TEST(PictureCrc, IsZlibsCrc32CarriedOnAcrossCalls) {
    EXPECT_EQ(updatecrc(0, "123456789", 9), 0xCBF43926ul) << "the standard check value";
    EXPECT_EQ(updatecrc(updatecrc(0, "1234", 4), "56789", 5), 0xCBF43926ul);
    EXPECT_EQ(updatecrc(0, "", 0), 0ul);
}

TEST(PictureCrc, IsCrc32OfThePixelsLowByteFirst) {
    SDL_Surface *s = picture16(320, 240);
    SDL_FillRect(s, nullptr, 0);
    // CRC-32 of 153600 zero bytes.
    EXPECT_EQ(picturecrc(s), 0x066e64a1ul);
    pattern(s);
    // The expected bytes are built by hand, row by row without padding: 0x1234 adds 34, then 12.
    // The CRC must therefore depend on neither the surface's pitch nor the machine's byte order.
    std::vector<unsigned char> bytes;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            bytes.push_back(at(s, x, y) & 0xFF);
            bytes.push_back(at(s, x, y) >> 8);
        }
    EXPECT_EQ(picturecrc(s), updatecrc(0, bytes.data(), bytes.size()));
    unsigned long before = picturecrc(s);
    // The very last pixel, so that a CRC stopping short of the end would be noticed.
    at(s, 319, 239) ^= 1;
    EXPECT_NE(picturecrc(s), before);
    SDL_FreeSurface(s);
}

} // namespace
