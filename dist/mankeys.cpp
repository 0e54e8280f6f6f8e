// Puts the controls table into the manual page: copies the page from argv[1]
// to argv[2] with its line "@KEYS@" replaced by the table's rows (tbl).
#include <fstream>
#include <iostream>
#include <string>

#include "controls.h"

namespace {

// Unescaped, roff may set "-" as a typographic hyphen and would read "\" as the start of an
// escape; "a-b\" becomes "a\-b\e".
std::string roff(const std::string &text) {
    std::string out;
    for (char c : text)
        out += c == '-' ? std::string("\\-") : c == '\\' ? std::string("\\e") : std::string(1, c);
    return out;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 3) {
        std::cerr << "usage: mankeys PAGE.in PAGE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ofstream out(argv[2]);
    std::string line;
    bool placed = false;
    while (std::getline(in, line)) {
        // The marker must be the whole line; with even a trailing blank it is copied as text.
        if (line != "@KEYS@") {
            out << line << "\n";
            continue;
        }
        placed = true;
        for (const control &c : CONTROLS) {
            std::string keys, pad;
            // A null ends the list early; a full array has none, so the bound is tested first.
            for (int k = 0; k < MAXKEYS && c.keys[k] != nullptr; k++)
                keys += std::string(k > 0 ? ", " : "") + c.keys[k];
            for (int p = 0; p < MAXPADS && c.pad[p] != NOPAD; p++)
                pad += std::string(p > 0 ? ", " : "") + padrolelabel(c.pad[p]);
            out << roff(keys) << "\t" << roff(pad) << "\t" << roff(c.does) << "\n";
        }
    }
    // Closing flushes the buffer, so a failed last write shows in the test of out below.
    out.close();
    // An input that never opened leaves eof unset.
    if (!in.eof() || !placed || !out) {
        std::cerr << "mankeys: cannot make " << argv[2] << " from " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
