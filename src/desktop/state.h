/* state.cpp: torvanel.state, the window as the player last left it: read
 * and written by platform.cpp, told by window.cpp. */
#ifndef TORVANEL_STATE_H
#define TORVANEL_STATE_H

#include <string>

struct windowstate {
    int width, height; /* of the window, out of fullscreen; 0: none kept */
    int fullscreen;
};
/* Anything it cannot read leaves that part unkept. */
void parsestate(const std::string &text, windowstate *out);
std::string formatstate(const windowstate &s);
void loadstate(const char *path, windowstate *out);
/* Makes its folder if need be and writes the file whole; 0, said in one
 * line, if it cannot. */
int savestate(const char *path, const windowstate &s);

#endif
