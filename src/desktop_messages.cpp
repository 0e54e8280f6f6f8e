/* What the desktop says to the player: one line each on stderr. Names the
 * player typed are echoed, so their control characters are escaped: a name
 * with a newline or a terminal escape in it cannot break the line or
 * disturb the terminal. */
#include "desktop.h"

#include <stdio.h>
#include <stdlib.h>

std::string printable(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = (unsigned char)text[i];
        /* U+0080..U+009F, C1 controls in UTF-8, are controls too. */
        int c1 = c == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] >= 0x80 &&
                 (unsigned char)text[i + 1] <= 0x9F;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || c1) {
            int count = c1 ? 2 : 1;
            for (int k = 0; k < count; k++) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02x", (unsigned char)text[i + k]);
                out += hex;
            }
            i += count - 1;
        } else {
            out += (char)c;
        }
    }
    return out;
}

int complain(const std::string &line) {
    std::string shown = "torvanel: " + printable(line) + "\n";
    return fputs(shown.c_str(), stderr) >= 0 && fflush(stderr) == 0;
}

void refuse(const std::string &why) {
    complain(why);
    exit(2);
}
