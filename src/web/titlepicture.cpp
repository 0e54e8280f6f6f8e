/* The page's title picture, made when the page is built: the game itself,
 * under node, runs to its first picture, the title screen (the same at
 * every start), which goes into the page so that it is on screen while the
 * module loads; then L + R end the game.
 *
 * Usage: node torvanel_titlepicture.js FONT OUT
 * OUT has one line, the canvas picture in base64: the count of its colours
 * (two bytes, low first), each colour's four bytes, then runs of one colour,
 * each the colour's number (one byte, two where there are more than 256
 * colours) and the run's length in groups of 7 bits, lowest first, the top
 * bit set on all but the last. The page's script reads it back (web/shell.html). */
#include "platform.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "controls.h"
#include "picture.h"
#include "web.h"

namespace {

const char *font = NULL;
const char *out = NULL;
int shot = 0;
std::string encoded;

void putbyte(std::vector<unsigned char> *bytes, unsigned int b) {
    bytes->push_back((unsigned char)(b & 0xFF));
}

std::string base64(const std::vector<unsigned char> &bytes) {
    const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned long group = (unsigned long)bytes[i] << 16;
        if (i + 1 < bytes.size()) {
            group |= (unsigned long)bytes[i + 1] << 8;
        }
        if (i + 2 < bytes.size()) {
            group |= bytes[i + 2];
        }
        text += DIGITS[(group >> 18) & 63];
        text += DIGITS[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? DIGITS[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? DIGITS[group & 63] : '=';
    }
    return text;
}

std::string encode(const Uint32 *pixels, int count) {
    std::vector<Uint32> colours;
    std::vector<int> index(count);
    for (int i = 0; i < count; i++) {
        size_t c = 0;
        while (c < colours.size() && colours[c] != pixels[i]) {
            c++;
        }
        if (c == colours.size()) {
            colours.push_back(pixels[i]);
        }
        index[i] = (int)c;
    }
    if (colours.size() > 0xFFFF) {
        fail("too many colours for the title picture", out);
    }
    std::vector<unsigned char> bytes;
    putbyte(&bytes, (unsigned int)colours.size());
    putbyte(&bytes, (unsigned int)colours.size() >> 8);
    for (size_t c = 0; c < colours.size(); c++) {
        for (int k = 0; k < 4; k++) {
            putbyte(&bytes, (unsigned int)(colours[c] >> (8 * k)));
        }
    }
    for (int i = 0; i < count;) {
        int run = 1;
        while (i + run < count && index[i + run] == index[i]) {
            run++;
        }
        putbyte(&bytes, (unsigned int)index[i]);
        if (colours.size() > 256) {
            putbyte(&bytes, (unsigned int)index[i] >> 8);
        }
        for (unsigned int left = (unsigned int)run;; left >>= 7) {
            putbyte(&bytes, (left & 0x7F) | (left > 0x7F ? 0x80 : 0));
            if (left <= 0x7F) {
                break;
            }
        }
        i += run;
    }
    return base64(bytes);
}

} // namespace

void startplatform(int argc, char *argv[]) {
    if (argc != 3) {
        fprintf(stderr, "usage: torvanel_titlepicture FONT OUT\n");
        exit(2);
    }
    font = argv[1];
    out = argv[2];
    /* As the page: SDL draws on a surface in memory. */
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

const char *fontfile() {
    return font;
}

unsigned int startseed() {
    return 0;
}

SDL_Surface *openscreen() {
    return SDL_SetVideoMode(CANVASWIDTH, CANVASHEIGHT, 16, 0);
}

void updatepad(SDL_Joystick *) {}

int readbutton(SDL_Joystick *, int button) {
    return shot && button >= 0 && button < BUTTONS && ((EXITCHORD >> button) & 1);
}

void flipscreen(SDL_Surface *screen) {
    if (shot || (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)) {
        return;
    }
    area whole = {0, 0, CANVASWIDTH, CANVASHEIGHT};
    tocanvas(screen, whole);
    encoded = encode(canvaspicture(), CANVASWIDTH * CANVASHEIGHT);
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
    shot = 1;
}

void handback() {
    if (!shot) {
        fail("the game showed no picture", out);
    }
    FILE *f = fopen(out, "w");
    if (f == NULL || fprintf(f, "%s\n", encoded.c_str()) < 0 || fclose(f) != 0) {
        fail("cannot write the title picture", out);
    }
}

void fail(const char *what, const char *why) {
    fprintf(stderr, "torvanel_titlepicture: %s: %s\n", what, why);
    exit(1);
}

int main(int argc, char *argv[]) {
    return torvanel_main(argc, argv);
}
