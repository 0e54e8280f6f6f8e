/*
 * Turns the command line into an options struct and builds the --help text, both from the one
 * table OPTIONROWS. A row holds the option's names, its kind, pointers to the members its value
 * goes into, and its texts. For each argument parseoptions finds the row with answers, fetches a
 * value with takevalue and stores it with takeoption; only after the last argument does it check
 * which options exclude each other. Rows of kind OPTION_FORM are there for the help alone and
 * never match an argument. The scale and pad layout helpers below serve the parser and also stand
 * on their own.
 */
#include "options.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "controls.h"
#include "platform.h"

/* In the order --help, the manual and docs/options.md show them. */
const optionrow OPTIONROWS[] = {
    {"--scale N", OPTION_SCALE, &options::scale, NULL, &options::scalegiven, 1,
     "window of 320N x 240N pixels, N from 1 to @MAXSCALE@ (default: the\n"
     "window as it was left, else 320x240); drag it to resize it",
     "A window of 320N × 240N pixels, N from 1 to @MAXSCALE@, every pixel of the game an N "
     "× N block (sharp, no smoothing), for this run. A scale whose window does not fit the "
     "screen (wider than it, or higher than 90 % of it) is said in one line, `torvanel: a "
     "2560x1920 window (scale 8) does not fit the 1366x768 screen: 640x480 (scale 2) "
     "instead`, and the largest that fits is used. Without it the window is the settings' "
     "`scale`, else the window as it was left (see The window), else `--default-scale`, "
     "else the game's own 320×240."},
    {"--scale auto", OPTION_FORM, NULL, NULL, NULL, 0,
     "the largest window that fits the desktop, at most @MAXSCALE@x",
     "N is the largest from 1 to @MAXSCALE@ whose window is at most the desktop's width "
     "and 90 % of its height, leaving room for the desktop's panels and the window's title "
     "bar: 1920×1080 gets 1280×960 (4×), 2560×1440 5×, 3840×2160 2560×1920 (8×), 1600×900 "
     "and 1280×1024 get 3×, 1366×768 and 1024×768 get 640×480 (2×), a desktop narrower "
     "than 640 or lower than 534 pixels the plain 320×240."},
    {"--default-scale N, --default-scale auto", OPTION_SCALE, &options::firstscale, NULL, NULL, 1,
     "the scale where no option, setting or last window says one\n"
     "(the menu entry and tools/play.sh pass auto)",
     "The scale, as `--scale` takes it, of a window nothing else chooses: no `--scale`, no "
     "`scale` in the settings, no window kept from an earlier run. `tools/play.sh` and the "
     "menu entry pass `--default-scale auto`, so a first start gets the largest window and "
     "later ones the window as the player left it."},
    {"--fullscreen", OPTION_FLAG, &options::fullscreen, NULL, NULL, 1,
     "start fullscreen (the fullscreen key, Alt+Enter unless\n"
     "rebound, toggles it while playing)",
     "Start fullscreen: the picture as large as whole pixels allow, centred, black around "
     "it. Leaving fullscreen (the fullscreen key, Alt+Enter unless the settings say "
     "another) gives the window `--scale` asks for."},
    {"--window", OPTION_FLAG, &options::window, NULL, NULL, 1,
     "start in a window, even if the last run ended fullscreen",
     "Start in a window, even if the settings or the last run say fullscreen."},
    {"--record FILE", OPTION_TEXT, NULL, &options::record, NULL, 1,
     "record the run's pad input to FILE", "Record the run to FILE (see Replays)."},
    {"--replay FILE", OPTION_TEXT, NULL, &options::replay, NULL, 1,
     "play back a recorded run instead of reading the pad",
     "Play a recorded run back instead of reading the keyboard and pad. A relative FILE is "
     "read from the folder the game was started in."},
    {"--fast", OPTION_FLAG, &options::fast, NULL, NULL, 1,
     "with --replay: play as fast as possible",
     "With `--replay`: no 60 frames per second pace, as fast as the machine goes."},
    {"--frame-log FILE", OPTION_TEXT, NULL, &options::framelog, NULL, 1,
     "write the CRC-32 of every presented picture to FILE\n"
     "(a testing aid)",
     "A testing aid: writes one line per presented picture, the CRC-32 of its 320×240 "
     "pixels (16-bit values, low byte first, row by row) in hexadecimal. Like a recording, "
     "it is written as `FILE.unfinished-XXXXXX` (line by line, to follow a live run) and "
     "takes its name when the program ends."},
    {"--pad gp2x", OPTION_PADLAYOUT, &options::pad, NULL, NULL, 1,
     "read the pad by the handheld's button numbers",
     "Read joystick 0 by the handheld's own button numbers (0 and 4 thrust, 8 START, 9 "
     "SELECT, 10 and 11 L and R, 12 and 13 the bases, 14 and 15 the aim), whatever its "
     "name."},
    {"--pad standard", OPTION_FORM, NULL, NULL, NULL, 0,
     "the default layout below (Xbox numbering), whatever its name",
     "Read joystick 0 by the default layout, Xbox numbering (see The pad), even if its "
     "name says GP2X and even with a `torvanel.pad` in the game's folder."},
    {"--pad playstation, --pad switch", OPTION_FORM, NULL, NULL, NULL, 0,
     "a PlayStation 4/5 or Switch Pro pad's Linux numbering",
     "Read joystick 0 as a PlayStation 4 or 5 pad, or as a Switch Pro Controller, on their "
     "Linux drivers' numbering (see Pads the game knows), whatever its name: for a pad "
     "that is numbered as one of these but calls itself something else."},
    {"--pad-map MAPPING", OPTION_TEXT, NULL, &options::padmap, NULL, 1,
     "the pad's controls as an SDL game-controller mapping, e.g.\n"
     "\"a:b0,y:b3,start:b7,back:b6,leftshoulder:b4,rightshoulder:b5,\n"
     "dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1\"\n"
     "(a line of the controller database works as it is); without\n"
     "it, torvanel.pad in the game's folder (Files, below), if any",
     "Read joystick 0 by MAPPING, in SDL's game-controller syntax (see The pad); a line of "
     "the controller database works as it is. Without `--pad` or `--pad-map`, a file "
     "`torvanel.pad` in the game's folder gives the mapping."},
    {"--pads", OPTION_FLAG, &options::pads, NULL, NULL, 0,
     "list the pads SDL sees and show each control as it is pressed",
     "Lists the pads SDL sees, then prints each control as it is pressed, until Ctrl+C "
     "(see Pads the game knows). Needs no display."},
    {"--where", OPTION_FLAG, &options::where, NULL, NULL, 0,
     "show the folder the game keeps its files in, its font, its\n"
     "settings file and where it remembers the window",
     "Shows the folder the game keeps its files in (best score, screenshots, relative "
     "recordings and frame logs) and the font it reads, then leaves: the current folder if "
     "it holds `torvanel.ttf` (a portable copy), else `$XDG_DATA_HOME/torvanel` "
     "(`~/.local/share/torvanel`); and on two more lines (`settings: PATH`, `window: "
     "PATH`) where the settings file and the window's state are."},
    {"--version", OPTION_FLAG, &options::version, NULL, NULL, 0, "show the version and the licence",
     "Shows the version, and on a second line the licence (MIT), then leaves."},
    {"--help, -h", OPTION_HELP, NULL, NULL, NULL, 0, "show this text",
     "Shows the options and keys."},
};
// Counted from the table, so a row added there is parsed and shown in --help with no other change.
const int OPTIONCOUNT = sizeof OPTIONROWS / sizeof OPTIONROWS[0];

