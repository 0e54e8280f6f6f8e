/*
 * Keeps the buttons held at each poll as runs of equal states, in memory and on disk. A file is an
 * eight-byte mark, the version and the seed, then pairs of count and state, closed by a zero count
 * and the total of polls; numbers are four bytes, low byte first. replaywriter produces the layout
 * poll by poll through open, start, add and finish, and encodereplay produces it in one go.
 * decodereplay checks it, and replayplayer gives the states back one poll at a time.
 */
#include "replay.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char MAGIC[8] = {'T', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
const unsigned long STATEMASK = (1ul << REPLAYBUTTONS) - 1;

void put32(std::vector<unsigned char> *out, unsigned long value) {
    for (int i = 0; i < 4; i++) {
        out->push_back((unsigned char)((value >> (8 * i)) & 0xFF));
    }
}

// Does not check the length: the caller makes sure that four bytes exist from `at`. Bytes 44, 1,
// 0, 0 give 44 + 256 = 300.
unsigned long get32(const std::vector<unsigned char> &in, size_t at) {
    unsigned long value = 0;
    for (int i = 0; i < 4; i++) {
        value |= (unsigned long)in[at + i] << (8 * i);
    }
    return value;
}

std::string number(unsigned long n) {
    char text[24];
    snprintf(text, sizeof text, "%lu", n);
    return text;
}

} // namespace

// No run may have a count of 0, which a reader takes for the end marker.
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

// `out` is assigned only after every check has passed, so a refused file leaves the caller's
// replay as it was. Runs of 3 and 2 polls make 16 + 2 * 8 + 8 = 40 bytes, with 5 as the announced
// total.
int decodereplay(const std::vector<unsigned char> &bytes, replay *out, std::string *error) {
    if (bytes.size() < sizeof MAGIC || memcmp(&bytes[0], MAGIC, sizeof MAGIC) != 0) {
        *error = "not a Torvanel replay";
        return 0;
    }
    if (bytes.size() < 16) {
        *error = "truncated replay (no header)";
        return 0;
    }
    unsigned long version = get32(bytes, 8);
    if (version != REPLAYVERSION) {
        *error = "replay format version " + number(version) + ", this program plays version " +
                 number(REPLAYVERSION);
        return 0;
    }
    replay r;
    r.seed = get32(bytes, 12);
    unsigned long polls = 0;
    size_t at = 16;
    for (;;) {
        // A recording cut off between two pairs ends up here too, since only the end marker leaves
        // the loop.
        if (at + 8 > bytes.size()) {
            *error = "truncated replay (the recording did not finish)";
            return 0;
        }
        unsigned long count = get32(bytes, at);
        unsigned long value = get32(bytes, at + 4);
        at += 8;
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
        // An unsigned sum that wraps comes out smaller than what it started from.
        if (polls + count < polls) {
            *error = "damaged replay (too many polls)";
            return 0;
        }
        polls += count;
        replayrun run;
        run.count = count;
        run.state = value;
        r.runs.push_back(run);
    }
    if (at != bytes.size()) {
        *error = "damaged replay (data after the end marker)";
        return 0;
    }
    *out = r;
    return 1;
}

int loadreplay(const char *path, replay *out, std::string *error) {
    FILE *f = fopen(path, "rb");
    if (f == NULL) {
        *error = std::string("cannot open the replay ") + path + ": " + strerror(errno);
        return 0;
    }
    /* Only an ordinary file of a sane size is read whole: not a device, a
     * pipe or a folder, and nothing that could exhaust memory. */
    struct stat info;
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
        fclose(f);
        *error = std::string(path) + ": not a Torvanel replay (not an ordinary file)";
        return 0;
    }
    if (info.st_size > MAXREPLAYBYTES) {
        fclose(f);
        *error = std::string(path) + ": not a Torvanel replay (too large)";
        return 0;
    }
    std::vector<unsigned char> bytes((size_t)info.st_size);
    // An empty file has no first element to point at, so nothing is read and the decoder refuses
    // it.
    size_t n = bytes.empty() ? 0 : fread(&bytes[0], 1, bytes.size(), f);
    int bad = ferror(f);
    // Kept before fclose, which may change errno.
    int saved = errno;
    fclose(f);
    if (bad) {
        *error = std::string("cannot read the replay ") + path + ": " + strerror(saved);
        return 0;
    }
    bytes.resize(n);
    std::string why;
    if (!decodereplay(bytes, out, &why)) {
        *error = std::string(path) + ": " + why;
        return 0;
    }
    return 1;
}

