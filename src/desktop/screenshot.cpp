/*
 * Saves a 16-bit SDL surface as an RGB PNG under the first free number in a folder. savescreenshot
 * judges the folder, claims a name by creating the file, and hands the open stream to writepng,
 * which converts and writes one row at a time. A libpng error jumps from pngerror back into
 * writepng, which frees what it holds and returns the reason. Once the file exists, a failure at
 * any later step removes it again.
 */
#include "screenshot.h"

#include <errno.h>
#include <fcntl.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <png.h>

#include "durable.h"

namespace {

const int MAXSHOTS = 9999;

struct pngfailure {
    jmp_buf jump;
    char why[200];
};

// libpng requires that this never returns. The message is copied into the caller's struct before
// the jump, cut to 199 characters if longer.
void pngerror(png_structp png, png_const_charp message) {
    pngfailure *failure = (pngfailure *)png_get_error_ptr(png);
    snprintf(failure->why, sizeof failure->why, "%s", message);
    longjmp(failure->jump, 1);
}

void pngwarning(png_structp, png_const_charp) {}

/* No C++ objects live here: libpng leaves by longjmp on errors. */
int writepng(FILE *f, SDL_Surface *picture, char *why, size_t whysize) {
    int w = picture->w;
    int h = picture->h;
    // One row, reused for the whole picture: 320 pixels take 960 bytes. It is freed by hand on
    // each way out, since a longjmp would skip a destructor.
    png_bytep rgb = (png_bytep)malloc((size_t)w * 3);
    if (rgb == NULL) {
        snprintf(why, whysize, "out of memory");
        return 0;
    }
    pngfailure failure;
    failure.why[0] = '\0';
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, pngerror, pngwarning);
    png_infop info = png != NULL ? png_create_info_struct(png) : NULL;
    if (png == NULL || info == NULL) {
        png_destroy_write_struct(png != NULL ? &png : NULL, NULL);
        free(rgb);
        snprintf(why, whysize, "cannot start libpng");
        return 0;
    }
    // Volatile because it changes after setjmp: an ordinary local would have an indeterminate
    // value after the jump. rgb, png and info are set before setjmp and can be relied on.
    volatile int locked = 0;
    if (setjmp(failure.jump)) {
        if (locked) {
            SDL_UnlockSurface(picture);
        }
        png_destroy_write_struct(&png, &info);
        free(rgb);
        snprintf(why, whysize, "%s", failure.why);
        return 0;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (SDL_MUSTLOCK(picture)) {
        SDL_LockSurface(picture);
        locked = 1;
    }
    for (int y = 0; y < h; y++) {
        // Rows lie pitch bytes apart, which may be more than w * 2, so the offset is added in
        // bytes before the cast.
        const Uint16 *pixels =
            (const Uint16 *)((const Uint8 *)picture->pixels + y * picture->pitch);
        for (int x = 0; x < w; x++) {
            SDL_GetRGB(pixels[x], picture->format, &rgb[3 * x], &rgb[3 * x + 1], &rgb[3 * x + 2]);
        }
        png_write_row(png, rgb);
    }
    if (locked) {
        SDL_UnlockSurface(picture);
        locked = 0;
    }
    png_write_end(png, NULL);
    png_destroy_write_struct(&png, &info);
    free(rgb);
    return 1;
}

} // namespace

int savescreenshot(SDL_Surface *picture, const char *dir, std::string *name, std::string *error) {
    if (picture == NULL || picture->format->BytesPerPixel != 2) {
        *error = "no 16-bit picture to save";
        return 0;
    }
    /* By the game's one rule: never through another user's folder link;
     * O_EXCL never follows a link in a picture's own name. */
    std::string target, refusal;
    if (judgefile(dir, &target, &refusal) == FILEREFUSED) {
        *error = refusal;
        return 0;
    }
    char path[4096];
    int fd = -1;
    // Creating the file is itself the test for a free name. With 0001 and 0002 taken, two tries
    // end in EEXIST and the third makes 0003; other errors end the search.
    for (int number = 1; number <= MAXSHOTS && fd < 0; number++) {
        if (strcmp(dir, ".") == 0) {
            snprintf(path, sizeof path, "torvanel-%04d.png", number);
        } else {
            snprintf(path, sizeof path, "%s/torvanel-%04d.png", dir, number);
        }
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) {
            *error = std::string("cannot create ") + path + ": " + strerror(errno);
            return 0;
        }
    }
    if (fd < 0) {
        *error =
            std::string("every name from torvanel-0001.png to torvanel-9999.png is taken in ") +
            dir;
        return 0;
    }
    FILE *f = fdopen(fd, "wb");
    if (f == NULL) {
        *error = std::string("cannot write ") + path + ": " + strerror(errno);
        close(fd);
        unlink(path);
        return 0;
    }
    char why[256];
    int ok = writepng(f, picture, why, sizeof why);
    if (ok && fflush(f) != 0) {
        snprintf(why, sizeof why, "%s", strerror(errno));
        ok = 0;
    }
    // The stream is closed even when writing has already failed, but the first reason is kept. A
    // full disk may show only here or at the flush.
    if (fclose(f) != 0 && ok) {
        snprintf(why, sizeof why, "%s", strerror(errno));
        ok = 0;
    }
    if (!ok) {
        /* The file is ours: O_EXCL made it. */
        unlink(path);
        *error = std::string("cannot write ") + path + ": " + why;
        return 0;
    }
    *name = path;
    return 1;
}
