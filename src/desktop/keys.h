/* keys.cpp: keys by their SDL names, for the key bindings (events.cpp), the
 * settings that name them and the keys shown to the player (platform.cpp). */
#ifndef TORVANEL_KEYS_H
#define TORVANEL_KEYS_H

#include <string>

#include "SDL.h"

struct keybinding {
    SDLKey key;
    int alt; /* held with Alt */
};
/* The key named `name` ("up", "left shift", "alt+return"); 0 if no key has
 * that name. */
int keybyname(const std::string &name, keybinding *out);
/* A key's name as a player reads it: "Return", "Left Shift", "Alt+Return". */
std::string keylabel(const std::string &name);

#endif
