/* Files that must never be seen half-written, and files that must never
 * block: the best score, the font, replays and frame logs.
 *
 * A new version of a file is written under a temporary name of its own
 * beside it, synced, renamed over it and the folder synced, so at every instant the
 * name holds either the whole old file or the whole new one. A symbolic link
 * the player or root made is followed: the file it points to is the one
 * updated, and the link stays; another user's link, to the file or to a
 * folder on the way, is never followed (judgefile). The new file gets the
 * old one's mode, and its owner where that may be set. */
#ifndef TORVANEL_DURABLE_H
#define TORVANEL_DURABLE_H

#include <stddef.h>
#include <stdio.h>

#include <string>

/* Relative names are taken in `folder` (absolute) from now on, for a machine
 * that must not move the process's current folder; "" is the current folder
 * again, and NULL no folder at all: relative names then name no file, and
 * nothing is written. */
void keepfilesin(const char *folder);

/* What judgefile finds, and what opening an ordinary file for reading
 * returns when a FIFO, a device or a folder is in its place (NOTORDINARY). */
const int FILEREFUSED = -1; /* reached only by a link another user made */
const int NOTORDINARY = -2;
const int NOFILEYET = 0;  /* nothing there: a new file would take the name */
const int OWNFILE = 1;    /* an ordinary file of the player's: may be replaced */
const int OTHERSFILE = 2; /* another owner's, such as a shared score file */

/* The one rule every reader and writer of the game's files follows: the
 * links of the name and of its folders are followed only where the player
 * or root made them. Sets `target` to the name the file has (links
 * followed) and returns one of the above, with the reason in `why` for
 * FILEREFUSED and NOTORDINARY. What may be replaced: the player's own file,
 * whatever it holds; another owner's only by the best score's save, and only
 * a score file. */
int judgefile(const char *path, std::string *target, std::string *why);

/* Opens an ordinary file for reading without ever blocking, by judgefile's
 * rule; returns its descriptor, -1 with errno (EACCES for another user's
 * link), or NOTORDINARY. */
int openordinary(const char *path);

/* Reads up to `len` bytes from the start of an ordinary file without ever
 * blocking; returns how many, or -1 if there is no such file to read. */
long readstart(const char *path, void *buf, size_t len);

/* Reads from `fd` until `len` bytes or its end, through interruptions;
 * returns how many, with `*error` the errno of a read that failed, else 0. */
size_t readupto(int fd, void *buf, size_t len, int *error);

/* mkdir -p: every folder it makes is the player's alone (0700), those
 * already there are left as they are; 0, with errno, if one cannot be made. */
int makefolders(const std::string &path);

/* The absolute form of the name a file has or would have, links followed, to
 * tell whether two names mean one file; empty when its folder is not there. */
std::string resolvedpath(const char *path);

/* Saves a best score (`len` bytes, 4 little-endian) in `path` for good,
 * unless the file already holds one at least as good: another game may
 * have saved since this one read it. One save at a time in a folder, but
 * a lock held for more than about a second (or a signal meanwhile) is not
 * waited for. The player's own file is replaced whatever it holds; another
 * owner's only when it is a score file (empty or 4 bytes). A file with one
 * name, in a folder that takes no new file (or no rename) but where the
 * file itself may be written, is updated in place instead: the new bytes
 * over the old, then synced; a file with several names never is, so the
 * other names keep what they hold. A file the player may not write is left
 * alone. Returns 1 (saved, or a better score is there already; `why` then
 * holds a line worth telling or is empty), or 0 with the reason in one line
 * in `why`: the folder, absolute, when it is the folder that takes no new
 * file. */
int savebestscore(const char *path, const void *bytes, size_t len, std::string *why);

/* The start of every temporary name a save of `path` may use, absolute:
 * "<folder>/.<name>." (a leading dot and a random ending). */
std::string temporaryprefix(const char *path);

/* A file written as it goes, under a temporary name beside its target, that
 * only takes the target's name once complete. */
struct pendingfile {
    FILE *file;         /* NULL when none is open */
    std::string target; /* the name it will take, links followed */
    std::string temp;   /* its name until then */
    std::string why;    /* why beginpending refused the target, if it did */
};

void clearpending(pendingfile *p);

/* Creates the temporary file for `path` and opens `p->file` on it;
 * returns 1, or 0 with errno set (and `p->why` when judgefile refused the
 * target: another user's link or file). */
int beginpending(pendingfile *p, const char *path);

/* Flushes, syncs and closes the file and gives it the target's name.
 * Returns 1, or 0 with errno set: if the file is whole and only the rename
 * failed, it is kept and `p->temp` still names it; otherwise it is removed
 * and `p->temp` is empty. */
int endpending(pendingfile *p);

/* Closes and removes an unfinished file. */
void droppending(pendingfile *p);

#endif
