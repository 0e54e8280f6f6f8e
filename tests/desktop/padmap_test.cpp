// A player's pad mapping, in SDL's game-controller syntax: what each line
// binds, what is refused, and when a control counts as held.
#include "pad.h"
#include "textfile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string describe(const padinput &in) {
    switch (in.kind) {
    case PADBUTTON:
        return "b" + std::to_string(in.index);
    case PADHAT:
        return "h" + std::to_string(in.index) + "." + std::to_string(in.value);
    case PADAXIS:
        return (in.value > 0 ? "+a" : "-a") + std::to_string(in.index);
    }
    return "";
}

const char *const ROLENAMES[PADROLES] = {
    "dpup",       "dpdown", "dpleft", "dpright", "stickup", "stickdown", "stickleft",
    "stickright", "a",      "y",      "start",   "back",    "lb",        "rb"};

// The roles a mapping binds, by name, as "b3", "h0.1", "+a1" ("+": the
// axis's positive half holds).
std::map<std::string, std::string> bound(const padmap &m) {
    std::map<std::string, std::string> out;
    for (int r = 0; r < PADROLES; r++)
        if (m.roles[r].kind != PADNONE)
            out[ROLENAMES[r]] = describe(m.roles[r]);
    return out;
}

TEST(PadMap, ALineOfTheControllerDatabaseWorksAsItIs) {
    const char *line =
        "030000005e0400008e02000014010000,Xbox 360 Controller,a:b0,b:b1,back:b6,dpdown:h0.4,"
        "dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
        "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,"
        "rightx:a3,righty:a4,start:b7,x:b2,y:b3,platform:Linux,";
    padmap m;
    std::string error;
    ASSERT_TRUE(parsepadmap(line, &m, &error)) << error;
    std::map<std::string, std::string> expected = {
        {"a", "b0"},        {"y", "b3"},          {"start", "b7"},      {"back", "b6"},
        {"lb", "b4"},       {"rb", "b5"},         {"dpup", "h0.1"},     {"dpdown", "h0.4"},
        {"dpleft", "h0.8"}, {"dpright", "h0.2"},  {"stickleft", "-a0"}, {"stickright", "+a0"},
        {"stickup", "-a1"}, {"stickdown", "+a1"},
    };
    EXPECT_EQ(bound(m), expected);
}