namespace {

/* After the options in --help. */
const char FILESANDSETTINGS[] =
    "Files: the best score (torvanel.sco), screenshots and relative recordings go to\n"
    "      the current folder if it holds the font torvanel.ttf (a portable copy),\n"
    "      else to $XDG_DATA_HOME/torvanel (~/.local/share/torvanel), made if needed.\n"
    "Settings: torvanel.conf beside the font in a portable copy, else in\n"
    "      $XDG_CONFIG_HOME/torvanel (~/.config/torvanel): \"name = value\" lines, e.g.\n"
    "      keys.start = space, return   scale = 3   fullscreen = yes   pad = switch\n"
    "      The window's last size and fullscreen are kept in torvanel.state beside\n"
    "      it, or in $XDG_STATE_HOME/torvanel (~/.local/state/torvanel).\n"
    "Each control (keys.NAME in torvanel.conf), its keys by their SDL names, a\n"
    "standard pad, and what it does:\n";

/* --help's column of texts. */
const size_t SUMMARYCOLUMN = 19;

/* Whether `arg` is one of the names of `row` ("--name", or "--name=..." for
 * one that takes a value); `*len` is the name's length. */
int answers(const optionrow &row, const char *arg, size_t *len) {
    // Walks the names in `forms`, which must be separated by a comma and one space. A name ends at
    // the first space or comma, so "--scale N" is compared by its first 7 characters and the
    // placeholder is ignored.
    const char *form = row.forms;
    while (*form != '\0') {
        size_t n = strcspn(form, " ,");
        // The character after the name decides: "--pads" begins with "--pad", but the "s" that
        // follows is neither the end nor "=", so the row of --pad does not take it. "--fast=1"
        // matches no row, since a flag takes no value.
        if (strncmp(arg, form, n) == 0 &&
            (arg[n] == '\0' ||
             (arg[n] == '=' && row.kind != OPTION_FLAG && row.kind != OPTION_HELP))) {
            *len = n;
            return 1;
        }
        form = strstr(form, ", ");
        if (form == NULL) {
            break;
        }
        form += 2;
    }
    return 0;
}

/* The value of an option, given as "--name VALUE" or "--name=VALUE". */
int takevalue(int argc, char *argv[], int *i, const std::string &name, const char **value,
              std::string *error) {
    // `name` is the part of the argument that answers matched, so the character after it is either
    // "=" or the end. A value in the next argument moves `*i` onto it, and the caller's loop then
    // steps past it. A value that itself begins with "--" can only be given with "=".
    const char *arg = argv[*i];
    if (arg[name.size()] == '=') {
        *value = arg + name.size() + 1;
    } else if (*i + 1 < argc && strncmp(argv[*i + 1], "--", 2) != 0) {
        /* "--record --fullscreen" is a forgotten value, not a file name. */
        *i += 1;
        *value = argv[*i];
    } else {
        *error = name + " needs a value";
        return 0;
    }
    // Catches both "--record=" and an empty argument after "--record".
    if (**value == '\0') {
        *error = name + " needs a value";
        return 0;
    }
    return 1;
}

/* Puts `value` of `row` where it goes; 0 and `error` if it is not one. */
int takeoption(const optionrow &row, const std::string &name, const char *value, options *o,
               std::string *error) {
    // The row's member pointers say which field of `o` is written, so a new option of an existing
    // kind needs no code here. `value` is NULL for flags and help, whose cases do not read it.
    switch (row.kind) {
    case OPTION_FLAG:
        o->*row.number = 1;
        break;
    case OPTION_TEXT:
        // The text is not copied: the field points into argv, which must outlive the options.
        o->*row.value = value;
        break;
    case OPTION_SCALE:
        // readscale leaves the field alone when it refuses the text, so a bad value never lands in
        // it.
        if (!readscale(value, &(o->*row.number))) {
            char why[96];
            snprintf(why, sizeof why, " wants a whole number from 1 to %d or \"auto\", not \"",
                     MAXSCALE);
            *error = name + why + value + "\"";
            return 0;
        }
        break;
    case OPTION_PADLAYOUT:
        // PADLAYOUT_AUTO doubles as "no such name", so "--pad auto" is refused like a misspelling.
        // The field has been overwritten by then, but it belongs to parseoptions' own copy, which
        // is dropped on an error.
        o->*row.number = padlayoutbyname(value);
        if (o->*row.number == PADLAYOUT_AUTO) {
            std::string names;
            // Names the accepted layouts from the same range padlayoutbyname searches, so the
            // message cannot fall behind it. Both loops need the layouts numbered without gaps
            // from PADLAYOUT_GP2X to PADLAYOUT_SWITCH.
            for (int layout = PADLAYOUT_GP2X; layout <= PADLAYOUT_SWITCH; layout++) {
                names += std::string(layout == PADLAYOUT_GP2X     ? ""
                                     : layout == PADLAYOUT_SWITCH ? " or "
                                                                  : ", ") +
                         "\"" + padlayoutname(layout) + "\"";
            }
            *error = name + " wants " + names + ", not \"" + value + "\"";
            return 0;
        }
        break;
    case OPTION_HELP:
    case OPTION_FORM:
        break;
    }
    // Tells "--scale 1" from no --scale at all, as both leave the number at 1.
    if (row.given != NULL) {
        o->*row.given = 1;
    }
    return 1;
}

} // namespace

