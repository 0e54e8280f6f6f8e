// The font check (checkfont): any bytes as torvanel.ttf. A font it refuses
// ends the program with status 1; here that exit comes back as a return
// (linked with --wrap=exit), so the strings it held are left unfreed and
// this target runs without leak checks.
#include <csetjmp>
#include <cstdint>
#include <cstdlib>

#include "font.h"
#include "gamefiles.h"
#include "support.h"

namespace {
std::jmp_buf back;
bool checking = false;
} // namespace

extern "C" void __real_exit(int status);
extern "C" void __wrap_exit(int status) {
    if (checking && status == 1)
        std::longjmp(back, 1);
    __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::enterscratch();
    fuzz::writefile(FONTFILE, data, size);
    checking = true;
    if (setjmp(back) == 0)
        checkfont(FONTFILE);
    checking = false;
    return 0;
}
