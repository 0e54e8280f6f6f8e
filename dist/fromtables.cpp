// Puts the tables of the code into the texts made from them at build time:
//
//   fromtables man PAGE.in PAGE   the manual page, its line "@OPTIONS@"
//                                 replaced by the options' table and "@KEYS@"
//                                 by the controls' rows (tbl)
//   fromtables doc DOC.md OUT.md  a copy of docs/options.md with the rows of
//                                 its options' list made anew
#include <fstream>
#include <iostream>
#include <string>

#include "controls.h"
#include "options.h"

namespace {

// The options' list in docs/options.md: the lines between these two.
const std::string DOCSTART = "<!-- The rows below are made from the options' table in "
                             "src/shared/options.cpp (dist/fromtables.cpp). -->";
const std::string DOCEND = "<!-- End of the rows made from the table. -->";

// Text as roff shows it: `code` bold, references to other sections gone.
std::string roff(const std::string &text) {
    std::string out;
    bool code = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (text.compare(i, 6, " (see ") == 0 && !code) {
            i = text.find(')', i);
            continue;
        }
        if (c == '`') {
            out += code ? "\\fR" : "\\fB";
            code = !code;
        } else if (c == '-') {
            out += "\\-";
        } else if (c == '\\') {
            out += "\\e";
        } else if (text.compare(i, 2, "\u00d7") == 0) {
            out += "\\(mu";
            i++;
        } else {
            out += c;
        }
    }
    return out;
}

// An option's forms as the manual sets them: names bold, values italic.
std::string roffforms(const std::string &forms) {
    std::string out;
    size_t at = 0;
    while (at < forms.size()) {
        size_t end = forms.find(' ', at);
        std::string word = forms.substr(at, end == std::string::npos ? end : end - at);
        bool comma = !word.empty() && word.back() == ',';
        if (comma)
            word.pop_back();
        bool value = word.find_first_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
        out += (value ? "\\fI" : "\\fB") + roff(word) + "\\fR" + (comma ? "," : "");
        if (end == std::string::npos)
            break;
        out += " ";
        at = end + 1;
    }
    return out;
}

void manoptions(std::ostream &out) {
    for (int r = 0; r < OPTIONCOUNT; r++) {
        const optionrow &o = OPTIONROWS[r];
        out << ".TP\n" << roffforms(o.forms) << "\n" << roff(optiontext(o.doc)) << "\n";
    }
}

void mankeys(std::ostream &out) {
    for (const control &c : CONTROLS) {
        std::string keys, pad;
        for (int k = 0; k < MAXKEYS && c.keys[k] != nullptr; k++)
            keys += std::string(k > 0 ? ", " : "") + c.keys[k];
        for (int p = 0; p < MAXPADS && c.pad[p] != NOPAD; p++)
            pad += std::string(p > 0 ? ", " : "") + padrolelabel(c.pad[p]);
        out << roff(keys) << "\t" << roff(pad) << "\t" << roff(c.does) << "\n";
    }
}

void docoptions(std::ostream &out) {
    out << "| Option | What it does |\n|---|---|\n";
    for (int r = 0; r < OPTIONCOUNT; r++) {
        const optionrow &o = OPTIONROWS[r];
        std::string forms = o.forms, cell;
        for (size_t at = 0; at != std::string::npos;) {
            size_t end = forms.find(", ", at);
            cell += (cell.empty() ? "`" : ", `") +
                    forms.substr(at, end == std::string::npos ? end : end - at) + "`";
            at = end == std::string::npos ? end : end + 2;
        }
        out << "| " << cell << " | " << optiontext(o.doc) << " |\n";
    }
}

} // namespace

int main(int argc, char *argv[]) {
    std::string mode = argc == 4 ? argv[1] : "";
    if (mode != "man" && mode != "doc") {
        std::cerr << "usage: fromtables man PAGE.in PAGE | fromtables doc DOC.md OUT.md\n";
        return 2;
    }
    std::ifstream in(argv[2]);
    std::ofstream out(argv[3]);
    std::string line;
    int placed = 0;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (skipping) {
            skipping = line != DOCEND;
            if (!skipping)
                out << line << "\n";
        } else if (mode == "man" && line == "@KEYS@") {
            mankeys(out);
            placed++;
        } else if (mode == "man" && line == "@OPTIONS@") {
            manoptions(out);
            placed++;
        } else if (mode == "doc" && line == DOCSTART) {
            out << line << "\n";
            docoptions(out);
            skipping = true;
            placed += 2;
        } else {
            out << line << "\n";
        }
    }
    out.close();
    if (!in.eof() || placed != 2 || skipping || !out) {
        std::cerr << "fromtables: cannot make " << argv[3] << " from " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
