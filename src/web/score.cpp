/* The best score across visits: the game keeps torvanel.sco in its folder
 * in memory as ever; a copy lives in the browser's IndexedDB (emscripten's
 * IDBFS, mounted apart so the font is never stored), brought in at start
 * and stored again whenever the game has rewritten the file, never over a
 * better one. */
#include "web.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include <emscripten.h>

#include "gamefiles.h"

BEGINPAGESCRIPTS

/* The stored folder, read back from IndexedDB; restored() is 0 until then. */
EM_JS(void, startrestore, (const char *storedfolder), {
    Module.torvanelSynced = 0;
    try {
        var folder = UTF8ToString(storedfolder);
        FS.mkdir(folder);
        FS.mount(IDBFS, {}, folder);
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

/* Stores a best score in IndexedDB unless a better one is there: another
 * tab of the page may have stored one since this tab read its own. The
 * stored record is read and written in one transaction, and the browser
 * runs one such transaction at a time across tabs. The record is IDBFS's
 * own, so the next start brings it in as before; a record of any other
 * size than a score's is no score and is replaced. What is kept is
 * mirrored in the stored folder and, when it is another tab's better score,
 * in the game's own file, which the next game reads. A transaction that
 * fails or is aborted (a full storage quota) is said once, on the page and
 * in the console; the tab keeps the best in its own file and tries again a
 * few seconds later (storeagain). */
EM_JS(void, storebest,
      (const unsigned char *bytes, int size, const char *gamefile, const char *storedfile,
       const char *storedfolder),
      {
          var score = HEAPU8.slice(bytes, bytes + size);
          var game = UTF8ToString(gamefile);
          var stored = UTF8ToString(storedfile);
          function value(b) {
              return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24;
          }
          function beats(b, old) {
              return !old || old.length != 4 || b.length != 4 || value(b) > value(old);
          }
          Module.torvanelStoring = (Module.torvanelStoring || 0) + 1;
          var finished = false;
          function done(err, kept) {
              if (finished) {
                  return;
              }
              finished = true;
              Module.torvanelStoring--;
              if (err) {
                  var line = "torvanel: the best score cannot be stored in the browser (" + err +
                             "); this tab keeps it and tries again";
                  if (!Module.torvanelUnstored) {
                      console.error(line);
                      var note = document.createElement("p");
                      note.id = "torvanel-unstored";
                      note.setAttribute("role", "status");
                      note.textContent = line;
                      document.body.appendChild(note);
                  }
                  Module.torvanelUnstored = line;
                  var again = function() {
                      Module.torvanelStoreAgain = 1;
                  };
                  setTimeout(again, 3000);
                  return;
              }
              if (Module.torvanelUnstored) {
                  Module.torvanelUnstored = null;
                  var shown = document.getElementById("torvanel-unstored");
                  if (shown) {
                      shown.remove();
                  }
              }
              try {
                  FS.writeFile(stored, kept);
                  if (kept != score) {
                      FS.writeFile(game, kept);
                  }
              } catch (e) {
                  console.error("torvanel: the stored best score cannot be brought in: " + e);
              }
              Module.torvanelStored = (Module.torvanelStored || 0) + 1;
          }
          IDBFS.getDB(
              UTF8ToString(storedfolder), function(err, db) {
                  if (err) {
                      return done(err);
                  }
                  var key = stored;
                  var kept = score;
                  var transaction;
                  try {
                      transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
                      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
                      var read = store.get(key);
                      read.onsuccess = function() {
                          var old = read.result && read.result.contents;
                          if (beats(score, old)) {
                              store.put({timestamp : new Date(), mode : 33206, contents : score},
                                        key);
                          } else {
                              kept = new Uint8Array(old);
                          }
                      };
                  } catch (e) {
                      return done(e);
                  }
                  transaction.oncomplete = function() {
                      done(null, kept);
                  };
                  transaction.onerror = function(e) {
                      e.preventDefault();
                      done(transaction.error || "the transaction failed");
                  };
                  /* A full quota aborts the transaction as it commits. */
                  transaction.onabort = function() {
                      done(transaction.error || "the transaction was aborted");
                  };
              });
      })

/* 1 once a store that failed may be tried again; cleared by asking. */
EM_JS(int, storeagain, (void), {
    var again = Module.torvanelStoreAgain ? 1 : 0;
    Module.torvanelStoreAgain = 0;
    return again;
})

ENDPAGESCRIPTS

namespace {

/* Where IDBFS keeps the score file. */
const char STOREDFOLDER[] = "/saved";
const std::string STORED = std::string(STOREDFOLDER) + "/" + SCOREFILE;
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
    startrestore(STOREDFOLDER);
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
    long n = readall(STORED.c_str(), bytes);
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
    /* The last store failed: the file is stored again, as if new. */
    if (storeagain()) {
        knownexists = 0;
    }
    unsigned char bytes[MAXBYTES];
    long n = readall(SCOREFILE, bytes);
    if (n < 0 || (knownexists && (size_t)n == knownsize && memcmp(bytes, known, knownsize) == 0)) {
        return;
    }
    knownexists = 1;
    knownsize = (size_t)n;
    memcpy(known, bytes, knownsize);
    storebest(bytes, (int)knownsize, SCOREFILE, STORED.c_str(), STOREDFOLDER);
}
