/* The libretro API: the frontend's calls, each answered from the game's
 * run. Loading a game runs its start-up to its first picture, so a game
 * that cannot start is refused there, with its reason in the log. */
#include <stdio.h>
#include <string.h>

#include <string>

#include "core.h"
#include "messages.h"
#include "printable.h"

#ifndef TORVANEL_VERSION
#error "TORVANEL_VERSION is set by CMake"
#endif

retro_environment_t environment = NULL;
retro_input_poll_t inputpoll = NULL;
retro_input_state_t inputstate = NULL;

namespace {

retro_video_refresh_t showframe = NULL;
retro_audio_sample_t playsample = NULL;
retro_audio_sample_batch_t playsamples = NULL;
retro_log_printf_t logline = NULL;

// 1 from a successful load until the unload; retro_reset() does nothing without it.
int loaded = 0;
int askedshutdown = 0;
int candupe = 0;
// 48000 / 60 = 800 stereo frames, so 1600 zeros, one picture's worth of sound.
int16_t silence[2 * SAMPLERATE / FPS];

/* A game from its start to its first picture, in the folders the frontend
 * names now; 0 if it does not get there. */
int opengame() {
    askedshutdown = 0;
    // Comes before the start because the game's start-up opens the font and its first frame needs
    // the best score.
    placefiles();
    if (!startgame()) {
        tell(RETRO_LOG_ERROR, "torvanel: no memory for the game");
        return 0;
    }
    // One resume runs only to the next hand-over, so start-up may take several. The loop ends at
    // the first picture or when the game is over.
    while (!fresh && resumegame()) {
    }
    return fresh && !gamefailed;
}

void closegame() {
    if (gamerunning()) {
        windgame();
    }
}

/* What the game tells its player (a save that failed, a file left alone):
 * the whole line, made printable already. */
void logcomplaint(const std::string &line) {
    if (logline != NULL) {
        logline(RETRO_LOG_WARN, "%s\n", line.c_str());
    } else {
        fprintf(stderr, "%s\n", line.c_str());
    }
}

} // namespace

/* The names in it cannot break the line (see printable.h). */
void tell(enum retro_log_level level, const std::string &line) {
    std::string shown = printable(line);
    if (logline != NULL) {
        // The text goes in as an argument, not as the format, so a % in a path is printed as it
        // stands.
        logline(level, "%s\n", shown.c_str());
    } else {
        fprintf(stderr, "%s\n", shown.c_str());
    }
}

extern "C" {

RETRO_API unsigned retro_api_version(void) {
    return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t cb) {
    environment = cb;
    // Lets the frontend start the core without a file; retro_load_game() then leaves the buttons
    // to the player's pad.
    bool nogame = true;
    cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &nogame);
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) {
    showframe = cb;
}

RETRO_API void retro_set_audio_sample(retro_audio_sample_t cb) {
    playsample = cb;
}

RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) {
    playsamples = cb;
}

RETRO_API void retro_set_input_poll(retro_input_poll_t cb) {
    inputpoll = cb;
}

RETRO_API void retro_set_input_state(retro_input_state_t cb) {
    inputstate = cb;
}

RETRO_API void retro_init(void) {
    retro_log_callback log;
    logline = environment != NULL && environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)
                  ? log.log
                  : NULL;
    tellplayerby(logcomplaint);
}

RETRO_API void retro_deinit(void) {
    closegame();
    dropgame();
    loaded = 0;
    tellplayerby(NULL);
    logline = NULL;
}

RETRO_API void retro_get_system_info(struct retro_system_info *info) {
    memset(info, 0, sizeof *info);
    info->library_name = "Torvanel";
    info->library_version = TORVANEL_VERSION;
    info->valid_extensions = "rpl";
    // The replay is handed on as a path, so the frontend need not load its contents.
    info->need_fullpath = true;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(struct retro_system_av_info *info) {
    memset(info, 0, sizeof *info);
    info->geometry.base_width = WIDTH;
    info->geometry.base_height = HEIGHT;
    info->geometry.max_width = WIDTH;
    info->geometry.max_height = HEIGHT;
    info->geometry.aspect_ratio = 4.0f / 3.0f;
    info->timing.fps = FPS;
    info->timing.sample_rate = SAMPLERATE;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const struct retro_game_info *game) {
    enum retro_pixel_format format = RETRO_PIXEL_FORMAT_RGB565;
    if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        tell(RETRO_LOG_ERROR, "torvanel: the frontend does not take 16-bit RGB565 pictures");
        return false;
    }
    bool dupe = false;
    candupe = environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &dupe) && dupe;
    describepad();
    std::string why;
    std::string run;
    if (game != NULL && game->path != NULL && game->path[0] != 0) {
        /* Not where the game keeps its files, once a game has set that. */
        run = frontendpath(game->path);
        if (run.empty()) {
            tell(RETRO_LOG_ERROR, std::string("torvanel: cannot play the replay ") + game->path +
                                      ": the current folder cannot be told");
            return false;
        }
    }
    if (!choosegame(run.empty() ? NULL : run.c_str(), &why)) {
        tell(RETRO_LOG_ERROR, "torvanel: cannot play the replay: " + why);
        return false;
    }
    if (!opengame()) {
        closegame();
        return false;
    }
    loaded = 1;
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const struct retro_game_info *, size_t) {
    return false;
}

RETRO_API void retro_unload_game(void) {
    closegame();
    loaded = 0;
}

RETRO_API void retro_reset(void) {
    if (!loaded) {
        return;
    }
    // Winding the old game down saves its best score before the new one reads it. If the new start
    // fails, `loaded` stays 1 and a later reset can try again.
    closegame();
    if (!opengame()) {
        closegame();
    }
}

RETRO_API void retro_run(void) {
    /* The first picture came with the loading; every later one follows a
     * poll. */
    if (!fresh) {
        // Runs the game to its next poll. That may bring no new picture, as in the pause, which
        // polls without drawing; the last one is then repeated below.
        resumegame();
    }
    if (fresh) {
        // The last argument is the length of a row in bytes: 320 pixels of 2 bytes make 640.
        showframe(picture, WIDTH, HEIGHT, WIDTH * 2);
        fresh = 0;
    } else {
        showframe(candupe ? NULL : picture, WIDTH, HEIGHT, WIDTH * 2);
    }
    if (playsamples != NULL) {
        playsamples(silence, SAMPLERATE / FPS);
    }
    // Asked once per run, since the frontend may call again before it acts on the request.
    if (gameleft && !askedshutdown) {
        askedshutdown = 1;
        environment(RETRO_ENVIRONMENT_SHUTDOWN, NULL);
    }
}

RETRO_API unsigned retro_get_region(void) {
    return RETRO_REGION_NTSC;
}

RETRO_API size_t retro_serialize_size(void) {
    // A size of 0 tells the frontend that there are no save states, in line with the two refusals
    // below.
    return 0;
}

RETRO_API bool retro_serialize(void *, size_t) {
    return false;
}

RETRO_API bool retro_unserialize(const void *, size_t) {
    return false;
}

RETRO_API void retro_cheat_reset(void) {}

RETRO_API void retro_cheat_set(unsigned, bool, const char *) {}

RETRO_API void *retro_get_memory_data(unsigned) {
    return NULL;
}

RETRO_API size_t retro_get_memory_size(unsigned) {
    return 0;
}

} // extern "C"
