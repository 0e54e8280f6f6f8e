/* The community's controller database, gamecontrollerdb.txt: one pad a
 * line, its GUID, its name and its mapping, as SDL2's ports read it. The
 * player's own copy comes first, beside the game or beside the settings,
 * then a copy the system has. Only the lines for Linux are kept. */
#include "pad.h"

#include <stdio.h>

#include "durable.h"
#include "folders.h"
#include "messages.h"
#include "textfile.h"

namespace {

const char DBFILE[] = "gamecontrollerdb.txt";
const char TOOLARGE[] = "is over 4 MiB, far more than the whole database";

/* Where Debian's packages put a copy for their own use; any of them is the
 * same community file. */
const char *const SYSTEMCOPIES[] = {
    "/usr/share/games/blastem/gamecontrollerdb.txt",
    "/usr/share/games/renpy/renpy/common/gamecontrollerdb.txt",
    "/etc/openmw/gamecontrollerdb.txt",
};

std::vector<padsdbline> lines;

int ishex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/* A GUID as the lookup compares it: lower case, its name checksum (bytes 2
 * and 3, which SDL2 fills from 2.0.22 on and the database mostly leaves 0)
 * left out. Empty if it is no GUID. */
std::string comparedguid(const std::string &text) {
    if (text.size() != 32) {
        return "";
    }
    std::string g = text;
    for (size_t i = 0; i < g.size(); i++) {
        if (!ishex(g[i])) {
            return "";
        }
        g[i] = (char)(g[i] >= 'A' && g[i] <= 'F' ? g[i] - 'A' + 'a' : g[i]);
    }
    g.replace(4, 4, "0000");
    return g;
}

/* The line's platform: "" when it names none, so it is for every one. */
std::string platformof(const std::vector<std::string> &fields) {
    for (size_t i = 2; i < fields.size(); i++) {
        std::string name, value;
        if (splitpair(fields[i], ':', &name, &value) && name == "platform") {
            return value;
        }
    }
    return "";
}

void readcopy(const std::string &path, int own) {
    std::string text, error;
    int found = readtextfile(path.c_str(), PADSDBLIMIT, &text, &error);
    if (found == TEXTMISSING) {
        return;
    }
    if (found == TEXTTOOLARGE) {
        error = path + ": " + TOOLARGE;
    } else if (found == TEXTREAD) {
        if (parsepadsdb(text, path, &lines, &error)) {
            return;
        }
        error = path + ": " + error;
    }
    /* The player can mend their own copy; the system's is only passed by. */
    if (own) {
        refuse(error);
    }
    complain(error + "; left unread");
}

} // namespace

int parsepadsdb(const std::string &text, const std::string &from, std::vector<padsdbline> *out,
                std::string *error) {
    if (text.size() > PADSDBLIMIT) {
        *error = TOOLARGE;
        return 0;
    }
    std::vector<padsdbline> kept;
    size_t start = 0, length;
    int number = 0;
    std::string line;
    while (nextline(text, &start, &line, &length)) {
        number++;
        if (length > PADSDBLINELIMIT) {
            char what[96];
            snprintf(what, sizeof what, "line %d is over %d characters, longer than any mapping",
                     number, (int)PADSDBLINELIMIT);
            *error = what;
            return 0;
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields = splitfields(line);
        std::string platform = platformof(fields);
        padsdbline l;
        l.guid = comparedguid(fields[0]);
        if (l.guid.empty() || fields.size() < 3 || (!platform.empty() && platform != "Linux")) {
            continue; /* not for this system, or not a pad's line: SDL2 passes them by too */
        }
        l.text = line;
        l.from = from;
        l.number = number;
        kept.push_back(l);
    }
    out->insert(out->end(), kept.begin(), kept.end());
    return 1;
}

const padsdbline *findpadsdb(const std::vector<padsdbline> &db, const std::string &guid) {
    std::string g = comparedguid(guid);
    if (g.empty()) {
        return NULL;
    }
    /* As SDL2 looks: this version first, then a line for any version. */
    std::string anyversion = g;
    anyversion.replace(24, 4, "0000");
    const padsdbline *loose = NULL;
    for (size_t i = 0; i < db.size(); i++) {
        if (db[i].guid == g) {
            return &db[i];
        }
        if (loose == NULL && db[i].guid == anyversion) {
            loose = &db[i];
        }
    }
    return loose;
}

void readpadsdb() {
    std::vector<std::string> seen;
    std::string settings = settingsfile();
    size_t slash = settings.rfind('/');
    std::string own[2] = {DBFILE, slash == std::string::npos
                                      ? std::string()
                                      : settings.substr(0, slash + 1) + DBFILE};
    for (int i = 0; i < 2; i++) {
        std::string at = resolvedpath(own[i].c_str());
        if (own[i].empty() || (!at.empty() && !seen.empty() && seen[0] == at)) {
            continue; /* a portable copy keeps its settings beside the game */
        }
        seen.push_back(at);
        readcopy(own[i], 1);
    }
    for (size_t i = 0; i < sizeof SYSTEMCOPIES / sizeof SYSTEMCOPIES[0]; i++) {
        size_t before = lines.size();
        readcopy(SYSTEMCOPIES[i], 0);
        if (lines.size() > before) {
            break;
        }
    }
}

const std::vector<padsdbline> &padsdb() {
    return lines;
}
