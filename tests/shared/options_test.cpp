// The desktop's command line: what is accepted, and the one-line refusals.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the copied strings may be read for text once parse() has returned, because the pointers in
// opts refer to arguments that are gone by then. The numbers and flags in opts are plain values
// and stay good.
struct Parsed {
    optionsresult result;
    options opts;
    std::string error;
    // The strings the options point into, copied before argv goes.
    std::string record, replay, framelog, padmap;
};

// Runs one command line through parseoptions as main would. An option that was not given and one
// whose text is empty both come back as "", so a test that must tell them apart cannot use the
// copies.
Parsed parse(std::vector<std::string> args) {
    // The program's name goes in before any address is taken: inserting later would move the
    // strings and leave argv pointing at the old ones.
    args.insert(args.begin(), "torvanel");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // The closing null follows the last argument as in main's argv, and it is not counted, since
    // the count passed is args.size().
    argv.push_back(nullptr);
    Parsed p;
    p.result = parseoptions(static_cast<int>(args.size()), argv.data(), &p.opts, &p.error);
    // After a refusal the option pointers are not looked at, and the copies stay empty.
    if (p.result != OPTIONS_BAD) {
        p.record = p.opts.record ? p.opts.record : "";
        p.replay = p.opts.replay ? p.opts.replay : "";
        p.framelog = p.opts.framelog ? p.opts.framelog : "";
        p.padmap = p.opts.padmap ? p.opts.padmap : "";
    }
    return p;
}

// Labels a failing case in the trace. Nothing is quoted, so an empty argument shows only as an
// extra space.
std::string commandline(const std::vector<std::string> &args) {
    std::string line;
    for (const std::string &a : args)
        line += a + " ";
    return line;
}

TEST(Options, NoneMeansThePlainGame) {
    Parsed p = parse({});
    ASSERT_EQ(p.result, OPTIONS_RUN);
    EXPECT_EQ(p.opts.scale, 1) << "the plain 320x240 window unless asked";
    EXPECT_FALSE(p.opts.scalegiven) << "the settings or the window as it was left decide";
    EXPECT_FALSE(p.opts.fullscreen);
    EXPECT_FALSE(p.opts.window);
    EXPECT_EQ(p.opts.firstscale, -1);
    // firstscale has three kinds of value: -1 when the option is absent, 0 for "auto", otherwise
    // the number itself. It is kept apart from scale, so giving it leaves scalegiven false.
    EXPECT_EQ(parse({"--default-scale", "auto"}).opts.firstscale, 0);
    EXPECT_EQ(parse({"--default-scale=3"}).opts.firstscale, 3);
    EXPECT_FALSE(parse({"--default-scale=3"}).opts.scalegiven);
    EXPECT_FALSE(p.opts.fast);
    EXPECT_EQ(p.record, "");
    EXPECT_EQ(p.replay, "");
    EXPECT_EQ(p.framelog, "");
    EXPECT_EQ(p.opts.pad, PADLAYOUT_AUTO) << "the joystick's name decides";
    EXPECT_EQ(p.padmap, "");
}

