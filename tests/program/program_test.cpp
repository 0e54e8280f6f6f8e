// The built program, started as a player would start it.
#include "joystickscript.h"
#include "padreplay.h"
#include "padscript.h"
#include "replay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using support::Outcome;
using support::Running;
using support::runprogram;

TEST(BuiltProgram, FailuresAreOneLineOnStderrAndStatus1) {
    struct Case {
        const char *what;
        bool font;
        const char *driver;
        const char *mentions;
    } cases[] = {
        {"no font", false, "dummy", "torvanel.ttf"},
        {"no video", true, "no-such-driver", "SDL"},
    };
    for (const Case &c : cases) {
        support::ScratchDir dir(c.font);
        auto [status, out, err] = runprogram({}, {{"SDL_VIDEODRIVER", c.driver}});
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
}

// Where a TrueType table begins in the font, 0 if it has none.
size_t tableat(const std::vector<unsigned char> &font, const char *tag) {
    auto be = [&](size_t at, int n) {
        size_t v = 0;
        for (int i = 0; i < n; i++)
            v = v << 8 | font.at(at + i);
        return v;
    };
    for (size_t i = 0; i < be(4, 2); i++)
        if (std::equal(tag, tag + 4, font.begin() + long(12 + 16 * i)))
            return be(12 + 16 * i + 8, 4);
    return 0;
}

// SDL_ttf draws a text by its glyphs' metrics: glyphs far outside their
// place once made it write outside the text's picture. Such a font is
// refused before the first frame, in one line and with status 1.
TEST(BuiltProgram, AFontTheGameCannotDrawWithIsRefusedBeforeTheFirstFrame) {
    struct Case {
        const char *what;
        // The font as built is changed; false if the case is not for it.
        std::function<bool(std::vector<unsigned char> &)> change;
    } cases[] = {
        {"sixteen units to the em: every glyph 128 times its size",
         [](std::vector<unsigned char> &f) {
             size_t head = tableat(f, "head");
             f.at(head + 18) = 0;
             f.at(head + 19) = 16;
             return head != 0;
         }},
        {"one byte of the glyph of \"1\" in DejaVu Sans 2.37",
         [](std::vector<unsigned char> &f) {
             if (f.size() != 759720 || f.at(59353) != 0x11)
                 return false;
             f.at(59353) = 0x53;
             return true;
         }},
        {"cut to its first half: it cannot be opened, and the game says so once",
         [](std::vector<unsigned char> &f) {
             f.resize(f.size() / 2);
             return true;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> font = support::readfile(TORVANEL_FONT_PATH);
        if (!c.change(font))
            continue;
        support::ScratchDir dir(false);
        support::writefile("torvanel.ttf", font);
        support::writefile("short.rpl", encodereplay(padscript::toreplay(
                                            padscript::parse("seed 5; 20; 3 start; 200 up"))));
        auto [status, out, err] =
            runprogram({"--replay", "short.rpl", "--fast", "--frame-log", "frames.log"});
        EXPECT_EQ(status, 1) << err;
        EXPECT_NE(err.find("font torvanel.ttf"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(std::filesystem::exists("torvanel.sco"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                                std::filesystem::directory_iterator()),
                  2)
            << "nothing made, no frame logged";
    }
}

// With no video driver chosen, SDL would fall back on ASCII art in the
// terminal (libcaca's codes on stdout, or its own exit where TERM names no
// terminal), or on nothing at all; SDL2 under sdl12-compat has Wayland's
// client complain on stderr on the way. The player reads one line naming
// the cause, and nothing else.
void expectnodisplay(const support::Environment &runtime) {
    struct Case {
        const char *what;
        const char *display;
        const char *cause;
    } cases[] = {
        {"no DISPLAY", "", "no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY"},
        {"no X server there", ":12345",
         "no display to open a window on: no X server answers at DISPLAY :12345 ("},
    };
    for (const Case &c : cases) {
        support::ScratchDir dir;
        support::Environment environment = runtime;
        environment.push_back({"DISPLAY", c.display});
        auto [status, out, err] =
            runprogram({}, environment,
                       {"/usr/bin/env", "-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY", "-u",
                        "XDG_RUNTIME_DIR", "-u", "TERM"});
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(err.rfind(std::string("torvanel: ") + c.cause, 0), 0u) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_EQ(out, "") << c.what;
    }
}

TEST(BuiltProgram, NoDisplayIsOneLineOnStderrAndStatus1) {
    expectnodisplay({});
}

// The same on the other SDL 1.2 runtime, the one tools/sdl12.sh fetched.
TEST(BuiltProgram, NoDisplayIsOneLineOnTheFetchedRuntimeToo) {
    std::string fetched;
    for (const char *name : {"sdl12-classic", "sdl12-compat"})
        if (std::ifstream(std::string(TORVANEL_BUILD_DIR "/") + name + "/libSDL-1.2.so.0"))
            fetched = std::string(TORVANEL_BUILD_DIR "/") + name;
    if (fetched.empty()) {
        const char *why = "no SDL 1.2 runtime fetched: bash tools/sdl12.sh " TORVANEL_BUILD_DIR
                          " fetches the one the system lacks";
        if (getenv("TORVANEL_ALL_RUNTIMES") != nullptr)
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    expectnodisplay({{"LD_LIBRARY_PATH", fetched}});
}

// Ready once the title's first picture is in the frame log: a signal mask
// read from /proc would be an emulator's own under qemu-user.
TEST(BuiltProgram, SigtermOnTheTitleScreenLeavesCleanly) {
    support::ScratchDir dir;
    Running r({"--frame-log", "title.log"}, {});
    support::waitlines("title.log", 1);
    kill(r.pid(), SIGTERM);
    auto [status, out, err] = r.finish();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_FALSE(std::filesystem::exists("torvanel.sco")) << "no game, no score file";
    EXPECT_FALSE(support::readlines("title.log").empty()) << "the frame log completed";
}

// Started from a terminal, the program says its keys there once the window
// is open (README's two lines); not when its output goes elsewhere.
TEST(BuiltProgram, StartedFromATerminalItSaysTheKeys) {
    support::ScratchDir dir;
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    // A chroot with /dev bound alone has no /dev/pts: no terminal to start from.
    if (pid < 0 && (errno == ENOENT || errno == ENODEV))
        GTEST_SKIP() << "no pseudo-terminal here (is /dev/pts mounted?)";
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        execl(TORVANEL_PROGRAM, TORVANEL_PROGRAM, (char *)nullptr);
        _exit(127);
    }
    std::string said;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (said.find("leaves") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd p{terminal, POLLIN, 0};
        char buf[512];
        ssize_t n = poll(&p, 1, 100) == 1 ? read(terminal, buf, sizeof buf) : 0;
        if (n < 0)
            break;
        said.append(buf, size_t(n));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    EXPECT_NE(said.find("Keys:"), std::string::npos) << said;
    EXPECT_NE(said.find("leaves"), std::string::npos) << said;

    Running r({"--frame-log", "title.log"}, {{"SDL_VIDEODRIVER", "dummy"}});
    support::waitlines("title.log", 1); // the window is open: the keys would be said by now
    kill(r.pid(), SIGTERM);
    EXPECT_EQ(r.finish().out, "") << "not on a pipe";
}

// With a pad attached: a stand-in for joystick 0 that logs every read.
class BuiltProgramWithPad : public ::testing::Test {
  protected:
    support::ScratchDir dir;
    // The fake pad as `pad` sets it up, every read logged.
    support::Environment withpad(const support::Environment &pad) {
        support::Environment environment = {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                                            {"FAKEPAD_LOG", "reads.log"}};
        environment.insert(environment.end(), pad.begin(), pad.end());
        return environment;
    }
    // Runs the program with that pad; returns its status.
    int play(const support::Environment &pad, const std::vector<std::string> &options) {
        auto [status, out, err] = runprogram(options, withpad(pad));
        EXPECT_EQ(err, "");
        return status;
    }
    // The controls read at each poll, in order.
    std::map<int, std::vector<std::string>> reads() {
        std::map<int, std::vector<std::string>> byPoll;
        std::ifstream log("reads.log");
        int poll;
        std::string control;
        while (log >> poll >> control)
            byPoll[poll].push_back(control);
        return byPoll;
    }
};

using namespace padscript;

// The handheld's pad, holding the game's own buttons.
support::Environment handheld(const Script &script) {
    return {{"FAKEPAD_SCRIPT", format(script)}};
}

// A player's own pad: its name, its numbers of buttons, hats and axes, and
// what its controls do poll by poll (joystickscript.h).
support::Environment ownpad(const std::string &name, const std::string &controls,
                            const std::string &raw) {
    return {{"FAKEPAD_NAME", name}, {"FAKEPAD_CONTROLS", controls}, {"FAKEPAD_RAW", raw}};
}

const char XBOX[] = "Microsoft X-Box 360 pad";

// The buttons the game read held at each poll, from a recording.
std::vector<Buttons> recorded(const char *path) {
    replay r;
    std::string error;
    EXPECT_TRUE(loadreplay(path, &r, &error)) << error;
    return fromreplay(r).polllist();
}

TEST_F(BuiltProgramWithPad, EveryPollReadsItsButtonsFromThePadInOrder) {
    using Reads = std::map<int, std::vector<std::string>>;
    const Reads byNumber = {
        {0, {"b8", "b11", "b10"}}, // title
        {1, {"b8"}},               // waiting for START's release
        {2, {"b8"}},               // released
        {3, {"b9", "b15", "b14", "b12", "b13", "b0", "b4", "b11", "b10"}}, // the game's only frame
    };
    // The same buttons in the same order, each read from its controls.
    const Reads byLayout = {
        {0, {"b7", "b5", "b4"}},
        {1, {"b7"}},
        {2, {"b7"}},
        {3, {"b6", "b0", "b3", "h0", "a0", "h0", "a0", "h0", "a1", "h0", "a1", "b5", "b4"}},
    };
    const char *numbers = "2 b8; 1; then b10 b11", *standard = "2 b7; 1; then b4 b5";
    struct Case {
        const char *what;
        std::vector<std::string> options;
        support::Environment pad;
        const Reads &expected;
    } cases[] = {
        {"the handheld's pad, as before", {}, handheld(parse("2 start; 1")), byNumber},
        {"a name with GP2X in any case",
         {},
         ownpad("GamePark gp2x Joystick", "19 0 0", numbers),
         byNumber},
        {"--pad gp2x", {"--pad", "gp2x"}, ownpad(XBOX, "19 1 6", numbers), byNumber},
        {"a standard pad", {}, ownpad(XBOX, "11 1 6", standard), byLayout},
        {"--pad standard", {"--pad", "standard"}, ownpad("GP2X", "19 1 6", standard), byLayout},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--frame-log", "frames.log"});
        EXPECT_EQ(play(c.pad, options), 0);
        EXPECT_EQ(reads(), c.expected);
        EXPECT_EQ(support::readlines("frames.log").size(), 2u) << "the title, then one frame";
    }
}

// Start, thrust both ways with the d-pad and the stick, both bases, the aim
// both ways, a pause, and the shoulders to leave: the game reads what the
// same run on the keys (the game's own buttons) gives it, poll for poll.
TEST_F(BuiltProgramWithPad, AWholeRunWithThePlayersOwnPadAndNoKeyboard) {
    Script keys = parse("2; 1 start; 1; 20 up; 20 down; 5 right; 20 up; 5 left; 15 aimup; "
                        "15 aimdown; 2 select; 10; 2 select; 10");
    ASSERT_EQ(play(handheld(keys), {"--record", "keys.rpl", "--frame-log", "keys.log"}), 0);
    std::vector<Buttons> read = recorded("keys.rpl");
    size_t frames = support::readlines("keys.log").size();
    Buttons everything = 0;
    for (Buttons poll : read)
        everything |= poll;
    ASSERT_EQ(everything, UP | DOWN | START | SELECT | L | R | LEFT | RIGHT | AIMUP | AIMDOWN);

    const char *database =
        "050000004c050000cc09000000810000,PS4 Controller,a:b0,b:b1,back:b8,dpdown:h0.4,"
        "dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b11,"
        "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,"
        "rightx:a3,righty:a4,start:b9,x:b3,y:b2,platform:Linux,";
    const char *padfile = "# my SNES-style pad, d-pad on axes\n\n"
                          "03000000790000001100000010010000,Retrolink SNES Controller,a:b2,"
                          "b:b1,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,"
                          "leftshoulder:b4,rightshoulder:b5,start:b9,x:b3,y:b0,platform:Linux,\n";
    struct Case {
        const char *what;
        std::vector<std::string> options;
        const char *file;
        support::Environment pad;
    } cases[] = {
        {"the default layout",
         {},
         nullptr,
         ownpad(XBOX, "11 1 6",
                "2; 1 b7; 1; 10 h0.1; 10 a1=-32768; 10 h0.4; 10 a1=20000; 5 h0.2; "
                "20 a1=-20000; 5 a0=-30000; 15 b3; 15 b0; 2 b6; 10; 2 b6; 10; then b4 b5")},
        {"the default layout, d-pad as axes 6 and 7",
         {},
         nullptr,
         ownpad(XBOX, "11 0 8",
                "2; 1 b7; 1; 20 a7=-32767; 20 a7=32767; 5 a6=32767; 20 a1=-32768; 5 a6=-32767; "
                "15 b3; 15 b0; 2 b6; 10; 2 b6; 10; then b4 b5")},
        {"a line from the controller database",
         {"--pad-map", database},
         nullptr,
         ownpad("Sony Interactive Entertainment Wireless Controller", "13 1 6",
                "2; 1 b9; 1; 20 h0.1; 20 h0.4; 5 a0=32767; 20 a1=-32768; 5 h0.8; 15 b2; "
                "15 b0; 2 b8; 10; 2 b8; 10; then b4 b5")},
        {"torvanel.pad",
         {},
         padfile,
         ownpad("USB Gamepad ", "10 0 2",
                "2; 1 b9; 1; 20 a1=-32768; 20 a1=32767; 5 a0=32767; 20 a1=-32768; "
                "5 a0=-32768; 15 b0; 15 b2; 2 b8; 10; 2 b8; 10; then b4 b5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file)
            std::ofstream("torvanel.pad") << c.file;
        std::filesystem::remove("torvanel.sco");
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--record", "pad.rpl", "--frame-log", "pad.log"});
        ASSERT_EQ(play(c.pad, options), 0) << "left with the shoulders";
        EXPECT_EQ(recorded("pad.rpl"), read);
        EXPECT_EQ(support::readlines("pad.log").size(), frames);
        std::filesystem::remove("torvanel.pad");
    }
}

// Every pad the game knows, on its Linux driver's numbering and with no
// mapping: each of its 14 controls does what it does on an Xbox pad, and
// the game reads the same as the same run on the game's own buttons.
TEST_F(BuiltProgramWithPad, EveryKnownPadPlaysWithoutAMapping) {
    Script keys = parse("2; 1 start; 1; 10 up; 10 up; 10 down; 10 down; 5 right; 5 left; "
                        "5 right; 5 left; 15 aimup; 15 aimdown; 2 select; 10; 2 select; 10; "
                        "3 L; 3 R");
    ASSERT_EQ(play(handheld(keys), {"--record", "keys.rpl"}), 0);
    std::vector<Buttons> read = recorded("keys.rpl");

    struct Numbering {
        const char *what, *name, *controls;
        int start, back, a, y, l, r;
        const char *up, *down, *left, *right; // the d-pad
    } pads[] = {
        {"Xbox 360 (xpad)", XBOX, "11 1 6", 7, 6, 0, 3, 4, 5, "h0.1", "h0.4", "h0.8", "h0.2"},
        {"Xbox Series, its Share counted by SDL2", "Microsoft Xbox Series S|X Controller", "12 1 6",
         7, 6, 0, 3, 4, 5, "h0.1", "h0.4", "h0.8", "h0.2"},
        {"Xbox 360, the joystick interface", XBOX, "11 0 8", 7, 6, 0, 3, 4, 5, "a7=-32767",
         "a7=32767", "a6=-32767", "a6=32767"},
        {"PlayStation 4 (hid-sony)", "Sony Interactive Entertainment Wireless Controller", "13 1 6",
         9, 8, 0, 2, 4, 5, "h0.1", "h0.4", "h0.8", "h0.2"},
        {"PlayStation 4 over Bluetooth", "Wireless Controller", "13 1 6", 9, 8, 0, 2, 4, 5, "h0.1",
         "h0.4", "h0.8", "h0.2"},
        {"PlayStation 4, the joystick interface", "Sony Computer Entertainment Wireless Controller",
         "13 0 8", 9, 8, 0, 2, 4, 5, "a7=-32767", "a7=32767", "a6=-32767", "a6=32767"},
        {"PlayStation 5 (hid-playstation)",
         "Sony Interactive Entertainment DualSense Wireless Controller", "13 1 6", 9, 8, 0, 2, 4, 5,
         "h0.1", "h0.4", "h0.8", "h0.2"},
        {"Switch Pro (hid-nintendo)", "Nintendo Switch Pro Controller", "14 1 4", 10, 9, 0, 2, 5, 6,
         "h0.1", "h0.4", "h0.8", "h0.2"},
        {"Switch Pro, the joystick interface", "Nintendo Switch Pro Controller", "14 0 6", 10, 9, 0,
         2, 5, 6, "a5=-32767", "a5=32767", "a4=-32767", "a4=32767"},
        {"a pad presenting as a Switch Pro", "Pro Controller", "14 1 4", 10, 9, 0, 2, 5, 6, "h0.1",
         "h0.4", "h0.8", "h0.2"},
        {"SDL2's numbering, through sdl12-compat", "PS4 Controller", "16 0 6", 6, 4, 0, 3, 9, 10,
         "b11", "b12", "b13", "b14"},
    };
    for (const Numbering &p : pads) {
        SCOPED_TRACE(p.what);
        std::string raw = fakecontrols::everycontrol(p);
        std::filesystem::remove("torvanel.sco");
        ASSERT_EQ(play(ownpad(p.name, p.controls, raw), {"--record", "pad.rpl"}), 0)
            << "left with the shoulders";
        EXPECT_EQ(recorded("pad.rpl"), read);
    }
}

// A pad the game does not know is read as an Xbox pad, and the player is
// told once how to give it a mapping; a layout chosen by the player, or a
// known pad's name with counts that do not fit, is said nothing about.
TEST_F(BuiltProgramWithPad, AnUnknownPadIsSaidInOneLine) {
    struct Case {
        const char *name, *controls;
        std::vector<std::string> options;
        const char *said;
    } cases[] = {
        {"USB Gamepad",
         "12 1 4",
         {},
         "torvanel: the pad \"USB Gamepad\" (12 buttons, 4 axes, 1 hat) is not one the game "
         "knows: read as an Xbox pad. Give it a mapping with --pad-map or torvanel.pad; "
         "torvanel --pads shows its controls\n"},
        {"Wireless Controller",
         "17 0 4",
         {},
         "torvanel: the pad \"Wireless Controller\" (17 buttons, 4 axes, 0 hats) is not one "
         "the game knows: read as an Xbox pad. Give it a mapping with --pad-map or "
         "torvanel.pad; torvanel --pads shows its controls\n"},
        {"USB Gamepad", "12 1 4", {"--pad", "standard"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--record", "pad.rpl"});
        auto [status, out, err] =
            runprogram(options, withpad(ownpad(c.name, c.controls, "1; 1 b7; 1; then b4 b5")));
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(err, c.said);
    }
    // --pad switch reads a pad of any name by the Switch's numbers.
    auto [status, out, err] =
        runprogram({"--pad", "switch", "--record", "pad.rpl"},
                   withpad(ownpad("USB Gamepad", "14 1 4", "1; 1 b10; 1; then b5 b6")));
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(recorded("pad.rpl"), (std::vector<Buttons>{0, START, 0, EXIT}));
}

// --pads names each pad, its counts and how the game reads it, then each
// control as it is pressed, until it is stopped; it needs no display.
TEST_F(BuiltProgramWithPad, PadsListsThePadAndItsControlsAsPressed) {
    const char *raw = "1 a2=-32768; 2 b9 a2=-32768; 2 h0.1 a2=-32768; 1 h0.3 a2=-32768; "
                      "2 a1=-30000 a2=-32768; 2 a2=32767; then";
    struct Case {
        std::vector<std::string> options;
        const char *file, *how;
    } cases[] = {
        {{}, nullptr, "read as a PlayStation 4 or 5 pad (hid-sony, hid-playstation)"},
        {{"--pad-map", "a:b1,start:b3"}, nullptr, "read by the layout chosen in --pad-map"},
        {{}, "a:b1\n", "read by the layout chosen in torvanel.pad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        if (c.file)
            std::ofstream("torvanel.pad") << c.file;
        support::Environment pad =
            withpad(ownpad("Sony Interactive Entertainment Wireless Controller", "13 1 6", raw));
        pad.push_back({"FAKEPAD_RAISE", "14," + std::to_string(SIGTERM)});
        std::vector<std::string> options = c.options;
        options.insert(options.begin(), "--pads");
        auto [status, out, err] =
            runprogram(options, pad, {"/usr/bin/env", "-u", "DISPLAY", "-u", "SDL_VIDEODRIVER"});
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, std::string("pad 0: \"Sony Interactive Entertainment Wireless "
                                   "Controller\", 13 buttons, 6 axes, 1 hat\n       ") +
                           c.how +
                           "\nPress the pads' controls to see their names in a mapping (b3: "
                           "button 3, h0.1: hat 0 up,\n-a1: axis 1's negative half). Ctrl+C "
                           "ends.\npad 0: b9\npad 0: h0.1\npad 0: h0.2\npad 0: -a1\npad 0: "
                           "+a2\n");
        std::filesystem::remove("torvanel.pad");
    }
}

// What the game reads at each poll of a game, for one pad's controls.
TEST_F(BuiltProgramWithPad, WhatThePadsControlsHoldPollByPoll) {
    const std::string Z = "12000", Z1 = "12001"; // the dead zone's edge
    struct Case {
        const char *what;
        std::string controls;
        std::vector<Buttons> polls; // from the game's first frame on
    } cases[] = {
        {"the dead zone's edges",
         "1 a1=-" + Z + "; 1 a1=-" + Z1 + "; 1 a1=" + Z + "; 1 a1=" + Z1 + "; 1 a0=-" + Z1 +
             "; 1 a0=" + Z1,
         {0, UP, 0, DOWN, LEFT, RIGHT}},
        {"d-pad and stick at once",
         "1 h0.1 a1=-30000; 1 h0.1 a1=30000; 1 h0.9 a0=30000",
         {UP, UP | DOWN, UP | LEFT | RIGHT}},
        {"a stick let go into the dead zone",
         "3 a1=-30000; 1 a1=-5000; 1 a1=-12000; 1",
         {UP, UP, UP, 0, 0, 0}},
        {"taps between polls",
         "1 tap:b3; 1; 1 tap:h0.4; 1 tap:a0=30000; 1 tap:a0=9000; 1",
         {AIMUP, 0, DOWN, RIGHT, 0, 0}},
        {"one shoulder alone, then both", "30 b4; 30 b5; 1 b4 b5; 5",
         [] {
             std::vector<Buttons> p(30, L);
             p.insert(p.end(), 30, R);
             p.push_back(L | R); // the game ends there
             return p;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(play(ownpad(XBOX, "11 1 6", "1; 1 tap:b7; 1; " + c.controls + "; then b4 b5"),
                       {"--record", "run.rpl"}),
                  0);
        std::vector<Buttons> expected = {0, START, 0}; // started by a tap
        expected.insert(expected.end(), c.polls.begin(), c.polls.end());
        if (expected.back() != EXIT)
            expected.push_back(EXIT);
        EXPECT_EQ(recorded("run.rpl"), expected);
    }
}

// A pad with fewer controls than its mapping names: what it lacks is never
// read and never held.
TEST_F(BuiltProgramWithPad, ControlsThePadLacksAreNeverHeld) {
    ASSERT_EQ(play(ownpad("Tiny pad", "4 0 1", "1 b3; 1; 5 h0.1 a1=-30000 b9; then b0 b1"),
                   {"--record", "run.rpl", "--pad-map",
                    "start:b3,leftshoulder:b0,rightshoulder:b1,dpup:h0.1,lefty:a1,y:b9"}),
              0);
    std::vector<Buttons> expected = {START, 0, 0, 0, 0, 0, 0, EXIT};
    EXPECT_EQ(recorded("run.rpl"), expected);
    for (const auto &[poll, controls] : reads())
        for (const std::string &control : controls)
            EXPECT_TRUE(control == "b0" || control == "b1" || control == "b3")
                << control << " read at poll " << poll;
}

// A mapping that cannot be read stops the program before any file is made.
TEST(BuiltProgram, AMalformedPadMappingIsRefusedWithStatus2) {
    struct Case {
        std::vector<std::string> options;
        std::optional<std::string> file;
        const char *error;
    } cases[] = {
        {{"--pad-map", "a:b0,dpup:x3"},
         std::nullopt,
         "torvanel: --pad-map: \"dpup:x3\" is not a button, hat or axis\n"},
        {{},
         "a:b0,dpup:h0.0\n",
         "torvanel: torvanel.pad: \"dpup:h0.0\" is not a button, hat or axis\n"},
        {{},
         "# two pads\na:b0\n\ny:b3\n",
         "torvanel: torvanel.pad: line 4 is a second mapping (one pad, one line)\n"},
        {{}, "# nothing yet\n", "torvanel: torvanel.pad: holds no mapping\n"},
        {{},
         "\xef\xbb\xbf"
         "dpup:x3\n",
         "torvanel: torvanel.pad: \"dpup:x3\" is not a button, hat or axis\n"},
        {{},
         "leftshoulder:b4,rightshoulder:b5" + std::string(65536, '\n'),
         "torvanel: torvanel.pad: is over 65536 bytes, the most a mapping file may hold\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        support::ScratchDir dir;
        if (c.file)
            std::ofstream("torvanel.pad") << *c.file;
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--record", "run.rpl", "--frame-log", "frames.log"});
        auto [status, out, err] = runprogram(options);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, c.error);
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator("."))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        std::vector<std::string> before = {"torvanel.ttf"};
        if (c.file)
            before.insert(before.begin(), "torvanel.pad");
        EXPECT_EQ(left, before) << "no file made";
    }
    // A layout chosen on the command line leaves the file unread.
    for (std::vector<std::string> options : {std::vector<std::string>{"--pad", "gp2x"},
                                             {"--pad", "standard"},
                                             {"--pad-map", "leftshoulder:b4,rightshoulder:b5"}}) {
        support::ScratchDir dir;
        std::ofstream("torvanel.pad") << "dpup:x3\n";
        auto [status, out, err] =
            runprogram(options, {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                                 {"FAKEPAD_SCRIPT", format(parse("then L R"))},
                                 {"FAKEPAD_RAW", "then b4 b5"}});
        EXPECT_EQ(status, 0) << options[0] << ": " << err;
    }
    // A byte-order mark before the mapping, as some editors write one.
    support::ScratchDir dir;
    std::ofstream("torvanel.pad") << "\xef\xbb\xbfleftshoulder:b1,rightshoulder:b2\n";
    auto [status, out, err] = runprogram({}, {{"LD_PRELOAD", TORVANEL_FAKEPAD},
                                              {"FAKEPAD_NAME", "Some pad"},
                                              {"FAKEPAD_CONTROLS", "6 0 0"},
                                              {"FAKEPAD_RAW", "then b1 b2"}});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
}

// The recording keeps what the game read from the pad.
TEST_F(BuiltProgramWithPad, ARecordedRunWithThePadPlaysBackTheSame) {
    Script polls = parse("1 start; 1");
    for (int i = 0; i < 300; i++)
        polls.add(1, (i % 60 < 30 ? UP : DOWN) | (i % 90 < 45 ? AIMUP : AIMDOWN) |
                         (i % 120 < 60 ? LEFT : RIGHT));
    ASSERT_EQ(play(handheld(polls), {"--record", "run.rpl", "--frame-log", "live.log"}), 0);
    std::filesystem::remove("torvanel.sco"); // both runs start from the same best score
    // The pad is still there, holding other buttons, and a mapping file
    // that would be refused: a replay looks at neither.
    std::ofstream("torvanel.pad") << "dpup:x3\n";
    std::filesystem::remove("reads.log");
    ASSERT_EQ(play(handheld(parse("then start")),
                   {"--replay", "run.rpl", "--fast", "--frame-log", "again.log"}),
              0);
    std::vector<std::string> live = support::readlines("live.log");
    EXPECT_EQ(live.size(), 302u);
    EXPECT_EQ(support::readlines("again.log"), live);
    EXPECT_TRUE(reads().empty()) << "a replay never reads the pad";
}

// A stop signal with a pad button held: the pad adds nothing from then on,
// so the game's waits for its release end, the run leaves with status 0, and
// its recording plays back the same, score file included.
TEST_F(BuiltProgramWithPad, AStopSignalWithAButtonHeldEndsARunThatPlaysBackTheSame) {
    struct Case {
        const char *what, *script;
        int waitfor; // the poll to reach before the signal
        int sig;
    } cases[] = {
        {"START held on the title", "then start", 3, SIGTERM},
        {"in play", "1 start; then none", 30, SIGINT},
        {"SELECT held in the pause", "1 start; 10; then select", 14, SIGHUP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("torvanel.sco");
        std::filesystem::remove("reads.log");
        Running game({"--record", "run.rpl", "--frame-log", "live.log"},
                     withpad(handheld(parse(c.script))));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((reads().empty() || reads().rbegin()->first < c.waitfor) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(game.pid(), c.sig);
        auto [status, out, err] = game.finish();
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");

        replay recorded;
        std::string error;
        ASSERT_TRUE(loadreplay("run.rpl", &recorded, &error)) << error;
        EXPECT_EQ(recorded.runs.back().state, EXIT) << "the chord alone, nothing from the pad";
        std::vector<unsigned char> score = support::readfile("torvanel.sco");
        std::filesystem::remove("torvanel.sco");
        Outcome again = runprogram({"--replay", "run.rpl", "--fast", "--frame-log", "again.log"});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(support::readlines("again.log"), support::readlines("live.log"));
        EXPECT_EQ(support::readfile("torvanel.sco"), score);
    }
}

} // namespace
