/* torvanel.conf: the player's own settings, "name = value" lines. The game
 * only reads it; anything it cannot take is refused before anything starts,
 * naming the line, so a typo never plays on unnoticed. */
#include "settings.h"

#include <stdio.h>

#include "keys.h"
#include "messages.h"
#include "pad.h"
#include "textfile.h"

namespace {

// Its sizeof counts the closing zero, so sizeof KEYSPREFIX - 1 is the 5 characters compared and
// cut off.
const char KEYSPREFIX[] = "keys.";
const size_t MAXSETTINGS = 65536;

std::string lineof(const std::string &file, int line) {
    char at[32];
    snprintf(at, sizeof at, ":%d: ", line);
    return file + at;
}

/* "space, return": the comma key itself is written "comma". */
int readkeys(const std::string &value, int role, std::vector<std::string> *out,
             std::string *error) {
    // Accepted names gather here and reach *out only when the whole list is good.
    std::vector<std::string> names, listed = splitfields(value);
    for (size_t n = 0; n < listed.size(); n++) {
        std::string name = listed[n];
        // A comma separates the names, so that key needs a word of its own: "space, comma" becomes
        // "space" and ",".
        if (name == "comma") {
            name = ",";
        }
        keybinding key;
        if (name.empty()) {
            *error = "a key name is missing (the comma key is \"comma\")";
            return 0;
        }
        if (!keybyname(name, &key)) {
            *error = quoted(name) + " is not a key's name (see torvanel --help for some)";
            return 0;
        }
        if (key.alt && CONTROLS[role].buttons != 0) {
            *error = quoted(name) + ": a game button's key is held alone, without alt+";
            return 0;
        }
        // Compares the keys, not their spelling, so two names for one key count as a repeat. The
        // earlier names have already passed keybyname, so its result needs no check here.
        for (size_t i = 0; i < names.size(); i++) {
            keybinding other;
            keybyname(names[i], &other);
            if (other.key == key.key && other.alt == key.alt) {
                *error = quoted(name) + " is named twice";
                return 0;
            }
        }
        // Tested before the name is added: exactly BOUNDKEYS names fit, and one more is refused.
        if (names.size() >= (size_t)BOUNDKEYS) {
            char why[64];
            snprintf(why, sizeof why, "at most %d keys a control", BOUNDKEYS);
            *error = why;
            return 0;
        }
        names.push_back(name);
    }
    *out = names;
    return 1;
}

// Matches the exact lower-case words, so "Yes" is refused. *out is left alone when 0 is returned.
int readflag(const std::string &value, int *out) {
    if (value == "yes" || value == "true" || value == "on" || value == "1") {
        *out = 1;
    } else if (value == "no" || value == "false" || value == "off" || value == "0") {
        *out = 0;
    } else {
        return 0;
    }
    return 1;
}

/* One setting; 0 and `error` if it cannot be taken. */
int takesetting(const std::string &name, const std::string &value, settings *s,
                std::string *error) {
    if (name.compare(0, sizeof KEYSPREFIX - 1, KEYSPREFIX) == 0) {
        int role = findrole(name.substr(sizeof KEYSPREFIX - 1));
        if (role < 0) {
            std::string roles;
            for (int r = 0; r < ROLES; r++) {
                roles += std::string(r > 0 ? ", " : "") + CONTROLS[r].name;
            }
            *error = quoted(name) + " is no control: keys. takes " + roles;
            return 0;
        }
        // From here keysof takes the player's list instead of the defaults. If the list then
        // proves bad, parsesettings drops the whole struct, so the flag never gets out without its
        // keys.
        s->haskeys[role] = 1;
        return readkeys(value, role, &s->keys[role], error);
    }
    if (name == "scale") {
        if (!readscale(value, &s->scale)) {
            char why[80];
            snprintf(why, sizeof why, "scale wants a whole number from 1 to %d or \"auto\"",
                     MAXSCALE);
            *error = std::string(why) + ", not " + quoted(value);
            return 0;
        }
        return 1;
    }
    if (name == "fullscreen") {
        if (!readflag(value, &s->fullscreen)) {
            *error = "fullscreen wants \"yes\" or \"no\", not " + quoted(value);
            return 0;
        }
        return 1;
    }
    if (name == "pad") {
        // PADLAYOUT_AUTO comes back both for "auto" and for a name that is not known; only the
        // text tells them apart.
        s->pad = padlayoutbyname(value.c_str());
        if (s->pad == PADLAYOUT_AUTO && value != "auto") {
            *error = "pad wants \"auto\", \"gp2x\", \"standard\", \"playstation\" or \"switch\", "
                     "not " +
                     quoted(value);
            return 0;
        }
        return 1;
    }
    if (name == "pad-map") {
        // Parsed only to refuse a bad mapping while its line number is known. The result is
        // dropped and the text is what the settings keep.
        padmap m;
        std::string why;
        if (!parsepadmap(value, &m, &why)) {
            *error = "pad-map: " + why;
            return 0;
        }
        s->padmap = value;
        return 1;
    }
    *error = quoted(name) +
             " is no setting (keys.NAME, scale, fullscreen, pad, pad-map: see torvanel --help)";
    return 0;
}

/* Two controls on one key would leave one of them dead. */
int checkclashes(const settings &s, const int lines[ROLES], const std::string &file,
                 std::string *error) {
    // Takes each pair of controls once. keysof also supplies the defaults, so a key set in the
    // file can clash with a control the file never mentions.
    for (int a = 0; a < ROLES; a++) {
        std::vector<std::string> mine = keysof(s, a);
        for (int b = a + 1; b < ROLES; b++) {
            std::vector<std::string> theirs = keysof(s, b);
            for (size_t i = 0; i < mine.size(); i++) {
                for (size_t j = 0; j < theirs.size(); j++) {
                    keybinding x, y;
                    keybyname(mine[i], &x);
                    keybyname(theirs[j], &y);
                    // The same key with alt and without it is two bindings, and no clash.
                    if (x.key != y.key || x.alt != y.alt) {
                        continue;
                    }
                    /* Said at the later line, about the other control. */
                    int line = lines[a] > lines[b] ? lines[a] : lines[b];
                    int other = lines[a] > lines[b] ? b : a;
                    *error = lineof(file, line) + quoted(mine[i]) + " is already keys." +
                             CONTROLS[other].name + "'s key" +
                             (lines[other] == 0 ? " (by default): give keys." +
                                                      std::string(CONTROLS[other].name) + " another"
                                                : "");
                    return 0;
                }
            }
        }
    }
    return 1;
}

} // namespace

