/*
 * Turns a run of polls into bytes and back: a header of magic, version and seed, then pairs of a
 * repeat count and a button state, closed by a pair of 0 and the total of polls. One decoder
 * serves memory and files alike, through a source that refills itself. A player walks the decoded
 * runs one poll at a time. A writer builds the same layout while the game runs: open, start, add
 * for each poll, then finish, or discard to give the recording up.
 */
#include "replay.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char MAGIC[8] = {'T', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
const unsigned long STATEMASK = (1ul << BUTTONS) - 1;

// Low byte first whatever the machine's own order, so a replay reads the same everywhere: 0x0102
// goes out as 02 01 00 00. Bits above the lowest 32 are dropped.
void put32(std::vector<unsigned char> *out, unsigned long value) {
    for (int i = 0; i < 4; i++) {
        out->push_back((unsigned char)((value >> (8 * i)) & 0xFF));
    }
}

unsigned long get32(const unsigned char *in) {
    unsigned long value = 0;
    for (int i = 0; i < 4; i++) {
        value |= (unsigned long)in[i] << (8 * i);
    }
    return value;
}

std::string number(unsigned long n) {
    char text[24];
    snprintf(text, sizeof text, "%lu", n);
    return text;
}

/* Bytes taken in order from memory or straight from a file, so a file is
 * decoded as it is read and never held twice. */
struct source {
    const unsigned char *data;
    size_t size;
    size_t at;
    int fd; /* -1: memory only */
    std::vector<unsigned char> buf;
    int error; /* errno of a failed read, else 0 */
};

void frommemory(source *s, const std::vector<unsigned char> &bytes) {
    // The vector is borrowed, so it must outlive the source. An empty one has no first element to
    // point at, and its size of 0 makes take stop at once.
    s->data = bytes.empty() ? NULL : &bytes[0];
    s->size = bytes.size();
    s->at = 0;
    s->fd = -1;
    s->error = 0;
}

void fromfile(source *s, int fd) {
    s->data = NULL;
    s->size = 0;
    s->at = 0;
    s->fd = fd;
    s->buf.resize(64 * 1024);
    s->error = 0;
}

/* Takes up to n bytes; fewer only at the end or after a failed read. */
size_t take(source *s, unsigned char *out, size_t n) {
    size_t got = 0;
    while (got < n) {
        if (s->at == s->size) {
            if (s->fd < 0 || s->error != 0) {
                break;
            }
            ssize_t r = read(s->fd, &s->buf[0], s->buf.size());
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r < 0) {
                s->error = errno;
            }
            if (r <= 0) {
                break;
            }
            s->data = &s->buf[0];
            s->size = (size_t)r;
            s->at = 0;
        }
        // An entry may straddle two reads: with 8 bytes wanted and 3 left in the buffer, 3 are
        // copied, the buffer is refilled and the other 5 follow.
        size_t k = n - got < s->size - s->at ? n - got : s->size - s->at;
        memcpy(out + got, s->data + s->at, k);
        got += k;
        s->at += k;
    }
    return got;
}

/* `size` is the whole input's, to make room for its runs at once. */
int decode(source *s, unsigned long size, replay *out, std::string *error) {
    unsigned char head[16];
    if (take(s, head, sizeof MAGIC) < sizeof MAGIC || memcmp(head, MAGIC, sizeof MAGIC) != 0) {
        *error = "not a Torvanel replay";
        return 0;
    }
    if (take(s, head + 8, 8) < 8) {
        *error = "truncated replay (no header)";
        return 0;
    }
    unsigned long version = get32(head + 8);
    if (version != REPLAYVERSION) {
        *error = "replay format version " + number(version) + ", this program plays version " +
                 number(REPLAYVERSION);
        return 0;
    }
    replay r;
    r.seed = get32(head + 12);
    // Header and end marker take 16 + 8 bytes and each run 8, so 40 bytes make room for 2 runs.
    // Below 24 the subtraction would wrap round to a huge number.
    if (size >= 24) {
        r.runs.reserve((size - 24) / 8);
    }
    unsigned long polls = 0;
    for (;;) {
        unsigned char entry[8];
        if (take(s, entry, sizeof entry) < sizeof entry) {
            *error = "truncated replay (the recording did not finish)";
            return 0;
        }
        unsigned long count = get32(entry);
        unsigned long value = get32(entry + 4);
        // Count 0 marks the end, with the total as its value: runs of 3 and 1 polls must close
        // with 4.
        if (count == 0) {
            if (value != polls) {
                *error = "damaged replay (" + number(value) + " polls announced, " + number(polls) +
                         " recorded)";
                return 0;
            }
            break;
        }
        if ((value & ~STATEMASK) != 0) {
            *error = "damaged replay (a button beyond 18 is held)";
            return 0;
        }
        // Catches the total wrapping where unsigned long has 32 bits. Where it is wider, a total
        // past 32 bits can match no end marker and is refused there.
        if (polls + count < polls) {
            *error = "damaged replay (too many polls)";
            return 0;
        }
        polls += count;
        replayrun run;
        run.count = (unsigned int)count;
        run.state = (unsigned int)value;
        r.runs.push_back(run);
    }
    unsigned char more;
    if (take(s, &more, 1) != 0) {
        *error = "damaged replay (data after the end marker)";
        return 0;
    }
    // The caller's replay is touched only now, so input refused above leaves it as it was.
    out->seed = r.seed;
    out->runs.swap(r.runs);
    return 1;
}

} // namespace

