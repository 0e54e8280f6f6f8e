/*
 * Loads a whole file into a string, bounded in size, and takes such text apart. The pieces chain:
 * skipbom gives an offset that nextline can start from, and a line from nextline can go to
 * splitpair or splitfields, which trim their parts through trimmed. No state is kept between
 * calls; the reading position lives in the caller's variable.
 */
#include "textfile.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "durable.h"

int readtextfile(const char *path, size_t limit, std::string *text, std::string *why) {
    text->clear();
    std::string target;
    if (judgefile(path, &target, why) == FILEREFUSED) {
        return TEXTREFUSED;
    }
    int fd = openordinary(path);
    if (fd == NOTORDINARY) {
        *why = std::string(path) + ": not an ordinary file";
        return TEXTREFUSED;
    }
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return TEXTMISSING;
        }
        *why = std::string(path) + ": " + strerror(errno);
        return TEXTREFUSED;
    }
    /* One byte past the bound tells a file over it. */
    char buf[4096];
    int error = 0;
    for (;;) {
        // With a limit of 4096 the first pass asks for 4096 bytes and the second for 1: getting
        // none means the file just fits, getting one means it is too large.
        size_t want = limit + 1 - text->size();
        want = want < sizeof buf ? want : sizeof buf;
        size_t got = readupto(fd, buf, want, &error);
        text->append(buf, got);
        if (error != 0 || got < want || text->size() > limit) {
            break;
        }
    }
    close(fd);
    if (error != 0) {
        text->clear();
        *why = std::string(path) + ": cannot be read: " + strerror(error);
        return TEXTREFUSED;
    }
    if (text->size() > limit) {
        text->resize(limit);
        return TEXTTOOLARGE;
    }
    return TEXTREAD;
}

size_t skipbom(const std::string &text) {
    // A text shorter than three bytes compares unequal, so an empty file gives 0.
    return text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
}

std::string trimmed(const std::string &s) {
    size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string shortened(const std::string &s) {
    const size_t MOST = 40;
    return s.size() <= MOST ? s : s.substr(0, MOST) + "...";
}

std::string quoted(const std::string &s) {
    return "\"" + shortened(s) + "\"";
}

int splitpair(const std::string &text, char separator, std::string *name, std::string *value) {
    // Only the first separator counts: "a=b=c" split at '=' gives "a" and "b=c".
    size_t at = text.find(separator);
    if (at == std::string::npos) {
        return 0;
    }
    *name = trimmed(text.substr(0, at));
    *value = trimmed(text.substr(at + 1));
    return 1;
}

std::vector<std::string> splitfields(const std::string &text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Empty fields are kept: "a,,b" gives three, and an empty text gives one empty field.
        fields.push_back(
            trimmed(text.substr(start, comma == std::string::npos ? comma : comma - start)));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

int nextline(const std::string &text, size_t *start, std::string *line, size_t *length) {
    // After a last line without a newline, `*start` is one past the size, hence >=.
    if (*start >= text.size()) {
        return 0;
    }
    size_t end = text.find('\n', *start);
    if (end == std::string::npos) {
        end = text.size();
    }
    if (length != NULL) {
        *length = end - *start;
    }
    *line = trimmed(text.substr(*start, end - *start));
    *start = end + 1;
    return 1;
}
