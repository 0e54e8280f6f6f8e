// A player's pad mapping, in SDL's game-controller syntax: what each line
// binds, what is refused, and when a control counts as held.
#include "desktop.h"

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

} // namespace
