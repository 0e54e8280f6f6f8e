/* The part of SDL_ttf 2.0 the game uses, for the web page and the libretro
 * core, on the real FreeType: its source package cannot be fetched from the
 * archive, so this does what SDL_ttf 2.0.11 does, step for step, and draws
 * the same pixels (tests/web/ttf_test.cpp holds it against Debian's library,
 * glyph by glyph).
 * Plain style, normal hinting, kerning on, Latin-1 text. */
#include "SDL_ttf.h"

#include <stdlib.h>
#include <string.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ttf_memory.h"

namespace {

/* 26.6 fixed point to whole pixels. */
int ftfloor(long x) {
    // Masking rounds towards minus infinity, where plain division would round towards zero: -70
    // becomes -128, so -2 and not -1.
    return (int)((x & -64) / 64);
}

int ftceil(long x) {
    // Adding 63 first makes the mask round up: 65 gives 2, and -70 gives -1.
    return (int)(((x + 63) & -64) / 64);
}

// One cache entry. Metrics and coverage have separate flags so that measuring a text does not have
// to render it.
struct glyph {
    int loaded;   /* metrics known */
    int rendered; /* coverage known */
    FT_UInt index;
    int minx, maxx, miny, maxy, yoffset, advance;
    int width, rows, pitch;
    unsigned char *coverage;
};

FT_Library library = NULL;
// Counts TTF_Init calls not yet matched by TTF_Quit; `library` is live while this is above 0.
int users = 0;

/* The one font file held in memory, if any (see ttf_memory.h). */
const char *memoryname = NULL;
const void *memorybytes = NULL;
long memorysize = 0;

} // namespace

// Allocated with calloc, and relies on it: zero flags mark each glyph as not yet loaded, and a
// NULL coverage can be freed. `glyphs` is indexed by the Latin-1 byte itself.
struct _TTF_Font {
    FT_Face face;
    int ascent;
    int height;
    glyph glyphs[256];
};

namespace {

// Fills the cache entry for `c` as far as asked and returns 0 on failure. Callers read
// `font->glyphs[c]` only after it has returned 1.
int loadglyph(TTF_Font *font, unsigned char c, int render) {
    glyph *g = &font->glyphs[c];
    if (g->loaded && (g->rendered || !render)) {
        return 1;
    }
    FT_Face face = font->face;
    if (!g->loaded) {
        g->index = FT_Get_Char_Index(face, c);
    }
    // Needed again for rendering even when the metrics are cached: the face has a single glyph
    // slot, which by now may hold another character.
    if (FT_Load_Glyph(face, g->index, FT_LOAD_DEFAULT) != 0) {
        return 0;
    }
    const FT_Glyph_Metrics *m = &face->glyph->metrics;
    if (!g->loaded) {
        g->minx = ftfloor(m->horiBearingX);
        g->maxx = g->minx + ftceil(m->width);
        g->maxy = ftfloor(m->horiBearingY);
        g->miny = g->maxy - ftceil(m->height);
        // Rows from the top of the line down to the glyph's top: with an ascent of 12 and maxy 9,
        // drawing starts at row 3.
        g->yoffset = font->ascent - g->maxy;
        g->advance = ftceil(m->horiAdvance);
        g->loaded = 1;
    }
    if (!render) {
        return 1;
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return 0;
    }
    const FT_Bitmap *b = &face->glyph->bitmap;
    g->width = (int)b->width;
    g->rows = (int)b->rows;
    g->pitch = b->pitch;
    g->coverage = NULL;
    // A blank such as the space has no rows; it keeps a NULL coverage, which the drawing loop
    // never touches.
    if (g->rows > 0 && g->pitch > 0) {
        g->coverage = (unsigned char *)malloc((size_t)g->pitch * g->rows);
        if (g->coverage == NULL) {
            return 0;
        }
        // Copied because the next glyph loaded into the face's slot replaces this bitmap.
        memcpy(g->coverage, b->buffer, (size_t)g->pitch * g->rows);
    }
    // Set last, so that after a failed render or allocation the next call tries again.
    g->rendered = 1;
    return 1;
}

int kerning(TTF_Font *font, FT_UInt previous, FT_UInt index) {
    // Index 0 is the font's missing glyph, and also what callers pass as `previous` before the
    // first character; neither is kerned.
    if (!FT_HAS_KERNING(font->face) || previous == 0 || index == 0) {
        return 0;
    }
    FT_Vector delta;
    if (FT_Get_Kerning(font->face, previous, index, FT_KERNING_DEFAULT, &delta) != 0) {
        return 0;
    }
    return (int)(delta.x >> 6);
}

/* The text's box as SDL_ttf measures it: from the leftmost ink to the
 * furthest of ink and advance, and at least the font's height. */
int measure(TTF_Font *font, const unsigned char *text, int *w, int *h) {
    // The box starts out holding the pen's origin, so ink that begins right of it does not narrow
    // the box. A lone glyph with minx -2, maxx 7 and advance 8 measures 8 - -2 = 10 wide.
    int x = 0, minx = 0, maxx = 0, miny = 0;
    FT_UInt previous = 0;
    for (; *text != 0; text++) {
        if (!loadglyph(font, *text, 0)) {
            SDL_SetError("Couldn't find glyph");
            return 0;
        }
        const glyph *g = &font->glyphs[*text];
        x += kerning(font, previous, g->index);
        if (x + g->minx < minx) {
            minx = x + g->minx;
        }
        // Taking the advance too gives a trailing space its width.
        int right = x + (g->advance > g->maxx ? g->advance : g->maxx);
        if (right > maxx) {
            maxx = right;
        }
        x += g->advance;
        if (g->miny < miny) {
            miny = g->miny;
        }
        previous = g->index;
    }
    *w = maxx - minx;
    *h = font->ascent - miny;
    if (*h < font->height) {
        *h = font->height;
    }
    return 1;
}

} // namespace

