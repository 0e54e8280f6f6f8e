/* The best score across visits: the game keeps torvanel.sco in its folder
 * in memory as ever; a copy lives in the browser's IndexedDB (emscripten's
 * IDBFS, mounted apart so the font is never stored), brought in at start
 * and stored again whenever the game has rewritten the file. */
#include "web.h"

#include <stdio.h>
#include <string.h>

#include <emscripten.h>

/* The stored folder, read back from IndexedDB; restored() is 0 until then. */
EM_JS(void, startrestore, (void), {
    Module.torvanelSynced = 0;
    try {
        FS.mkdir("/saved");
        FS.mount(IDBFS, {}, "/saved");
    } catch (e) {
        console.error("torvanel: no storage for the best score: " + e);
        Module.torvanelSynced = -1;
        return;
    }
    FS.syncfs(
        true, function(err) {
            if (err) {
                console.error("torvanel: the stored best score cannot be read: " + err);
            }
            Module.torvanelSynced = err ? -1 : 1;
        })
})

EM_JS(int, restored, (void), { return Module.torvanelSynced; })

/* Writes the stored folder to IndexedDB in the background, one write at a
 * time: a change made meanwhile goes after the one under way. */
EM_JS(void, storesaved, (void), {
    function store() {
        Module.torvanelStoring = 1;
        Module.torvanelStoreAgain = 0;
        FS.syncfs(
            false, function(err) {
                if (err) {
                    console.error("torvanel: the best score cannot be stored: " + err);
                }
                Module.torvanelStoring = 0;
                Module.torvanelStored = (Module.torvanelStored || 0) + 1;
                if (Module.torvanelStoreAgain) {
                    store();
                }
            });
    }
    if (Module.torvanelStoring) {
        Module.torvanelStoreAgain = 1;
    } else {
        store();
    }
})

namespace {

const char SCOREFILE[] = "torvanel.sco";
const char STORED[] = "/saved/torvanel.sco";
const char STOREDTEMP[] = "/saved/torvanel.sco.tmp";
const size_t MAXBYTES = 64;

unsigned char known[MAXBYTES];
size_t knownsize = 0;
int knownexists = 0;
int started = 0;
int restoring = 0;         /* the stored file asked for, not yet put in place */
const int CHECKEVERY = 15; /* polls */
int sincecheck = 0;

/* -1 when the file is not there. */
long readall(const char *path, unsigned char *bytes) {
    FILE *f = fopen(path, "rb");
    if (f == NULL) {
        return -1;
    }
    size_t n = fread(bytes, 1, MAXBYTES, f);
    fclose(f);
    return (long)n;
}

int writeall(const char *path, const unsigned char *bytes, size_t n) {
    FILE *f = fopen(path, "wb");
    if (f == NULL) {
        return 0;
    }
    int ok = fwrite(bytes, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

} // namespace

void restorescore() {
    /* The browser reads it while the title screen is drawn: the first
     * picture does not wait for IndexedDB. */
    startrestore();
    restoring = 1;
}

namespace {

/* Waits for the stored score file and puts it in the current folder. */
void finishrestore() {
    restoring = 0;
    while (restored() == 0) {
        emscripten_sleep(5);
    }
    unsigned char bytes[MAXBYTES];
    long n = readall(STORED, bytes);
    if (n >= 0 && !writeall(SCOREFILE, bytes, (size_t)n)) {
        fprintf(stderr, "torvanel: cannot bring the best score in\n");
    }
    knownexists = n >= 0;
    knownsize = n > 0 ? (size_t)n : 0;
    memcpy(known, bytes, knownsize);
    started = 1;
}

} // namespace

void keepscore() {
    if (restoring) {
        finishrestore();
        return;
    }
    /* Reading the file back costs the browser more than the rest of a
     * poll: four times a second is soon enough. */
    if (++sincecheck < CHECKEVERY) {
        return;
    }
    storescore();
}

void storescore() {
    sincecheck = 0;
    if (!started) {
        return;
    }
    unsigned char bytes[MAXBYTES];
    long n = readall(SCOREFILE, bytes);
    if (n < 0 || (knownexists && (size_t)n == knownsize && memcmp(bytes, known, knownsize) == 0)) {
        return;
    }
    knownexists = 1;
    knownsize = (size_t)n;
    memcpy(known, bytes, knownsize);
    /* Whole or not at all, as the game writes its own. */
    if (!writeall(STOREDTEMP, bytes, knownsize) || rename(STOREDTEMP, STORED) != 0) {
        fprintf(stderr, "torvanel: cannot store the best score\n");
        return;
    }
    storesaved();
}
