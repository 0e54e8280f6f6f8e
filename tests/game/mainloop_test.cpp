// The real title loop and games, run in this process with a scripted pad.
#include "functions.h"
#include "picture.h"
#include "platform.h"
#include "scriptpad.h"
#include "support.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <map>

using namespace support;
using namespace scriptpad;
using namespace padscript;

namespace {

// Runs the whole program through torvanel_main with the pad scripted by play(). The hooks set in
// SetUp record what happened, and the tests inspect the records after run() returns. Polls and
// flips are both counted from 0, and a script that runs out without "then none" ends in the exit
// chord, which is how the program gets to leave.
class MainLoop : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::vector<unsigned> crcs;              // of every presented frame
    std::map<int, std::vector<Uint16>> kept; // frames asked for with keep()
    // Indexed by poll, so equal neighbours mean that nothing was presented between those two
    // polls.
    std::vector<int> flipsatpoll;            // flips presented before each poll

    void SetUp() override {
        resetworld();
        reset();
        state.onflip = [this](SDL_Surface *screen, int flip) {
            crcs.push_back(picturecrc(screen));
            // Pixels are copied out here because the program goes on drawing after this flip.
            // Testing with count() avoids creating entries for frames that were not asked for.
            if (kept.count(flip)) {
                auto &pixels = kept[flip];
                pixels.resize(320 * 240);
                for (int y = 0; y < 240; y++)
                    for (int x = 0; x < 320; x++)
                        pixels[y * 320 + x] = Uint16(pixelat(screen, x, y));
            }
        };
        state.onpoll = [this](int) { flipsatpoll.push_back(state.flips); };
    }

    void keep(int flip) {
        // Indexing inserts an empty entry, which is the mark the flip hook looks for, so this must
        // come before run().
        kept[flip];
    }

    int run() {
        char name[] = "torvanel";
        char *argv[] = {name, nullptr};
        int status = torvanel_main(1, argv);
        EXPECT_EQ(state.handbacks, 1);
        return status;
    }

    // A kept frame as a surface, for pixel reads.
    SDL_Surface *frame(int flip) {
        // at() throws if keep() was not called for this flip.
        auto &pixels = kept.at(flip);
        // SDL borrows these pixels without copying them, so the surface must not outlive the entry
        // in kept. The caller frees the surface, which leaves the pixels alone. The pitch is 640
        // because 320 pixels take two bytes each, laid out as 5-6-5.
        return SDL_CreateRGBSurfaceFrom(pixels.data(), 320, 240, 16, 640, 0xF800, 0x07E0, 0x001F,
                                        0);
    }

    std::vector<int> readsat(int poll) {
        std::vector<int> buttons;
        // Keeps the order in which buttons were read, which the tests compare too. Tests turn on
        // state.logreads before running.
        for (const Read &r : state.reads)
            if (r.poll == poll)
                buttons.push_back(r.button);
        return buttons;
    }
};

// Blocks on both sides that all cross the centre line in the next frame:
// more than the whole life bar.
void placeblocksaboutthrough() {
    for (int side = 0; side < SIDES; side++)
        for (int k = 0; k < MAXBLOCKS; k++) {
            block &b = blocks[side][k];
            // Positions are in 1/256 pixel, so block k has y at pixel 30 + 10k. The x given here
            // is a placeholder, replaced below according to side.
            b = {1, 0, (30 + 10 * k) * 256, 19, 19, 90, {210, 0, 0}, 1, 260, 0};
            b.xgoal = side == 0 ? 161 : 180;
            b.x = side == 0 ? 161 * 256 + 129 : 180 * 256;
        }
}

