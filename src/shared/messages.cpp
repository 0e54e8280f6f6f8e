/*
 * Writes the program's own lines to the player and, between holdlibrarytalk and
 * releaselibrarytalk, diverts descriptors 1 and 2 into temporary files. Both streams are held or
 * neither is, and the flag `holding` makes a second release do nothing. While they are held, a
 * complaint sent to stderr lands in the temporary file too, so it appears only if the streams are
 * then released with show set.
 */
#include "messages.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "printable.h"

namespace {

void (*teller)(const std::string &line) = NULL;

} // namespace

void tellplayerby(void (*tell)(const std::string &line)) {
    teller = tell;
}

int complain(const std::string &line) {
    std::string shown = "torvanel: " + printable(line);
    if (teller != NULL) {
        teller(shown);
        return 1;
    }
    shown += "\n";
    return fputs(shown.c_str(), stderr) >= 0 && fflush(stderr) == 0;
}

void refuse(const std::string &why) {
    complain(why);
    exit(2);
}

namespace {

/* stdout and stderr while held back: what the libraries said meanwhile, and
 * the terminal's descriptor. */
struct heldstream {
    FILE *stream;
    int fd;
    FILE *said;
    int terminal;
};
heldstream held[2] = {{NULL, 1, NULL, -1}, {NULL, 2, NULL, -1}};
int holding = 0;

void letgo(heldstream *h, int show) {
    // What still sits in the stream's buffer was printed while held, so it must reach the
    // temporary file before the descriptor is turned back to the terminal.
    fflush(h->stream);
    dup2(h->terminal, h->fd);
    close(h->terminal);
    if (show) {
        char text[512];
        size_t n;
        // The held writes share this file's position and left it at the end; without the rewind
        // nothing would be read back.
        rewind(h->said);
        while ((n = fread(text, 1, sizeof text, h->said)) > 0) {
            fwrite(text, 1, n, h->stream);
        }
        fflush(h->stream);
    }
    fclose(h->said);
}

} // namespace

void holdlibrarytalk() {
    held[0].stream = stdout;
    held[1].stream = stderr;
    for (int i = 0; i < 2; i++) {
        heldstream *h = &held[i];
        fflush(h->stream);
        h->said = tmpfile();
        h->terminal = h->said != NULL ? dup(h->fd) : -1;
        if (h->terminal < 0 || dup2(fileno(h->said), h->fd) < 0) {
            if (h->terminal >= 0) {
                close(h->terminal);
            }
            if (h->said != NULL) {
                fclose(h->said);
            }
            /* Then neither is held. */
            if (i == 1) {
                letgo(&held[0], 1);
            }
            return;
        }
    }
    holding = 1;
}

int librarytalkheld() {
    return holding;
}

int releaselibrarytalk(int show) {
    if (!holding) {
        return 0;
    }
    holding = 0;
    letgo(&held[0], show);
    letgo(&held[1], show);
    return 1;
}

void answer(const std::string &text) {
    if (fputs(text.c_str(), stdout) < 0 || fflush(stdout) != 0 || ferror(stdout)) {
        complain(std::string("cannot write on the standard output: ") + strerror(errno));
        exit(1);
    }
    exit(0);
}
