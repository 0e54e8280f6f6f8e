/* The font is tried before the first frame (see fontcheck.h): a damaged one
 * stops the program with one line. */
#include "font.h"

#include <stdlib.h>

#include <string>

#include "fontcheck.h"
#include "messages.h"

void checkfont(const char *path) {
    std::string wrong = fontfault(path);
    if (!wrong.empty()) {
        complain(std::string("cannot draw with the font ") + path + ": " + wrong);
        exit(1);
    }
}
