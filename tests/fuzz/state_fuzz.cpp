// torvanel.state: parsestate on any text; what it keeps is written and read
// back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    windowstate s = {0, 0, 0};
    parsestate(std::string(reinterpret_cast<const char *>(data), size), &s);
    windowstate again = {0, 0, 0};
    parsestate(formatstate(s), &again);
    if (again.width != s.width || again.height != s.height || again.fullscreen != s.fullscreen)
        std::abort();
    return 0;
}