int TTF_Init(void) {
    // Only the first user starts FreeType; on failure the count stays 0, so a later call can try
    // again.
    if (users == 0 && FT_Init_FreeType(&library) != 0) {
        SDL_SetError("Couldn't init FreeType engine");
        return -1;
    }
    users++;
    return 0;
}

int TTF_WasInit(void) {
    return users;
}

void TTF_Quit(void) {
    // A call too many finds the count at 0 and does nothing.
    if (users > 0 && --users == 0) {
        FT_Done_FreeType(library);
        library = NULL;
    }
}

TTF_Font *TTF_OpenFont(const char *file, int ptsize) {
    if (users == 0) {
        SDL_SetError("Library not initialized");
        return NULL;
    }
    TTF_Font *font = (TTF_Font *)calloc(1, sizeof(TTF_Font));
    if (font == NULL) {
        SDL_SetError("Out of memory");
        return NULL;
    }
    // The name is tested for NULL first, as strcmp may not be given one.
    FT_Error opened =
        memoryname != NULL && strcmp(file, memoryname) == 0
            ? FT_New_Memory_Face(library, (const FT_Byte *)memorybytes, memorysize, 0, &font->face)
            : FT_New_Face(library, file, 0, &font->face);
    if (opened != 0) {
        SDL_SetError("Couldn't open %s", file);
        free(font);
        return NULL;
    }
    FT_Face face = font->face;
    /* A Unicode map where the font has one, as SDL_ttf picks it. */
    for (int i = 0; i < face->num_charmaps; i++) {
        FT_CharMap map = face->charmaps[i];
        // Platform 3 is Windows, 2 is ISO and 0 is Unicode. The first match in the font's own
        // order wins; with no match, the map FreeType chose on opening stays.
        if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
            (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
            FT_Set_Charmap(face, map);
            break;
        }
    }
    // The size is in 26.6 points, so 12 is passed as 768. A zero width means the same as the
    // height, and zero resolutions mean 72 dpi, which makes a point one pixel.
    if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, ptsize * 64, 0, 0) != 0) {
        SDL_SetError("Couldn't set font size");
        FT_Done_Face(face);
        free(font);
        return NULL;
    }
    FT_Fixed scale = face->size->metrics.y_scale;
    // Font units times the 16.16 scale give 26.6 pixels.
    font->ascent = ftceil(FT_MulFix(face->ascender, scale));
    int descent = ftceil(FT_MulFix(face->descender, scale));
    // `descent` is negative below the baseline: an ascent of 12 and a descent of -3 give a height
    // of 16.
    font->height = font->ascent - descent + 1; /* the baseline's own row */
    return font;
}

// Keeps the pointers only, and just one set: a second call replaces the first. The name must stay
// valid as well as the bytes, since each TTF_OpenFont compares against it.
void keepfontinmemory(const char *name, const void *bytes, long size) {
    memoryname = name;
    memorybytes = bytes;
    memorysize = size;
}

