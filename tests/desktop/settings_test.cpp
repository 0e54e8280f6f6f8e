// torvanel.conf: what each line sets, and the one-line refusal of each thing
// it cannot take, naming the file and the line.
#include "events.h"
#include "keys.h"
#include "options.h"
#include "settings.h"
#include "state.h"

#include <gtest/gtest.h>

#include "printable.h"
#include "support.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

// EXPECT rather than ASSERT, as gtest's fatal assertions work only in functions returning void.
// After a refused text the caller still gets s and its own checks run too.
settings parsed(const std::string &text) {
    settings s;
    std::string error;
    EXPECT_TRUE(parsesettings(text, "torvanel.conf", &s, &error)) << error;
    return s;
}

TEST(Settings, NoneLeavesEveryDefault) {
    // A comment, an empty line and a line of blanks all set nothing.
    settings s = parsed("# nothing yet\n\n   \n");
    for (int r = 0; r < ROLES; r++) {
        Keys defaults;
        // A role's default keys end at the first null or after MAXKEYS entries, so both limits are
        // tested, the count first to stay inside the array.
        for (int k = 0; k < MAXKEYS && CONTROLS[r].keys[k]; k++)
            defaults.push_back(CONTROLS[r].keys[k]);
        EXPECT_EQ(keysof(s, r), defaults) << CONTROLS[r].name;
    }
    // UNSET is kept apart from real values: "scale = auto" gives 0 and "fullscreen = no" gives 0
    // as well.
    EXPECT_EQ(s.scale, UNSET);
    EXPECT_EQ(s.fullscreen, UNSET);
    EXPECT_EQ(s.pad, PADLAYOUT_AUTO);
    EXPECT_EQ(s.padmap, "");
}

// Every role rebound at once, AZERTY-style, each to keys no other role has.
TEST(Settings, EveryRoleTakesItsOwnKeys) {
    // Several keys here are another role's default: z aims down and a aims up until rebound, yet z
    // now thrusts up and w aims down. This passes only because all roles are judged together.
    // Blanks around names, "=" and commas are dropped.
    const char *text = "keys.up = z\n"
                       "keys.down = s\n"
                       "keys.left = q, [4]\n"
                       "keys.right = d, [6]\n"
                       "keys.aimup = a\n"
                       "keys.aimdown = w\n"
                       "  keys.start=space , return,enter  \n"
                       "keys.select = p, pause\n"
                       "keys.l = left shift, comma\n"
                       "keys.r = right shift, .\n"
                       "keys.leave = escape, f10\n"
                       "keys.fullscreen = f11, alt+return\n"
                       "keys.screenshot = print screen\n";
    settings s = parsed(text);
    // Indexed by role, so the order must follow CONTROLS. The comma key is written "comma" in the
    // file, where a bare comma separates keys, but keysof gives it back as ",".
    const Keys expected[ROLES] = {
        {"z"},
        {"s"},
        {"q", "[4]"},
        {"d", "[6]"},
        {"a"},
        {"w"},
        {"space", "return", "enter"},
        {"p", "pause"},
        {"left shift", ","},
        {"right shift", "."},
        {"escape", "f10"},
        {"f11", "alt+return"},
        {"print screen"},
    };
    for (int r = 0; r < ROLES; r++)
        EXPECT_EQ(keysof(s, r), expected[r]) << CONTROLS[r].name;
}

