/* The screenshot key's pictures (F12 unless the settings say otherwise):
 * the game's picture as a PNG file, for window.cpp. */
#ifndef TORVANEL_SCREENSHOT_H
#define TORVANEL_SCREENSHOT_H

#include <string>

#include "SDL.h"

/* Saves the picture as PNG to dir/torvanel-NNNN.png with the first number
 * not taken, never replacing a file. Returns 0 with one line in `error` on
 * failure, and leaves no partial file behind. */
int savescreenshot(SDL_Surface *picture, const char *dir, std::string *name, std::string *error);

#endif
