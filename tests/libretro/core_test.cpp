// The libretro core in the tests' own frontend: every golden run, fed to the
// core frame by frame as a frontend's pad and given as a recording, must
// give exactly the recorded pictures and score file; the core must load,
// unload, load again and reset cleanly in one process, keep its files where
// the frontend says, and show nothing of itself but the libretro API.
#include "frontend.h"
#include "padreplay.h"
#include "padscript.h"
#include "support.h"
#include "truetype.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Recording {
    std::string name;
    padscript::Script script;
    std::vector<std::string> frames;
    std::vector<unsigned char> sco; // empty: no file
};

Recording golden(const std::string &name) {
    fs::path stem = fs::path(TORVANEL_GOLDEN_DIR) / name;
    Recording r;
    r.name = name;
    r.script = padscript::parse(support::readtext(stem.string() + ".pad"));
    r.frames = support::readlines(stem.string() + ".frames");
    fs::path sco = stem.string() + ".sco";
    if (fs::exists(sco))
        r.sco = support::readfile(sco);
    return r;
}

std::vector<std::string> goldennames() {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(TORVANEL_GOLDEN_DIR))
        if (e.path().extension() == ".pad")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string bytes(const std::vector<unsigned char> &b) {
    std::string out;
    char hex[4];
    for (unsigned char c : b) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        out += (out.empty() ? "" : " ") + std::string(hex);
    }
    return out.empty() ? "(none)" : out;
}

std::vector<unsigned char> scorein(const fs::path &save) {
    fs::path p = save / "torvanel" / "torvanel.sco";
    return fs::exists(p) ? support::readfile(p) : std::vector<unsigned char>{};
}

void expectframes(const std::vector<std::string> &want, const std::vector<std::string> &seen,
                  size_t from = 0) {
    for (size_t i = 0; i < want.size() && from + i < seen.size(); i++)
        ASSERT_EQ(seen[from + i], want[i]) << "frame " << i << " is the first that differs";
    ASSERT_EQ(seen.size() - from, want.size())
        << "frames presented (all the first " << std::min(seen.size() - from, want.size())
        << " match)";
}

// A scratch folder as the frontend's current folder, with its save and
// system folders inside; the core is opened and initialised in it.
class CoreTest : public ::testing::Test {
  protected:
    support::ScratchDir dir{false};
    fs::path save = dir.path() / "saves", system = dir.path() / "system";
    frontend::Core core;

    void SetUp() override {
        fs::create_directories(save);
        fs::create_directories(system);
        frontend::reset(save.string(), system.string());
        core = frontend::open(TORVANEL_CORE);
        core.init();
    }
    void TearDown() override {
        if (core.handle != nullptr) {
            core.deinit();
            frontend::close(core);
        }
    }

    // The recording of a script, as content.
    std::string content(const padscript::Script &s, const std::string &name = "run.rpl") {
        fs::path p = dir.path() / name;
        support::writefile(p, encodereplay(padscript::toreplay(s)));
        return p.string();
    }
    bool load(const std::string &path = "") {
        retro_game_info info{};
        info.path = path.c_str();
        return core.load_game(path.empty() ? nullptr : &info);
    }
    // Frames until the core asks to shut down, at most `limit`.
    void rununtilshutdown(long limit) {
        while (!frontend::state.shutdown && frontend::state.runs < limit)
            frontend::runframe(core);
    }
    // The player's pad: what the script holds at each poll, the seed the
    // script's as the clock the core starts from.
    void playlive(const padscript::Script &s, long limit) {
        frontend::state.onpoll = [&s](long poll) {
            frontend::state.pad = s.at(static_cast<unsigned long>(poll));
        };
        while (!frontend::state.shutdown && frontend::state.runs < limit)
            frontend::runframe(core);
    }
    bool loadlive(const padscript::Script &s) {
        frontend::state.clock = static_cast<long>(s.seed);
        return load();
    }
};

