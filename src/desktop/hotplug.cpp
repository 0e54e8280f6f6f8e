/* Pads plugged in and out while the game runs. SDL 1.2 learns its joysticks
 * once, when its joystick part starts, so a change in the system's input
 * devices is watched for (inotify on /dev/input) and the pad part started
 * again. The watch is read at most once a second, so a poll costs nothing
 * more than a look at the clock. */
#include "pad.h"

#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const char DEVICES[] = "/dev/input";
const Uint32 LOOKMS = 1000;

int watch = -1;
int looked = 0;
Uint32 lastlook = 0;

/* Linux gives every joystick a node jsN beside its eventN; keyboards, mice
 * and headsets have only the latter, and starting SDL's joysticks again for
 * them would let go of what the pad holds until it is pressed anew. */
int ispadnode(const char *name) {
    return strncmp(name, "js", 2) == 0;
}

int openwatch() {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    /* udev gives a new node its owner and its access after making it. */
    if (fd >= 0 && inotify_add_watch(fd, DEVICES,
                                     IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM |
                                         IN_MOVED_TO | IN_DELETE_SELF) < 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

int padschanged(Uint32 now) {
    if (looked && now - lastlook < LOOKMS) {
        return 0;
    }
    int first = !looked;
    looked = 1;
    lastlook = now;
    if (watch < 0) {
        /* Without /dev/input (no input device yet) it is looked for again;
         * once there, its first pad may already be in it. */
        watch = openwatch();
        return watch >= 0 && !first;
    }
    int changed = 0;
    long buf[1024]; /* aligned for the events */
    ssize_t n;
    while ((n = read(watch, buf, sizeof buf)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const struct inotify_event *e = (const struct inotify_event *)((char *)buf + at);
            if ((e->mask & (IN_DELETE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) != 0 ||
                (e->len > 0 && ispadnode(e->name))) {
                changed = 1;
            }
            if ((e->mask & IN_IGNORED) != 0) {
                close(watch); /* /dev/input went: watched again once back */
                watch = -1;
                return changed;
            }
            at += (ssize_t)(sizeof(struct inotify_event) + e->len);
        }
    }
    return changed;
}
