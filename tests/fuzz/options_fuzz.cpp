// libFuzzer target for the command line: the input split at NUL bytes into
// arguments, parsed, and every answer held to what parseoptions promises.
#include "options.h"
#include "printable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> args{"torvanel"};
    std::string arg;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += char(data[i]);
        }
    }
    args.push_back(arg);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    options o;
    std::string error;
    optionsresult r = parseoptions(int(args.size()), argv.data(), &o, &error);
    // A refusal is one line as it is shown.
    if (r == OPTIONS_BAD && (error.empty() || printable(error).find('\n') != std::string::npos))
        std::abort();
    if (r == OPTIONS_RUN && (o.scale < 0 || o.scale > MAXSCALE || o.firstscale < -1 ||
                             o.firstscale > MAXSCALE || (o.fast && o.replay == nullptr)))
        std::abort();
    return 0;
}
