// Converts between pad scripts and the player's recordings.
//
//   padscript text RUN.rpl           prints the recording as a pad script
//   padscript replay RUN.pad OUT.rpl writes the script as a recording
#include "padreplay.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Returns 1 so that callers can report and exit in one statement; wrong usage exits with 2
// instead.
int fail(const std::string &why) {
    std::cerr << "padscript: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "text" && argc == 3) {
        replay r;
        std::string error;
        if (!loadreplay(argv[2], &r, &error))
            return fail(std::string(argv[2]) + ": " + error);
        std::cout << padscript::format(padscript::fromreplay(r));
        // Flushing here makes a failed write, such as one to a full disk, show in the exit status.
        return std::cout.flush() ? 0 : fail("cannot write the script");
    }
    if (what == "replay" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in)
            return fail(std::string("cannot read ") + argv[2]);
        // The braces keep this a variable; with parentheses it could be parsed as a function
        // declaration.
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            // The script is parsed and encoded before the output is opened, since opening
            // truncates it: a script that cannot be read leaves an existing recording untouched.
            std::vector<unsigned char> bytes =
                encodereplay(padscript::toreplay(padscript::parse(text)));
            std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
            // One check covers both a failed open and a failed write, because the stream stays in
            // its failed state.
            if (!out.flush())
                return fail(std::string("cannot write ") + argv[3]);
        } catch (const padscript::Error &e) {
            return fail(std::string(argv[2]) + ": " + e.what());
        }
        return 0;
    }
    std::cerr << "usage: padscript text RUN.rpl | padscript replay RUN.pad OUT.rpl\n";
    return 2;
}
