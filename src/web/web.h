/* The web page's own parts behind src/platform.h: one file per job. */
#ifndef TORVANEL_WEB_H
#define TORVANEL_WEB_H

/* web_input.cpp: the keyboard (the desktop's keys) and the browser's pads. */

/* Starts listening to the page's key events. */
void startinput();

/* The pad's 19 buttons now, bit n for button n: keys held, keys tapped
 * since the last call, and every pad's buttons. */
unsigned long pollbuttons();

/* web_score.cpp: torvanel.sco kept in the browser's storage. */

/* Asks the browser for the stored score file; the first keepscore() puts it
 * into the current folder, waiting for it if need be. */
void restorescore();

/* At every poll, before the buttons are read (so before any game can read
 * the score file): brings the stored file in the first time, then, a few
 * times a second, stores the score file again if the game has rewritten it. */
void keepscore();
/* Stores the score file again now if the game has rewritten it. */
void storescore();

#endif
