/* Who joystick 0 is: the bus, vendor, product and version of the input
 * device behind it, as Linux's sysfs tells them, and the GUID SDL2 makes of
 * them, by which the controller database knows a pad. SDL 1.2 tells none of
 * it, so the device is found among the joysticks the kernel has: the one of
 * SDL's name, or the only one. */
#include "pad.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "textfile.h"

namespace {

const int MAXJOYSTICKS = 32; /* js0 to js31, as many as joydev makes */

/* A small sysfs file, trimmed; empty if there is none. */
std::string readsys(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return "";
    }
    char buf[256];
    ssize_t n;
    do {
        n = read(fd, buf, sizeof buf - 1);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n > 0 ? trimmed(std::string(buf, (size_t)n)) : "";
}

/* A 16-bit number in hex, as sysfs writes the IDs; -1 if it is not one. */
int readhex(const std::string &path) {
    std::string text = readsys(path);
    if (text.empty() || text.size() > 4) {
        return -1;
    }
    char *end;
    long n = strtol(text.c_str(), &end, 16);
    return *end == '\0' ? (int)n : -1;
}

int readdevice(int js, padid *out) {
    char base[64];
    snprintf(base, sizeof base, "/sys/class/input/js%d/device/", js);
    std::string dir = base;
    padid id;
    id.bus = readhex(dir + "id/bustype");
    id.vendor = readhex(dir + "id/vendor");
    id.product = readhex(dir + "id/product");
    id.version = readhex(dir + "id/version");
    id.name = readsys(dir + "name");
    if (id.bus < 0 || id.vendor < 0 || id.product < 0 || id.version < 0) {
        return 0;
    }
    *out = id;
    return 1;
}

} // namespace

int findpadid(const char *name, padid *out) {
    int found = 0, named = 0;
    padid only;
    /* sysfs ends the name with a newline, and blanks around it go with it. */
    std::string wanted = trimmed(name != NULL ? name : "");
    for (int js = 0; js < MAXJOYSTICKS; js++) {
        padid id;
        if (!readdevice(js, &id)) {
            continue;
        }
        if (!wanted.empty() && id.name == wanted) {
            if (named++ == 0) {
                *out = id;
            }
        }
        if (found++ == 0) {
            only = id;
        }
    }
    /* SDL2 may name a pad its own way: with one pad there is no doubt. */
    if (named == 0 && found == 1) {
        *out = only;
        return 1;
    }
    return named == 1;
}

std::string padguid(const padid &id) {
    unsigned char g[16];
    memset(g, 0, sizeof g);
    g[0] = (unsigned char)(id.bus & 0xff);
    g[1] = (unsigned char)(id.bus >> 8);
    if (id.vendor != 0 && id.product != 0) {
        const int words[3] = {id.vendor, id.product, id.version};
        for (int i = 0; i < 3; i++) {
            g[4 + 4 * i] = (unsigned char)(words[i] & 0xff);
            g[5 + 4 * i] = (unsigned char)(words[i] >> 8);
        }
    } else {
        /* No IDs: the start of the name, as SDL2 does. */
        strncpy((char *)g + 4, id.name.c_str(), 11);
    }
    char text[33];
    for (int i = 0; i < 16; i++) {
        snprintf(text + 2 * i, 3, "%02x", g[i]);
    }
    return text;
}
