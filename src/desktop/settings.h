/* settings.cpp: torvanel.conf, the player's settings, read and never
 * written: taken by platform.cpp, the keys bound from it (events.cpp), the
 * window opened by it (window.cpp, UNSET). */
#ifndef TORVANEL_SETTINGS_H
#define TORVANEL_SETTINGS_H

#include <string>
#include <vector>

#include "controls.h"

const int UNSET = -1;
const int BOUNDKEYS = 8; /* keys a control may have */
struct settings {
    int haskeys[ROLES];                   /* 1 where the file gives a role's keys */
    std::vector<std::string> keys[ROLES]; /* by SDL's names */
    int scale;                            /* UNSET, 0 (auto) or 1..MAXSCALE */
    int fullscreen;                       /* UNSET, 0 or 1 */
    int pad;                              /* a padlayout; PADLAYOUT_AUTO: unset */
    std::string padmap;                   /* empty: unset */
};
void clearsettings(settings *s);
/* Reads the settings in `text`, from the file named `file`; 0 and `error`
 * in one line naming the file and the line if it cannot take them all. */
int parsesettings(const std::string &text, const std::string &file, settings *out,
                  std::string *error);
/* Reads the file at `path`, none if there is none; refuses anything it
 * cannot take (status 2). */
void readsettings(const char *path, settings *out);
/* The names of a role's keys: the settings' own, else the table's. */
std::vector<std::string> keysof(const settings &s, int role);

#endif
