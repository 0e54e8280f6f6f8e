/* The picture as the page's canvas takes it: bytes red, green, blue, alpha,
 * in the colours the desktop's window shows. The page converts its pictures
 * here, and so does the title picture made when the page is built, so the
 * two can never differ. */
#include "web.h"

#include <stdlib.h>

#include "picture.h"
#include "platform.h"

namespace {

Uint32 rgba[CANVASWIDTH * CANVASHEIGHT];
SDL_Surface *canvas = NULL; /* `rgba` as SDL sees it */
colortable *colours = NULL;

void makecolours() {
    canvas = SDL_CreateRGBSurfaceFrom(rgba, CANVASWIDTH, CANVASHEIGHT, 32, CANVASWIDTH * 4,
                                      0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    colours = (colortable *)malloc(sizeof(colortable));
    if (canvas == NULL || colours == NULL || !makecolortable(canvas->format, colours)) {
        fail("cannot present the picture", "no colour table for the canvas");
    }
    /* SDL leaves the fourth byte 0; the canvas wants it opaque. */
    for (Uint32 p = 0; p < 65536; p++) {
        colours->pixel[p] |= 0xFF000000u;
    }
}

} // namespace

const Uint32 *canvaspicture() {
    return rgba;
}

void tocanvas(SDL_Surface *picture, const area &a) {
    if (colours == NULL) {
        makecolours();
    }
    scalearea(picture, canvas, colours, 1, 0, 0, a);
}