TEST(Settings, TheWindowAndThePad) {
    // Each case names only some settings and checks that the others keep their defaults. Also
    // covered are a last line with no newline, a line ending in CR LF, and a pad-map value whose
    // own commas, even the trailing one, are kept.
    struct Case {
        const char *text;
        int scale, fullscreen, pad;
        const char *padmap;
    } cases[] = {
        {"scale = 3\n", 3, UNSET, PADLAYOUT_AUTO, ""},
        {"scale = auto\nfullscreen = yes\n", 0, 1, PADLAYOUT_AUTO, ""},
        {"scale = 8\nfullscreen = no", 8, 0, PADLAYOUT_AUTO, ""},
        {"fullscreen = true\npad = switch\n", UNSET, 1, PADLAYOUT_SWITCH, ""},
        {"pad = playstation\r\n", UNSET, UNSET, PADLAYOUT_PLAYSTATION, ""},
        {"pad = auto\n", UNSET, UNSET, PADLAYOUT_AUTO, ""},
        {"pad-map = 0300,Some Pad,a:b1,start:b9,platform:Linux,\n", UNSET, UNSET, PADLAYOUT_AUTO,
         "0300,Some Pad,a:b1,start:b9,platform:Linux,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        settings s = parsed(c.text);
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(s.pad, c.pad);
        EXPECT_EQ(s.padmap, c.padmap);
    }
}

// Swapping two roles' keys is no clash: only what is bound at the end counts.
TEST(Settings, KeysMayMoveBetweenRoles) {
    // By default Return starts and P selects. After the first line alone P would belong to both
    // roles, so a clash check made line by line would refuse this file.
    settings s = parsed("keys.start = p\nkeys.select = return\n");
    EXPECT_EQ(keysof(s, ROLE_START), Keys{"p"});
    EXPECT_EQ(keysof(s, ROLE_SELECT), Keys{"return"});
    // Alt+Return is not Return.
    s = parsed("keys.start = return\nkeys.fullscreen = alt+return\n");
    EXPECT_EQ(keysof(s, ROLE_FULLSCREEN), Keys{"alt+return"});
}

TEST(Settings, WhatCannotBeTakenIsRefusedInOneLine) {
    // The number in a message is that of the offending line, counting comments and empty lines. A
    // clash is reported at a line that set the key, and "(by default)" tells the player that the
    // other role's key is not in the file. The pad and pad-map conflict concerns two lines, so it
    // names the file alone.
    struct Case {
        const char *text, *error;
    } cases[] = {
        {"jump = space\n",
         "torvanel.conf:1: \"jump\" is no setting (keys.NAME, scale, fullscreen, pad, pad-map: "
         "see torvanel --help)"},
        {"# mine\nkeys.jump = space\n",
         "torvanel.conf:2: \"keys.jump\" is no control: keys. takes up, down, left, right, aimup, "
         "aimdown, start, select, l, r, leave, fullscreen, screenshot"},
        {"keys.start = spacebar\n",
         "torvanel.conf:1: \"spacebar\" is not a key's name (see torvanel --help for some)"},
        {"keys.start = Space\n",
         "torvanel.conf:1: \"Space\" is not a key's name (see torvanel --help for some)"},
        {"keys.start = space,\n",
         "torvanel.conf:1: a key name is missing (the comma key is \"comma\")"},
        {"keys.start = alt+s\n",
         "torvanel.conf:1: \"alt+s\": a game button's key is held alone, without alt+"},
        {"keys.up = w, w\n", "torvanel.conf:1: \"w\" is named twice"},
        {"keys.up = a, b, c, d, e, f, g, h, i\n", "torvanel.conf:1: at most 8 keys a control"},
        {"keys.start = p\n",
         "torvanel.conf:1: \"p\" is already keys.select's key (by default): give keys.select "
         "another"},
        {"keys.up = w\n\nkeys.aimup = a, w\n", "torvanel.conf:3: \"w\" is already keys.up's key"},
        {"keys.screenshot = escape\n",
         "torvanel.conf:1: \"escape\" is already keys.leave's key (by default): give keys.leave "
         "another"},
        {"keys.fullscreen = return\n",
         "torvanel.conf:1: \"return\" is already keys.start's key (by default): give keys.start "
         "another"},
        {"scale = 9\n", "torvanel.conf:1: scale wants a whole number from 1 to 8 or \"auto\", "
                        "not \"9\""},
        {"scale = 02\n", "torvanel.conf:1: scale wants a whole number from 1 to 8 or \"auto\", "
                         "not \"02\""},
        {"scale = 3x\n", "torvanel.conf:1: scale wants a whole number from 1 to 8 or \"auto\", "
                         "not \"3x\""},
        {"fullscreen = maybe\n", "torvanel.conf:1: fullscreen wants \"yes\" or \"no\", not "
                                 "\"maybe\""},
        {"pad = xbox\n", "torvanel.conf:1: pad wants \"auto\", \"gp2x\", \"standard\", "
                         "\"playstation\" or \"switch\", not \"xbox\""},
        {"pad-map = dpup:x3\n",
         "torvanel.conf:1: pad-map: \"dpup:x3\" is not a button, hat or axis"},
        {"pad = switch\npad-map = a:b0\n", "torvanel.conf: pad and pad-map cannot both be set"},
        {"fullscreen\n", "torvanel.conf:1: \"fullscreen\" is not \"name = value\""},
        {"scale =\n", "torvanel.conf:1: scale has no value"},
        {"scale = 2\nfullscreen = no\nscale = 3\n",
         "torvanel.conf:3: scale is set a second time (line 1)"},
        {"\xef\xbb\xbfscale = 9\n", "torvanel.conf:1: scale wants a whole number from 1 to 8 or "
                                    "\"auto\", not \"9\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        settings s;
        std::string error;
        EXPECT_FALSE(parsesettings(c.text, "torvanel.conf", &s, &error));
        // The whole message is compared, so any change of wording in the parser has to be made
        // here too.
        EXPECT_EQ(error, c.error);
    }
}

// A binary file's first line is echoed only in part, its control bytes
// escaped; a byte-order mark an editor put first is skipped.
TEST(Settings, ARefusalQuotesOnlyAShortPieceOfTheLine) {
    // The literal is split after \x7f because a hex escape takes in all the hex digits that
    // follow, and E is one.
    std::string binary = "\x7f"
                         "ELF\x02\x01\x01" +
                         std::string(60000, '\x01');
    settings s;
    std::string error;
    EXPECT_FALSE(parsesettings(binary + "\n", "torvanel.conf", &s, &error));
    // The quoted piece is 40 bytes long: 7 from the header (\x7f, E, L, F, \x02, \x01, \x01) and
    // 33 of the 60000 that follow. The parser's message holds the raw bytes; printable turns them
    // into visible escapes.
    EXPECT_EQ(
        printable(error), "torvanel.conf:1: \"\\x7fELF\\x02\\x01\\x01" + [] {
            std::string ones;
            for (int i = 0; i < 33; i++)
                ones += "\\x01";
            return ones;
        }() + "...\" is not \"name = value\"");
    // The same settings object is used again after a refusal, and the byte-order mark must not
    // stop "#" from opening a comment.
    EXPECT_TRUE(parsesettings("\xef\xbb\xbf# mine\nscale = 2\n", "torvanel.conf", &s, &error))
        << error;
    EXPECT_EQ(s.scale, 2);
}

// The window's state and the settings by the game's one rule: another
// user's link in a shared folder is neither written through nor read.
TEST(WindowState, AnotherUsersLinkIsNeitherWrittenThroughNorRead) {
    // Giving a link to another user takes root, so an ordinary run skips this test.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to plant another user's link";
    support::ScratchDir dir(false);
    // World-writable with the sticky bit, the mode /tmp usually has.
    std::filesystem::permissions(".", std::filesystem::perms(01777));
    // The text is valid as window state, so reading through the link would give a width of 640
    // instead of 0, and writing through it would change the text.
    std::ofstream("notes.txt") << "window = 640x480\nfullscreen = yes\n";
    for (const char *name : {"torvanel.state", "torvanel.conf"}) {
        std::filesystem::create_symlink("notes.txt", name);
        // lchown changes the owner of the link itself, where chown would follow it to notes.txt.
        ASSERT_EQ(lchown(name, 12345, 12345), 0);
    }
    windowstate kept;
    loadstate("torvanel.state", &kept);
    EXPECT_EQ(kept.width, 0) << "read through the link";
    windowstate now = {800, 600, 0};
    // Captures only what savestate prints. A refused save returns 0 and warns, and the program
    // goes on, whereas refused settings end it with status 2 below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(savestate("torvanel.state", now), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "torvanel: the window's size is not kept: cannot write torvanel.state: "
              "torvanel.state: a link another user (uid 12345) made; not followed\n");
    EXPECT_EQ(support::readtext("notes.txt"), "window = 640x480\nfullscreen = yes\n");
    settings s;
    // readsettings exits, so gtest runs it in a child process and matches the child's stderr. The
    // pattern is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(readsettings("torvanel.conf", &s), testing::ExitedWithCode(2),
                "torvanel.conf: a link another user \\(uid 12345\\) made; not followed");
    // Just notes.txt and the two links remain: the refused save left no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              3);
}

