/* signals.cpp: SIGINT, SIGTERM and SIGHUP as close requests, caught from
 * platform.cpp on and heard by the pump (events.cpp) and --pads (pads.cpp). */
#ifndef TORVANEL_SIGNALS_H
#define TORVANEL_SIGNALS_H

/* From then on, until the program ends, these signals only set a flag. */
void catchstopsignals();
/* 1 once one of them has come. */
int stopsignalled();

#endif
