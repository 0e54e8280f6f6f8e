/* Recorded runs: a recording takes the seed and every poll as the game read
 * it, a replay hands them back in place of the player (both through the
 * shared poll), and the frame log fingerprints every presented picture. */
#include "record.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "durable.h"
#include "folders.h"
#include "gamefiles.h"
#include "messages.h"
#include "pacedpoll.h"
#include "pad.h"
#include "picture.h"
#include "platform.h"

namespace {

const char *framelogname = NULL;
pendingfile framelog; /* renamed into place when the run ends, like a recording */
int logfailed = 0;    /* errno of the first line that could not be written */

/* Two names for one file: the same text, the same file on disk, or for a
 * file not made yet the same place. */
int samefile(const char *a, const char *b) {
    if (a == NULL || b == NULL) {
        return 0;
    }
    if (strcmp(a, b) == 0) {
        return 1;
    }
    struct stat sa, sb;
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    std::string ra = resolvedpath(a);
    return !ra.empty() && ra == resolvedpath(b);
}

/* An output replaces its target when the run ends: never one of the run's
 * other files, and never anything but an ordinary file (a device, a FIFO, a
 * folder). */
void checkoutput(const char *option, const char *name, const options &o) {
    if (name == NULL) {
        return;
    }
    std::string said = std::string(option) + " " + name;
    struct stat info;
    if (stat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
        refuse(said + ": not an ordinary file");
    }
    struct kept {
        const char *what;
        const char *name;
    } files[] = {
        {"the best score", SCOREFILE},
        {"the font", fontfile()},
        {"the pad mapping", PADFILE},
        {"the settings", *settingsfile() != '\0' ? settingsfile() : NULL},
        {"the window's state", *statefile() != '\0' ? statefile() : NULL},
        {"the replay", o.replay},
        {"the recording", o.record},
        {"the frame log", o.framelog},
    };
    for (size_t i = 0; i < sizeof files / sizeof files[0]; i++) {
        if (files[i].name != name && samefile(name, files[i].name)) {
            refuse(said + " would overwrite " + files[i].what + " " + files[i].name);
        }
    }
    /* The best score's save makes and removes files of these names. */
    std::string temp = temporaryprefix(SCOREFILE);
    if (!temp.empty() && resolvedpath(name).compare(0, temp.size(), temp) == 0) {
        refuse(said + " would be taken for a temporary file of the best score " + SCOREFILE);
    }
}

} // namespace

void startrecording(const options &o) {
    std::string error;
    clearpending(&framelog);
    if (!startpolls(o.replay, o.fast, &error)) {
        refuse(error);
    }
    checkoutput("--frame-log", o.framelog, o);
    checkoutput("--record", o.record, o);
    if (o.framelog != NULL) {
        if (!beginpending(&framelog, o.framelog)) {
            refuse(std::string("cannot write the frame log ") + o.framelog + ": " +
                   (framelog.why.empty() ? strerror(errno) : framelog.why));
        }
        framelogname = o.framelog;
        /* Line by line, so a script can follow a live run under the
         * temporary name. */
        setvbuf(framelog.file, NULL, _IOLBF, 0);
    }
    if (o.record != NULL && !recordpolls(o.record, &error)) {
        droppending(&framelog);
        refuse(error);
    }
}

void logframe(SDL_Surface *screen) {
    if (framelog.file != NULL && (!SDL_MUSTLOCK(screen) || SDL_LockSurface(screen) == 0)) {
        if (fprintf(framelog.file, "%08lx\n", picturecrc(screen)) < 0 && logfailed == 0) {
            logfailed = errno != 0 ? errno : EIO;
        }
        if (SDL_MUSTLOCK(screen)) {
            SDL_UnlockSurface(screen);
        }
    }
}

int finishrecording() {
    int ok = finishpolls();
    if (framelog.file != NULL) {
        if (logfailed != 0) {
            droppending(&framelog);
            errno = logfailed;
        }
        if (logfailed != 0 || !endpending(&framelog)) {
            const char *why = strerror(errno);
            if (framelog.temp.empty()) {
                complain(std::string("cannot write the frame log ") + framelogname + ": " + why);
            } else {
                complain(std::string("cannot name the frame log ") + framelogname + ": " + why +
                         "; it is kept as " + framelog.temp);
            }
            ok = 0;
        }
    }
    return ok;
}

void discardrecording() {
    discardpolls();
    droppending(&framelog);
}
