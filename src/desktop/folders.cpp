#include "folders.h"

#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "durable.h"
#include "gamefiles.h"
#include "messages.h"
#include "printable.h"

/* Both come from CMake: the version of project() and where the install
 * puts the font. */
#ifndef TORVANEL_VERSION
#error "TORVANEL_VERSION is set by CMake"
#endif
#ifndef TORVANEL_DATADIR
#error "TORVANEL_DATADIR is set by CMake"
#endif

namespace {

std::string font = FONTFILE;
std::string replay; /* the absolute name of a relative --replay */
std::string settingspath, statepath;

const char SETTINGSFILE[] = "torvanel.conf";
const char STATEFILE[] = "torvanel.state";

// Does not return, so the code after a call can rely on the failed condition being past.
void stop(const std::string &why) {
    complain(why);
    exit(1);
}

// Tries buffers from 256 bytes, doubling while getcwd says ERANGE: a path of 300 characters fails
// at 256 and fits at 512. Empty on any other error, or if 65536 is still too small.
std::string currentfolder() {
    std::string path;
    for (size_t size = 256; size <= 65536; size *= 2) {
        char *buf = new char[size];
        if (getcwd(buf, size) != NULL) {
            path = buf;
        }
        delete[] buf;
        if (!path.empty() || errno != ERANGE) {
            break;
        }
    }
    return path;
}

// NULL counts as not absolute, so the result of getenv can be passed straight in.
int isabsolute(const char *path) {
    return path != NULL && path[0] == '/';
}

/* $XDG_DATA_HOME/torvanel (or another XDG folder); the XDG rule is that a
 * relative value is ignored, and ~/.local/share stands in. Empty if there is
 * no home. */
std::string xdgfolder(const char *variable, const char *fallback) {
    const char *xdg = getenv(variable);
    if (isabsolute(xdg)) {
        return std::string(xdg) + "/torvanel";
    }
    const char *home = getenv("HOME");
    // An unset or relative HOME falls back to the user's entry in the password database, which may
    // be missing too.
    if (!isabsolute(home)) {
        struct passwd *pw = getpwuid(getuid());
        home = pw != NULL ? pw->pw_dir : NULL;
    }
    if (!isabsolute(home)) {
        return "";
    }
    return std::string(home) + fallback + "/torvanel";
}

std::string datafolder() {
    return xdgfolder("XDG_DATA_HOME", "/.local/share");
}

// An empty folder gives an empty path; joining regardless would name a file in the root folder.
std::string inside(const std::string &folder, const char *file) {
    return folder.empty() ? "" : folder + "/" + file;
}

/* torvanel.ttf in the current folder makes it the game's folder, with its
 * settings and pad mapping, but only when the player or root put it there:
 * another user's font (or link to one) in a shared folder is passed over,
 * and the player told why. */
int portablefolder() {
    std::string target, why;
    int whose = judgefile(FONTFILE, &target, &why);
    struct stat st;
    if (whose == FILEREFUSED) {
        complain(why + ": this folder is not taken as the game's");
        return 0;
    }
    if (whose == NOFILEYET || lstat(target.c_str(), &st) != 0) {
        return 0;
    }
    if (st.st_uid == geteuid() || st.st_uid == 0) {
        return 1;
    }
    char owner[32];
    snprintf(owner, sizeof owner, "%lu", (unsigned long)st.st_uid);
    complain(std::string(FONTFILE) + " here is another user's (uid " + owner +
             "): this folder is not taken as the game's");
    return 0;
}

} // namespace

void settlefolder(options *opts) {
    if (opts->version) {
        answer(std::string("torvanel ") + TORVANEL_VERSION +
               "\nMIT licence, copyright 2026 The Torvanel developers\n");
    }
    int portable = portablefolder();
    std::string folder = portable ? currentfolder() : datafolder();
    if (!portable) {
        font = std::string(TORVANEL_DATADIR) + "/" + FONTFILE;
    }
    settingspath =
        inside(portable ? folder : xdgfolder("XDG_CONFIG_HOME", "/.config"), SETTINGSFILE);
    statepath = inside(portable ? folder : xdgfolder("XDG_STATE_HOME", "/.local/state"), STATEFILE);
    if (opts->where) {
        const std::string none = "(none: no home folder)";
        answer("folder: " + (folder.empty() ? none : printable(folder)) +
               (portable ? " (portable: it holds torvanel.ttf)" : "") +
               "\nfont:   " + printable(portable ? folder + "/" + FONTFILE : font) +
               "\nsettings: " + (settingspath.empty() ? none : printable(settingspath)) +
               "\nwindow: " + (statepath.empty() ? none : printable(statepath)) + "\n");
    }
    if (portable) {
        return;
    }
    if (folder.empty()) {
        stop("no home folder to keep the best score in: set HOME or XDG_DATA_HOME");
    }
    if (opts->replay != NULL && !isabsolute(opts->replay)) {
        std::string here = currentfolder();
        if (here.empty()) {
            stop(std::string("cannot tell the current folder to read ") + opts->replay + ": " +
                 strerror(errno));
        }
        replay = here + "/" + opts->replay;
        opts->replay = replay.c_str();
    }
    if (!makefolders(folder)) {
        stop("cannot make the folder " + folder + ": " + strerror(errno));
    }
    if (chdir(folder.c_str()) != 0) {
        stop("cannot use the folder " + folder + ": " + strerror(errno));
    }
}

const char *folderfont() {
    return font.c_str();
}

// Empty, not NULL, when there is no folder for it; keyssummary tests for that. The pointer holds
// as long as settingspath is unchanged.
const char *settingsfile() {
    return settingspath.c_str();
}

const char *statefile() {
    return statepath.c_str();
}