replayplayer::replayplayer() : run(0), used(0) {}

// Takes the runs by swapping, so the caller's replay is left with the player's former ones; pass a
// copy to keep the original.
void replayplayer::load(replay &r) {
    runs.swap(r.runs);
    run = 0;
    used = 0;
}

// Once the runs are used up it returns 0 and leaves `state` untouched. Each run needs a count of
// at least 1: `used` is compared after it is raised, so a count of 0 would not be met.
int replayplayer::next(unsigned long *state) {
    if (run >= runs.size()) {
        return 0;
    }
    *state = runs[run].state;
    used++;
    if (used == runs[run].count) {
        run++;
        used = 0;
    }
    return 1;
}

replaywriter::replaywriter() : file(NULL), count(0), state(0), polls(0), failed(0) {}

replaywriter::~replaywriter() {
    discard();
}

// Gives up any recording still open. On failure `file` stays NULL, which turns start, add and
// finish into no-ops.
int replaywriter::open(const char *path, std::string *error) {
    discard();
    struct stat info;
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        *error = std::string("cannot write the replay ") + path + ": it is a folder";
        return 0;
    }
    target = path;
    /* Beside the target, so the final rename stays on one file system. */
    std::vector<char> name(target.begin(), target.end());
    const char suffix[] = ".unfinished-XXXXXX";
    // sizeof takes in the closing zero that mkstemp needs, and the vector gives it a buffer it can
    // write the chosen name into.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = mkstemp(&name[0]);
    if (fd < 0) {
        *error = std::string("cannot write the replay ") + path + ": " + strerror(errno);
        return 0;
    }
    temp = &name[0];
    /* mkstemp makes it private; a replay is an ordinary file. */
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once.
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {
        /* still a usable file */
    }
    file = fdopen(fd, "wb");
    if (file == NULL) {
        *error = std::string("cannot write the replay ") + path + ": " + strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return 0;
    }
    count = 0;
    state = 0;
    polls = 0;
    failed = 0;
    return 1;
}

// A short write is only remembered in `failed`; finish reports it.
void replaywriter::put(unsigned long value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; i++) {
        bytes[i] = (unsigned char)((value >> (8 * i)) & 0xFF);
    }
    if (fwrite(bytes, 1, 4, file) != 4) {
        failed = 1;
    }
}

void replaywriter::start(unsigned long seed) {
    if (file == NULL) {
        return;
    }
    if (fwrite(MAGIC, 1, sizeof MAGIC, file) != sizeof MAGIC) {
        failed = 1;
    }
    put(REPLAYVERSION);
    put(seed);
}

// A run is written when the state changes, because its count comes first in the file. After 0, 0,
// 256 the pair (2, 0) is written and one poll of 256 waits in memory.
void replaywriter::add(unsigned long value) {
    if (file == NULL) {
        return;
    }
    value &= STATEMASK;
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
    if (file == NULL) {
        return 1;
    }
    // The last run is still waiting here, as no change of state followed it.
    if (count > 0) {
        put(count);
        put(state);
    }
    put(0);
    put(polls);
    // The data must reach the disk before the rename, so that the target's name is not given to a
    // half-stored file.
    int ok = !failed && fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands first so that the file is closed even when an earlier step failed.
    ok = fclose(file) == 0 && ok;
    file = NULL;
    if (!ok) {
        *error = std::string("cannot write the replay ") + target + ": " + strerror(errno);
        unlink(temp.c_str());
        return 0;
    }
    // Until this step an older replay of that name is untouched; the rename replaces it whole.
    if (rename(temp.c_str(), target.c_str()) != 0) {
        /* The recording itself is whole: keep it where it is. */
        *error = std::string("cannot name the replay ") + target + ": " + strerror(errno) +
                 "; it is kept as " + temp;
        return 0;
    }
    return 1;
}

// Does nothing after finish, which has cleared `file`; a recording kept under its temporary name
// therefore survives the destructor.
void replaywriter::discard() {
    if (file != NULL) {
        fclose(file);
        file = NULL;
        unlink(temp.c_str());
    }
}
