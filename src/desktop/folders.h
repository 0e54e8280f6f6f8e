/* folders.cpp: the folder the game runs in, settled by platform.cpp; where
 * the settings and the state are, for those that read them (platform.cpp,
 * padsdb.cpp, events.cpp) and the check of a recording's name (record.cpp).
 * A folder that holds torvanel.ttf is a portable copy (the build folder, an
 * unpacked archive): the game runs there as it always has. Otherwise the
 * game is installed: the font comes from the installed data folder and the
 * player's files (best score, screenshots, relative recordings and frame
 * logs) go to $XDG_DATA_HOME/torvanel, made on first start. */
#ifndef TORVANEL_FOLDERS_H
#define TORVANEL_FOLDERS_H

#include "options.h"

/* Answers --version and --where; otherwise settles the folder and goes
 * there. A relative --replay is the player's own file: it is made absolute
 * first, so it is read from the folder the player started in. A folder that
 * cannot be made or entered is one line on stderr and status 1. */
void settlefolder(options *opts);
/* The font file to open: "torvanel.ttf" in a portable copy, else the
 * installed one. */
const char *folderfont();
/* Where the settings file and the window's state are: beside the font in a
 * portable copy, else in the XDG config and state folders. Absolute; empty
 * with no home folder. */
const char *settingsfile();
const char *statefile();

#endif