// A map does not choose a layout, so pad stays PADLAYOUT_AUTO in the last two rows. The last one
// uses '=' to carry a value that itself begins with a dash.
TEST(Options, PadChoices) {
    struct Case {
        std::vector<std::string> args;
        int pad;
        const char *padmap;
    } cases[] = {
        {{"--pad", "gp2x"}, PADLAYOUT_GP2X, ""},
        {{"--pad=standard"}, PADLAYOUT_STANDARD, ""},
        {{"--pad", "playstation"}, PADLAYOUT_PLAYSTATION, ""},
        {{"--pad", "switch"}, PADLAYOUT_SWITCH, ""},
        {{"--pad-map", "a:b0,y:b3"}, PADLAYOUT_AUTO, "a:b0,y:b3"},
        {{"--pad-map=-leftx:b13"}, PADLAYOUT_AUTO, "-leftx:b13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(commandline(c.args));
        Parsed p = parse(c.args);
        ASSERT_EQ(p.result, OPTIONS_RUN) << p.error;
        EXPECT_EQ(p.opts.pad, c.pad);
        EXPECT_EQ(p.padmap, c.padmap);
    }
}

// "auto" is stored as scale 0, while leaving the option out gives 1. The two rows with --fast and
// --replay swapped show that the need for a replay is judged over the whole line, not at the
// moment --fast is met.
TEST(Options, GoodCommandLines) {
    struct Case {
        std::vector<std::string> args;
        int scale, fullscreen, fast;
        const char *record, *replay, *framelog;
    } cases[] = {
        {{"--scale", "1"}, 1, 0, 0, nullptr, nullptr, nullptr},
        {{"--scale", "8"}, 8, 0, 0, nullptr, nullptr, nullptr},
        {{"--scale=3"}, 3, 0, 0, nullptr, nullptr, nullptr},
        {{"--scale", "auto"}, 0, 0, 0, nullptr, nullptr, nullptr},
        {{"--fullscreen", "--scale", "2"}, 2, 1, 0, nullptr, nullptr, nullptr},
        {{"--record", "run.rpl"}, 1, 0, 0, "run.rpl", nullptr, nullptr},
        {{"--record=-odd name"}, 1, 0, 0, "-odd name", nullptr, nullptr},
        {{"--replay", "run.rpl", "--fast"}, 1, 0, 1, nullptr, "run.rpl", nullptr},
        {{"--fast", "--replay", "run.rpl"}, 1, 0, 1, nullptr, "run.rpl", nullptr},
        {{"--frame-log", "f.log", "--replay", "r"}, 1, 0, 0, nullptr, "r", "f.log"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(commandline(c.args));
        Parsed p = parse(c.args);
        ASSERT_EQ(p.result, OPTIONS_RUN) << p.error;
        EXPECT_EQ(p.opts.scale, c.scale);
        EXPECT_EQ(p.opts.fullscreen, c.fullscreen);
        EXPECT_EQ(p.opts.fast, c.fast);
        // A nullptr in a row means the option is absent, which parse() has turned into "".
        EXPECT_EQ(p.record, c.record ? c.record : "");
        EXPECT_EQ(p.replay, c.replay ? c.replay : "");
        EXPECT_EQ(p.framelog, c.framelog ? c.framelog : "");
    }
}

TEST(Options, HelpWinsOverEverythingValid) {
    EXPECT_EQ(parse({"--help"}).result, OPTIONS_HELP);
    EXPECT_EQ(parse({"--scale", "2", "--help"}).result, OPTIONS_HELP);
    // --fast alone is refused for want of --replay, yet beside --help it passes. Rules about
    // combinations give way to help; an unknown option does not.
    EXPECT_EQ(parse({"--fast", "--help"}).result, OPTIONS_HELP);
    // A mistake is still reported, even next to --help.
    EXPECT_EQ(parse({"--help", "--scael"}).result, OPTIONS_BAD);
}

// Both are answered before any folder is made or anything starts.
TEST(Options, VersionAndWhereAreFlagsOfTheirOwn) {
    Parsed none = parse({});
    EXPECT_FALSE(none.opts.version);
    EXPECT_FALSE(none.opts.where);
    // Unlike --help, these come back as OPTIONS_RUN. A caller that looks at the result alone would
    // take them for a game to start, so it has to look at the flags too.
    Parsed version = parse({"--version"});
    ASSERT_EQ(version.result, OPTIONS_RUN);
    EXPECT_TRUE(version.opts.version);
    Parsed where = parse({"--where", "--scale", "2"});
    ASSERT_EQ(where.result, OPTIONS_RUN);
    EXPECT_TRUE(where.opts.where);
    EXPECT_EQ(parse({"--where=yes"}).result, OPTIONS_BAD) << "they take no value";
    EXPECT_TRUE(parse({"--pads"}).opts.pads);
    EXPECT_FALSE(none.opts.pads);
}

// Each row names only a fragment its message must contain. "-1" is taken as a value and refused
// for its range, while "--fast" after --replay counts as a missing value. "02", "2x" and "Auto"
// show that the spelling must be exact, not merely convertible.
TEST(Options, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char *mentions;
    } cases[] = {
        {{"--scale", "0"}, "1 to 8"},
        {{"--scale", "9"}, "1 to 8"},
        {{"--scale", "-1"}, "1 to 8"},
        {{"--scale", "2x"}, "1 to 8"},
        {{"--scale", "02"}, "1 to 8"},
        {{"--scale", "Auto"}, "1 to 8"},
        {{"--replay", "--fast"}, "--replay needs a value"},
        {{"--record", "--fullscreen"}, "--record needs a value"},
        {{"--scales", "2"}, "--scales"},
        {{"--fast"}, "--replay"},
        {{"--record", "a", "--replay", "b"}, "together"},
        {{"-x"}, "-x"},
        {{"game.rpl"}, "game.rpl"},
        {{"--pad", "xbox"}, "\"gp2x\", \"standard\", \"playstation\" or \"switch\""},
        {{"--pad", "GP2X"}, "\"gp2x\", \"standard\""},
        {{"--fullscreen", "--window"}, "together"},
        {{"--default-scale", "9"}, "--default-scale wants a whole number from 1 to 8"},
        {{"--pad", "gp2x", "--pad-map", "a:b0"}, "together"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(commandline(c.args));
        Parsed p = parse(c.args);
        ASSERT_EQ(p.result, OPTIONS_BAD);
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << "one line";
    }
}

// What every row of the table says of its option, for each name it has:
// a value it needs (none, empty or after '='), given twice, or a flag given a
// value; then the texts made from it.
TEST(Options, EveryRowIsReadAsItSays) {
    for (int r = 0; r < OPTIONCOUNT; r++) {
        // The table drives the test, so a new row is checked without a change here as long as its
        // kind is one of those handled below. Rows of kind OPTION_FORM skip the whole body, the
        // help text checks included.
        const optionrow &row = OPTIONROWS[r];
        if (row.kind == OPTION_FORM)
            continue;
        std::string forms = row.forms;
        // Takes the names out of the forms one by one: "--a, --b N" would give "--a", then "--b N"
        // cut at its space to "--b". After the last form `at` becomes npos, which ends the loop.
        for (size_t at = 0; at != std::string::npos;) {
            size_t end = forms.find(", ", at);
            std::string form = forms.substr(at, end == std::string::npos ? end : end - at);
            at = end == std::string::npos ? end : end + 2;
            std::string name = form.substr(0, form.find(' '));
            SCOPED_TRACE(name);
            bool takes =
                row.kind == OPTION_TEXT || row.kind == OPTION_SCALE || row.kind == OPTION_PADLAYOUT;
            // A value that the row's kind accepts, so that a refusal further down can only come
            // from the rule being tested. A new kind that takes a value must be added here and to
            // `takes`.
            std::string good = row.kind == OPTION_SCALE       ? "2"
                               : row.kind == OPTION_PADLAYOUT ? "gp2x"
                                                              : "x";
            if (takes) {
                // The four ways to leave a value out: last on the line, an empty argument, nothing
                // after '=', and another option where the value belongs. All must give the same
                // message.
                for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
                         {name}, {name, ""}, {name + "="}, {name, "--window"}}) {
                    Parsed p = parse(args);
                    EXPECT_EQ(p.result, OPTIONS_BAD) << commandline(args);
                    EXPECT_EQ(p.error, name + " needs a value") << commandline(args);
                }
                EXPECT_EQ(parse({name + "=" + good}).result, OPTIONS_RUN);
            } else {
                Parsed p = parse({name + "=yes"});
                EXPECT_EQ(p.result, OPTIONS_BAD);
                EXPECT_EQ(p.error, "unknown option \"" + name + "=yes\" (try --help)");
            }
            std::vector<std::string> twice = {name};
            if (takes)
                twice.push_back(good);
            // The copy is needed because a vector may not insert a range of its own elements. For
            // --scale the line grows from "--scale 2" to "--scale 2 --scale 2".
            std::vector<std::string> once = twice;
            twice.insert(twice.end(), once.begin(), once.end());
            if (row.kind == OPTION_TEXT && name == "--replay")
                twice.push_back("--fast"); // not alone, for --fast's sake
            Parsed p = parse(twice);
            if (row.once) {
                EXPECT_EQ(p.result, OPTIONS_BAD) << commandline(twice);
                EXPECT_EQ(p.error, name + " given twice");
            } else {
                // Compared with OPTIONS_BAD and not with OPTIONS_RUN, because --help answers
                // OPTIONS_HELP.
                EXPECT_NE(p.result, OPTIONS_BAD) << p.error;
            }
        }
        // The usage must show the forms exactly as the row spells them, indented by two spaces,
        // and no placeholder may be left in the row's text.
        std::string help = optionsusage();
        EXPECT_NE(help.find(std::string("  ") + row.forms), std::string::npos) << row.forms;
        EXPECT_EQ(optiontext(row.doc).find("@MAXSCALE@"), std::string::npos);
    }
}