class GoldenCore : public CoreTest {
  public:
    GoldenCore(std::string name, bool asrecording) : name_(std::move(name)), rec_(asrecording) {}
    void TestBody() override {
        Recording g = golden(name_);
        long limit = long(g.script.polls()) + 100;
        if (rec_) {
            ASSERT_TRUE(load(content(g.script))) << frontend::state.logtext();
            rununtilshutdown(limit);
            EXPECT_EQ(frontend::state.polls, 0) << "the frontend's pad is not read";
        } else {
            ASSERT_TRUE(loadlive(g.script)) << frontend::state.logtext();
            playlive(g.script, limit);
            EXPECT_EQ(frontend::state.maxpollsinrun, 1) << "one poll a frame";
            EXPECT_EQ(frontend::state.polls, long(g.script.polls())) << "polls read";
        }
        EXPECT_TRUE(frontend::state.shutdown) << "L + R asks the frontend to shut down";
        EXPECT_EQ(frontend::state.pixelformat, RETRO_PIXEL_FORMAT_RGB565);
        expectframes(g.frames, frontend::state.frames);
        EXPECT_EQ(bytes(scorein(save)), bytes(g.sco)) << "the score file";
        core.unload_game();
        if (rec_) {
            // The same frames as with the player's pad, those that show
            // nothing new included: one poll a frame.
            long runs = frontend::state.runs, dupes = frontend::state.dupes;
            fs::remove_all(save / "torvanel");
            frontend::reset(save.string(), system.string());
            ASSERT_TRUE(loadlive(g.script)) << frontend::state.logtext();
            playlive(g.script, limit);
            EXPECT_EQ(runs, frontend::state.runs) << "frames";
            EXPECT_EQ(dupes, frontend::state.dupes) << "frames with nothing new";
            core.unload_game();
        }
    }

  private:
    std::string name_;
    bool rec_;
};

const bool registered = [] {
    for (const std::string &name : goldennames()) {
        ::testing::RegisterTest("GoldenCorePad", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [name]() -> CoreTest * { return new GoldenCore(name, false); });
        ::testing::RegisterTest("GoldenCoreContent", name.c_str(), nullptr, nullptr, __FILE__,
                                __LINE__,
                                [name]() -> CoreTest * { return new GoldenCore(name, true); });
    }
    return true;
}();

TEST_F(CoreTest, DescribesItselfAsTheInfoFileDoes) {
    retro_system_info info{};
    core.get_system_info(&info);
    EXPECT_STREQ(info.library_name, "Torvanel");
    EXPECT_STREQ(info.valid_extensions, "rpl");
    EXPECT_TRUE(info.need_fullpath);
    retro_system_av_info av{};
    core.get_system_av_info(&av);
    EXPECT_EQ(av.geometry.base_width, 320u);
    EXPECT_EQ(av.geometry.base_height, 240u);
    EXPECT_EQ(av.timing.fps, 60.0);
    EXPECT_EQ(core.api_version(), unsigned(RETRO_API_VERSION));
    std::string text = support::readtext(TORVANEL_CORE_INFO);
    EXPECT_NE(text.find("supported_extensions = \"rpl\""), std::string::npos);
    EXPECT_NE(text.find("supports_no_game = \"true\""), std::string::npos);
    EXPECT_NE(text.find("license = \"MIT\""), std::string::npos) << "as the game everywhere";
    EXPECT_NE(text.find("display_version = \"" + std::string(info.library_version) + "\""),
              std::string::npos);
}

