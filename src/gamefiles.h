/* The files the game itself keeps, by their plain names in the game's
 * folder: the current folder, or the one the machine names through
 * keepfilesin (durable.h; see platform.h). */
#ifndef TORVANEL_GAMEFILES_H
#define TORVANEL_GAMEFILES_H

const char FONTFILE[] = "torvanel.ttf";
const char SCOREFILE[] = "torvanel.sco";

#endif
