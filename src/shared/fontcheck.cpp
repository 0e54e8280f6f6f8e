#include "fontcheck.h"

#include <stdio.h>
#include <unistd.h>

#include "SDL_ttf.h"

#include "durable.h"

namespace {

/* The sizes the game opens the font at. */
const int SIZES[] = {18, 10};
/* Every text the game draws is printable ASCII. */
const int FIRSTCHAR = 32, LASTCHAR = 126;

std::string glyphname(int c, int size) {
    char name[48];
    snprintf(name, sizeof name, "the glyph \"%c\" at %d points", c, size);
    return name;
}

/* Empty when every glyph fits; else what is wrong, in a few words. */
std::string trysize(TTF_Font *font, int size) {
    int height = TTF_FontHeight(font);
    if (height <= 0 || height > 4 * size) {
        char what[64];
        snprintf(what, sizeof what, "its lines at %d points are %d pixels high", size, height);
        return what;
    }
    int minx[LASTCHAR + 1], maxx[LASTCHAR + 1], miny[LASTCHAR + 1], maxy[LASTCHAR + 1];
    int advance[LASTCHAR + 1];
    int least = height;
    for (int c = FIRSTCHAR; c <= LASTCHAR; c++) {
        if (TTF_GlyphMetrics(font, (Uint16)c, &minx[c], &maxx[c], &miny[c], &maxy[c],
                             &advance[c]) != 0) {
            return glyphname(c, size) + " cannot be loaded: " + TTF_GetError();
        }
        if (advance[c] > 0 && advance[c] < least) {
            least = advance[c];
        }
    }
    SDL_Color white = {255, 255, 255, 0};
    for (int c = FIRSTCHAR; c <= LASTCHAR; c++) {
        /* A glyph drawn after another may start left of its own place by
         * less than the narrowest glyph; the lines' height is clipped. */
        if (advance[c] < 0 || advance[c] > 2 * height || minx[c] < -least ||
            maxx[c] > advance[c] + least || maxx[c] < minx[c] || miny[c] < -height ||
            maxy[c] > height || maxy[c] < miny[c]) {
            return glyphname(c, size) + " reaches outside its place in the line";
        }
        if (maxx[c] > minx[c]) {
            char text[2] = {(char)c, 0};
            SDL_Surface *drawn = TTF_RenderText_Blended(font, text, white);
            if (drawn == NULL) {
                return glyphname(c, size) + " cannot be drawn: " + TTF_GetError();
            }
            SDL_FreeSurface(drawn);
        }
    }
    return "";
}

} // namespace

std::string fontfault(const char *path) {
    /* A font that is missing or no ordinary file is the game's to report. */
    int fd = openordinary(path);
    if (fd < 0) {
        return "";
    }
    close(fd);
    if (TTF_Init() != 0) {
        return "";
    }
    std::string wrong;
    for (size_t i = 0; i < sizeof SIZES / sizeof SIZES[0] && wrong.empty(); i++) {
        TTF_Font *font = TTF_OpenFont(path, SIZES[i]);
        if (font == NULL) {
            break;
        }
        wrong = trysize(font, SIZES[i]);
        TTF_CloseFont(font);
    }
    TTF_Quit();
    return wrong;
}