// UNSET lets choosewindow tell a setting that was left out from a chosen one and go on to its next
// source. PADLAYOUT_AUTO does the same for the pad, so "pad = auto" equals no pad line.
void clearsettings(settings *s) {
    for (int r = 0; r < ROLES; r++) {
        s->haskeys[r] = 0;
        s->keys[r].clear();
    }
    s->scale = UNSET;
    s->fullscreen = UNSET;
    s->pad = PADLAYOUT_AUTO;
    s->padmap.clear();
}

// Works on a struct of its own and copies it to *out at the very end, so a text refused halfway
// changes nothing for the caller. The first fault found ends the reading.
int parsesettings(const std::string &text, const std::string &file, settings *out,
                  std::string *error) {
    settings s;
    clearsettings(&s);
    // The line that set each control's keys. Lines count from 1, so 0 means the control has its
    // defaults.
    int keylines[ROLES] = {0};
    std::vector<std::string> seen;
    std::vector<int> seenat;
    // A byte order mark left in place would become part of the first line.
    size_t start = skipbom(text);
    int line = 0;
    std::string l;
    while (nextline(text, &start, &l)) {
        // Counted before blank lines and remarks are skipped, so the number matches what an editor
        // shows.
        line++;
        if (l.empty() || l[0] == '#') {
            continue;
        }
        std::string name, value;
        if (!splitpair(l, '=', &name, &value)) {
            *error = lineof(file, line) + quoted(l) + " is not \"name = value\"";
            return 0;
        }
        // A repeated name is refused instead of letting the last one win, and the message gives
        // both lines.
        for (size_t i = 0; i < seen.size(); i++) {
            if (seen[i] == name) {
                char was[32];
                snprintf(was, sizeof was, " (line %d)", seenat[i]);
                *error = lineof(file, line) + shortened(name) + " is set a second time" + was;
                return 0;
            }
        }
        if (value.empty()) {
            *error = lineof(file, line) + shortened(name) + " has no value";
            return 0;
        }
        std::string why;
        if (!takesetting(name, value, &s, &why)) {
            *error = lineof(file, line) + why;
            return 0;
        }
        seen.push_back(name);
        seenat.push_back(line);
        // takesetting does not hand back the role, so it is looked up again for keylines. Other
        // settings get -1 and leave no line there.
        int role = name.compare(0, sizeof KEYSPREFIX - 1, KEYSPREFIX) == 0
                       ? findrole(name.substr(sizeof KEYSPREFIX - 1))
                       : -1;
        if (role >= 0) {
            keylines[role] = line;
        }
    }
    // "pad = auto" may stand beside a pad-map, since it reads as unset. Two lines are at odds
    // here, so the message names the file alone.
    if (s.pad != PADLAYOUT_AUTO && !s.padmap.empty()) {
        *error = file + ": pad and pad-map cannot both be set";
        return 0;
    }
    // Has to wait for the last line: a key taken from another control's defaults is no clash if a
    // later line gives that control different keys.
    if (!checkclashes(s, keylines, file, error)) {
        return 0;
    }
    *out = s;
    return 1;
}

// The settings are cleared first, so a missing file simply leaves everything unset. A file that is
// refused, too large or malformed goes to refuse with the reason.
void readsettings(const char *path, settings *out) {
    clearsettings(out);
    std::string text, why;
    int found = readtextfile(path, MAXSETTINGS, &text, &why);
    if (found == TEXTMISSING) {
        return;
    }
    if (found == TEXTREFUSED) {
        refuse(why);
    }
    if (found == TEXTTOOLARGE) {
        char limit[80];
        snprintf(limit, sizeof limit, ": too large for a settings file (over %lu bytes)",
                 (unsigned long)MAXSETTINGS);
        refuse(std::string(path) + limit);
    }
    std::string error;
    if (!parsesettings(text, path, out, &error)) {
        refuse(error);
    }
}

// A list from the file replaces the defaults entirely and is not added to them. The defaults end
// at the first NULL or after MAXKEYS entries, whichever comes first. openscreen takes element 0 of
// the result for the leave control, so that list must not be empty.
std::vector<std::string> keysof(const settings &s, int role) {
    if (s.haskeys[role]) {
        return s.keys[role];
    }
    std::vector<std::string> names;
    for (int i = 0; i < MAXKEYS && CONTROLS[role].keys[i] != NULL; i++) {
        names.push_back(CONTROLS[role].keys[i]);
    }
    return names;
}
