/* Keys by the names SDL 1.2 gives them, as the controls table and the
 * player's settings write them: "up", "return", "left shift", "[5]", "a". */
#include "keys.h"

#include <string.h>

namespace {

// Turns a written key name into an SDL key with an Alt flag, and the same name into a label for
// the player. Both directions peel off a leading "alt+" first and then work on the rest. The
// lookup tries one-character names before the table of longer ones, while the label is made from
// the text alone and never checks that such a key exists.
struct namedkey {
    SDLKey key;
    const char *name;
};

const namedkey NAMED[] = {
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},
    {SDLK_CLEAR, "clear"},
    {SDLK_RETURN, "return"},
    {SDLK_PAUSE, "pause"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_SPACE, "space"},
    {SDLK_DELETE, "delete"},
    {SDLK_KP0, "[0]"},
    {SDLK_KP1, "[1]"},
    {SDLK_KP2, "[2]"},
    {SDLK_KP3, "[3]"},
    {SDLK_KP4, "[4]"},
    {SDLK_KP5, "[5]"},
    {SDLK_KP6, "[6]"},
    {SDLK_KP7, "[7]"},
    {SDLK_KP8, "[8]"},
    {SDLK_KP9, "[9]"},
    {SDLK_KP_PERIOD, "[.]"},
    {SDLK_KP_DIVIDE, "[/]"},
    {SDLK_KP_MULTIPLY, "[*]"},
    {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_KP_EQUALS, "equals"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},
    {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},
    {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
    {SDLK_F11, "f11"},
    {SDLK_F12, "f12"},
    {SDLK_F13, "f13"},
    {SDLK_F14, "f14"},
    {SDLK_F15, "f15"},
    {SDLK_NUMLOCK, "numlock"},
    {SDLK_CAPSLOCK, "caps lock"},
    {SDLK_SCROLLOCK, "scroll lock"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RALT, "right alt"},
    {SDLK_LALT, "left alt"},
    {SDLK_RMETA, "right meta"},
    {SDLK_LMETA, "left meta"},
    {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"},
    {SDLK_MODE, "alt gr"},
    {SDLK_COMPOSE, "compose"},
    {SDLK_HELP, "help"},
    {SDLK_PRINT, "print screen"},
    {SDLK_SYSREQ, "sys req"},
    {SDLK_BREAK, "break"},
    {SDLK_MENU, "menu"},
    {SDLK_POWER, "power"},
    {SDLK_EURO, "euro"},
    {SDLK_UNDO, "undo"},
};

/* The characters that are keys of their own, named by themselves. */
const char CHARACTERS[] = "!\"#$&'()*+,-./0123456789:;<=>?@[\\]^_`abcdefghijklmnopqrstuvwxyz";

// sizeof counts the closing zero, so the prefix length is written as sizeof ALT - 1, which is 4.
const char ALT[] = "alt+";

} // namespace

// Matching is exact and lower case: "Return" or "A" finds nothing. On 0 the key is left unset
// though alt has been written, so startkeys counts a slot only on 1.
int keybyname(const std::string &name, keybinding *out) {
    std::string rest = name;
    out->alt = 0;
    // The name must be longer than the prefix: "alt++" is Alt with the plus key, while a bare
    // "alt+" stays whole and matches no key.
    if (rest.size() > sizeof ALT - 1 && rest.compare(0, sizeof ALT - 1, ALT) == 0) {
        out->alt = 1;
        rest = rest.substr(sizeof ALT - 1);
    }
    // strchr also finds the closing zero of CHARACTERS, so a zero character is ruled out first.
    if (rest.size() == 1 && rest[0] != '\0' && strchr(CHARACTERS, rest[0]) != NULL) {
        // SDL 1.2 numbers these keys by their ASCII codes, so "a" becomes 97, which is SDLK_a.
        out->key = (SDLKey)(unsigned char)rest[0];
        return 1;
    }
    for (size_t i = 0; i < sizeof NAMED / sizeof NAMED[0]; i++) {
        if (rest == NAMED[i].name) {
            out->key = NAMED[i].key;
            return 1;
        }
    }
    return 0;
}

std::string keylabel(const std::string &name) {
    if (name.compare(0, sizeof ALT - 1, ALT) == 0 && name.size() > sizeof ALT - 1) {
        // The rest is labelled by the same rules: "alt+[5]" gives "Alt+keypad 5".
        return "Alt+" + keylabel(name.substr(sizeof ALT - 1));
    }
    // Told apart from "return", which is the main key and reads "Return".
    if (name == "enter") {
        return "keypad Enter";
    }
    if (name.size() == 3 && name[0] == '[' && name[2] == ']') {
        return std::string("keypad ") + name[1];
    }
    std::string label = name;
    for (size_t i = 0; i < label.size(); i++) {
        // Only a letter at the start or after a space is raised: "page up" becomes "Page Up".
        if ((i == 0 || label[i - 1] == ' ') && label[i] >= 'a' && label[i] <= 'z') {
            label[i] = (char)(label[i] - 'a' + 'A');
        }
    }
    return label;
}