TEST_F(MainLoop, TitleScreenShowsItsSixLinesAndNothingElse) {
    keep(0);
    // One empty poll, then the exit chord: the title is drawn before each of the two polls, hence
    // two flips.
    play("1");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(state.flips, 2);
    EXPECT_EQ(crcs[0], crcs[1]) << "the title is drawn the same on every pass";

    // The test opens the font itself to measure each text and so know which rectangle to search.
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font *big = TTF_OpenFont(TORVANEL_FONT_PATH, 18);
    TTF_Font *small = TTF_OpenFont(TORVANEL_FONT_PATH, 10);
    ASSERT_TRUE(big && small);
    struct Line {
        TTF_Font *font;
        const char *text;
        int x, y;
        bool green;
    } lines[] = {
        {big, "TORVANEL", 20, 20, true},
        {small, "[START] Start Game", 20, 68, false},
        {small, "[SELECT] Pause", 20, 78, false},
        {small, "[L + R] Exit", 20, 88, false},
    };
    SDL_Surface *screen = frame(0);
    for (const Line &l : lines) {
        int w, h;
        TTF_SizeText(l.font, l.text, &w, &h);
        EXPECT_TRUE(lit(screen, l.x, l.y, w, h)) << l.text;
        RGB brightest = BLACK;
        // The small lines start ten rows apart, at 68, 78 and 88, so the scan stops after ten rows
        // to keep the next line's pixels out. The title's scan stops at row 38, ahead of the green
        // text below it.
        for (int y = l.y; y < l.y + h && y < (l.green ? 38 : l.y + 10); y++)
            for (int x = l.x; x < l.x + w; x++) {
                RGB c = colorat(screen, x, y);
                if (c.g > brightest.g)
                    brightest = c;
            }
        EXPECT_EQ(brightest, stored(screen, l.green ? GREEN : GREY)) << l.text;
    }
    // Lines 2 and 3 are green small text under the title.
    EXPECT_TRUE(lit(screen, 20, 41, 200, 15));
    // These four rectangles frame the text area and reach the screen edges: 101 + 139 = 240 rows
    // and 230 + 90 = 320 columns.
    EXPECT_FALSE(lit(screen, 0, 0, 320, 20)) << "above the title";
    EXPECT_FALSE(lit(screen, 0, 0, 19, 240)) << "left of the texts";
    EXPECT_FALSE(lit(screen, 0, 101, 320, 139)) << "below the last line";
    EXPECT_FALSE(lit(screen, 230, 0, 90, 240)) << "right of the texts";
    SDL_FreeSurface(screen);
    TTF_CloseFont(big);
    TTF_CloseFont(small);
    TTF_Quit();
}

TEST_F(MainLoop, StartActsOnlyOnItsReleaseAndEachPollReadsItsButtonsInOrder) {
    state.logreads = true;
    // Polls 0 and 1 hold START, poll 2 releases it, poll 3 is the first game frame and poll 4
    // reads the exit chord in the second.
    play("2 start; 2");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readsat(0), std::vector<int>({8, 11, 10})) << "title";
    EXPECT_EQ(readsat(1), std::vector<int>({8})) << "waiting for the release";
    EXPECT_EQ(readsat(2), std::vector<int>({8})) << "released";
    EXPECT_EQ(readsat(3), std::vector<int>({9, 15, 14, 12, 13, 0, 4, 11, 10})) << "first frame";
    // A frame polls before it is presented, so poll 3 still sees just the title's flip.
    EXPECT_EQ(flipsatpoll, std::vector<int>({1, 1, 1, 1, 2})) << "no drawing while START is held";
    EXPECT_EQ(state.flips, 3) << "title, two frames, and the program leaves";
}

TEST_F(MainLoop, FirstFrameOfAGame) {
    keep(1);
    // Poll 0 presses START, poll 1 releases it, and poll 2 is the exit chord read in the first
    // frame, which is still drawn as flip 1.
    play("1 start; 1");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(state.flips, 2);
    SDL_Surface *screen = frame(1);

    // Tracks, on screen at x 150..157 and 162..169, where nothing else is.
    for (int y : {0, 60, 200, 239}) {
        EXPECT_EQ(colorat(screen, 150, y), stored(screen, DARKGREY)) << y;
        EXPECT_EQ(colorat(screen, 169, y), stored(screen, DARKGREY)) << y;
        EXPECT_EQ(colorat(screen, 149, y), BLACK) << y;
        EXPECT_EQ(colorat(screen, 170, y), BLACK) << y;
    }
    // Both bases at canvas row 137; base 1 selected.
    EXPECT_EQ(colorat(screen, 151, 117), stored(screen, GREY));
    EXPECT_EQ(colorat(screen, 152, 118), stored(screen, MIDGREY));
    EXPECT_EQ(colorat(screen, 163, 117), stored(screen, ORANGERED));
    EXPECT_EQ(colorat(screen, 168, 122), stored(screen, ORANGERED));
    EXPECT_EQ(colorat(screen, 164, 118), stored(screen, MIDGREY));
    // The full life bar between the tracks.
    for (int y = 0; y < 240; y++)
        for (int x = 158; x <= 161; x++)
            ASSERT_EQ(colorat(screen, x, y), stored(screen, GREEN)) << x << "," << y;
    // Score "0" near the bottom left and best score "0" at (10, 6).
    EXPECT_TRUE(lit(screen, 10, 200, 20, 34));
    EXPECT_TRUE(lit(screen, 10, 6, 20, 20));
    // One bullet per base already moved once; the first block of a side
    // either drifted in or left its band at once.
    EXPECT_EQ(bullets[0][0].age, 1);
    EXPECT_EQ(bullets[1][0].age, 1);
    // The second slot stays empty, so a base fires one bullet in its first frame.
    EXPECT_EQ(bullets[0][1].alive, 0);
    SDL_FreeSurface(screen);
}