TEST(WindowState, WhatTheGameWroteComesBack) {
    // Written and parsed in memory, with no file involved.
    windowstate s = {1000, 760, 1}, back;
    parsestate(formatstate(s), &back);
    EXPECT_EQ(back.width, 1000);
    EXPECT_EQ(back.height, 760);
    EXPECT_EQ(back.fullscreen, 1);
    // Whatever it cannot read is not kept.
    for (const char *text : {"", "window = 0x240\n", "window = 640x\n", "window = 640x480x2\n",
                             "window = -640x480\n", "window = 99999x480\n", "garbage\n"}) {
        // back still holds 1000x760 and fullscreen from the round trip when the empty text is
        // parsed, so the zeros show that parsestate resets its output rather than leaving old
        // values in place.
        parsestate(text, &back);
        EXPECT_EQ(back.width, 0) << text;
        EXPECT_EQ(back.fullscreen, 0) << text;
    }
}

// The two lines a player started from a terminal reads, the settings' keys
// in them.
TEST(KeyLabels, TheKeysSaidAtStartAreThePlayers) {
    // Without rebinding, the summary shows the default keys, so changing a default in CONTROLS can
    // change this text.
    settings none;
    clearsettings(&none);
    EXPECT_EQ(keyssummary(none),
              "Keys: Return starts a game, Up/Down thrust, Left/Right pick a base, A/Z aim, P "
              "pauses, Escape leaves; Alt+Return fullscreen, F12 a screenshot.\n"
              "All the keys and pads: torvanel --help\n");
    // Where a role has several keys the summary names the first, here Space and not Return. Thrust
    // mixes a rebound key with a default one, giving W/Down.
    settings mine = parsed("keys.start = space, return\nkeys.up = w\nkeys.leave = q\n");
    // The first 80 characters end inside "pauses", before the key that leaves, which the next
    // check looks for by itself.
    EXPECT_EQ(keyssummary(mine).substr(0, 80),
              "Keys: Space starts a game, W/Down thrust, Left/Right pick a base, A/Z aim, P pau");
    EXPECT_NE(keyssummary(mine).find("Q leaves"), std::string::npos);
}

// Key names are lower case in the file and capitalised word by word for the player. "enter" and
// names in brackets are keypad keys and are labelled so, which keeps Enter apart from Return.
TEST(KeyLabels, AsAPlayerReadsThem) {
    EXPECT_EQ(keylabel("return"), "Return");
    EXPECT_EQ(keylabel("left shift"), "Left Shift");
    EXPECT_EQ(keylabel("a"), "A");
    EXPECT_EQ(keylabel("alt+return"), "Alt+Return");
    EXPECT_EQ(keylabel("enter"), "keypad Enter");
    EXPECT_EQ(keylabel("[5]"), "keypad 5");
    EXPECT_EQ(keylabel("f12"), "F12");
}

} // namespace