// At most the desktop's width and 90 % of its height, room left for panels
// and a title bar; at most 8, the largest --scale.
TEST(Options, DefaultScaleIsTheLargestWindowThatFitsWithRoomAround) {
    // For 1920x1080 the width allows 1920 / 320 = 6, but 90 % of the height is 972 rows, and 972 /
    // 240 leaves 4. For 7680x4320 both sides allow more than 8, so the limit decides. The result
    // never drops below 1 here, even for 200x100 or 0x0, where the picture does not fit.
    struct Case {
        int w, h, scale;
    } cases[] = {
        {1920, 1080, 4}, {1920, 1200, 4}, {2560, 1440, 5}, {3840, 2160, 8}, {7680, 4320, 8},
        {2560, 1920, 7}, {2560, 2134, 8}, // 1920 rows need 2134
        {2559, 4320, 7}, {1280, 1067, 4}, // 960 rows need 1067: 90 % of 1066 is 959.4
        {1280, 1066, 3}, {1279, 1440, 3}, {1280, 1024, 3}, {1600, 900, 3},  {1440, 900, 3},
        {1366, 768, 2},  {1024, 768, 2},  {1280, 720, 2},  {1280, 800, 3},  {800, 600, 2},
        {960, 534, 2},   {960, 533, 1},   {639, 1080, 1},  {640, 480, 1},   {320, 240, 1},
        {200, 100, 1},   {0, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultscale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

} // namespace
