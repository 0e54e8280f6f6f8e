// The replay file: its bytes, its run-length entries, what is refused, and
// the writer that only ever leaves a complete file under the target name.
#include "replay.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The runs add up to 3 + 1 + 70000 + 2 + 1 = 70007 polls. The run of 70000 does not fit in 16
// bits, so a count cut short would show, and 0x7FFFF holds all buttons from 0 to 18 at once.
replay sample() {
    replay r;
    r.seed = 0x87654321ul;
    r.runs = {{3, 0}, {1, 1ul << 8}, {70000, 0}, {2, (1ul << 10) | (1ul << 11)}, {1, 0x7FFFF}};
    return r;
}

// Unrolls the runs into one state a poll, so two replays compare by what they play and not by how
// their runs are divided.
std::vector<unsigned long> states(replay r) {
    replayplayer player;
    player.load(r);
    std::vector<unsigned long> out;
    unsigned long s;
    while (player.next(&s))
        out.push_back(s);
    return out;
}

TEST(ReplayFormat, BytesAreLittleEndianWithMagicVersionAndTrailer) {
    replay r;
    r.seed = 0x01020304;
    r.runs = {{5, 0x100}, {0x10000, 0}};
    // Every number takes four bytes, lowest first, and each entry is a count followed by a state.
    // A count of zero ends the entries, and the total follows it: 5 + 65536 = 65541, which is
    // 0x10005 and so the bytes 5, 0, 1, 0.
    std::vector<unsigned char> want = {'T', 'V', 'R', 'E', 'P', 'L', 'A', 'Y', //
                                       1,   0,   0,   0,                       // version
                                       4,   3,   2,   1,                       // seed
                                       5,   0,   0,   0,   0,   1,   0,   0,   // 5 x START
                                       0,   0,   1,   0,   0,   0,   0,   0,   // 65536 x none
                                       0,   0,   0,   0,   5,   0,   1,   0};  // end, polls
    EXPECT_EQ(encodereplay(r), want);
}

TEST(ReplayFormat, RoundTrip) {
    replay back;
    std::string error;
    ASSERT_TRUE(decodereplay(encodereplay(sample()), &back, &error)) << error;
    EXPECT_EQ(back.seed, sample().seed);
    EXPECT_EQ(states(back), states(sample()));
    EXPECT_EQ(states(back).size(), 70007u);
}

// With no runs at all, the seed must still come through and the player must stop at its first
// call.
TEST(ReplayFormat, EmptyRecordingIsValid) {
    replay r;
    r.seed = 7;
    replay back;
    std::string error;
    ASSERT_TRUE(decodereplay(encodereplay(r), &back, &error)) << error;
    EXPECT_TRUE(states(back).empty());
}

TEST(ReplayFormat, EveryCutIsRefused) {
    std::vector<unsigned char> whole = encodereplay(sample());
    // Goes from no bytes at all up to all but the last, so cuts that fall exactly between two
    // entries are covered too.
    for (size_t n = 0; n < whole.size(); n++) {
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + n);
        replay r;
        std::string error;
        EXPECT_FALSE(decodereplay(cut, &r, &error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ReplayFormat, DamageIsRefusedWithAReason) {
    // Each case overwrites one byte at offset `at`. For the button, 16 skips magic, version and
    // seed, 8 the first entry, 4 the second entry's count and 2 the low half of its state; 0x08
    // there sets bit 19, one above the highest button. For the total, the lowest byte of 70007
    // (0x11177) becomes 0, which claims 69888 polls.
    struct Case {
        const char *what;
        size_t at;
        unsigned char value;
        const char *mentions;
    } cases[] = {
        {"magic", 0, 'X', "not a Torvanel replay"},
        {"version", 8, 2, "version 2"},
        {"a button beyond 18", 16 + 8 + 4 + 2, 0x08, "beyond 18"},
        {"total poll count", encodereplay(sample()).size() - 4, 0, "polls"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = encodereplay(sample());
        bytes[c.at] = c.value;
        replay r;
        std::string error;
        EXPECT_FALSE(decodereplay(bytes, &r, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    // One byte after the trailer is enough to refuse a file that is otherwise whole.
    std::vector<unsigned char> longer = encodereplay(sample());
    longer.push_back(0);
    replay r;
    std::string error;
    EXPECT_FALSE(decodereplay(longer, &r, &error));
    // These six bytes are fewer than the magic itself, yet the reason given must be the wrong kind
    // of file.
    EXPECT_FALSE(decodereplay({'G', 'I', 'F', '8', '9', 'a'}, &r, &error));
    EXPECT_NE(error.find("not a Torvanel replay"), std::string::npos) << error;
}

TEST(ReplayWriter, RunLengthEncodesPollsAsTheyCome) {
    support::ScratchDir dir(false);
    replaywriter w;
    std::string error;
    ASSERT_TRUE(w.open("run.rpl", &error)) << error;
    w.start(42);
    // Four runs: three of 0, two of 256, one of 0 and two of button 18. The second 0 must open a
    // run of its own, since merging it with the first would lose the order.
    std::vector<unsigned long> polls = {0, 0, 0, 256, 256, 0, 1ul << 18, 1ul << 18};
    for (unsigned long s : polls)
        w.add(s);
    EXPECT_FALSE(fs::exists("run.rpl")) << "only complete files carry the name";
    ASSERT_TRUE(w.finish(&error)) << error;

    replay r;
    ASSERT_TRUE(loadreplay("run.rpl", &r, &error)) << error;
    EXPECT_EQ(r.seed, 42u);
    ASSERT_EQ(r.runs.size(), 4u);
    EXPECT_EQ(r.runs[0].count, 3u);
    EXPECT_EQ(r.runs[1].state, 256u);
    EXPECT_EQ(r.runs[3].count, 2u);
    EXPECT_EQ(states(r), polls);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(ReplayWriter, UnfinishedRecordingNeverBecomesAReplay) {
    support::ScratchDir dir(false);
    // An earlier file under the target name, which must survive a recording that is given up.
    support::writefile("run.rpl", {'o', 'l', 'd'});
    {
        // The inner block ends the writer's life before the checks, so they see what its
        // destructor leaves behind.
        replaywriter w;
        std::string error;
        ASSERT_TRUE(w.open("run.rpl", &error)) << error;
        w.start(1);
        w.add(5);
        // Dropped without finish(), as when the program fails.
    }
    EXPECT_EQ(support::readfile("run.rpl"), (std::vector<unsigned char>{'o', 'l', 'd'}));
    // The old file is the only entry, so the abandoned recording has left no temporary file
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(ReplayWriter, UnwritableTargetIsReported) {
    support::ScratchDir dir(false);
    replaywriter w;
    std::string error;
    // The failure has to come from open() already, before any poll is recorded, and has to name
    // the path.
    EXPECT_FALSE(w.open("no/such/folder/run.rpl", &error));
    EXPECT_NE(error.find("no/such/folder/run.rpl"), std::string::npos) << error;
}

TEST(ReplayLoad, MissingFileIsReported) {
    support::ScratchDir dir(false);
    replay r;
    std::string error;
    EXPECT_FALSE(loadreplay("absent.rpl", &r, &error));
    EXPECT_NE(error.find("absent.rpl"), std::string::npos) << error;
}

} // namespace