// Everything the game keeps between games lives as long as the program: a
// second load in the same process, straight after an unload, after deinit
// and init, or after dlclose, starts as a fresh program would. `lost` ends
// with blocks and bullets still alive.
TEST_F(CoreTest, LoadsAgainInOneProcessAsNew) {
    Recording g = golden("lost");
    std::string run = content(g.script);
    const char *const before[] = {"first load", "after deinit and init", "straight after unload",
                                  "after dlclose"};
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE(before[round]);
        if (round == 1) {
            core.deinit();
            core.init();
        } else if (round == 3) {
            core.deinit();
            frontend::close(core);
            core = frontend::open(TORVANEL_CORE);
            core.init();
        }
        fs::remove_all(save / "torvanel");
        frontend::reset(save.string(), system.string());
        ASSERT_TRUE(load(run)) << frontend::state.logtext();
        rununtilshutdown(long(g.script.polls()) + 100);
        expectframes(g.frames, frontend::state.frames);
        core.unload_game();
    }
}

// Content is the frontend's: a relative path is taken from the frontend's
// current folder at every load, never from the folder the core keeps its
// files in, even when that holds a file of the same name.
TEST_F(CoreTest, RelativeContentIsReadFromTheCurrentFolderAtEveryLoad) {
    Recording g = golden("lost");
    content(g.script, "content.rpl");
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first load" : "second load");
        fs::remove(save / "torvanel" / "torvanel.sco"); // both start from no best score
        frontend::reset(save.string(), system.string());
        ASSERT_TRUE(load("content.rpl")) << frontend::state.logtext();
        rununtilshutdown(long(g.script.polls()) + 100);
        expectframes(g.frames, frontend::state.frames);
        core.unload_game();
        support::writefile(save / "torvanel" / "content.rpl", {'n', 'o', 't'});
    }
}

// A reset starts again at the title: a recording from its first poll, the
// player's pad with the title screen, and the game's objects as at start.
TEST_F(CoreTest, ResetStartsAgainAtTheTitle) {
    Recording g = golden("twogames");
    ASSERT_TRUE(load(content(g.script))) << frontend::state.logtext();
    for (int i = 0; i < 900; i++)
        frontend::runframe(core);
    size_t before = frontend::state.frames.size();
    // The game in play ends as with L + R, its score kept; the new start
    // takes the frontend's folders anew.
    fs::path second = dir.path() / "saves2";
    fs::create_directories(second);
    frontend::state.savedir = second.string();
    core.reset();
    EXPECT_EQ(scorein(save).size(), 4u);
    rununtilshutdown(frontend::state.runs + long(g.script.polls()) + 100);
    expectframes(g.frames, frontend::state.frames, before);
    EXPECT_EQ(bytes(scorein(second)), bytes(g.sco));
}

TEST_F(CoreTest, ResetInPlayShowsTheTitleNext) {
    Recording g = golden("lost");
    ASSERT_TRUE(loadlive(g.script)) << frontend::state.logtext();
    playlive(g.script, 300);
    ASSERT_FALSE(frontend::state.shutdown);
    core.reset();
    frontend::state.pad = 0;
    frontend::runframe(core);
    EXPECT_EQ(frontend::state.frames.back(), g.frames[0]);
    EXPECT_FALSE(frontend::state.shutdown);
}

// Unloading in play ends the game as L + R does, and the score it made is
// the best; unloading on the title screen writes nothing.
TEST_F(CoreTest, UnloadInPlayKeepsTheScore) {
    Recording g = golden("lost");
    ASSERT_TRUE(load(content(g.script))) << frontend::state.logtext();
    for (int i = 0; i < 1100; i++)
        frontend::runframe(core);
    ASSERT_FALSE(frontend::state.shutdown);
    core.unload_game();
    std::vector<unsigned char> sco = scorein(save);
    ASSERT_EQ(sco.size(), 4u);
    int score = sco[0] | sco[1] << 8 | sco[2] << 16 | sco[3] << 24;
    EXPECT_GT(score, 0);
    EXPECT_LE(score, g.sco[0] | g.sco[1] << 8);

    frontend::reset(save.string(), system.string());
    fs::remove_all(save / "torvanel");
    ASSERT_TRUE(load()) << frontend::state.logtext();
    for (int i = 0; i < 10; i++)
        frontend::runframe(core);
    core.unload_game();
    EXPECT_FALSE(fs::exists(save / "torvanel" / "torvanel.sco"));
}

