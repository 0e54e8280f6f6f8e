/* window.cpp: the window or the full screen the picture is shown in,
 * opened and shown by platform.cpp, changed by the pump (events.cpp). */
#ifndef TORVANEL_WINDOW_H
#define TORVANEL_WINDOW_H

#include <string>

#include "SDL.h"

#include "state.h"

/* Before SDL starts: with no display and no video driver named by the
 * player, says so and ends the program (status 1); else, unless the player
 * named one, picks the driver where only X can show a window, and how
 * sdl12-compat presents. */
void preparedisplay();
/* SDL's video could not start: the line saying so. With no video driver
 * named by the player, the cause is the display there is not. */
std::string sdlstartfailure(const char *what, const char *why);

/* How the window opens: `scale` N, 0 for the largest that fits, or UNSET
 * for `width` x `height`; `said` 1 if a scale that does not fit is to be
 * told. */
struct windowchoice {
    int scale, width, height, fullscreen, said;
};
/* Opens the window (ending the program, status 1, if SDL found no display
 * for it); returns the SCREENWIDTH x SCREENHEIGHT 16-bit surface the game draws on, NULL if
 * not even that can be made. `title` names the key that leaves. */
SDL_Surface *openwindow(const windowchoice &c, const std::string &title);
/* The player has dragged or maximised the window to w x h. */
void resizewindow(int w, int h);
/* Shows the last picture whole again, as after the window was uncovered. */
void redrawwindow();
/* The window as it is now; 1 if the player changed it since it opened. */
int windownow(windowstate *s);
/* Shows the game's picture in the window. */
void presentwindow(SDL_Surface *screen);
/* Between the window and fullscreen. */
void switchfullscreen();
/* 1 while the window is iconified: nothing of it can be seen. */
int windowhidden();
/* Saves the game's picture in the game's folder, saying where. */
void takescreenshot();

#endif
