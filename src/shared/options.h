/* The desktop build's command line, from one table of options. Parsing has
 * no side effects, so a test can run it over any argv. */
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

/* How an option of the table is read. */
enum optionkind {
    OPTION_FLAG,      /* no value: sets its flag */
    OPTION_TEXT,      /* a value kept as given */
    OPTION_SCALE,     /* a scale from 1 to MAXSCALE, or "auto" (0) */
    OPTION_PADLAYOUT, /* a padlayout by its name */
    OPTION_HELP,      /* --help */
    OPTION_FORM       /* another form of the option above, for the texts alone */
};

/* The command line's table: parseoptions reads it, and --help, the manual
 * page and docs/options.md are made from it. In the texts, `code` is set
 * as code and @MAXSCALE@ stands for MAXSCALE. */
struct optionrow {
    /* As the texts show it, ", " between its forms; each form's first word
     * is a name the option answers to ("--help, -h"). */
    const char *forms;
    optionkind kind;
    int options::*number;        /* a flag's or a scale's place; NULL for none */
    const char *options::*value; /* a text's place; NULL for none */
    int options::*given;         /* set when it is given; NULL for none */
    int once;                    /* given twice is refused */
    const char *summary;         /* --help's lines for it */
    const char *doc;             /* the manual's and docs/options.md's paragraph */
};
extern const optionrow OPTIONROWS[];
extern const int OPTIONCOUNT;

/* `text` with @MAXSCALE@ filled in. */
std::string optiontext(const char *text);

/* Fills `out`; on OPTIONS_BAD, `error` says what is wrong in one line. */
optionsresult parseoptions(int argc, char *argv[], options *out, std::string *error);

/* A window scale as --scale and the settings take it: "auto" (0), or a
 * whole number from 1 to MAXSCALE in decimal digits alone with no leading
 * zero; 0, and nothing set, if `text` is neither. */
int readscale(const std::string &text, int *scale);

/* The window scale of --scale auto: the largest N from 1 to MAXAUTOSCALE whose window
 * is at most the width of a desktop of w x h and 90 % of its height (1 when
 * the desktop's size is unknown, 0 x 0). */
int defaultscale(int w, int h);

/* The text --help prints, the controls table's keys in it. */
std::string optionsusage();

#endif
