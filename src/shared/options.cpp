#include "options.h"

#include <stdio.h>
#include <string.h>

#include "controls.h"
#include "platform.h"

namespace {

/* %d: MAXSCALE, then MAXAUTOSCALE. */
const char USAGE[] =
    "Usage: torvanel [options]\n"
    "  --scale N        window of 320N x 240N pixels, N from 1 to %d (default: the\n"
    "                   window as it was left, else 320x240); drag it to resize it\n"
    "  --scale auto     the largest window that fits the desktop, at most %dx\n"
    "  --default-scale N|auto\n"
    "                   the scale where no option, setting or last window says one\n"
    "                   (the menu entry and tools/play.sh pass auto)\n"
    "  --fullscreen     start fullscreen (Alt+Enter toggles it while playing)\n"
    "  --window         start in a window, even if the last run ended fullscreen\n"
    "  --record FILE    record the run's pad input to FILE\n"
    "  --replay FILE    play back a recorded run instead of reading the pad\n"
    "  --fast           with --replay: play as fast as possible\n"
    "  --frame-log FILE write the CRC-32 of every presented picture to FILE\n"
    "                   (a testing aid)\n"
    "  --pad gp2x       read the pad by the handheld's button numbers\n"
    "  --pad standard   the default layout below (Xbox numbering), whatever its name\n"
    "  --pad playstation, --pad switch\n"
    "                   a PlayStation 4/5 or Switch Pro pad's Linux numbering\n"
    "  --pad-map MAP    the pad's controls as an SDL game-controller mapping, e.g.\n"
    "                   \"a:b0,y:b3,start:b7,back:b6,leftshoulder:b4,rightshoulder:b5,\n"
    "                   dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1\"\n"
    "                   (a line of the controller database works as it is); without\n"
    "                   it, torvanel.pad in the game's folder (Files, below), if any\n"
    "  --pads           list the pads SDL sees and show each control as it is pressed\n"
    "  --where          show the folder the game keeps its files in, its font, its\n"
    "                   settings file and where it remembers the window\n"
    "  --version        show the version and the licence\n"
    "  --help           show this text\n"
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

/* The value of an option, given as "--name VALUE" or "--name=VALUE". */
int takevalue(int argc, char *argv[], int *i, const char *name, const char **value,
              std::string *error) {
    const char *arg = argv[*i];
    size_t len = strlen(name);
    if (arg[len] == '=') {
        *value = arg + len + 1;
    } else if (*i + 1 < argc && strncmp(argv[*i + 1], "--", 2) != 0) {
        /* "--record --fullscreen" is a forgotten value, not a file name. */
        *i += 1;
        *value = argv[*i];
    } else {
        *error = std::string(name) + " needs a value";
        return 0;
    }
    if (**value == '\0') {
        *error = std::string(name) + " needs a value";
        return 0;
    }
    return 1;
}

/* Matches "--name" and "--name=...". */
int isoption(const char *arg, const char *name) {
    size_t len = strlen(name);
    return strncmp(arg, name, len) == 0 && (arg[len] == '\0' || arg[len] == '=');
}

/* A whole number from 1 to MAXSCALE, in decimal digits alone, with no
 * leading zero. */
int readscale(const char *text, int *scale) {
    if (text[0] == '0') {
        return 0;
    }
    int n = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9' || n > MAXSCALE) {
            return 0;
        }
        n = n * 10 + (*p - '0');
    }
    if (n < 1 || n > MAXSCALE) {
        return 0;
    }
    *scale = n;
    return 1;
}

int once(int *seen, const char *name, std::string *error) {
    if (*seen) {
        *error = std::string(name) + " given twice";
        return 0;
    }
    *seen = 1;
    return 1;
}

} // namespace

