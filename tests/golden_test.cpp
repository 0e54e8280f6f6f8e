// The golden replays played through the scripted pad, with no desktop layer
// at all: the pictures must be those the desktop program presented, so the
// platform's options change nothing the game shows.
#include "replay.h"
#include "scriptpad.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int torvanel_main(int argc, char *argv[]);

namespace fs = std::filesystem;

namespace {

using support::readlines;

// The frame log's CRC-32, by table: thousands of pictures per replay.
unsigned pixelcrc(SDL_Surface *s) {
    // Built once, on the first call: each entry is the checksum step for one byte value, worked
    // out bit by bit.
    static const std::vector<unsigned> table = [] {
        std::vector<unsigned> t(256);
        for (unsigned n = 0; n < 256; n++) {
            unsigned c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    unsigned c = 0xFFFFFFFFu;
    for (int y = 0; y < s->h; y++) {
        // Rows are found through pitch, which counts bytes and may exceed the width of the pixels.
        const Uint16 *row =
            reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; x++) {
            // The low byte goes in before the high one, so the result does not depend on the
            // machine's byte order: pixel 0x1234 feeds 0x34, then 0x12.
            c = table[(c ^ row[x]) & 0xFF] ^ (c >> 8);
            c = table[(c ^ (row[x] >> 8)) & 0xFF] ^ (c >> 8);
        }
    }
    return ~c;
}

TEST(Golden, ScriptedPadShowsWhatTheDesktopShowed) {
    std::vector<fs::path> replays;
    for (const fs::directory_entry &e : fs::directory_iterator(TORVANEL_GOLDEN_DIR))
        if (e.path().extension() == ".rpl")
            replays.push_back(e.path());
    ASSERT_FALSE(replays.empty());

    for (const fs::path &path : replays) {
        SCOPED_TRACE(path.filename().string());
        replay r;
        std::string error;
        ASSERT_TRUE(loadreplay(path.c_str(), &r, &error)) << error;
        std::vector<scriptpad::Buttons> polls;
        // Recordings hold runs and the pad wants one entry per poll, so a run with count 3 becomes
        // three equal entries.
        for (const replayrun &run : r.runs)
            polls.insert(polls.end(), run.count, static_cast<scriptpad::Buttons>(run.state));

        support::ScratchDir dir;
        support::resetworld();
        // This has to come before the script, seed and picture hook are set, because it replaces
        // the whole state.
        scriptpad::reset();
        scriptpad::script(polls);
        scriptpad::state.seed = static_cast<unsigned>(r.seed);
        std::vector<std::string> seen;
        scriptpad::state.onflip = [&seen](SDL_Surface *screen, int) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", pixelcrc(screen));
            seen.push_back(hex);
        };
        char name[] = "torvanel";
        char *argv[] = {name, nullptr};
        torvanel_main(1, argv);

        fs::path golden = fs::path(path).replace_extension();
        std::vector<std::string> want = readlines(golden.string() + ".frames");
        // The common part is compared before the lengths, so a failure names the first picture
        // that differs and not just a wrong total.
        for (size_t i = 0; i < want.size() && i < seen.size(); i++)
            ASSERT_EQ(seen[i], want[i]) << "first differing frame: " << i;
        ASSERT_EQ(seen.size(), want.size());
        fs::path sco = golden.string() + ".sco";
        // A replay with no recorded score file is expected to yield no bytes.
        EXPECT_EQ(support::readfile("torvanel.sco"),
                  fs::exists(sco) ? support::readfile(sco) : std::vector<unsigned char>{});
    }
}

} // namespace
