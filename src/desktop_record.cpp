/* Recorded runs: a recording takes the seed and every poll as the game read
 * it, a replay hands them back in place of the player, and the frame log
 * fingerprints every presented picture. */
#include "desktop.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "picture.h"
#include "replay.h"

namespace {

const char *framelogname = NULL;
int playing = 0;
int polled = 0; /* a poll has happened, so the next call records it */
replay recording;
replayplayer player;
replaywriter recorder;
FILE *framelog = NULL;

/* Two names for one file: the same text, or the same file on disk. */
int samefile(const char *a, const char *b) {
    if (a == NULL || b == NULL) {
        return 0;
    }
    struct stat sa, sb;
    return strcmp(a, b) == 0 || (stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
                                 sa.st_ino == sb.st_ino);
}

} // namespace

void startrecording(const options &o) {
    std::string error;
    if (o.replay != NULL) {
        if (!loadreplay(o.replay, &recording, &error)) {
            refuse(error);
        }
        player.load(recording);
        playing = 1;
    }
    if (samefile(o.framelog, o.replay) || samefile(o.framelog, o.record)) {
        refuse(std::string("--frame-log would overwrite ") + o.framelog);
    }
    if (o.framelog != NULL) {
        framelog = fopen(o.framelog, "w");
        if (framelog == NULL) {
            refuse(std::string("cannot write the frame log ") + o.framelog + ": " +
                   strerror(errno));
        }
        framelogname = o.framelog;
        /* Line by line, so a script can follow a live run. */
        setvbuf(framelog, NULL, _IOLBF, 0);
    }
    if (o.record != NULL && !recorder.open(o.record, &error)) {
        refuse(error);
    }
}

unsigned int recordseed(unsigned int clock) {
    unsigned int seed = playing ? (unsigned int)recording.seed : clock;
    recorder.start(seed);
    return seed;
}

int replaying() {
    return playing;
}

/* A poll is recorded once the game has read what it wanted of it: buttons it
 * never read cannot matter to a replay. */
unsigned long recordpoll(unsigned long previous, unsigned long live) {
    if (polled) {
        recorder.add(previous);
    }
    polled = 1;
    if (!playing) {
        return live;
    }
    unsigned long state;
    if (!player.next(&state)) {
        /* The recording is over: the exit chord ends a game and the program. */
        state = EXITCHORD;
    }
    return state;
}

void logframe(SDL_Surface *screen) {
    if (framelog != NULL && (!SDL_MUSTLOCK(screen) || SDL_LockSurface(screen) == 0)) {
        fprintf(framelog, "%08lx\n", picturecrc(screen));
        if (SDL_MUSTLOCK(screen)) {
            SDL_UnlockSurface(screen);
        }
    }
}

int finishrecording(unsigned long last) {
    if (polled) {
        recorder.add(last);
        polled = 0;
    }
    std::string error;
    int ok = recorder.finish(&error);
    if (!ok) {
        fprintf(stderr, "torvanel: %s\n", error.c_str());
    }
    if (framelog != NULL) {
        int written = !ferror(framelog);
        if (fclose(framelog) != 0 || !written) {
            fprintf(stderr, "torvanel: cannot write the frame log %s\n", framelogname);
            ok = 0;
        }
        framelog = NULL;
    }
    return ok;
}

void discardrecording() {
    recorder.discard();
    if (framelog != NULL) {
        fclose(framelog);
        framelog = NULL;
    }
}
