// The pace benchmark's floor: a window of the game's size presented 60 times
// a second through the game's own pixel path (the colour table, the one-pass
// scaler, SDL_UpdateRect, the pace), with nothing drawn and nothing played.
// Usage: floor SCALE SECONDS   (SCALE 0: as --scale auto picks it)
#include <cstdio>
#include <cstdlib>

#include "SDL.h"

#include "options.h"
#include "pace.h"
#include "picture.h"

namespace {
colortable table;
}

int main(int argc, char *argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor SCALE SECONDS\n");
        return 2;
    }
    // sdl12-compat presents as the game asks it to (src/desktop/window.cpp).
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    int scale = std::atoi(argv[1]);
    Uint32 span = Uint32(std::atof(argv[2]) * 1000);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int depth = info->vfmt->BitsPerPixel >= 15 ? info->vfmt->BitsPerPixel : 16;
    if (scale == 0)
        scale = defaultscale(info->current_w, info->current_h);
    SDL_WM_SetCaption("FLOOR", "FLOOR");
    SDL_Surface *video = SDL_SetVideoMode(320 * scale, 240 * scale, depth, SDL_SWSURFACE);
    SDL_Surface *picture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (video == nullptr || picture == nullptr || !makecolortable(video->format, &table)) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(picture->pixels) +
                                       y * picture->pitch)[x] = Uint16(x * 977 + y * 131);
    Uint32 end = SDL_GetTicks() + span;
    while (SDL_GetTicks() < end) {
        if (Uint32 wait = pacedelay(SDL_GetTicks()))
            SDL_Delay(wait);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        if (SDL_MUSTLOCK(video) && SDL_LockSurface(video) != 0)
            continue;
        scaleup(picture, video, &table, scale, 0, 0);
        if (SDL_MUSTLOCK(video))
            SDL_UnlockSurface(video);
        SDL_UpdateRect(video, 0, 0, video->w, video->h);
    }
    SDL_Quit();
    return 0;
}