std::string optiontext(const char *text) {
    std::string out = text;
    const std::string token = "@MAXSCALE@";
    char number[16];
    snprintf(number, sizeof number, "%d", MAXSCALE);
    // The search resumes where the number was put in; digits cannot form the token again, so the
    // loop ends.
    for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at)) {
        out.replace(at, token.size(), number);
    }
    return out;
}

optionsresult parseoptions(int argc, char *argv[], options *out, std::string *error) {
    // Filled apart from `*out`, which is written only for OPTIONS_RUN and OPTIONS_HELP; after
    // OPTIONS_BAD the caller's struct is as it was.
    options o;
    o.scale = 1;
    o.scalegiven = 0;
    // No --default-scale was given: readscale yields 0 for "auto" or a number from 1 up, so -1
    // cannot come from the command line.
    o.firstscale = -1;
    o.fullscreen = 0;
    o.window = 0;
    o.fast = 0;
    o.record = NULL;
    o.replay = NULL;
    o.framelog = NULL;
    o.pad = PADLAYOUT_AUTO;
    o.padmap = NULL;
    o.version = 0;
    o.where = 0;
    o.pads = 0;
    int help = 0;
    std::vector<int> seen(OPTIONCOUNT, 0);

    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        int found = -1;
        size_t len = 0;
        for (int r = 0; r < OPTIONCOUNT && found < 0; r++) {
            // The first matching row wins. "--pad standard" is therefore taken by the row written
            // as "--pad gp2x", which accepts every layout name, while the other --pad rows are
            // passed over.
            if (OPTIONROWS[r].kind != OPTION_FORM && answers(OPTIONROWS[r], arg, &len)) {
                found = r;
            }
        }
        if (found < 0) {
            *error = std::string(arg[0] == '-' ? "unknown option \"" : "unexpected argument \"") +
                     arg + "\" (try --help)";
            return OPTIONS_BAD;
        }
        const optionrow &row = OPTIONROWS[found];
        std::string name(arg, len);
        // `seen` is kept by row, so "--scale 2 --scale=3" counts as a repeat although it is
        // spelled two ways. Rows with `once` 0, such as --version, may be repeated.
        if (row.once && seen[found]) {
            *error = name + " given twice";
            return OPTIONS_BAD;
        }
        seen[found] = 1;
        const char *value = NULL;
        int takes =
            row.kind == OPTION_TEXT || row.kind == OPTION_SCALE || row.kind == OPTION_PADLAYOUT;
        // The order matters: takeoption runs only once takevalue has found a value, or when the
        // row takes none. Whichever fails has already filled `*error`.
        if ((takes && !takevalue(argc, argv, &i, name, &value, error)) ||
            !takeoption(row, name, value, &o, error)) {
            return OPTIONS_BAD;
        }
        help = help || row.kind == OPTION_HELP;
    }

    // Help comes before the checks on combinations, so "--fast --help" still shows the text. An
    // argument that is bad in itself ends the parse earlier, even when it follows --help.
    if (help) {
        *out = o;
        return OPTIONS_HELP;
    }
    // This and the checks below wait for the whole command line, so the order of the options does
    // not matter: "--fast --replay FILE" is as good as the reverse.
    if (o.fast && o.replay == NULL) {
        *error = "--fast only works with --replay";
        return OPTIONS_BAD;
    }
    if (o.record != NULL && o.replay != NULL) {
        *error = "--record and --replay cannot be used together";
        return OPTIONS_BAD;
    }
    if (o.fullscreen && o.window) {
        *error = "--fullscreen and --window cannot be used together";
        return OPTIONS_BAD;
    }
    // A --pad that parsed is never PADLAYOUT_AUTO, so this comparison is enough to know that it
    // was given.
    if (o.pad != PADLAYOUT_AUTO && o.padmap != NULL) {
        *error = "--pad and --pad-map cannot be used together";
        return OPTIONS_BAD;
    }
    *out = o;
    return OPTIONS_RUN;
}

