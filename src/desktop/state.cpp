/* torvanel.state: the window as the player last left it, its size and
 * whether it was fullscreen. The game's own file, written whole; one it
 * cannot read is as good as none, for it holds nothing the player wrote. */
#include "state.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "durable.h"
#include "messages.h"
#include "textfile.h"

namespace {

/* A window a screen can hold, and room to spare. */
const int MAXSIDE = 32768;
/* Far above what the game writes: a longer file is read by its start. */
const size_t STATELIMIT = 1023;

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
    std::string l, name, value;
    while (nextline(text, &start, &l)) {
        int w, h;
        if (!splitpair(l, '=', &name, &value)) {
            continue;
        }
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
    std::string text, why;
    readtextfile(path, STATELIMIT, &text, &why);
    parsestate(text, out);
}

int savestate(const char *path, const windowstate &s) {
    /* Its folder, as XDG would have it: the player's alone. */
    std::string folder = path;
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    if (!makefolders(folder)) {
        complain("the window's size is not kept: cannot make the folder " + folder + ": " +
                 strerror(errno));
        return 0;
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
