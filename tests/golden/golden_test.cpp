// The golden runs: every pad script in tests/replays played through the game
// must present exactly the recorded pictures (NAME.frames, one CRC-32 a
// line) and leave exactly the recorded score file (NAME.sco; none if
// absent). Each is played in this process through the scripted pad, on
// every build, native or cross-compiled for ARM, and, on the desktop, by the
// built program from the recording the script converts to: the desktop's
// layer must change nothing the game shows. The direction tables and the
// first random draws are compared with tables.txt, so a CPU, compiler or C
// library that changes them shows too.
#include "functions.h"
#include "padscript.h"
#include "picture.h"
#include "platform.h"
#include "scriptpad.h"
#include "support.h"
#ifdef TORVANEL_DESKTOP
#include "padreplay.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Recording {
    std::string name;
    fs::path script, frames, sco;
};

std::vector<Recording> recordings() {
    std::vector<Recording> found;
    for (const fs::directory_entry &e : fs::directory_iterator(TORVANEL_GOLDEN_DIR)) {
        fs::path p = e.path();
        if (p.extension() != ".pad")
            continue;
        fs::path stem = fs::path(p).replace_extension();
        found.push_back({p.stem().string(), p, stem.string() + ".frames", stem.string() + ".sco"});
    }
    std::sort(found.begin(), found.end(),
              [](const Recording &a, const Recording &b) { return a.name < b.name; });
    return found;
}

std::string hex(unsigned long crc) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", crc);
    return text;
}

std::string bytes(const std::vector<unsigned char> &b) {
    std::string out;
    for (unsigned char c : b)
        out += (out.empty() ? "" : " ") + hex(c).substr(6);
    return out.empty() ? "(none)" : out;
}

std::vector<unsigned char> scorefile(const fs::path &p) {
    return fs::exists(p) ? support::readfile(p) : std::vector<unsigned char>{};
}

// The pictures and the score file a run left, against the recorded ones.
void expectasrecorded(const Recording &g, const std::vector<std::string> &seen,
                      const std::vector<unsigned char> &sco) {
    std::vector<std::string> want = support::readlines(g.frames);
    ASSERT_FALSE(want.empty()) << "no expected frames in " << g.frames;
    for (size_t i = 0; i < want.size() && i < seen.size(); i++)
        ASSERT_EQ(seen[i], want[i]) << "frame " << i << " is the first that differs";
    ASSERT_EQ(seen.size(), want.size())
        << "frames presented (all the first " << std::min(seen.size(), want.size()) << " match)";
    EXPECT_EQ(bytes(sco), bytes(scorefile(g.sco))) << "the score file";
}

// Every poll of the script is read, and no more: the run ends where the
// recording did, the way the player left.
void playscripted(const Recording &g) {
    padscript::Script script = padscript::parse(support::readtext(g.script));
    support::ScratchDir dir;
    support::resetworld();
    scriptpad::reset();
    scriptpad::play(script);
    std::vector<std::string> seen;
    scriptpad::state.onflip = [&seen](SDL_Surface *screen, int) {
        seen.push_back(hex(picturecrc(screen)));
    };
    char name[] = "torvanel";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(torvanel_main(1, argv), 0);
    EXPECT_EQ(scriptpad::state.handbacks, 1);
    EXPECT_EQ(static_cast<unsigned long>(scriptpad::state.polls), script.polls()) << "polls read";
    expectasrecorded(g, seen, scorefile("torvanel.sco"));
}

#ifdef TORVANEL_DESKTOP
void playbuilt(const Recording &g) {
    padscript::Script script = padscript::parse(support::readtext(g.script));
    support::ScratchDir dir;
    support::writefile("run.rpl", encodereplay(padscript::toreplay(script)));
    support::Outcome o =
        support::runprogram({"--replay", "run.rpl", "--fast", "--frame-log", "frames.log"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    expectasrecorded(g, support::readlines("frames.log"), scorefile("torvanel.sco"));
}
#endif

class Golden : public ::testing::Test {
  public:
    Golden(void (*play)(const Recording &), Recording r) : play_(play), r_(std::move(r)) {}
    void TestBody() override {
        play_(r_);
    }

  private:
    void (*play_)(const Recording &);
    Recording r_;
};

// One test per golden run and way of playing it, named after both.
void registergolden(const char *suite, void (*play)(const Recording &)) {
    for (const Recording &r : recordings())
        ::testing::RegisterTest(suite, r.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [play, r]() -> ::testing::Test * { return new Golden(play, r); });
}

const bool registered = [] {
    registergolden("GoldenScriptedPad", playscripted);
#ifdef TORVANEL_DESKTOP
    registergolden("GoldenBuiltProgram", playbuilt);
#endif
    return true;
}();

TEST(GoldenRuns, AreThere) {
    EXPECT_FALSE(recordings().empty()) << "no pad scripts in " << TORVANEL_GOLDEN_DIR;
}

// The first draws after srand with this seed, as glibc gives them.
const unsigned DRAWSEED = 20260101;
const int DRAWS = 64;

TEST(GoldenTables, DirectionTablesAndRandomDrawsAsRecorded) {
    std::string got;
    int sintable[ANGLES], costable[ANGLES];
    setangles(sintable, costable);
    for (int i = 0; i < ANGLES; i++)
        got += "angle " + std::to_string(i) + " sin " + std::to_string(sintable[i]) + " cos " +
               std::to_string(costable[i]) + "\n";
    std::srand(DRAWSEED);
    for (int i = 0; i < DRAWS; i++)
        got += "rand " + std::to_string(i) + " " + std::to_string(std::rand()) + "\n";

    const fs::path golden = TORVANEL_GOLDEN_TABLES;
    std::string want = support::readtext(golden);
    if (got == want)
        return;
    std::ofstream("tables.actual.txt", std::ios::binary) << got;
    std::vector<std::string> w = support::readlines(golden), g;
    for (size_t at = 0, next; at < got.size(); at = next + 1) {
        next = got.find('\n', at);
        g.push_back(got.substr(at, next - at));
    }
    size_t i = 0;
    while (i < g.size() && i < w.size() && g[i] == w[i])
        i++;
    ADD_FAILURE() << golden << " differs at line " << i + 1 << ": expected '"
                  << (i < w.size() ? w[i] : "<end>") << "', got '"
                  << (i < g.size() ? g[i] : "<end>") << "' (all of it in "
                  << fs::absolute("tables.actual.txt") << ")";
}

} // namespace