/* A tenth of the height is left for the desktop's panels and the window's
 * title bar: on a 1366x768 screen a 720-pixel window would not fit. */
int readscale(const std::string &text, int *scale) {
    // "auto" is stored as 0, a value no number can give, for the caller to turn into a real scale.
    // When the text is refused `*scale` is not touched.
    if (text == "auto") {
        *scale = 0;
        return 1;
    }
    // Refuses "0" and also leading zeros such as "03".
    if (text.empty() || text[0] == '0') {
        return 0;
    }
    int n = 0;
    for (size_t i = 0; i < text.size(); i++) {
        // The range is tested before each multiplication, so `n` is at most MAXSCALE when it grows
        // and a very long row of digits cannot overflow it. Signs, spaces and trailing letters
        // fail the digit test.
        if (text[i] < '0' || text[i] > '9' || n > MAXSCALE) {
            return 0;
        }
        n = n * 10 + (text[i] - '0');
    }
    // Catches a number that passed MAXSCALE only with its last digit, which the loop had no
    // further turn to notice.
    if (n < 1 || n > MAXSCALE) {
        return 0;
    }
    *scale = n;
    return 1;
}

int defaultscale(int w, int h) {
    int n = MAXAUTOSCALE;
    // Steps down until the window fits, comparing ten times its height with nine times the
    // desktop's to stay in whole numbers. On 1366x768, scale 3 needs 7200 against 6912 and is too
    // high; scale 2 needs 4800 and fits. A desktop too small even for scale 1 still gets 1.
    while (n > 1 && (SCREENWIDTH * n > w || SCREENHEIGHT * n * 10 > h * 9)) {
        n--;
    }
    return n;
}

