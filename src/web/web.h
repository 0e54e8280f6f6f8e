/* The web page's own parts behind the seam (platform.h), one file each; the
 * poll itself is shared (pacedpoll.h over polls.h). */
#ifndef TORVANEL_WEB_H
#define TORVANEL_WEB_H

/* Debian 13's emscripten (3.1.69) takes each EM_JS function's address as a
 * data pointer, which -pedantic refuses: a file's page scripts stand
 * between these two. */
#define BEGINPAGESCRIPTS                                                                           \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wpedantic\"")
#define ENDPAGESCRIPTS _Pragma("clang diagnostic pop")

#include "SDL.h"

#include "picture.h"
#include "platform.h"

/* canvas.cpp: the picture as the canvas takes it. */

const int CANVASWIDTH = SCREENWIDTH;
const int CANVASHEIGHT = SCREENHEIGHT;

/* The canvas picture, 4 bytes a pixel, as converted so far. */
const Uint32 *canvaspicture();

/* Converts area `a` of the 320x240 16-bit `picture` into it. */
void tocanvas(SDL_Surface *picture, const area &a);

/* input.cpp: the keys of the controls table, the page's touch controls, and
 * the browser's pads. */

/* Fills in the page's table of keys and its touch controls, and starts
 * listening to its key and touch events. */
void startinput();

/* The pad's buttons now, bit n for button n: keys and touch controls held,
 * those pressed since the last call, and every pad's buttons. */
unsigned long heldbuttons();

/* score.cpp: torvanel.sco kept in the browser's storage. */

/* Asks the browser for the stored score file; the first keepscore() puts it
 * into the current folder, waiting for it if need be. */
void restorescore();

/* At every poll, before the buttons are read (so before any game can read
 * the score file): brings the stored file in the first time, then, a few
 * times a second, stores the score file again if the game has rewritten it. */
void keepscore();
/* Stores the score file again now if the game has rewritten it. */
void storescore();

#endif