TEST(PadMap, WhatEachFormBinds) {
    struct Case {
        const char *mapping;
        std::map<std::string, std::string> bound;
    } cases[] = {
        // No GUID and name: the line is all fields.
        {"a:b1", {{"a", "b1"}}},
        {" start : b9 ", {{"start", "b9"}}},
        // The later of two fields for one control wins.
        {"a:b0,a:b2", {{"a", "b2"}}},
        // Inverted axis: up is its positive half.
        {"lefty:a1~", {{"stickup", "+a1"}, {"stickdown", "-a1"}}},
        // Half outputs, from buttons, hats or halves of axes.
        {"-leftx:b13,+leftx:b14", {{"stickleft", "b13"}, {"stickright", "b14"}}},
        {"-lefty:h1.1,+lefty:-a5", {{"stickup", "h1.1"}, {"stickdown", "-a5"}}},
        {"+lefty:a5", {{"stickdown", "+a5"}}},
        // A d-pad on axes, whole or in halves.
        {"dpup:-a7,dpdown:+a7,dpleft:-a6,dpright:+a6",
         {{"dpup", "-a7"}, {"dpdown", "+a7"}, {"dpleft", "-a6"}, {"dpright", "+a6"}}},
        {"dpup:a7,dpdown:a7~", {{"dpup", "+a7"}, {"dpdown", "-a7"}}},
        {"dpup:-a7~", {{"dpup", "+a7"}}},
        // A button or half an axis drives a whole stick axis to its positive end.
        {"leftx:b3", {{"stickright", "b3"}}},
        {"lefty:+a2", {{"stickdown", "+a2"}}},
        // Hats with combined directions.
        {"dpup:h0.9", {{"dpup", "h0.9"}}},
        // Unknown fields, whatever their values, and empty fields go by.
        {"platform:Linux,hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,crc:3f2a,,misc9:zz,y:b3",
         {{"y", "b3"}}},
        // Known controls the game has no use for are checked, not bound.
        {"b:b1,x:b2,guide:b8,rightx:a3,lefttrigger:a2,righttrigger:b7,paddle1:b11,start:b7",
         {{"start", "b7"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mapping);
        padmap m;
        std::string error;
        ASSERT_TRUE(parsepadmap(c.mapping, &m, &error)) << error;
        EXPECT_EQ(bound(m), c.bound);
    }
}

TEST(PadMap, MalformedMappingsAreRefusedInOneLine) {
    struct Case {
        const char *mapping;
        const char *error;
    } cases[] = {
        {"dpup:x3", "\"dpup:x3\" is not a button, hat or axis"},
        {"a:b0,start:", "\"start:\" is not a button, hat or axis"},
        {"a:b", "\"a:b\" is not a button, hat or axis"},
        {"a:b-1", "\"a:b-1\" is not a button, hat or axis"},
        {"a:b1x", "\"a:b1x\" is not a button, hat or axis"},
        {"a:b99999", "\"a:b99999\" is not a button, hat or axis"},
        {"a:+b0", "\"a:+b0\" is not a button, hat or axis"},
        {"a:b0~", "\"a:b0~\" is not a button, hat or axis"},
        {"dpup:h0", "\"dpup:h0\" is not a button, hat or axis"},
        {"dpup:h0.0", "\"dpup:h0.0\" is not a button, hat or axis"},
        {"dpup:h0.16", "\"dpup:h0.16\" is not a button, hat or axis"},
        {"dpup:h.1", "\"dpup:h.1\" is not a button, hat or axis"},
        {"leftx:a", "\"leftx:a\" is not a button, hat or axis"},
        {"leftx:a0~~", "\"leftx:a0~~\" is not a button, hat or axis"},
        {"leftx:~a0", "\"leftx:~a0\" is not a button, hat or axis"},
        {"+a:b0", "\"+a:b0\": only an axis has halves"},
        {"guid,name,a:b0,oops", "\"oops\" is not a name:control pair"},
        {"", "maps none of"},
        {"guid,Some pad", "maps none of"},
        {"platform:Linux,", "maps none of"},
        {"b:b1,x:b2,rightx:a3", "maps none of"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mapping);
        padmap m;
        std::string error;
        EXPECT_FALSE(parsepadmap(c.mapping, &m, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(PadMap, WhenAControlCountsAsHeld) {
    const padinput up = {PADAXIS, 1, -1}, down = {PADAXIS, 1, 1}, hatup = {PADHAT, 0, 1},
                   button = {PADBUTTON, 7, 0};
    struct Case {
        padinput in;
        int reading, held;
    } cases[] = {
        // The dead zone's edges, both halves.
        {down, 0, 0},
        {down, PADDEADZONE, 0},
        {down, PADDEADZONE + 1, 1},
        {down, 32767, 1},
        {down, -32768, 0},
        {up, -PADDEADZONE, 0},
        {up, -PADDEADZONE - 1, 1},
        {up, -32768, 1},
        {up, 32767, 0},
        // A hat's diagonals hold both their directions.
        {hatup, 1, 1},
        {hatup, 1 | 2, 1},
        {hatup, 8 | 1, 1},
        {hatup, 2, 0},
        {hatup, 4, 0},
        {hatup, 0, 0},
        {button, 1, 1},
        {button, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(padinputheld(c.in, c.reading), c.held)
            << describe(c.in) << " reading " << c.reading;
}

// The GUID SDL2 makes of a device's IDs, byte for byte as the database
// writes it; a device with no vendor or product is known by its name.
TEST(PadsDatabase, TheGuidIsSdl2s) {
    padid xbox = {0x03, 0x045e, 0x028e, 0x0114, "Microsoft X-Box 360 pad"};
    EXPECT_EQ(padguid(xbox), "030000005e0400008e02000014010000");
    padid ds4 = {0x05, 0x054c, 0x09cc, 0x8100, "Wireless Controller"};
    EXPECT_EQ(padguid(ds4), "050000004c050000cc09000000810000");
    padid noids = {0x19, 0, 0, 0, "GP2X pad of many words"};
    EXPECT_EQ(padguid(noids), "190000004750325820706164206f6600");
}

// Which lines are kept, and which one a pad finds.
TEST(PadsDatabase, LinesForLinuxAreFoundAsSdl2FindsThem) {
    const std::string text =
        "# Game Controller DB for SDL\r\n"
        "\r\n"
        "03000000de280000ff11000000000000,Steam Virtual Gamepad,a:b0,platform:Windows,\r\n"
        "050000004c050000cc09000000810000,PS4 Controller,a:b0,start:b9,platform:Linux,\r\n"
        "030000005e0400008e02000000000000,Xbox 360 any version,a:b1,platform:Linux,\n"
        "030000005e0400008e02000014010000,Xbox 360,a:b0,platform:Linux,\n"
        "030012345E0400008E02000010010000,Xbox 360 with a checksum,a:b2,platform:Linux,\n"
        "xinput,XInput Controller,a:b0,platform:Linux,\n"
        "03000000790000001100000010010000,Retrolink,a:b2,\n"
        "03000000790000001100000010010000\n"
        "0300000079000000110000001001000,one digit short,a:b0,\n"
        "03000000790000001100000010010000,Retrolink again,a:b3,";
    std::vector<padsdbline> db;
    std::string error;
    ASSERT_TRUE(parsepadsdb(text, "gamecontrollerdb.txt", &db, &error)) << error;
    struct Case {
        const char *guid, *name; // nullptr: none found
        int line;
    } cases[] = {
        {"050000004c050000cc09000000810000", "PS4 Controller", 4},
        {"050000004c050000cc09000000010000", nullptr, 0},    // another version, no line for any
        {"030000005e0400008e02000014010000", "Xbox 360", 6}, // its version before any version
        {"030000005e0400008e02000099990000", "Xbox 360 any version", 5},
        {"030000005e0400008e02000010010000", "Xbox 360 with a checksum", 7},
        {"03000000790000001100000010010000", "Retrolink", 9}, // no platform: every one; first
        {"03000000de280000ff11000000000000", nullptr, 0},     // another system's
        {"not a guid", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.guid);
        const padsdbline *found = findpadsdb(db, c.guid);
        if (c.name == nullptr) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(splitfields(found->text)[1], c.name);
        EXPECT_EQ(found->number, c.line);
        EXPECT_EQ(found->from, "gamecontrollerdb.txt");
    }
}

TEST(PadsDatabase, AFileTooBigOrALineTooLongIsRefusedWhole) {
    std::vector<padsdbline> db;
    std::string error;
    std::string line = "03000000790000001100000010010000,Retrolink,a:b2,\n";
    std::string longest = line + std::string(PADSDBLINELIMIT, 'x') + "\n";
    EXPECT_TRUE(parsepadsdb(longest, "f", &db, &error)) << error;
    EXPECT_FALSE(parsepadsdb(line + std::string(PADSDBLINELIMIT + 1, 'x'), "f", &db, &error));
    EXPECT_EQ(error, "line 2 is over 4096 characters, longer than any mapping");
    EXPECT_FALSE(parsepadsdb(std::string(PADSDBLIMIT + 1, '\n'), "f", &db, &error));
    EXPECT_EQ(error, "is over 4 MiB, far more than the whole database");
    EXPECT_EQ(db.size(), 1u) << "nothing kept from a file refused";
}

} // namespace