optionsresult parseoptions(int argc, char *argv[], options *out, std::string *error) {
    options o;
    o.scale = 1;
    o.scalegiven = 0;
    o.firstscale = -1;
    o.fullscreen = 0;
    o.window = 0;
    o.fast = 0;
    o.record = NULL;
    o.replay = NULL;
    o.framelog = NULL;
    o.pad = PADLAYOUT_AUTO;
    o.padmap = NULL;
    int seenpad = 0, seenpadmap = 0;
    o.version = 0;
    o.where = 0;
    o.pads = 0;
    int seenwindow = 0, seenfirst = 0;
    int seenscale = 0, seenfull = 0, seenfast = 0, seenrecord = 0, seenreplay = 0, seenlog = 0;
    int help = 0;

    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        const char *value = NULL;
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            help = 1;
        } else if (strcmp(arg, "--version") == 0) {
            o.version = 1;
        } else if (strcmp(arg, "--where") == 0) {
            o.where = 1;
        } else if (strcmp(arg, "--pads") == 0) {
            o.pads = 1;
        } else if (isoption(arg, "--scale")) {
            if (!once(&seenscale, "--scale", error) ||
                !takevalue(argc, argv, &i, "--scale", &value, error)) {
                return OPTIONS_BAD;
            }
            o.scalegiven = 1;
            if (strcmp(value, "auto") == 0) {
                o.scale = 0;
            } else if (!readscale(value, &o.scale)) {
                char why[80];
                snprintf(why, sizeof why, "--scale wants a whole number from 1 to %d or \"auto\"",
                         MAXSCALE);
                *error = std::string(why) + ", not \"" + value + "\"";
                return OPTIONS_BAD;
            }
        } else if (isoption(arg, "--default-scale")) {
            if (!once(&seenfirst, "--default-scale", error) ||
                !takevalue(argc, argv, &i, "--default-scale", &value, error)) {
                return OPTIONS_BAD;
            }
            if (strcmp(value, "auto") == 0) {
                o.firstscale = 0;
            } else if (!readscale(value, &o.firstscale)) {
                char why[96];
                snprintf(why, sizeof why,
                         "--default-scale wants a whole number from 1 to %d or \"auto\"", MAXSCALE);
                *error = std::string(why) + ", not \"" + value + "\"";
                return OPTIONS_BAD;
            }
        } else if (strcmp(arg, "--fullscreen") == 0) {
            if (!once(&seenfull, "--fullscreen", error)) {
                return OPTIONS_BAD;
            }
            o.fullscreen = 1;
        } else if (strcmp(arg, "--window") == 0) {
            if (!once(&seenwindow, "--window", error)) {
                return OPTIONS_BAD;
            }
            o.window = 1;
        } else if (strcmp(arg, "--fast") == 0) {
            if (!once(&seenfast, "--fast", error)) {
                return OPTIONS_BAD;
            }
            o.fast = 1;
        } else if (isoption(arg, "--record")) {
            if (!once(&seenrecord, "--record", error) ||
                !takevalue(argc, argv, &i, "--record", &o.record, error)) {
                return OPTIONS_BAD;
            }
        } else if (isoption(arg, "--replay")) {
            if (!once(&seenreplay, "--replay", error) ||
                !takevalue(argc, argv, &i, "--replay", &o.replay, error)) {
                return OPTIONS_BAD;
            }
        } else if (isoption(arg, "--frame-log")) {
            if (!once(&seenlog, "--frame-log", error) ||
                !takevalue(argc, argv, &i, "--frame-log", &o.framelog, error)) {
                return OPTIONS_BAD;
            }
        } else if (isoption(arg, "--pad")) {
            if (!once(&seenpad, "--pad", error) ||
                !takevalue(argc, argv, &i, "--pad", &value, error)) {
                return OPTIONS_BAD;
            }
            o.pad = padlayoutbyname(value);
            if (o.pad == PADLAYOUT_AUTO) {
                *error = std::string("--pad wants \"gp2x\", \"standard\", \"playstation\" or "
                                     "\"switch\", not \"") +
                         value + "\"";
                return OPTIONS_BAD;
            }
        } else if (isoption(arg, "--pad-map")) {
            if (!once(&seenpadmap, "--pad-map", error) ||
                !takevalue(argc, argv, &i, "--pad-map", &o.padmap, error)) {
                return OPTIONS_BAD;
            }
        } else if (arg[0] == '-') {
            *error = std::string("unknown option \"") + arg + "\" (try --help)";
            return OPTIONS_BAD;
        } else {
            *error = std::string("unexpected argument \"") + arg + "\" (try --help)";
            return OPTIONS_BAD;
        }
    }

    if (help) {
        *out = o;
        return OPTIONS_HELP;
    }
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
    if (o.pad != PADLAYOUT_AUTO && o.padmap != NULL) {
        *error = "--pad and --pad-map cannot be used together";
        return OPTIONS_BAD;
    }
    *out = o;
    return OPTIONS_RUN;
}

/* A tenth of the height is left for the desktop's panels and the window's
 * title bar: on a 1366x768 screen a 720-pixel window would not fit. */
int defaultscale(int w, int h) {
    int n = MAXAUTOSCALE;
    while (n > 1 && (SCREENWIDTH * n > w || SCREENHEIGHT * n * 10 > h * 9)) {
        n--;
    }
    return n;
}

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
    for (int layout = PADLAYOUT_GP2X; layout <= PADLAYOUT_SWITCH; layout++) {
        if (strcmp(name, padlayoutname(layout)) == 0) {
            return layout;
        }
    }
    return PADLAYOUT_AUTO;
}

std::string optionsusage() {
    char text[sizeof USAGE + 16];
    snprintf(text, sizeof text, USAGE, MAXSCALE, MAXAUTOSCALE);
    return text + describecontrols();
}
