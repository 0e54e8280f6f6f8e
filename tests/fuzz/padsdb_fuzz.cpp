// libFuzzer target for the controller database (gamecontrollerdb.txt): any
// bytes are kept or refused in one line, never a crash, and every line kept
// is one its own GUID finds and one the mapping reader takes or refuses.
#include "pad.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<padsdbline> db;
    std::string error;
    if (!parsepadsdb(text, "fuzz", &db, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos || !db.empty())
            std::abort();
        return 0;
    }
    for (const padsdbline &line : db) {
        if (line.guid.size() != 32 || line.text.size() > PADSDBLINELIMIT || line.number < 1)
            std::abort();
        if (findpadsdb(db, line.guid) == nullptr)
            std::abort();
        padmap map;
        std::string why;
        if (!parsepadmap(line.text, &map, &why) &&
            (why.empty() || why.find('\n') != std::string::npos))
            std::abort();
    }
    return 0;
}