void TTF_CloseFont(TTF_Font *font) {
    if (font == NULL) {
        return;
    }
    for (int c = 0; c < 256; c++) {
        free(font->glyphs[c].coverage);
    }
    FT_Done_Face(font->face);
    free(font);
}

int TTF_FontHeight(const TTF_Font *font) {
    return font->height;
}

int TTF_GlyphMetrics(TTF_Font *font, Uint16 ch, int *minx, int *maxx, int *miny, int *maxy,
                     int *advance) {
    // The range is tested before the cast, which would otherwise turn 0x141 into 0x41, another
    // character.
    if (ch > 255 || !loadglyph(font, (unsigned char)ch, 0)) {
        SDL_SetError("Couldn't find glyph");
        return -1;
    }
    const glyph *g = &font->glyphs[ch];
    if (minx != NULL) {
        *minx = g->minx;
    }
    if (maxx != NULL) {
        *maxx = g->maxx;
    }
    if (miny != NULL) {
        *miny = g->miny;
    }
    if (maxy != NULL) {
        *maxy = g->maxy;
    }
    if (advance != NULL) {
        *advance = g->advance;
    }
    return 0;
}

SDL_Surface *TTF_RenderText_Blended(TTF_Font *font, const char *text, SDL_Color fg) {
    const unsigned char *latin1 = (const unsigned char *)text;
    int width, height;
    if (!measure(font, latin1, &width, &height)) {
        return NULL;
    }
    // An empty text ends here: measure succeeds on it with width 0.
    if (width == 0) {
        SDL_SetError("Text has zero width");
        return NULL;
    }
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000,
                                                0x0000FF00, 0x000000FF, 0xFF000000);
    if (surface == NULL) {
        return NULL;
    }
    Uint32 *pixels = (Uint32 *)surface->pixels;
    // The pitch is in bytes and the pixels are 32 bits, so rows are stepped in pixels.
    int stride = surface->pitch / 4;
    Uint32 colour = ((Uint32)fg.r << 16) | ((Uint32)fg.g << 8) | fg.b;
    /* Transparent in the text's colour; overlapping ink adds up bitwise. */
    SDL_FillRect(surface, NULL, colour);
    int x = 0;
    int first = 1;
    FT_UInt previous = 0;
    for (; *latin1 != 0; latin1++) {
        // measure has cached the metrics already; this pass adds the coverage.
        if (!loadglyph(font, *latin1, 1)) {
            SDL_SetError("Couldn't find glyph");
            SDL_FreeSurface(surface);
            return NULL;
        }
        const glyph *g = &font->glyphs[*latin1];
        int w = g->width;
        // Keeps the bitmap within the width its metrics promised, which is what the box was
        // measured from.
        if (w > g->maxx - g->minx) {
            w = g->maxx - g->minx;
        }
        // The pen must move by the same kerning and advance as in measure, or the ink would not
        // fit the box.
        x += kerning(font, previous, g->index);
        // Shifts the whole text right when the first glyph reaches left of the origin: with minx
        // -2 the pen starts at 2 and the ink at column 0.
        if (first && g->minx < 0) {
            x -= g->minx;
        }
        first = 0;
        /* A damaged glyph may reach outside the box on either side: only
         * what falls inside it is drawn. */
        int left = x + g->minx;
        // With `left` at -3 the first three columns are skipped, so column 3 of the glyph lands in
        // column 0 of the surface.
        int skip = left < 0 ? -left : 0;
        // On a surface 20 wide, a glyph 8 wide at `left` 15 stops after 5 columns.
        int count = left + w > surface->w ? surface->w - left : w;
        for (int row = 0; row < g->rows; row++) {
            int y = row + g->yoffset;
            if (y < 0 || y >= surface->h) {
                continue;
            }
            Uint32 *out = pixels + y * stride + left;
            const unsigned char *in = g->coverage + g->pitch * row;
            for (int col = skip; col < count; col++) {
                // The colour bits are the same everywhere, so only alpha changes; OR cannot carry
                // out of its byte: 0x80 over 0xC0 stays 0xC0.
                out[col] |= colour | ((Uint32)in[col] << 24);
            }
        }
        x += g->advance;
        previous = g->index;
    }
    return surface;
}
