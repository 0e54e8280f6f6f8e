/* What the program tells the player: one line each on stderr, every name it
 * echoes made printable; the answers to --help and the like on stdout. */
#ifndef TORVANEL_MESSAGES_H
#define TORVANEL_MESSAGES_H

#include <string>

/* "torvanel: " and the line, its names printable, on stderr; 0 if it could
 * not be written. */
int complain(const std::string &line);
/* One line on stderr and status 2: a bad command line or input file. */
void refuse(const std::string &why);
/* Prints what the command line asked for (--help, --version, --where) on
 * stdout and ends the program: status 0, or 1 if it did not reach the
 * player. */
void answer(const std::string &text);

#endif
