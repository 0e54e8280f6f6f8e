// A pad mapping line (--pad-map, torvanel.pad's line): parsepadmap.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    padmap map;
    std::string error;
    if (!parsepadmap(std::string(reinterpret_cast<const char *>(data), size), &map, &error) &&
        error.empty())
        std::abort();
    return 0;
}
