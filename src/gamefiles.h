/* The files the game itself keeps, in the current directory. */
#ifndef TORVANEL_GAMEFILES_H
#define TORVANEL_GAMEFILES_H

const char FONTFILE[] = "torvanel.ttf";
const char SCOREFILE[] = "torvanel.sco";

#endif