// The one place the names are spelled; padlayoutbyname compares against it, so the two cannot
// disagree. Any number outside the four layouts gives "auto".
const char *padlayoutname(int layout) {
    switch (layout) {
    case PADLAYOUT_GP2X:
        return "gp2x";
    case PADLAYOUT_STANDARD:
        return "standard";
    case PADLAYOUT_PLAYSTATION:
        return "playstation";
    case PADLAYOUT_SWITCH:
        return "switch";
    }
    return "auto";
}

int padlayoutbyname(const char *name) {
    // The comparison is exact, so "GP2X" in capitals is not found.
    for (int layout = PADLAYOUT_GP2X; layout <= PADLAYOUT_SWITCH; layout++) {
        if (strcmp(name, padlayoutname(layout)) == 0) {
            return layout;
        }
    }
    return PADLAYOUT_AUTO;
}

std::string optionsusage() {
    std::string text = "Usage: torvanel [options]\n";
    for (int r = 0; r < OPTIONCOUNT; r++) {
        std::string line = std::string("  ") + OPTIONROWS[r].forms;
        // "  --scale N" is 11 characters and gets 8 spaces to reach column 19. "  --frame-log
        // FILE" is 18 and keeps a single space; at 19 or more the summary starts on a line of its
        // own, so the two never touch.
        line += line.size() < SUMMARYCOLUMN ? std::string(SUMMARYCOLUMN - line.size(), ' ')
                                            : "\n" + std::string(SUMMARYCOLUMN, ' ');
        std::string summary = optiontext(OPTIONROWS[r].summary);
        for (size_t at = summary.find('\n'); at != std::string::npos;
             at = summary.find('\n', at + 1)) {
            // Indents each continuation line to the same column. The inserted spaces hold no line
            // break, so searching on from `at + 1` finds the next one of the summary itself.
            summary.insert(at + 1, SUMMARYCOLUMN, ' ');
        }
        text += line + summary + "\n";
    }
    // FILESANDSETTINGS ends with the heading of the list of controls, so describecontrols must
    // come directly after it.
    return text + FILESANDSETTINGS + describecontrols();
}
