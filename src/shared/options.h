/* The desktop build's command line. Parsing has no side effects, so a test
 * can run it over any argv. */
#ifndef TORVANEL_OPTIONS_H
#define TORVANEL_OPTIONS_H

#include <string>

const int MAXSCALE = 8;
const int MAXAUTOSCALE = MAXSCALE;

/* --pad: the joystick's name decides, or the handheld's numbers, or the
 * default layout. */
enum padlayout {
    PADLAYOUT_AUTO,
    PADLAYOUT_GP2X,
    PADLAYOUT_STANDARD,
    PADLAYOUT_PLAYSTATION,
    PADLAYOUT_SWITCH
};
/* The --pad value for a padlayout, and back (PADLAYOUT_AUTO: none). */
const char *padlayoutname(int layout);
int padlayoutbyname(const char *name);

struct options {
    int scale;      /* 1 unless asked; 0: the largest that fits the desktop */
    int scalegiven; /* --scale was given: it wins over the settings and state */
    int firstscale; /* --default-scale: where nothing else chooses; -1: none */
    int fullscreen;
    int window; /* --window: not fullscreen, whatever was remembered */
    int fast;
    const char *record;   /* NULL: none */
    const char *replay;   /* NULL: none */
    const char *framelog; /* NULL: none */
    int pad;              /* a padlayout */
    const char *padmap;   /* --pad-map; NULL: none */
    int version;          /* --version: say it and leave */
    int where;            /* --where: say which folders are used and leave */
    int pads;             /* --pads: list the pads, show their controls as pressed */
};

enum optionsresult { OPTIONS_RUN, OPTIONS_HELP, OPTIONS_BAD };

/* Fills `out`; on OPTIONS_BAD, `error` says what is wrong in one line. */
optionsresult parseoptions(int argc, char *argv[], options *out, std::string *error);

/* The window scale of --scale auto: the largest N from 1 to MAXAUTOSCALE whose window
 * is at most the width of a desktop of w x h and 90 % of its height (1 when
 * the desktop's size is unknown, 0 x 0). */
int defaultscale(int w, int h);

/* The text --help prints, the controls table's keys in it. */
std::string optionsusage();

#endif
