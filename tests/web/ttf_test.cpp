// The web page's stand-in for SDL_ttf (src/standins/ttf.cpp) against Debian's
// SDL_ttf itself, both on this machine's FreeType and the game's font: the
// same box and the same pixels for every character, every pair of
// characters (kerning) and the game's own texts, at both of its sizes.
// The real library is loaded on its own so that neither calls the other.
#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "SDL.h"
#include "SDL_ttf.h"
#include "truetype.h"

namespace {

struct reallib {
    void *handle = nullptr;
    int (*init)() = nullptr;
    void (*quit)() = nullptr;
    TTF_Font *(*open)(const char *, int) = nullptr;
    void (*close)(TTF_Font *) = nullptr;
    int (*height)(const TTF_Font *) = nullptr;
    SDL_Surface *(*blended)(TTF_Font *, const char *, SDL_Color) = nullptr;

    // F is taken from the member passed in, so each symbol is cast to exactly the type of the
    // pointer that receives it. A name that is not found leaves null there.
    template <typename F> void take(F *f, const char *name) {
        *f = reinterpret_cast<F>(dlsym(handle, name));
    }
    bool load() {
        // RTLD_LOCAL keeps the library's symbols from serving other objects' lookups, and RTLD_NOW
        // makes an unresolved function fail here and not in the middle of a comparison.
        handle = dlopen("libSDL_ttf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        take(&init, "TTF_Init");
        take(&quit, "TTF_Quit");
        take(&open, "TTF_OpenFont");
        take(&close, "TTF_CloseFont");
        take(&height, "TTF_FontHeight");
        take(&blended, "TTF_RenderText_Blended");
        // True only when all six were found, so the tests can call them without looking again.
        return init && quit && open && close && height && blended;
    }
};

// Empty when equal, else what differs first.
std::string compare(SDL_Surface *want, SDL_Surface *got) {
    // Two nulls count as equal: both sides refused the text.
    if (want == nullptr || got == nullptr)
        return want == got ? "" : want ? "no surface from the stand-in" : "no surface from SDL_ttf";
    if (want->w != got->w || want->h != got->h)
        return "size " + std::to_string(got->w) + "x" + std::to_string(got->h) + ", expected " +
               std::to_string(want->w) + "x" + std::to_string(want->h);
    // Compares the fields that come before the colour key, among them the pixel size, shifts and
    // masks. The colour key and the surface alpha after it are left out.
    if (std::memcmp(want->format, got->format, offsetof(SDL_PixelFormat, colorkey)) != 0 ||
        (want->flags & SDL_SRCALPHA) != (got->flags & SDL_SRCALPHA))
        return "another pixel format";
    for (int y = 0; y < want->h; y++) {
        // Each side steps by its own pitch, as rows may be padded differently; dividing by 4 turns
        // bytes into 32-bit pixels.
        auto *a = static_cast<Uint32 *>(want->pixels) + y * want->pitch / 4;
        auto *b = static_cast<Uint32 *>(got->pixels) + y * got->pitch / 4;
        for (int x = 0; x < want->w; x++)
            if (a[x] != b[x]) {
                char why[80];
                std::snprintf(why, sizeof why, "pixel (%d, %d) is %08x, expected %08x", x, y, b[x],
                              a[x]);
                return why;
            }
    }
    return "";
}

TEST(WebTtf, DrawsWhatSdlTtfDraws) {
    reallib real;
    ASSERT_TRUE(real.load()) << "cannot load Debian's SDL_ttf: " << dlerror();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(real.init(), 0);
    ASSERT_EQ(TTF_Init(), 0);

    // The last text is four single Latin-1 bytes, the encoding the RenderText functions take, and
    // not UTF-8.
    std::vector<std::string> texts = {"TORVANEL",
                                      "A Torvanel team game, 2026",
                                      "www.example.org/torvanel",
                                      "[START] Start Game",
                                      "[SELECT] Pause",
                                      "[L + R] Exit",
                                      "0",
                                      "1234567890",
                                      "2147483647",
                                      "-2147483648",
                                      "AVAVA To Ty Wa",
                                      "\xe9\xe8\xfc\xdf"};
    // The 95 printable ASCII characters give 95 single texts and 95 x 95 = 9025 ordered pairs;
    // with the 12 above, 9132 texts at each size. Both orders matter, since kerning "AV" says
    // nothing about "VA".
    for (int c = 32; c < 127; c++) {
        texts.push_back(std::string(1, char(c)));
        for (int d = 32; d < 127; d++)
            texts.push_back(std::string(1, char(c)) + char(d));
    }
    const SDL_Color colours[] = {{51, 198, 43, 0}, {180, 180, 180, 0}, {255, 255, 255, 0}};

    for (int size : {10, 18}) {
        SCOPED_TRACE("size " + std::to_string(size));
        TTF_Font *want = real.open(TORVANEL_FONT_PATH, size);
        TTF_Font *got = TTF_OpenFont(TORVANEL_FONT_PATH, size);
        ASSERT_NE(want, nullptr);
        ASSERT_NE(got, nullptr) << TTF_GetError();
        EXPECT_EQ(TTF_FontHeight(got), real.height(want));
        int differ = 0;
        // Stops at five differing texts a size, so one general fault does not fill the log with
        // thousands of failures.
        for (size_t i = 0; i < texts.size() && differ < 5; i++) {
            // The colours take turns by index, so each is used at both sizes without drawing every
            // text three times.
            SDL_Color colour = colours[i % 3];
            SDL_Surface *a = real.blended(want, texts[i].c_str(), colour);
            SDL_Surface *b = TTF_RenderText_Blended(got, texts[i].c_str(), colour);
            std::string why = compare(a, b);
            if (!why.empty()) {
                ADD_FAILURE() << '"' << texts[i] << "\": " << why;
                differ++;
            }
            // Either surface may be null here, which SDL_FreeSurface accepts.
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
        }
        real.close(want);
        TTF_CloseFont(got);
    }
    TTF_Quit();
    EXPECT_EQ(TTF_WasInit(), 0);
    real.quit();
    SDL_Quit();
}

TEST(WebTtf, RefusesWhatSdlTtfRefuses) {
    ASSERT_EQ(TTF_Init(), 0);
    EXPECT_EQ(TTF_OpenFont("no-such-font.ttf", 10), nullptr);
    EXPECT_NE(std::string(TTF_GetError()).find("no-such-font.ttf"), std::string::npos);
    TTF_Font *font = TTF_OpenFont(TORVANEL_FONT_PATH, 10);
    ASSERT_NE(font, nullptr);
    SDL_Color grey = {180, 180, 180, 0};
    // An empty text gives no surface, not one of zero width.
    EXPECT_EQ(TTF_RenderText_Blended(font, "", grey), nullptr);
    TTF_CloseFont(font);
    TTF_Quit();
}

// The game's font with one glyph's left side bearing moved far left, as one
// damaged byte of a player's font may: the glyph then reaches left of its
// place, and of the whole text's box.
std::string fontreachingleft(char c, int bearing) {
    std::ifstream in(TORVANEL_FONT_PATH, std::ios::binary);
    std::vector<unsigned char> font{std::istreambuf_iterator<char>(in), {}};
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, TORVANEL_FONT_PATH, 0, &face) != 0)
        return "";
    // FreeType is needed only for this step, from character to glyph number; the bytes are changed
    // in the copy read above.
    unsigned glyph = FT_Get_Char_Index(face, FT_ULong(c));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    size_t hmtx = truetype::table(font, "hmtx");
    // Glyph 0 stands for a character the font lacks. From the metrics count on, the table holds
    // bearings without advances, so the four-byte step used below would land in the wrong place.
    if (hmtx == 0 || glyph == 0 || glyph >= truetype::metricscount(font))
        return "";
    // An entry is a two-byte advance and then a two-byte bearing, both with the high byte first.
    // For -3000, which is 0xF448 in 16 bits, the bytes written are 0xF4 and 0x48.
    font[hmtx + 4 * glyph + 2] = (unsigned char)((unsigned(bearing) >> 8) & 0xFF);
    font[hmtx + 4 * glyph + 3] = (unsigned char)(unsigned(bearing) & 0xFF);
    std::string path = testing::TempDir() + "reachingleft.ttf";
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is handed out.
    std::ofstream(path, std::ios::binary).write((const char *)font.data(), font.size());
    return path;
}

