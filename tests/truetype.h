// Reading a TrueType font's tables, for the tests that damage one on purpose.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace truetype {

inline unsigned u16(const std::vector<unsigned char> &font, size_t at) {
    return unsigned(font[at] << 8 | font[at + 1]);
}

inline size_t u32(const std::vector<unsigned char> &font, size_t at) {
    return size_t(u16(font, at)) << 16 | u16(font, at + 2);
}

// Where the table named `tag` starts; 0 where the font has none.
inline size_t table(const std::vector<unsigned char> &font, const char *tag) {
    for (unsigned i = 0; i < u16(font, 4); i++)
        if (std::string(font.begin() + 12 + 16 * i, font.begin() + 16 + 16 * i) == tag)
            return u32(font, 12 + 16 * i + 8);
    return 0;
}

// How many glyphs have horizontal metrics (hhea's numberOfHMetrics).
inline unsigned metricscount(const std::vector<unsigned char> &font) {
    size_t hhea = table(font, "hhea");
    return hhea == 0 ? 0 : u16(font, hhea + 34);
}

} // namespace truetype