// No run in `r` may have count 0: decode would take it for the end marker.
std::vector<unsigned char> encodereplay(const replay &r) {
    std::vector<unsigned char> out(MAGIC, MAGIC + sizeof MAGIC);
    put32(&out, REPLAYVERSION);
    put32(&out, r.seed);
    unsigned long polls = 0;
    for (size_t i = 0; i < r.runs.size(); i++) {
        put32(&out, r.runs[i].count);
        put32(&out, r.runs[i].state);
        polls += r.runs[i].count;
    }
    put32(&out, 0);
    put32(&out, polls);
    return out;
}

int decodereplay(const std::vector<unsigned char> &bytes, replay *out, std::string *error) {
    source s;
    frommemory(&s, bytes);
    return decode(&s, bytes.size(), out, error);
}

int loadreplay(const char *path, replay *out, std::string *error) {
    /* Only an ordinary file of a sane size is read: not a device, a pipe or a
     * folder (opening one must not block), nothing that could exhaust memory. */
    int fd = openordinary(path);
    if (fd == NOTORDINARY) {
        *error = std::string(path) + ": not a Torvanel replay (not an ordinary file)";
        return 0;
    }
    if (fd < 0) {
        *error = std::string("cannot open the replay ") + path + ": " + strerror(errno);
        return 0;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || info.st_size > MAXREPLAYBYTES) {
        close(fd);
        *error = std::string(path) + ": not a Torvanel replay (too large)";
        return 0;
    }
    source s;
    fromfile(&s, fd);
    std::string why;
    int ok = decode(&s, (unsigned long)info.st_size, out, &why);
    close(fd);
    // Tested before `ok`: a failed read cuts the input short, which decode reports as truncation,
    // or lets pass if it happens at the check for trailing data.
    if (s.error != 0) {
        *error = std::string("cannot read the replay ") + path + ": " + strerror(s.error);
        return 0;
    }
    if (!ok) {
        *error = std::string(path) + ": " + why;
        return 0;
    }
    return 1;
}

replayplayer::replayplayer() : runs(NULL), run(0), used(0) {}

// Keeps a pointer to r's runs, not a copy: `r` must outlive the playing, and be loaded again when
// its runs change, or the position would belong to the old ones.
void replayplayer::load(const replay &r) {
    runs = &r.runs;
    run = 0;
    used = 0;
}

// Returns 0 and leaves `state` alone once the runs are used up or if none were loaded. With counts
// 2 and 1, the second call brings used to 2 and moves on to the next run. Counts must not be 0,
// which decode ensures.
int replayplayer::next(unsigned long *state) {
    if (runs == NULL || run >= runs->size()) {
        return 0;
    }
    *state = (*runs)[run].state;
    used++;
    if (used == (*runs)[run].count) {
        run++;
        used = 0;
    }
    return 1;
}

replaywriter::replaywriter() : count(0), state(0), polls(0), failed(0) {
    clearpending(&out);
}

replaywriter::~replaywriter() {
    discard();
}

int replaywriter::open(const char *path, std::string *error) {
    discard();
    struct stat info;
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        *error = std::string("cannot write the replay ") + path + ": it is a folder";
        return 0;
    }
    name = path;
    if (!beginpending(&out, path)) {
        *error = std::string("cannot write the replay ") + path + ": " +
                 (out.why.empty() ? strerror(errno) : out.why);
        return 0;
    }
    count = 0;
    state = 0;
    polls = 0;
    failed = 0;
    return 1;
}

void replaywriter::put(unsigned long value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; i++) {
        bytes[i] = (unsigned char)((value >> (8 * i)) & 0xFF);
    }
    // The first failure is kept and later ones ignored, so finish reports the original cause.
    if (fwrite(bytes, 1, 4, out.file) != 4 && failed == 0) {
        failed = errno != 0 ? errno : EIO;
    }
}

void replaywriter::start(unsigned long seed) {
    if (out.file == NULL) {
        return;
    }
    if (fwrite(MAGIC, 1, sizeof MAGIC, out.file) != sizeof MAGIC && failed == 0) {
        failed = errno != 0 ? errno : EIO;
    }
    put(REPLAYVERSION);
    put(seed);
}

void replaywriter::add(unsigned long value) {
    if (out.file == NULL) {
        return;
    }
    // decode refuses a state with bits outside the mask, so none may reach the file.
    value &= STATEMASK;
    // A run is written when the state changes: after 1, 1, 1 the arrival of 4 writes the pair 3,
    // 1, while the pair 1, 4 waits for the next change or finish.
    if (count > 0 && value != state) {
        put(count);
        put(state);
        count = 0;
    }
    state = value;
    count++;
    polls++;
}

int replaywriter::finish(std::string *error) {
    if (out.file == NULL) {
        return 1;
    }
    if (count > 0) {
        put(count);
        put(state);
    }
    put(0);
    put(polls);
    if (failed != 0) {
        droppending(&out);
        *error = "cannot write the replay " + name + ": " + strerror(failed);
        return 0;
    }
    if (!endpending(&out)) {
        // Taken at once, before building the message can change errno.
        std::string why = strerror(errno);
        if (out.temp.empty()) {
            *error = "cannot write the replay " + name + ": " + why;
        } else {
            /* The recording itself is whole: keep it where it is. */
            *error = "cannot name the replay " + name + ": " + why + "; it is kept as " + out.temp;
        }
        return 0;
    }
    return 1;
}

void replaywriter::discard() {
    droppending(&out);
}
