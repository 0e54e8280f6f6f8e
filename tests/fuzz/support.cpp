#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

namespace {
char scratch[] = "/tmp/torvanel-fuzz-XXXXXX";

void leavescratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}
} // namespace

void enterscratch() {
    static bool entered = false;
    if (entered)
        return;
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
        std::perror("fuzz: a scratch folder");
        std::abort();
    }
    std::atexit(leavescratch);
    entered = true;
}

std::string scratchfolder() {
    return scratch;
}

void writefile(const char *name, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(name, "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror(name);
        std::abort();
    }
}

} // namespace fuzz

// The readers end the program through refuse() (linked with
// --wrap=_Z6refuseRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE):
// here it throws, and what the reader held is freed on the way out.
extern "C" void
__wrap__Z6refuseRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(const std::string &why) {
    throw fuzz::Refused{why};
}
