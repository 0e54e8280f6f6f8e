/* Where the core keeps its files: the best score in a `torvanel` folder of
 * the frontend's save folder, never in the frontend's current folder; the
 * font from a `torvanel` folder of its system folder when the player put
 * one there and it passes the desktop's check, else the one built into the
 * core. Links are followed by the game's one rule (judgefile). */
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core.h"
#include "durable.h"
#include "fontcheck.h"
#include "gamefiles.h"
#include "ttf_memory.h"

extern const unsigned char BUILTINFONT[];
extern const long BUILTINFONTSIZE;

namespace {

/* Not a file anyone has: TTF_OpenFont reads the built-in bytes for it. */
const char BUILTINNAME[] = "(torvanel.ttf built in)";

std::string font;

/* The frontend's folder `which`, absolute; "" when it has none. */
std::string frontendfolder(unsigned which) {
    const char *dir = NULL;
    if (!environment(which, &dir) || dir == NULL || dir[0] == 0) {
        return "";
    }
    return frontendpath(dir);
}

} // namespace

std::string frontendpath(const char *path) {
    if (path[0] == '/') {
        return path;
    }
    std::vector<char> here(PATH_MAX + 1);
    if (getcwd(&here[0], here.size()) == NULL) {
        return "";
    }
    return std::string(&here[0]) + "/" + path;
}

void placefiles() {
    std::string saves = frontendfolder(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY);
    if (saves.empty()) {
        tell(RETRO_LOG_WARN, "torvanel: the frontend has no save folder: the best score is kept "
                             "only while the core runs");
        keepfilesin(NULL);
    } else {
        std::string folder = saves + "/torvanel";
        std::string target, why;
        struct stat info;
        if (judgefile(folder.c_str(), &target, &why) == FILEREFUSED) {
            /* Another user's link to a folder of the player's. */
            tell(RETRO_LOG_WARN,
                 "torvanel: " + why + ", so the best score is kept only while the core runs");
            keepfilesin(NULL);
        } else {
            if (mkdir(folder.c_str(), 0700) != 0 &&
                (errno != EEXIST || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
                why = errno == EEXIST ? "not a folder" : strerror(errno);
                tell(RETRO_LOG_WARN, "torvanel: cannot make " + folder + ": " + why +
                                         ", so the best score cannot be saved");
            }
            keepfilesin(folder.c_str());
        }
    }

    keepfontinmemory(BUILTINNAME, BUILTINFONT, BUILTINFONTSIZE);
    font = BUILTINNAME;
    std::string system = frontendfolder(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY);
    if (!system.empty()) {
        std::string own = system + "/torvanel/" + FONTFILE;
        std::string target, why;
        int whose = judgefile(own.c_str(), &target, &why);
        if (whose == FILEREFUSED) {
            tell(RETRO_LOG_WARN, "torvanel: " + why + "; the built-in font is used");
        } else if (whose != NOFILEYET) {
            /* The game says if it is no ordinary file or no font at all. */
            std::string wrong = fontfault(own.c_str());
            if (wrong.empty()) {
                font = own;
            } else {
                tell(RETRO_LOG_WARN, "torvanel: cannot draw with the font " + own + ": " + wrong +
                                         "; the built-in font is used");
            }
        }
    }
}

const char *corefont() {
    return font.c_str();
}