// The best score a run left is read by the next: the game's score line
// shows it, so the pictures differ from the golden run's once play starts.
TEST_F(CoreTest, TheNextRunReadsTheBestScore) {
    Recording g = golden("lost");
    fs::create_directories(save / "torvanel");
    support::writefile(save / "torvanel" / "torvanel.sco", g.sco);
    ASSERT_TRUE(load(content(g.script))) << frontend::state.logtext();
    rununtilshutdown(long(g.script.polls()) + 100);
    const std::vector<std::string> &seen = frontend::state.frames;
    ASSERT_EQ(seen.size(), g.frames.size());
    EXPECT_EQ(seen[0], g.frames[0]) << "the title screen shows no score";
    EXPECT_NE(seen[600], g.frames[600]) << "the best score is drawn in play";
    EXPECT_EQ(bytes(scorein(save)), bytes(g.sco)) << "an equal score writes nothing new";
}

TEST_F(CoreTest, WithoutASaveFolderNothingIsWritten) {
    Recording g = golden("lost");
    std::string run = content(g.script);
    frontend::reset("", system.string());
    ASSERT_TRUE(load(run)) << frontend::state.logtext();
    rununtilshutdown(long(g.script.polls()) + 100);
    expectframes(g.frames, frontend::state.frames);
    core.unload_game();
    std::vector<std::string> left;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir.path()))
        if (e.path().filename() != "run.rpl" && !e.is_directory())
            left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_NE(frontend::state.logtext().find("no save folder"), std::string::npos)
        << frontend::state.logtext();
}

// Said in one line, the folder's name made printable.
TEST_F(CoreTest, ASaveFolderThatCannotBeMadeIsSaidAndPlayGoesOn) {
    Recording g = golden("lost");
    std::string run = content(g.script);
    fs::path odd = dir.path() / "sa\nves";
    fs::create_directories(odd);
    support::writefile(odd / "torvanel", {'x'}); // a file where the folder goes
    frontend::reset(odd.string(), system.string());
    ASSERT_TRUE(load(run)) << frontend::state.logtext();
    rununtilshutdown(long(g.script.polls()) + 100);
    expectframes(g.frames, frontend::state.frames);
    std::string said = "torvanel: cannot make " + dir.path().string() +
                       "/sa\\nves/torvanel: not a folder, so the best score cannot be saved\n";
    EXPECT_EQ(frontend::state.log.at(0), said);
    EXPECT_EQ(support::readfile(odd / "torvanel"), std::vector<unsigned char>{'x'});
}

