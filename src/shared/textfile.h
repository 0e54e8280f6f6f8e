/* The small text files of the desktop: the pad file, the settings, the
 * window's state and the controller database. Each is read whole up to a
 * bound of its own, by judgefile's rule and without ever blocking on a FIFO
 * or a device, then taken apart in lines and fields; what the player wrote
 * is echoed in a refusal only by its start. */
#ifndef TORVANEL_TEXTFILE_H
#define TORVANEL_TEXTFILE_H

#include <stddef.h>

#include <string>
#include <vector>

/* What readtextfile finds. */
const int TEXTREAD = 1;
const int TEXTMISSING = 0;   /* no such file, or no such folder on the way */
const int TEXTREFUSED = -1;  /* `why` says why, in one line naming the file */
const int TEXTTOOLARGE = -2; /* over the bound: `text` holds the first `limit` bytes */

/* Reads the file at `path` into `text`, at most `limit` bytes; a UTF-8
 * byte-order mark is left for skipbom. */
int readtextfile(const char *path, size_t limit, std::string *text, std::string *why);

/* Where the text starts, past the byte-order mark some editors begin a
 * UTF-8 file with. */
size_t skipbom(const std::string &text);

/* `s` without blanks at either end. */
std::string trimmed(const std::string &s);
/* At most the first 40 bytes of `s`: a binary file's first line may be
 * thousands of bytes (its control bytes are escaped where it is shown). */
std::string shortened(const std::string &s);
/* `s` shortened, in double quotes, as a message shows what the player wrote. */
std::string quoted(const std::string &s);
/* `text` split at its first `separator` into a trimmed name and value; 0,
 * and nothing set, where it has none. */
int splitpair(const std::string &text, char separator, std::string *name, std::string *value);
/* The comma-separated fields of `text`, each trimmed. */
std::vector<std::string> splitfields(const std::string &text);
/* The line of `text` at `*start`, trimmed, moving `*start` past it, and in
 * `length` (if not NULL) how long it was before the trim; 0 once there is
 * none. */
int nextline(const std::string &text, size_t *start, std::string *line, size_t *length = NULL);

#endif
