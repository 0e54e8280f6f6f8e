/* Recorded runs: the seed and the pad's 19 buttons at every poll.
 *
 * File layout, all numbers 32-bit little-endian:
 *   "TVREPLAY"            magic, 8 bytes
 *   version               REPLAYVERSION
 *   seed                  what srand received
 *   (count, state) ...    `count` polls (> 0) in a row with buttons `state`
 *                         (bit n: button n held; only bits 0..18)
 *   0, polls              end marker and the total number of polls
 * A file without the end marker is an unfinished recording and is refused. */
#ifndef TORVANEL_REPLAY_H
#define TORVANEL_REPLAY_H

#include <string>
#include <vector>

#include "controls.h"
#include "durable.h"

const unsigned int REPLAYVERSION = 1;
/* Far more than a day of play; larger files are refused unread. */
const long MAXREPLAYBYTES = 64L * 1024 * 1024;

/* 32 bits each, as in the file: a replay held in memory is no larger than
 * its file. */
struct replayrun {
    unsigned int count;
    unsigned int state;
};

struct replay {
    unsigned long seed;
    std::vector<replayrun> runs;
};

/* The file's bytes for a recording. */
std::vector<unsigned char> encodereplay(const replay &r);

/* Reads bytes back; on failure returns 0 with one line in `error`. */
int decodereplay(const std::vector<unsigned char> &bytes, replay *out, std::string *error);

/* Reads a replay file; on failure returns 0 with one line in `error`. */
int loadreplay(const char *path, replay *out, std::string *error);

/* Hands out a recording's states one poll at a time. */
class replayplayer {
  public:
    replayplayer();
    /* Plays `r` from its first poll; `r` outlives the playing, and is read,
     * never copied: a replay in play is no larger than its file. */
    void load(const replay &r);
    /* The state of the next poll; returns 0 once the recording is over. */
    int next(unsigned long *state);

  private:
    const std::vector<replayrun> *runs;
    size_t run;
    unsigned long used;
};

/* Writes a recording as it happens, to a temporary file beside the target
 * that only becomes the target, complete, in finish(). */
class replaywriter {
  public:
    replaywriter();
    ~replaywriter();
    /* Creates the temporary file; 0 and `error` on failure. */
    int open(const char *path, std::string *error);
    void start(unsigned long seed);
    void add(unsigned long state);
    /* Completes the file and puts it in place; 0 and `error` on failure. */
    int finish(std::string *error);
    /* Drops the unfinished recording. */
    void discard();

  private:
    replaywriter(const replaywriter &);
    replaywriter &operator=(const replaywriter &);
    void put(unsigned long value);

    std::string name; /* as the player gave it */
    pendingfile out;
    unsigned long count;
    unsigned long state;
    unsigned long polls;
    int failed; /* errno of the first write that failed, else 0 */
};

#endif
