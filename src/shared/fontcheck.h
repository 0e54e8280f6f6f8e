/* A font is tried before the game draws with it: SDL_ttf draws a text by
 * the metrics of its glyphs, and a damaged font whose glyphs reach far
 * outside their place makes it write outside the picture it draws into. */
#ifndef TORVANEL_FONTCHECK_H
#define TORVANEL_FONTCHECK_H

#include <string>

/* Empty when every glyph the game draws fits its place at the sizes the
 * game opens the font at, or when the font does not open at all (the game
 * reports that itself); else what is wrong, in a few words. */
std::string fontfault(const char *path);

#endif
