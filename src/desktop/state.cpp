/* torvanel.state: the window as the player last left it, its size and
 * whether it was fullscreen. The game's own file, written whole; one it
 * cannot read is as good as none, for it holds nothing the player wrote. */
#include "state.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "durable.h"
#include "messages.h"

namespace {

/* A window a screen can hold, and room to spare. */
const int MAXSIDE = 32768;

int readsize(const std::string &value, int *w, int *h) {
    char extra;
    return sscanf(value.c_str(), "%dx%d%c", w, h, &extra) == 2 && *w >= 1 && *w <= MAXSIDE &&
           *h >= 1 && *h <= MAXSIDE;
}

} // namespace

void parsestate(const std::string &text, windowstate *out) {
    windowstate s;
    s.width = 0;
    s.height = 0;
    s.fullscreen = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string l = text.substr(start, end - start);
        start = end + 1;
        size_t equals = l.find(" = ");
        if (equals == std::string::npos) {
            continue;
        }
        std::string name = l.substr(0, equals), value = l.substr(equals + 3);
        int w, h;
        if (name == "window" && readsize(value, &w, &h)) {
            s.width = w;
            s.height = h;
        } else if (name == "fullscreen" && (value == "yes" || value == "no")) {
            s.fullscreen = value == "yes";
        }
    }
    *out = s;
}

std::string formatstate(const windowstate &s) {
    char text[128];
    snprintf(text, sizeof text,
             "# The window as it was left, written by the game at the end of a run.\n"
             "window = %dx%d\nfullscreen = %s\n",
             s.width, s.height, s.fullscreen ? "yes" : "no");
    return text;
}

void loadstate(const char *path, windowstate *out) {
    char text[1024];
    long n = readstart(path, text, sizeof text - 1);
    parsestate(std::string(text, n > 0 ? (size_t)n : 0), out);
}

int savestate(const char *path, const windowstate &s) {
    /* Its folder, as XDG would have it: the player's alone. */
    std::string folder = path;
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    for (size_t at = 1; at <= folder.size(); at++) {
        if (at < folder.size() && folder[at] != '/') {
            continue;
        }
        if (mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) {
            complain("the window's size is not kept: cannot make the folder " + folder + ": " +
                     strerror(errno));
            return 0;
        }
    }
    /* Whole or not at all, as a recording is written. */
    std::string text = formatstate(s);
    pendingfile out;
    clearpending(&out);
    if (!beginpending(&out, path) || fwrite(text.data(), 1, text.size(), out.file) != text.size() ||
        !endpending(&out)) {
        std::string why = out.why.empty() ? strerror(errno) : out.why;
        droppending(&out);
        complain(std::string("the window's size is not kept: cannot write ") + path + ": " + why);
        return 0;
    }
    return 1;
}