TEST_F(MainLoop, PauseFreezesTheGameUntilSelectIsReleasedPressedAndReleased) {
    state.logreads = true;
    std::vector<unsigned> worldatpoll;
    // This replaces the fixture's hook, so it has to record flipsatpoll itself.
    state.onpoll = [&](int) {
        flipsatpoll.push_back(state.flips);
        worldatpoll.push_back(worldcrc());
    };
    // SELECT goes down at poll 3, is still held at 4 and is up at 5. Polls 6 and 7 wait for a
    // press, 8 and 9 hold it, and 10 releases it. Poll 11 is the exit chord in the next frame.
    play("1 start; 2; 1 select aimdown; 1 select; 3; 2 select; 1");
    EXPECT_EQ(run(), 0);
    // Poll 3 enters the pause; 4..10 are inside it.
    for (int p = 4; p <= 10; p++) {
        EXPECT_EQ(flipsatpoll[p], 2) << "drew while paused, poll " << p;
        EXPECT_EQ(worldatpoll[p], worldatpoll[4]) << "moved while paused, poll " << p;
    }
    EXPECT_EQ(readsat(4), std::vector<int>({9}));
    EXPECT_EQ(readsat(5), std::vector<int>({9}));
    // The exit chord is looked at while waiting for a new press, but not while waiting for either
    // release.
    EXPECT_EQ(readsat(6), std::vector<int>({9, 11, 10}));
    EXPECT_EQ(readsat(8), std::vector<int>({9, 11, 10}));
    EXPECT_EQ(readsat(9), std::vector<int>({9}));
    EXPECT_EQ(readsat(10), std::vector<int>({9}));
    EXPECT_EQ(readsat(11).size(), 9u) << "the next frame";
    EXPECT_EQ(bases[1].angle, 106) << "the aim held before the pause still turned";
    // Title, first frame, the paused frame finished after resuming, and the frame that exits.
    EXPECT_EQ(state.flips, 4);
}

// How many polls a pause takes and whether the game then ends at once.
TEST_F(MainLoop, ExitChordAndThePause) {
    struct Case {
        const char *what;
        const char *script; // from the first frame's poll on
        // The two polls that press and release START on the title are subtracted before comparing.
        // In the first case SELECT enters the pause, the next poll sees it released, one more
        // waits, and L + R ends it: 4.
        int polls;          // polls of the game, all told
        int frames;
    } cases[] = {
        {"L + R inside the pause", "1 select; 2; 1 L R; then none", 4, 1},
        {"SELECT pressed again with L + R", "1 select; 1; 1 select L R; then none", 3, 1},
        {"SELECT with L + R, still held after", "1 select L R; 2 L R; then none", 3, 1},
        {"SELECT with L + R, let go: ends on resuming", "1 select L R; 2; 1 select; 1; then none",
         5, 1},
        {"a long press of SELECT only enters", "4 select; 2; 1 select; 1", 9, 2},
    };
    for (const Case &c : cases) {
        resetworld();
        reset();
        play(std::string("1 start; 1; ") + c.script);
        // With "then none" no exit chord follows the script, so a game that missed its exit would
        // loop forever. Throwing from the hook turns that into a failed case.
        state.onpoll = [](int poll) {
            if (poll > 100)
                throw std::runtime_error("the game did not end");
        };
        EXPECT_NO_THROW(run()) << c.what;
        EXPECT_EQ(state.polls - 2, c.polls) << c.what;
        EXPECT_EQ(state.flips, 1 + c.frames) << c.what << ": the frame is completed";
    }
}

