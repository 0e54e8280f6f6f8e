/* Names echoed in messages, made safe to print: a name with a newline or a
 * terminal escape in it must not break the one line a message is, nor
 * disturb the terminal. */
#ifndef TORVANEL_PRINTABLE_H
#define TORVANEL_PRINTABLE_H

#include <string>

/* `text` with its control characters escaped: a newline as \n, a backslash
 * as \\, any other as \xNN. */
std::string printable(const std::string &text);

#endif
