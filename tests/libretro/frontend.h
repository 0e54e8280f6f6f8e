// The tests' own libretro frontend: loads the core with dlopen, answers its
// calls as a frontend does (a save and a system folder, a pad held per
// frame, the log) and keeps the CRC-32 of every picture it is handed.
#pragma once

#include <libretro.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace frontend {

// The core's entry points, from one dlopen.
struct Core {
    void *handle = nullptr;
    void (*set_environment)(retro_environment_t);
    void (*set_video_refresh)(retro_video_refresh_t);
    void (*set_audio_sample)(retro_audio_sample_t);
    void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
    void (*set_input_poll)(retro_input_poll_t);
    void (*set_input_state)(retro_input_state_t);
    void (*init)();
    void (*deinit)();
    unsigned (*api_version)();
    void (*get_system_info)(retro_system_info *);
    void (*get_system_av_info)(retro_system_av_info *);
    bool (*load_game)(const retro_game_info *);
    void (*unload_game)();
    void (*run)();
    void (*reset)();
};

// Opens the core and hands it this frontend's callbacks; throws on failure.
Core open(const std::string &path);
void close(Core &core);

// What the frontend tells the core, and what it saw of it.
struct State {
    std::string savedir;   // "" for none
    std::string systemdir; // "" for none
    bool candupe = true;
    long clock = 0;        // what time() tells the core (its seed); 0: the real time
    bool keep = true;      // keep every picture's CRC and the last picture (else count them)
    unsigned long pad = 0; // game buttons held (bit n: button n), read per poll
    // Called at every input poll with the number of the poll (0-based).
    std::function<void(long)> onpoll;

    std::vector<std::string> frames;  // CRC-32 of each picture, in hex
    std::vector<unsigned short> last; // the last picture
    long runs = 0, dupes = 0, polls = 0, pollsinrun = 0, maxpollsinrun = 0;
    long samples = 0;
    bool shutdown = false;
    int pixelformat = -1;
    std::vector<std::string> log;
    std::string logtext() const;
};
extern State state;

// A clean state for the next core, with these folders.
void reset(const std::string &savedir, const std::string &systemdir);

// One retro_run, counted.
void runframe(Core &core);

// The game button the RetroPad's `id` stands for, by role: -1 for none.
int buttonof(unsigned id);

// CRC-32 of a picture's 16-bit pixels, low byte first, row by row.
std::string crc(const unsigned short *pixels, int width, int height, size_t pitch);

} // namespace frontend
