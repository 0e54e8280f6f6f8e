// torvanel.conf: parsesettings, then every role's keys as the game binds them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keys.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    settings s;
    std::string error;
    if (!parsesettings(std::string(reinterpret_cast<const char *>(data), size), "torvanel.conf", &s,
                       &error)) {
        if (error.empty())
            std::abort(); // a refusal says why
        return 0;
    }
    for (int role = 0; role < ROLES; role++)
        for (const std::string &name : keysof(s, role)) {
            keybinding key;
            if (!keybyname(name, &key))
                std::abort(); // taken, so it names a key
            keylabel(name);
        }
    return 0;
}
