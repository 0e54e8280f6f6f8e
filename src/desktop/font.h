/* font.cpp: the font tried before the first frame, by platform.cpp. */
#ifndef TORVANEL_FONT_H
#define TORVANEL_FONT_H

/* font.cpp: draws every glyph of the font at the game's sizes once;
 * a font the game cannot draw with is one line on stderr and status 1. A
 * font that is missing or cannot be opened is left to the game to report. */
void checkfont(const char *path);

#endif
