// The built program with a pad the kernel tells the IDs of (a stand-in for
// /sys/class/input), and pads plugged in and out while it runs (a stand-in
// for /dev/input).
#include "joystickscript.h"
#include "padreplay.h"
#include "padscript.h"
#include "replay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace padscript;
namespace fs = std::filesystem;

// One pad's identity, in the order the rows below fill it in by position: bus, vendor, product,
// version. Each is a 16-bit number, since it ends up as four hex digits in a file of its own.
struct Ids {
    int bus, vendor, product, version;
};

// The stand-in pad, named and counted so, behind the input device `ids`,
// playing `raw`; plugged in from the start unless `plugged` is false.
class PadWithIds : public ::testing::Test {
  public:
    // Declared before `sysfs` and `dev`, which are built from its path: members are initialised in
    // the order they are declared.
    support::ScratchDir dir;
    fs::path sysfs = dir.path() / "sys", dev = dir.path() / "dev";

    support::Environment pad(const std::string &name, const std::string &controls,
                             const std::string &raw, const Ids &ids, bool plugged = true) {
        fs::path device = sysfs / "js0" / "device";
        fs::create_directories(device / "id");
        fs::create_directories(dev);
        std::ofstream(device / "name") << name << "\n";
        // Writes one ID as four hex digits and a newline, so 0x045e becomes "045e". The temporary
        // stream closes at the end of its statement, so the file is complete before any program is
        // run.
        auto hex = [&](const char *file, int n) {
            char text[8];
            std::snprintf(text, sizeof text, "%04x\n", n);
            std::ofstream(device / "id" / file) << text;
        };
        hex("bustype", ids.bus);
        hex("vendor", ids.vendor);
        hex("product", ids.product);
        hex("version", ids.version);
        // Also undoes what the last run left behind: a js0 from an earlier call goes when
        // `plugged` is false.
        plug(plugged);
        // FAKEPAD_SCRIPT is left out, so the fake pad's buttons come from `raw` alone and carry
        // the pad's own numbers, not the game's.
        return {{"LD_PRELOAD", TORVANEL_FAKEPAD},  {"FAKEPAD_NAME", name},
                {"FAKEPAD_CONTROLS", controls},    {"FAKEPAD_RAW", raw},
                {"FAKEPAD_SYSFS", sysfs.string()}, {"FAKEPAD_DEV", dev.string()}};
    }
    // The fake pad looks for js0 each time it is asked for its count, name or handle, so an empty
    // file is enough, and a change counts at once for a running game. Removing a file that is not
    // there is no error.
    void plug(bool in) {
        if (in)
            std::ofstream(dev / "js0");
        else
            fs::remove(dev / "js0");
    }
};

// The buttons the game read, one entry per poll, from a recording. A failed load is reported with
// EXPECT, as ASSERT cannot be used in a function that returns a value; the caller then goes on
// with whatever `r` holds.
std::vector<Buttons> recorded(const char *path) {
    replay r;
    std::string error;
    EXPECT_TRUE(loadreplay(path, &r, &error)) << error;
    return fromreplay(r).polllist();
}

// The SDL 1.2 runtimes this build can run on: the system's, and the one
// tools/sdl12.sh fetched, if it did.
std::vector<std::pair<std::string, support::Environment>> runtimes() {
    // The system's entry adds nothing to the environment, so there is at least one runtime to loop
    // over.
    std::vector<std::pair<std::string, support::Environment>> all = {{"the system's SDL", {}}};
    for (const char *name : {"sdl12-classic", "sdl12-compat"}) {
        std::string folder = std::string(TORVANEL_BUILD_DIR "/") + name;
        // Opening the library is the test for its being there; a runtime that was not fetched is
        // left out without a word.
        if (std::ifstream(folder + "/libSDL-1.2.so.0"))
            all.push_back({name, {{"LD_LIBRARY_PATH", folder}}});
    }
    // A size of 1 means neither was fetched. That passes quietly unless the variable is set, which
    // turns it into a failure; one of the two is enough to avoid it.
    if (all.size() == 1 && getenv("TORVANEL_ALL_RUNTIMES") != nullptr)
        ADD_FAILURE() << "no SDL 1.2 runtime fetched: bash tools/sdl12.sh " TORVANEL_BUILD_DIR;
    return all;
}

