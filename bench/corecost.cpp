// Instructions per frame of the libretro core, counted by callgrind, in the
// tests' own frontend: the same play as bench/framecost.cpp (seed 12345, no
// keys, frames 300..900 of a game), here started from the title screen with
// START, and every retro_run whole: the hand-off to the game and back, the
// picture handed over, the pad read through the frontend.
//
//   valgrind --tool=callgrind --collect-atstart=no corecost CORE FRAMES
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend.h"

int main(int argc, char *argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: corecost CORE FRAMES\n");
        return 1;
    }
    const int WARMUP = 300;
    const int frames = std::atoi(argv[2]);
    std::filesystem::path save = std::filesystem::temp_directory_path() / "torvanel-corecost";
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    frontend::reset(save.string(), "");
    frontend::state.clock = 12345;
    frontend::state.keep = false; // the frontend's own work is not the core's
    // START held for the second poll and let go at the third: the game's
    // first frame follows that poll.
    long gamestart = -1;
    frontend::state.onpoll = [&gamestart](long poll) {
        frontend::state.pad = poll == 1 ? 1ul << 8 : 0;
        if (poll == 2)
            gamestart = frontend::state.runs;
    };
    frontend::Core core = frontend::open(argv[1]);
    core.init();
    if (!core.load_game(nullptr)) {
        std::fprintf(stderr, "corecost: %s", frontend::state.logtext().c_str());
        return 1;
    }
    long measured = 0;
    while (gamestart < 0 || frontend::state.runs < gamestart + WARMUP + frames) {
        bool collect = gamestart >= 0 && frontend::state.runs >= gamestart + WARMUP;
        if (collect)
            CALLGRIND_TOGGLE_COLLECT;
        frontend::runframe(core);
        if (collect) {
            CALLGRIND_TOGGLE_COLLECT;
            measured++;
        }
        if (frontend::state.shutdown) {
            std::fprintf(stderr, "corecost: the game ended at frame %ld\n", frontend::state.runs);
            return 1;
        }
    }
    CALLGRIND_DUMP_STATS_AT("core");
    std::printf("core: %ld frames measured, %zu pictures\n", measured,
                frontend::state.frames.size());
    core.unload_game();
    core.deinit();
    frontend::close(core);
    std::filesystem::remove_all(save);
    return 0;
}
