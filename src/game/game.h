/* One game from its first frame to its last, and the two drawing steps that
 * belong to no object. */
#ifndef TORVANEL_GAME_H
#define TORVANEL_GAME_H

#include "SDL.h"
#include "SDL_ttf.h"

void game(SDL_Joystick *joy, SDL_Surface *screen, TTF_Font *bigfont, int *done);
void whitescreen(SDL_Surface *surface);
void showall(SDL_Surface *canvas, SDL_Surface *screen, SDL_Rect source, SDL_Rect destination);

#endif