// A glyph that reaches left of the text's box is drawn only where it falls
// inside it: nothing is written before the picture or wraps into the row
// above (where SDL_ttf 2.0 itself would write).
TEST(WebTtf, AGlyphReachingLeftOfItsBoxIsClipped) {
    std::string path = fontreachingleft('B', -3000);
    ASSERT_FALSE(path.empty()) << "cannot damage the font";
    ASSERT_EQ(TTF_Init(), 0);
    SDL_Color white = {255, 255, 255, 0};
    for (int size : {10, 18}) {
        SCOPED_TRACE("size " + std::to_string(size));
        TTF_Font *font = TTF_OpenFont(path.c_str(), size);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        // The text is "iB", so the pen stands at the advance of "i" when "B" is drawn, and the
        // right edge of "B" falls at advance + maxx.
        int minx = 0, maxx = 0, advance = 0;
        ASSERT_EQ(TTF_GlyphMetrics(font, 'B', &minx, &maxx, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(TTF_GlyphMetrics(font, 'i', nullptr, nullptr, nullptr, nullptr, &advance), 0);
        // Below zero, no part of "B" can fall inside the picture, so any ink found later has to
        // belong to "i" or be misplaced.
        ASSERT_LT(advance + maxx, 0) << "the damaged glyph lies wholly left of the box";
        SDL_Surface *text = TTF_RenderText_Blended(font, "iB", white);
        ASSERT_NE(text, nullptr);
        int inked = 0;
        for (int y = 0; y < text->h; y++)
            for (int x = 0; x < text->w; x++) {
                Uint32 pixel = static_cast<Uint32 *>(text->pixels)[y * text->pitch / 4 + x];
                // The top byte is the pixel's alpha; zero means that nothing was drawn there.
                if ((pixel >> 24) != 0) {
                    inked++;
                    // Ink of "B" that wrapped into the row above would turn up near that row's
                    // right end, past the space of "i".
                    EXPECT_LT(x, advance) << "ink of the glyph drawn outside the box";
                }
            }
        // Without this, a picture left entirely empty would pass the check on every pixel.
        EXPECT_GT(inked, 0) << "the \"i\" is drawn";
        SDL_FreeSurface(text);
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

} // namespace
