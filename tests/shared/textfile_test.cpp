// The desktop's small text files: read within a bound, never blocking on
// what is no ordinary file, and taken apart in lines and fields.
#include "support.h"
#include "textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller reads it.
void write(const char *name, const std::string &bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

TEST(TextFile, ReadsWithinItsBound) {
    support::ScratchDir dir(false);
    write("short", "a = 1\n");
    write("exact", std::string(16, 'x'));
    write("over", std::string(16, 'y') + "z");
    // Opening a fifo for plain reading blocks until somebody writes to it, so a reader that did
    // not guard against this would hang here.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ASSERT_EQ(mkdir("folder", 0700), 0);
    // With the bound at 16, a file of exactly 16 bytes is read whole, while one of 17 is reported
    // as too large and still hands over its first 16.
    struct Case {
        const char *path;
        int found;
        std::string text, why;
    } cases[] = {
        {"short", TEXTREAD, "a = 1\n", ""},
        {"exact", TEXTREAD, std::string(16, 'x'), ""},
        {"over", TEXTTOOLARGE, std::string(16, 'y'), ""},
        {"none", TEXTMISSING, "", ""},
        {"short/none", TEXTMISSING, "", ""}, // a file where a folder would be
        {"fifo", TEXTREFUSED, "", "fifo: not an ordinary file"},
        {"folder", TEXTREFUSED, "", "folder: not an ordinary file"},
    };
    for (const Case &c : cases) {
        // Starts with text in it, so a case that expects nothing shows that the old content was
        // cleared.
        std::string text = "left over", why;
        EXPECT_EQ(readtextfile(c.path, 16, &text, &why), c.found) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    // Across the reads it takes.
    std::string big(10000, 'b'), text, why;
    write("big", big);
    EXPECT_EQ(readtextfile("big", 10000, &text, &why), TEXTREAD);
    EXPECT_EQ(text, big);
    EXPECT_EQ(readtextfile("big", 9999, &text, &why), TEXTTOOLARGE);
    EXPECT_EQ(text, big.substr(0, 9999));
}

TEST(TextFile, SplitsLinesAndFields) {
    const std::string text = "\xef\xbb\xbf  one \r\n\n\ttwo, three ,,four";
    size_t start = skipbom(text), length = 0;
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(skipbom("plain"), 0u);
    std::string line;
    ASSERT_TRUE(nextline(text, &start, &line, &length));
    EXPECT_EQ(line, "one");
    // Two spaces, "one", a space and the carriage return: 2 + 3 + 1 + 1 = 7.
    EXPECT_EQ(length, 7u) << "untrimmed, without the newline";
    // A blank line is delivered as an empty one and not taken for the end.
    ASSERT_TRUE(nextline(text, &start, &line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(nextline(text, &start, &line));
    // Blanks around a field go, but the empty field between two commas keeps its place.
    EXPECT_EQ(splitfields(line), (std::vector<std::string>{"two", "three", "", "four"}));
    // The last line came through without a newline after it; only now is the text used up.
    EXPECT_FALSE(nextline(text, &start, &line));

    std::string name = "kept", value = "kept";
    EXPECT_FALSE(splitpair("no pair", '=', &name, &value));
    EXPECT_EQ(name, "kept");
    // Only the first separator divides, so the value may contain more of them.
    EXPECT_TRUE(splitpair(" scale = 2 = 3 ", '=', &name, &value));
    EXPECT_EQ(name, "scale");
    EXPECT_EQ(value, "2 = 3");

    EXPECT_EQ(quoted("short"), "\"short\"");
    EXPECT_EQ(quoted(std::string(41, 'q')), "\"" + std::string(40, 'q') + "...\"");
}

} // namespace