TEST_F(MainLoop, ExitDuringPlayCompletesTheFrameAndSavesTheScore) {
    // A block right where base 0's first bullet lands.
    state.onstart = [] {
        blocks[0][0] = {1, 160 * 256, 130 * 256, 14, 14, 90, {255, 120, 0}, 6, 260, 166};
    };
    // 9 is below the 14 this game scores, so leaving by the chord has to rewrite the file.
    writefile("torvanel.sco", {9, 0, 0, 0});
    play("1 start; 1");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(state.flips, 2);
    EXPECT_EQ(blocks[0][0].alive, 0);
    EXPECT_EQ(hiscore, 14);
    EXPECT_EQ(readfile("torvanel.sco"), std::vector<unsigned char>({14, 0, 0, 0}));
}

TEST_F(MainLoop, RunningOutOfLifeReturnsToTheTitleAndTheNextGameInheritsTheWorld) {
    state.onstart = [] {
        placeblocksaboutthrough();
        bases[0].vy = 100;
    };
    keep(1);
    struct Snapshot {
        int age0, vy0, y0, angle1;
    } atsecondgame{};
    // Poll 2 is the first game's only frame, polls 3 and 4 start another from the title, and poll
    // 5 is the second game's first.
    play("1 start; 2; 1 start; 1");
    state.onpoll = [&](int poll) {
        // Taken at the poll, before the second game's first frame has moved anything, so the
        // values are those it inherited.
        if (poll == 5)
            atsecondgame = {bullets[0][0].age, bases[0].vy, bases[0].y, bases[1].angle};
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(state.flips, 4) << "title, the last frame, title, a frame of the second game";
    SDL_Surface *last = frame(1);
    EXPECT_FALSE(lit(last, 158, 0, 4, 240)) << "the life bar is empty in the last frame";
    SDL_FreeSurface(last);
    EXPECT_EQ(crcs[2], crcs[0]) << "nothing of the game stays on the title screen";
    EXPECT_EQ(atsecondgame.age0, 1) << "bullets carried into the next game";
    // The 100 set at the start lost 2 during the single frame of the first game.
    EXPECT_EQ(atsecondgame.vy0, 98) << "base speed carried into the next game";
    // 35072 is 137 * 256, the row where FirstFrameOfAGame finds the bases.
    EXPECT_EQ(atsecondgame.y0, 35072) << "base position reset";
}

TEST_F(MainLoop, ExitWithStartLeavesAfterTheGameItStarts) {
    // The chord is held together with START at poll 0. The game still runs through polls 2 and 3
    // and ends on the script's closing chord at poll 4.
    play("1 start L R; 3");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(state.flips, 4) << "title, then three frames; no title after";
}

TEST_F(MainLoop, StartHeldAsAGameEndsStartsTheNextOnItsRelease) {
    state.onstart = placeblocksaboutthrough;
    // Polls: title, release, the game's only frame (START held), title,
    // START still held, released, the next game's first frame.
    play("1 start; 1; 3 start; 1");
    EXPECT_EQ(run(), 0);
    // The step from 1 to 3 is the game's frame and the title drawn after it, both between polls 2
    // and 3.
    EXPECT_EQ(flipsatpoll, std::vector<int>({1, 1, 1, 3, 3, 3, 3}));
    EXPECT_EQ(state.flips, 4);
}

// A machine may run the program again in the same process (the libretro
// core does at every load): nothing of the earlier run is left at the start.
TEST_F(MainLoop, EveryRunStartsAsANewProgram) {
    unsigned fresh = worldcrc();
    // Blocks, a base speed and the best score are all disturbed, so a reset that skipped one of
    // them would change the checksum.
    placeblocksaboutthrough();
    bases[0].vy = 100;
    hiscore = 99;
    unsigned atstart = 0;
    state.onstart = [&atstart] { atstart = worldcrc(); };
    play("1");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(atstart, fresh);
}

TEST_F(MainLoop, SameSeedSameGame) {
    auto game = [this](unsigned seed) {
        resetworld();
        reset();
        crcs.clear();
        // Installs the recording hooks again for this run; crcs was emptied so that it holds one
        // game's frames.
        SetUp();
        // The best score is drawn on screen, so a file left by the previous game could change the
        // frames.
        std::filesystem::remove("torvanel.sco");
        Script script = parse("1 start; 1");
        script.seed = seed;
        // A 50-poll cycle: 20 of up with aim up, 10 of left with aim down, 20 of right.
        for (int i = 0; i < 400; i++)
            script.add(1, i % 50 < 20 ? UP | AIMUP : i % 50 < 30 ? LEFT | AIMDOWN : RIGHT);
        play(script);
        run();
        return crcs;
    };
    auto first = game(7);
    // The title, 400 scripted frames and the frame that reads the exit chord.
    EXPECT_EQ(first.size(), 402u);
    EXPECT_EQ(game(7), first);
    EXPECT_NE(game(8), first);
}

// getinput alone, with a pad held for one poll.
class Pad : public ::testing::Test {
  protected:
    void SetUp() override {
        resetworld();
        reset();
        initbases();
    }
    void poll(Buttons held) {
        // The same buttons are returned whatever the poll number, and the results land in the
        // members below.
        state.pad = [held](int) { return held; };
        getinput(nullptr, &turn, &selected, &quit, &done);
    }
    // turn starts at a value getinput does not produce here, so an expected 0 shows that it was
    // written.
    int turn = 5, selected = 1, quit = 0, done = 0;
};

TEST_F(Pad, ThrustTurnAndSelection) {
    // The limit is tested before the step of 4 is added, so -766 may still go to -770 while -768
    // stays. With both directions held, down gets its chance when up is refused: -768 becomes
    // -764.
    struct Case {
        const char *what;
        int vy;
        Buttons held;
        int vyafter, turn, selected;
    } cases[] = {
        {"nothing", 0, NONE, 0, 0, 1},
        {"up", 0, UP, -4, 0, 1},
        {"down", 0, DOWN, 4, 0, 1},
        {"up at the limit", -768, UP, -768, 0, 1},
        {"up just short of it", -766, UP, -770, 0, 1},
        {"down at the limit", 768, DOWN, 768, 0, 1},
        {"both: up wins", 0, UP | DOWN, -4, 0, 1},
        {"both at the up limit: down", -768, UP | DOWN, -764, 0, 1},
        {"aim up", 0, AIMUP, 0, -1, 1},
        {"aim down", 0, AIMDOWN, 0, 1, 1},
        {"both aims: down", 0, AIMUP | AIMDOWN, 0, 1, 1},
        {"both bases: left", 0, LEFT | RIGHT, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        selected = 1;
        // Both bases start equal, so a thrust given to the wrong one shows up in the check of the
        // other base.
        bases[0].vy = bases[1].vy = c.vy;
        poll(c.held);
        EXPECT_EQ(turn, c.turn) << c.what;
        EXPECT_EQ(selected, c.selected) << c.what;
        EXPECT_EQ(bases[c.selected].vy, c.vyafter) << c.what;
        EXPECT_EQ(bases[1 - c.selected].vy, c.vy) << c.what << ": the other base";
        EXPECT_EQ(quit + done, 0) << c.what;
    }
}

TEST_F(Pad, ThrustGoesToTheBaseSelectedInTheSameReading) {
    // Base 1 is selected beforehand, so the -4 reaches base 0 only if the selection is handled
    // before the thrust.
    poll(LEFT | UP);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(bases[0].vy, -4);
    EXPECT_EQ(bases[1].vy, 0);
    poll(NONE);
    EXPECT_EQ(selected, 0) << "the selection stays";
}

TEST_F(Pad, ExitChordSetsQuitAndDone) {
    poll(EXIT);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(done, 1);
}

// Resting outside its band, thrust creeps the base 6/256 pixel every two
// frames, because the bounce hands back less than the thrust adds.
TEST_F(Pad, ThrustCreepsABaseRestingOutsideItsBand) {
    // This is 6/256 pixel short of row 20. Four passes make two pairs, so y falls by 2 * 6 = 12 to
    // 5102 and the speed is back at 0.
    bases[1].y = 5114;
    for (int i = 0; i < 4; i++) {
        poll(UP);
        handlebases();
    }
    EXPECT_EQ(bases[1].y, 5114 - 12);
    EXPECT_EQ(bases[1].vy, 0);
}

} // namespace
