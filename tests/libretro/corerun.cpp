// The tests' frontend as a command, for the RetroArch tests and the
// benchmark: plays a pad script (the player's pad, poll by poll) or a
// recording (as content) through the core and prints the CRC-32 of every
// picture, one a line, as a frame log does.
//
//   corerun CORE SCRIPT.pad [--content RUN.rpl] [--save DIR] [--system DIR]
//           [--frames N] [--ppm N FILE]
//
// --content plays RUN.rpl as content (SCRIPT only gives nothing then: pass
// the script the recording was made of); --frames stops after N frames;
// --ppm writes the Nth picture (1 = the first) as a PPM file of its 5-, 6-
// and 5-bit values widened to 8 bits by shifting.
#include "frontend.h"
#include "padscript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::cerr << "usage: corerun CORE SCRIPT.pad [--content RUN.rpl] [--save DIR] "
                     "[--system DIR] [--frames N] [--ppm N FILE]\n";
        return 2;
    }
    std::string corepath = argv[1], content, save, system, ppm;
    long frames = -1, ppmframe = 0;
    for (int i = 3; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--content" && i + 1 < argc)
            content = argv[++i];
        else if (a == "--save" && i + 1 < argc)
            save = argv[++i];
        else if (a == "--system" && i + 1 < argc)
            system = argv[++i];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::atol(argv[++i]);
        else if (a == "--ppm" && i + 2 < argc) {
            ppmframe = std::atol(argv[++i]);
            ppm = argv[++i];
        } else {
            std::cerr << "corerun: unknown option " << a << "\n";
            return 2;
        }
    }
    try {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        padscript::Script script = padscript::parse(text.str());
        frontend::reset(save, system);
        frontend::Core core = frontend::open(corepath);
        core.init();
        retro_game_info info{};
        info.path = content.c_str();
        if (content.empty())
            frontend::state.clock = long(script.seed);
        frontend::state.onpoll = [&script](long poll) {
            frontend::state.pad = script.at(static_cast<unsigned long>(poll));
        };
        if (!core.load_game(content.empty() ? nullptr : &info)) {
            std::cerr << "corerun: the core refused to load: " << frontend::state.logtext();
            return 1;
        }
        long limit = frames >= 0 ? frames : long(script.polls()) + 100;
        size_t printed = 0;
        while (!frontend::state.shutdown && frontend::state.runs < limit) {
            frontend::runframe(core);
            if (ppmframe > 0 && frontend::state.runs == ppmframe) {
                std::ofstream out(ppm, std::ios::binary);
                out << "P6\n320 240\n255\n";
                for (unsigned short v : frontend::state.last) {
                    char rgb[3] = {char((v >> 11) << 3), char(((v >> 5) & 63) << 2),
                                   char((v & 31) << 3)};
                    out.write(rgb, 3);
                }
            }
            for (; printed < frontend::state.frames.size(); printed++)
                std::cout << frontend::state.frames[printed] << "\n";
        }
        core.unload_game();
        core.deinit();
        frontend::close(core);
    } catch (const std::exception &e) {
        std::cerr << "corerun: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