// `a` is taken by value, so the caller's list is untouched. Nothing is merged: a name in both
// lists would be there twice.
support::Environment joined(support::Environment a, const support::Environment &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// OTHER stands for a pad that neither the game's table nor DBLINE knows, which the last row of the
// table below relies on.
const Ids XBOX360 = {0x03, 0x045e, 0x028e, 0x0114}, SERIES = {0x03, 0x045e, 0x0b12, 0x0507},
          DS4 = {0x05, 0x054c, 0x09cc, 0x8100}, DUALSENSE = {0x03, 0x054c, 0x0ce6, 0x8111},
          SWITCHPRO = {0x03, 0x057e, 0x2009, 0x8111}, OTHER = {0x03, 0x0810, 0x0001, 0x0110};

// A database line the game has no table for, with all 14 controls.
const char DBLINE[] = "03000000d81200003020000010010000,Acme Retro Pad,a:b1,b:b2,back:b8,"
                      "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b6,"
                      "leftx:a0,lefty:a1,rightshoulder:b7,start:b9,x:b0,y:b3,platform:Linux,";

// The community's line for the Xbox 360 pad on Linux, d-pad on the hat.
const char XBOX360LINE[] =
    "030000005e0400008e02000014010000,Xbox 360 Controller,a:b0,b:b1,back:b6,dpdown:h0.4,"
    "dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,lefttrigger:a2,"
    "leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,"
    "start:b7,x:b2,y:b3,platform:Linux,\n";

// Every pad by its IDs, whatever its name and counts: each of its 14 controls
// does what it does on an Xbox pad, and the game reads what the same run on
// the game's own buttons gives it.
TEST_F(PadWithIds, EachPadIsReadByItsIdsWhateverItsNameAndCounts) {
    // Matches fakecontrols::everycontrol step for step, 124 polls before either script's end, so
    // the two must be changed together. A direction comes twice because the pad's run gives it on
    // the d-pad and then on the stick: "10 up; 10 up" here is "10 h0.1; 10 a1=-32768" there.
    Script keys = parse("2; 1 start; 1; 10 up; 10 up; 10 down; 10 down; 5 right; 5 left; "
                        "5 right; 5 left; 15 aimup; 15 aimdown; 2 select; 10; 2 select; 10; "
                        "3 L; 3 R");
    // The yardstick run uses the fake pad's defaults, the handheld's 19 buttons, so no mapping of
    // IDs comes into what it records.
    ASSERT_EQ(support::runprogram({"--record", "keys.rpl"}, {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                                                             {"FAKEPAD_SCRIPT", format(keys)}})
                  .status,
              0);
    std::vector<Buttons> read = recorded("keys.rpl");
    fs::remove("keys.rpl");

    // everycontrol is a template that picks these fields by name, so start, back, a, y, l, r and
    // the four directions must keep their names.
    struct Case {
        const char *what, *name, *controls;
        Ids ids;
        const char *database; // gamecontrollerdb.txt beside the game
        // The joystick's own button numbers. With y = 3 the run holds b3 for 15 polls, and the
        // game must read them as the 15 polls of aimup in `keys`.
        int start, back, a, y, l, r;
        // Text rather than numbers, as a d-pad may be a hat ("h0.1"), an axis ("a7=-32767") or
        // four buttons ("b11").
        const char *up, *down, *left, *right; // the d-pad
        const char *said;                     // on stderr
    } cases[] = {
        {"Xbox 360 (xpad)", "Microsoft X-Box 360 pad", "11 1 6", XBOX360, nullptr, 7, 6, 0, 3, 4, 5,
         "h0.1", "h0.4", "h0.8", "h0.2", ""},
        {"Xbox 360, the joystick interface", "Microsoft X-Box 360 pad", "11 0 8", XBOX360, nullptr,
         7, 6, 0, 3, 4, 5, "a7=-32767", "a7=32767", "a6=-32767", "a6=32767", ""},
        {"Xbox Series, a name with no Xbox in it", "Controller", "16 1 6", SERIES, nullptr, 7, 6, 0,
         3, 4, 5, "h0.1", "h0.4", "h0.8", "h0.2", ""},
        {"PlayStation 4, a clone with 14 buttons",
         "Sony Interactive Entertainment Wireless "
         "Controller",
         "14 1 6", DS4, nullptr, 9, 8, 0, 2, 4, 5, "h0.1", "h0.4", "h0.8", "h0.2", ""},
        {"PlayStation 4, the joystick interface", "Wireless Controller", "13 0 8", DS4, nullptr, 9,
         8, 0, 2, 4, 5, "a7=-32767", "a7=32767", "a6=-32767", "a6=32767", ""},
        {"PlayStation 5, another firmware's counts", "DualSense Wireless Controller", "15 1 8",
         DUALSENSE, nullptr, 9, 8, 0, 2, 4, 5, "h0.1", "h0.4", "h0.8", "h0.2", ""},
        {"Switch Pro (hid-nintendo)", "Nintendo Switch Pro Controller", "14 1 4", SWITCHPRO,
         nullptr, 10, 9, 0, 2, 5, 6, "h0.1", "h0.4", "h0.8", "h0.2", ""},
        {"Switch Pro with another count, the joystick interface", "Pro Controller", "13 0 7",
         SWITCHPRO, nullptr, 10, 9, 0, 2, 5, 6, "a5=-32767", "a5=32767", "a4=-32767", "a4=32767",
         ""},
        {"SDL2's numbering, through sdl12-compat", "PS4 Controller", "16 0 6", DS4, nullptr, 6, 4,
         0, 3, 9, 10, "b11", "b12", "b13", "b14", ""},
        {"a pad only the database knows",
         "Acme Retro Pad",
         "10 1 2",
         {0x03, 0x12d8, 0x2030, 0x0110},
         DBLINE,
         9,
         8,
         1,
         3,
         6,
         7,
         "h0.1",
         "h0.4",
         "h0.8",
         "h0.2",
         ""},
        {"the database before the game's own table", "Microsoft X-Box 360 pad", "11 1 6", XBOX360,
         "# the player's own numbering\n030000005e0400008e02000014010000,Xbox 360,a:b1,"
         "back:b0,start:b2,y:b3,leftshoulder:b5,rightshoulder:b4,dpup:h0.1,dpdown:h0.4,"
         "dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,platform:Linux,\n",
         2, 0, 1, 3, 5, 4, "h0.1", "h0.4", "h0.8", "h0.2", ""},
        {"the database's line for the hat, on the joystick interface", "Microsoft X-Box 360 pad",
         "11 0 8", XBOX360, XBOX360LINE, 7, 6, 0, 3, 4, 5, "a7=-32767", "a7=32767", "a6=-32767",
         "a6=32767", ""},
        {"a clone through SDL2's own drivers, its line for the kernel's numbering",
         "PS4 Controller",
         "16 0 6",
         {0x03, 0x1532, 0x1000, 0x0100},
         "03000000321500000010000000010000,Razer Raiju,a:b1,b:b2,back:b8,dpdown:h0.4,"
         "dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftx:a0,lefty:a1,"
         "rightshoulder:b5,start:b9,x:b0,y:b3,platform:Linux,\n",
         6,
         4,
         0,
         3,
         9,
         10,
         "b11",
         "b12",
         "b13",
         "b14",
         ""},
        {"a pad in none, read as an Xbox pad and said so", "USB Gamepad", "12 1 4", OTHER, DBLINE,
         7, 6, 0, 3, 4, 5, "h0.1", "h0.4", "h0.8", "h0.2",
         "torvanel: the pad \"USB Gamepad\" (12 buttons, 4 axes, 1 hat) is not one the game "
         "knows: read as an Xbox pad. Give it a mapping with --pad-map or torvanel.pad; "
         "torvanel --pads shows its controls\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string raw = fakecontrols::everycontrol(c);
        // Files left by the run before are cleared, so a row does not depend on its place in the
        // table; one with no database must not find another row's.
        fs::remove("torvanel.sco");
        fs::remove("gamecontrollerdb.txt");
        if (c.database)
            std::ofstream("gamecontrollerdb.txt") << c.database;
        auto [status, out, err] =
            support::runprogram({"--record", "pad.rpl"}, pad(c.name, c.controls, raw, c.ids));
        // Stops the whole test, not just the row: pad.rpl is not removed between rows, so after a
        // failed run the comparison below could read an earlier row's recording.
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(err, c.said);
        // Compares the full lists, so a control read a poll late or a run of another length fails
        // too.
        EXPECT_EQ(recorded("pad.rpl"), read);
    }
}

// --pads shows the GUID the database knows the pad by, and the line read.
TEST_F(PadWithIds, PadsShowsTheGuidAndTheLineItWasReadBy) {
    std::ofstream("gamecontrollerdb.txt") << "# a comment\n" << DBLINE << "\n";
    // Button 9 is held for poll 2 alone, and nothing after it. The output expected below has one
    // line for the press and none for the release.
    support::Environment env =
        pad("Acme Retro Pad", "10 1 2", "2; 1 b9; then", {0x03, 0x12d8, 0x2030, 0x0110});
    // Signal 15 is SIGTERM, sent at poll 6, well after the press. --pads has no end of its own
    // here, and must take the signal as a normal end with status 0.
    env.push_back({"FAKEPAD_RAISE", "6,15"});
    auto [status, out, err] = support::runprogram({"--pads"}, env);
    EXPECT_EQ(status, 0) << err;
    // In the GUID each ID is two bytes, low byte first, then two zero bytes: 0x0003 gives
    // 03000000, 0x12d8 gives d8120000, 0x2030 gives 30200000 and 0x0110 gives 10010000.
    EXPECT_EQ(out, std::string("pad 0: \"Acme Retro Pad\", 10 buttons, 2 axes, 1 hat\n"
                               "       GUID 03000000d81200003020000010010000\n"
                               "       read by line 2 of gamecontrollerdb.txt:\n       ") +
                       DBLINE +
                       "\nPress the pads' controls to see their names in a mapping (b3: button "
                       "3, h0.1: hat 0 up,\n-a1: axis 1's negative half). Ctrl+C ends.\n"
                       "pad 0: b9\n");
}

// Installed, the game's folder is the data folder: its copy comes before the
// one in the settings' folder, which is read when it is the only one.
TEST_F(PadWithIds, TheGamesFolderComesBeforeTheSettingsFolder) {
    support::Environment env =
        pad("Acme Retro Pad", "10 1 2", "then", {0x03, 0x12d8, 0x2030, 0x0110});
    env.push_back({"FAKEPAD_RAISE", "3,15"});
    support::ScratchDir installed(false);
    fs::path home = fs::current_path();
    // The XDG rules want absolute paths in these variables, which current_path() gives.
    env.push_back({"XDG_DATA_HOME", (home / "data").string()});
    env.push_back({"XDG_CONFIG_HOME", (home / "config").string()});
    fs::create_directories(home / "data/torvanel");
    fs::create_directories(home / "config/torvanel");
    // The GUID's 32 characters and a comma make 33, and "Acme Retro Pad" is 14 long, so just the
    // name changes. Both lines match the same pad, and the name shows which file was read.
    std::string other = std::string(DBLINE).replace(33, 14, "Settings' Pad");
    std::ofstream(home / "config/torvanel/gamecontrollerdb.txt") << other << "\n";
    // Runs --pads afresh and keeps what comes before the instructions, so the answer follows
    // whichever files exist at the time of the call.
    auto said = [&] {
        auto [status, out, err] = support::runprogram({"--pads"}, env);
        EXPECT_EQ(status, 0) << err;
        return out.substr(0, out.find("\nPress"));
    };
    EXPECT_EQ(said(), "pad 0: \"Acme Retro Pad\", 10 buttons, 2 axes, 1 hat\n"
                      "       GUID 03000000d81200003020000010010000\n"
                      "       read by line 1 of " +
                          (home / "config/torvanel/gamecontrollerdb.txt").string() + ":\n       " +
                          other);
    std::ofstream(home / "data/torvanel/gamecontrollerdb.txt") << "\n" << DBLINE << "\n";
    EXPECT_EQ(said(), std::string("pad 0: \"Acme Retro Pad\", 10 buttons, 2 axes, 1 hat\n"
                                  "       GUID 03000000d81200003020000010010000\n"
                                  "       read by line 2 of gamecontrollerdb.txt:\n       ") +
                          DBLINE);
}

// A database the game cannot take is one line on stderr and status 2,
// before anything is made.
TEST_F(PadWithIds, ADatabaseTooBigOrWithAnEndlessLineIsRefused) {
    // The first text hides its long line behind a good one, so the message must count lines. The
    // second is 4194305 bytes, one over the limit; it is also a single endless line, so the size
    // has to be judged before the line length.
    struct Case {
        std::string text;
        const char *said;
    } cases[] = {
        {std::string(DBLINE) + "\n" + std::string(5000, 'x') + "\n",
         "torvanel: gamecontrollerdb.txt: line 2 is over 4096 characters, longer than any "
         "mapping\n"},
        {std::string(4 * 1024 * 1024 + 1, '#'),
         "torvanel: gamecontrollerdb.txt: is over 4 MiB, far more than the whole database\n"},
    };
    for (const Case &c : cases) {
        std::ofstream("gamecontrollerdb.txt") << c.text;
        auto [status, out, err] = support::runprogram(
            {"--record", "run.rpl"}, pad("Acme Retro Pad", "10 1 2", "then b6 b7", OTHER));
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, c.said);
        // No recording may be left, not even an empty one, when the database is refused.
        EXPECT_FALSE(fs::exists("run.rpl"));
    }
    // With the layout chosen, the database is never read.
    auto [status, out, err] = support::runprogram(
        {"--pad", "standard"}, pad("Acme Retro Pad", "10 1 2", "then b4 b5", OTHER));
    // The oversized file of the last case is still there, so a status of 0 shows it was left
    // alone.
    EXPECT_EQ(status, 0) << err;
}

// Runs the game on each runtime while `plugging` plugs the pad in and out;
// `check` judges the polls the game read.
template <typename Plugging>
void whileplugging(PadWithIds *t, const std::string &raw, bool pluggedatstart, Plugging plugging,
                   void (*check)(const std::vector<Buttons> &)) {
    for (const auto &[runtime, loaded] : runtimes()) {
        SCOPED_TRACE(runtime);
        // Without this a run that recorded nothing could be judged by the previous runtime's
        // recording.
        fs::remove("torvanel.sco");
        fs::remove("run.rpl");
        // pad() also puts js0 back to its starting state, which `plugging` changed for the runtime
        // before.
        support::Environment env = joined(
            t->pad("Microsoft X-Box 360 pad", "11 1 6", raw, XBOX360, pluggedatstart), loaded);
        // The game runs on while `plugging` sleeps and moves js0 in this process; finish() then
        // collects how it ended.
        support::Running game({"--record", "run.rpl"}, env);
        plugging(t);
        auto [status, out, err] = game.finish(60);
        // Returns from this helper, so the remaining runtimes are skipped. An ASSERT inside
        // `check` leaves just that check, and the next runtime still runs.
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");
        check(recorded("run.rpl"));
    }
}

// Real time, not polls: the game keeps its own pace meanwhile, so the checks below allow wide
// ranges of polls.
void after(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A pad plugged in once the title is up starts the game and leaves it.
TEST_F(PadWithIds, APadPluggedInAfterTheStartIsRead) {
    // b7 comes at the fake pad's poll 3, and its script moves on with each SDL_JoystickUpdate,
    // plugged in or not. START can be read this late because the game makes no such calls while it
    // has no pad.
    whileplugging(
        this, "3; 1 b7; 1; then b4 b5", false,
        [](PadWithIds *t) {
            after(1500);
            t->plug(true);
        },
        [](const std::vector<Buttons> &polls) {
            ASSERT_GE(polls.size(), 3u);
            // When nothing is found the index equals the size, which the next line catches.
            size_t start = std::find(polls.begin(), polls.end(), START) - polls.begin();
            ASSERT_LT(start, polls.size()) << "START read from the pad";
            // At 60 polls a second the pad goes in near poll 90; the bounds of 60 and 480 leave
            // room on both sides.
            EXPECT_GE(start, 60u) << "the title a second or more with no pad";
            EXPECT_LE(start, 60u * 8) << "opened within about a second";
            EXPECT_EQ(polls.back(), EXIT) << "left with the pad's shoulders";
        });
}

// A pad pulled out while thrust and aim are held lets go of both at once,
// and is read again once plugged back in: its shoulders end the game.
TEST_F(PadWithIds, APadPulledOutLetsGoAndIsTakenUpAgainOncePluggedBack) {
    // The hold lasts 300 polls, about five seconds at 60 a second. That outlasts the 1.5 seconds
    // before the pad goes and the 1.5 it is out, so the same controls are still held when it
    // returns.
    whileplugging(
        this, "2; 1 b7; 1; 300 h0.1 b3; then b4 b5", true,
        [](PadWithIds *t) {
            after(1500);
            t->plug(false);
            after(1500);
            t->plug(true);
        },
        [](const std::vector<Buttons> &polls) {
            // UP comes from the hat and AIMUP from b3. The searches want exactly this pair, so a
            // poll with one of them does not count as held.
            const Buttons held = UP | AIMUP;
            size_t first = std::find(polls.begin(), polls.end(), held) - polls.begin();
            ASSERT_LT(first, polls.size()) << "thrust and aim held";
            size_t gone = std::find(polls.begin() + first, polls.end(), NONE) - polls.begin();
            ASSERT_LT(gone, polls.size()) << "let go once pulled out";
            // The first wholly empty poll ends the hold, so a poll where one control had gone
            // before the other falls inside this range and fails.
            for (size_t i = first; i < gone; i++)
                ASSERT_EQ(polls[i], held) << "both held until both go, at poll " << i;
            size_t back = std::find(polls.begin() + gone, polls.end(), held) - polls.begin();
            ASSERT_LT(back, polls.size()) << "held again once plugged back";
            for (size_t i = gone; i < back; i++)
                ASSERT_EQ(polls[i], NONE) << "nothing while out, at poll " << i;
            // An outage of 1.5 seconds is about 90 polls; 30 is the least accepted.
            EXPECT_GE(back - gone, 30u) << "out for about a second and a half";
            EXPECT_EQ(polls.back(), EXIT) << "left with the pad's shoulders";
        });
}

} // namespace
