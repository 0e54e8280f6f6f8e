/* A font file the program carries in memory (the libretro core's built-in
 * font): TTF_OpenFont on its name reads these bytes, which must outlive
 * every font opened from them, instead of a file. */
#ifndef TORVANEL_TTF_MEMORY_H
#define TORVANEL_TTF_MEMORY_H

void keepfontinmemory(const char *name, const void *bytes, long size);

#endif
