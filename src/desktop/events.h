/* events.cpp: the event pump, and the keys as the pad's buttons; started
 * by platform.cpp, and the machine's side of the shared poll (pacedpoll.h). */
#ifndef TORVANEL_EVENTS_H
#define TORVANEL_EVENTS_H

#include <string>

#include "settings.h"

/* Before SDL starts: how sdl12-compat's SDL2 pumps events. */
void preparepoll();
/* Binds each role to its keys, before the first poll. */
void startkeys(const settings &s);
/* The keys that start, move, pause and leave, in a line or two. */
std::string keyssummary(const settings &s);

#endif