// What the player puts in the system folder is the font; what cannot be
// one refuses the load, saying why in one line.
TEST_F(CoreTest, TheSystemFolderFontIsTheOneRead) {
    struct Case {
        const char *what;
        std::string expect;
    };
    fs::path own = system / "torvanel" / "torvanel.ttf";
    fs::create_directories(own.parent_path());
    const Case cases[] = {
        {"not a font", "cannot open the font " + own.string()},
        {"a folder", "cannot open the font " + own.string() + ": not an ordinary file"},
        {"the desktop's font", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(own);
        if (std::string(c.what) == "not a font")
            support::writefile(own, {'n', 'o'});
        else if (std::string(c.what) == "a folder")
            fs::create_directory(own);
        else
            fs::create_symlink(TORVANEL_FONT_PATH, own);
        frontend::reset(save.string(), system.string());
        bool loaded = load();
        if (c.expect.empty()) {
            EXPECT_TRUE(loaded) << frontend::state.logtext();
            frontend::runframe(core);
            EXPECT_EQ(frontend::state.frames.back(), golden("lost").frames[0]);
            core.unload_game();
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(frontend::state.logtext().find(c.expect), std::string::npos)
                << frontend::state.logtext();
        }
    }
}

// The game's font with every glyph's left side bearing moved far left, as
// a damaged byte may: each glyph then reaches outside its place.
std::vector<unsigned char> fontreachingleft() {
    std::vector<unsigned char> font = support::readfile(TORVANEL_FONT_PATH);
    size_t hmtx = truetype::table(font, "hmtx");
    for (unsigned g = 0; hmtx != 0 && g < truetype::metricscount(font); g++) {
        font[hmtx + 4 * g + 2] = 0xf4; // -3000
        font[hmtx + 4 * g + 3] = 0x48;
    }
    return font;
}

// A font of the player's that would make the text drawing write outside its
// picture gets the desktop's check: said in the log, and the built-in font
// plays instead.
TEST_F(CoreTest, ADamagedFontOfThePlayersIsSaidAndTheBuiltInOnePlays) {
    fs::path own = system / "torvanel" / "torvanel.ttf";
    fs::create_directories(own.parent_path());
    support::writefile(own, fontreachingleft());
    Recording g = golden("lost");
    ASSERT_TRUE(load(content(g.script))) << frontend::state.logtext();
    rununtilshutdown(long(g.script.polls()) + 100);
    expectframes(g.frames, frontend::state.frames);
    EXPECT_NE(frontend::state.logtext().find("torvanel: cannot draw with the font " + own.string() +
                                             ": the glyph"),
              std::string::npos)
        << frontend::state.logtext();
    EXPECT_NE(frontend::state.logtext().find("; the built-in font is used"), std::string::npos);
}

// The score file as the game always kept it: a short file of the player's is
// read as far as it goes and replaced whole by a better score; what the
// save cannot do is said in the frontend's log, not on stderr.
TEST_F(CoreTest, TheScoreFileIsKeptAsTheGameAlwaysKeptIt) {
    Recording g = golden("lost");
    std::string run = content(g.script);
    fs::path sco = save / "torvanel" / "torvanel.sco";
    fs::create_directories(sco.parent_path());
    for (const std::vector<unsigned char> &old :
         {std::vector<unsigned char>{0, 0}, {}, {0}, std::vector<unsigned char>(100, 0)}) {
        SCOPED_TRACE(old.size());
        support::writefile(sco, old);
        frontend::reset(save.string(), system.string());
        ASSERT_TRUE(load(run)) << frontend::state.logtext();
        rununtilshutdown(long(g.script.polls()) + 100);
        expectframes(g.frames, frontend::state.frames);
        EXPECT_EQ(bytes(scorein(save)), bytes(g.sco));
        core.unload_game();
    }

    fs::remove(sco);
    fs::create_directory(sco);
    frontend::reset(save.string(), system.string());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load(run)) << frontend::state.logtext();
    rununtilshutdown(long(g.script.polls()) + 100);
    core.unload_game();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(frontend::state.logtext().find("torvanel: cannot save the best score: " +
                                             sco.string() + ": not an ordinary file"),
              std::string::npos)
        << frontend::state.logtext();
}

// Another user's link at <save>/torvanel, to a folder of the player's, is
// not followed: the game plays, and nothing is written there.
TEST_F(CoreTest, AFolderLinkAnotherUserPlantedIsNotFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to plant another user's link";
    Recording g = golden("lost");
    std::string run = content(g.script);
    fs::path mine = dir.path() / "mine";
    fs::create_directories(mine);
    fs::create_symlink(mine, save / "torvanel");
    ASSERT_EQ(lchown((save / "torvanel").c_str(), 12345, 12345), 0);
    frontend::reset(save.string(), system.string());
    ASSERT_TRUE(load(run)) << frontend::state.logtext();
    rununtilshutdown(long(g.script.polls()) + 100);
    expectframes(g.frames, frontend::state.frames);
    core.unload_game();
    EXPECT_TRUE(fs::is_empty(mine));
    EXPECT_NE(frontend::state.logtext().find((save / "torvanel").string() +
                                             ": a link another user (uid 12345) made"),
              std::string::npos)
        << frontend::state.logtext();
}

