/*
 * Copies text byte by byte, replacing control characters with visible escapes and letting other
 * bytes, UTF-8 included, through.
 */
#include "printable.h"

namespace {

void puthex(std::string *out, unsigned char c) {
    const char DIGITS[] = "0123456789abcdef";
    *out += "\\x";
    *out += DIGITS[c >> 4];
    *out += DIGITS[c & 0xF];
}

} // namespace

std::string printable(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = (unsigned char)text[i];
        // Past the end this is 0, so a final 0xC2 is copied as it is.
        unsigned char next = i + 1 < text.size() ? (unsigned char)text[i + 1] : 0;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            // Doubled, so a backslash already in the text cannot pass for an escape.
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            puthex(&out, c);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            /* U+0080..U+009F, the C1 controls, in UTF-8. */
            puthex(&out, c);
            puthex(&out, next);
            i++;
        } else {
            out += (char)c;
        }
    }
    return out;
}
