// The core's content: any bytes as the file given to retro_load_game, then
// up to RUNS retro_runs with the pad held as the input's last bytes say,
// through the tests' frontend. The core stays loaded from one input to the
// next, as in a frontend that loads one content after another.
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "frontend.h"
#include "support.h"

namespace {
const long RUNS = 300;
frontend::Core core;
// As frontends give them, absolute: the core takes relative names in its
// save folder.
std::string content, savefolder, systemfolder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::enterscratch();
    content = fuzz::scratchfolder() + "/content.rpl";
    savefolder = fuzz::scratchfolder() + "/saves";
    systemfolder = fuzz::scratchfolder() + "/system";
    mkdir(savefolder.c_str(), 0700);
    mkdir(systemfolder.c_str(), 0700);
    frontend::reset(savefolder, systemfolder);
    core = frontend::open(TORVANEL_CORE);
    core.init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::writefile(content.c_str(), data, size);
    frontend::reset(savefolder, systemfolder);
    frontend::state.keep = false;
    frontend::state.clock = 1;
    // A frontend's player presses whatever they like while a recording plays.
    unsigned long held =
        size >= 3 ? (data[size - 1] | data[size - 2] << 8 | data[size - 3] << 16) : 0;
    frontend::state.onpoll = [held](long poll) {
        frontend::state.pad = poll % 7 < 3 ? held & 0x7ffff : 0;
    };
    retro_game_info info{};
    info.path = content.c_str();
    if (core.load_game(&info)) {
        while (!frontend::state.shutdown && frontend::state.runs < RUNS)
            frontend::runframe(core);
        core.unload_game();
    }
    return 0;
}