TEST_F(CoreTest, ContentThatIsNoRecordingIsRefused) {
    fs::path bad = dir.path() / "bad.rpl";
    support::writefile(bad, {'n', 'o', 't'});
    EXPECT_FALSE(load(bad.string()));
    EXPECT_NE(frontend::state.logtext().find("torvanel: cannot play the replay"), std::string::npos)
        << frontend::state.logtext();
    EXPECT_FALSE(load((dir.path() / "missing.rpl").string()));
    // The core still plays after a refusal.
    frontend::reset(save.string(), system.string());
    ASSERT_TRUE(load()) << frontend::state.logtext();
    frontend::runframe(core);
    EXPECT_EQ(frontend::state.frames.back(), golden("lost").frames[0]);
}

// No retro_run holds the frontend, whatever the buttons: START held on the
// title screen, or a pause that never ends, for 4e9 polls hands back at
// every poll, a recording's as the player's.
TEST_F(CoreTest, HeldButtonsHandBackAtEveryPoll) {
    struct Case {
        const char *what;
        const char *script;
    };
    const Case cases[] = {
        {"START held on the title", "seed 1; 1; 4000000000 start"},
        {"a pause that stays", "seed 1; 1; 1 start; 20; 1 select; 4000000000"},
        {"SELECT held in a pause", "seed 1; 1; 1 start; 20; 4000000000 select"},
    };
    for (const Case &c : cases) {
        padscript::Script s = padscript::parse(c.script);
        for (bool recorded : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (recorded ? ", as content" : ", on the pad"));
            frontend::reset(save.string(), system.string());
            ASSERT_TRUE(recorded ? load(content(s)) : loadlive(s)) << frontend::state.logtext();
            if (!recorded)
                playlive(s, 0);
            for (int i = 0; i < 100; i++)
                frontend::runframe(core);
            size_t frames = frontend::state.frames.size();
            long dupes = frontend::state.dupes;
            for (int i = 0; i < 1000; i++)
                frontend::runframe(core);
            EXPECT_EQ(frontend::state.frames.size(), frames) << "nothing new is drawn";
            EXPECT_EQ(frontend::state.dupes, dupes + 1000) << "every frame hands back";
            EXPECT_FALSE(frontend::state.shutdown);
            core.unload_game();
        }
    }
}

// A paused game draws nothing: the frontend is asked to show the last
// picture again, or handed it again when it cannot; every frame still
// polls the pad once.
TEST_F(CoreTest, APauseRepeatsTheLastPicture) {
    padscript::Script s = padscript::parse("seed 5; 5; 2 start; 30; 1 select; 40");
    for (bool dupe : {true, false}) {
        SCOPED_TRACE(dupe ? "dupes" : "no dupes");
        frontend::reset(save.string(), system.string());
        frontend::state.candupe = dupe;
        ASSERT_TRUE(loadlive(s)) << frontend::state.logtext();
        playlive(s, 0);
        while (frontend::state.polls < 5 + 2 + 30 + 1 + 10)
            frontend::runframe(core);
        size_t frames = frontend::state.frames.size();
        long polls = frontend::state.polls;
        std::vector<unsigned short> last = frontend::state.last;
        for (int i = 0; i < 10; i++)
            frontend::runframe(core);
        EXPECT_EQ(frontend::state.polls, polls + 10);
        EXPECT_EQ(frontend::state.last, last);
        EXPECT_EQ(frontend::state.frames.size(), dupe ? frames : frames + 10);
        EXPECT_EQ(frontend::state.maxpollsinrun, 1);
        core.unload_game();
    }
}

} // namespace
