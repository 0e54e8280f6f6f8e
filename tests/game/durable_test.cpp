// Files written whole or not at all: the score file's save, with its links,
// modes and folders, and the pending files that recordings are written to.
#include "durable.h"
#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using support::readfile;
using support::writefile;
using Bytes = std::vector<unsigned char>;

namespace {

// Used as both user and group number, by chown in the setups and by saveas, which passes one
// number to setgid and setuid. It stands for the player in the cases that must run without root's
// rights.
const uid_t NOBODY = 65534;
const uid_t OTHER = 12345; // another user, who owns what a case gives them

// What one save reported, carried back the same way whether it ran in this process or in a child.
struct Saved {
    bool ok;
    // Not only an error text: a save that worked can leave a remark here, such as that the file it
    // replaced was not a score file. Test ok for the outcome, never an empty why.
    std::string why;
};

// Saves the bytes as `user`: root in this process, anyone else in a child
// that has dropped its rights, the way a player meets the file.
Saved saveas(uid_t user, const Bytes &bytes, const char *path = "torvanel.sco") {
    // Root saves in this very process, so limits set with setrlimit by a test act directly on the
    // save.
    if (user == 0) {
        std::string why;
        bool ok = savebestscore(path, bytes.data(), bytes.size(), &why);
        return {ok, why};
    }
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return {false, "pipe"};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        // The group goes first: once setuid has given up root, the process may no longer change
        // its group. If either call fails the child ends with status 3, so that a save made with
        // root's rights is never taken for the player's.
        if (setgid(user) != 0 || setuid(user) != 0)
            _exit(3);
        std::string why;
        // The answer travels as one character and then the message, for example "0torvanel.sco:
        // Permission denied". It is never empty even when why is, so the parent can tell a plain
        // success from a child that wrote nothing.
        char ok = savebestscore(path, bytes.data(), bytes.size(), &why) ? '1' : '0';
        std::string out = ok + why;
        // _exit leaves out the exit handlers, static destructors and stdio flushing inherited by
        // the fork, which belong to the test process. A short write gives status 4.
        _exit(write(pipefd[1], out.data(), out.size()) == ssize_t(out.size()) ? 0 : 4);
    }
    // The parent's copy of the writing end has to go before the loop: read returns 0 only when no
    // writer is left, so with it open the loop would never end.
    close(pipefd[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    // The pipe is emptied before waitpid. The other way round, a child whose message filled the
    // pipe would block in write while the parent waited for it to end.
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Covers the child's own statuses 3 and 4, death by a signal and an empty answer. It counts as
    // a failed save, so a case that expects a refusal must also look at why or at the files to
    // tell the two apart.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        return {false, "the child failed"};
    return {out[0] == '1', out.substr(1)};
}

// lstat describes a link itself, not its target. For a name that is not there the zeroed struct
// comes back, so its mode matches no file type.
struct stat statof(const char *path) {
    struct stat info = {};
    lstat(path, &info);
    return info;
}

// True only when the current folder holds exactly these names, so it finds a leftover temporary
// file as well as a missing one. Hidden names count, subfolders are not entered, and an empty list
// asks for an empty folder.
bool onlyentries(std::initializer_list<const char *> names) {
    std::set<std::string> want(names.begin(), names.end()), got;
    for (const fs::directory_entry &e : fs::directory_iterator("."))
        got.insert(e.path().filename().string());
    return want == got;
}

// GoogleTest builds a new fixture for each test, so each one gets a ScratchDir of its own and the
// relative names used below do not meet those of another test.
class SaveFile : public ::testing::Test {
  protected:
    support::ScratchDir dir{false};
};

TEST_F(SaveFile, ReplacesTheFileWholeAndLeavesNothingElse) {
    ASSERT_TRUE(saveas(0, {1, 2, 3, 4}).ok);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 3, 4}));
    writefile("torvanel.sco.tmp", {1, 2}); // a name a player may give a frame log
    ASSERT_TRUE(saveas(0, {5, 6, 7, 8}).ok);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({5, 6, 7, 8}));
    EXPECT_EQ(readfile("torvanel.sco.tmp"), Bytes({1, 2})) << "not the save's own file";
    EXPECT_TRUE(onlyentries({"torvanel.sco", "torvanel.sco.tmp"}));
    // This takes the usual umask of 022 for granted: 0666 without 022 is 0644. Under another umask
    // the expected number would differ.
    EXPECT_EQ(statof("torvanel.sco").st_mode & 07777, 0644u) << "a new file: 0666 less the umask";
}

// Root ignores permissions, so the failures are made another way: no
// descriptor left for the temporary file, and a file size limit that cuts
// the write short.
TEST_F(SaveFile, AFailedSaveLeavesTheOldFileWhole) {
    writefile("torvanel.sco", {9, 0, 0, 0});
    rlimit oldfiles;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &oldfiles), 0);
    rlimit nofiles = oldfiles;
    // Only the soft limit is lowered, so it can be raised again. Descriptors already open go on
    // working, but no new one can be had.
    nofiles.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &nofiles), 0);
    Saved saved = saveas(0, {50, 0, 0, 0});
    // Put back before the checks, since readfile needs a descriptor too.
    setrlimit(RLIMIT_NOFILE, &oldfiles);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.why.find("torvanel.sco"), std::string::npos) << saved.why;
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({9, 0, 0, 0})) << "temporary file could not be made";

    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the size limit raises SIGXFSZ, which by default kills the process. Ignored, it
    // lets write fail with an error that the save can report.
    auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Two bytes of the four fit, so the write starts and then fails, which is the case where a
    // partly written file exists.
    tiny.rlim_cur = 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    saved = saveas(0, {60, 0, 0, 0});
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({9, 0, 0, 0})) << "write cut short";
    EXPECT_TRUE(onlyentries({"torvanel.sco"})) << "half-written temporary file left behind";
}

TEST_F(SaveFile, AnythingButAnOrdinaryFileIsLeftAloneWithoutBlocking) {
    // A plain open of a FIFO waits for the other end, and nobody opens it here, so a save or a
    // read that blocked would hang the test instead of failing it.
    ASSERT_EQ(mkfifo("torvanel.sco", 0666), 0);
    Saved saved = saveas(0, {1, 0, 0, 0});
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.why, "torvanel.sco: not an ordinary file");
    EXPECT_TRUE(S_ISFIFO(statof("torvanel.sco").st_mode));
    EXPECT_EQ(openordinary("torvanel.sco"), NOTORDINARY) << "reading does not block either";
    fs::remove("torvanel.sco");
    fs::create_directory("torvanel.sco");
    EXPECT_FALSE(saveas(0, {1, 0, 0, 0}).ok);
    EXPECT_EQ(openordinary("torvanel.sco"), NOTORDINARY);
    EXPECT_EQ(openordinary("/dev/null"), NOTORDINARY);
    // A missing name gives -1, apart from NOTORDINARY, so callers can tell "no file" from
    // "something else is there".
    EXPECT_EQ(openordinary("absent"), -1);
}

// Every case as the player meets it: a user with no special rights, in a
// folder made for the case (the scratch folder itself is root's).
TEST_F(SaveFile, LinksModesAndFoldersAsAPlayerMeetsThem) {
    // chown to other users and setuid to them both need root; without it the setups below would
    // fail silently and the cases would test nothing.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const std::string here = fs::current_path().string();
    // NOBODY needs search permission here to reach the case folder by name, but gets no right to
    // write in this one.
    fs::permissions(".", fs::perms(0755));
    // One situation: setup arranges it with relative names inside a fresh folder, the save runs as
    // user, and check looks at the result with root's rights, so it can read files whatever their
    // mode.
    struct Case {
        const char *what;
        std::function<void()> setup; // as root, in an empty folder
        uid_t user;
        // The expected ok. It can be true though the file did not change, as when a better score
        // was already there.
        bool saved;
        std::function<void(const Saved &)> check; // as root, after the save
        // The path handed to the save. The cases that reach the file through a linked folder give
        // their own.
        const char *name = "torvanel.sco";
    } cases[] = {
        {"a symbolic link: its target is updated, the link stays",
         [] {
             fs::create_directory("data");
             writefile("data/real.sco", {9, 0, 0, 0});
             fs::create_symlink("data/real.sco", "torvanel.sco");
             // The target's folder is opened while the folder holding the link stays root's. The
             // temporary file therefore has to be made beside the target, not beside the link.
             fs::permissions("data", fs::perms(0777));
             fs::permissions("data/real.sco", fs::perms(0666));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_TRUE(fs::is_symlink("torvanel.sco"));
             EXPECT_EQ(readfile("data/real.sco"), Bytes({1, 2, 0, 0}));
             EXPECT_FALSE(fs::exists("data/real.sco.tmp"));
             EXPECT_FALSE(fs::exists("torvanel.sco.tmp"));
         }},
        {"a hard link: the name is replaced, the other name keeps what it held",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             fs::create_hard_link("torvanel.sco", "other.sco");
             // The mode belongs to the file and not to the name, so other.sco becomes writable as
             // well, and a write in place would go through to it.
             fs::permissions("torvanel.sco", fs::perms(0666));
             fs::permissions(".", fs::perms(0777));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
             EXPECT_EQ(readfile("other.sco"), Bytes({9, 0, 0, 0}));
             // The count falls from 2 to 1 because torvanel.sco now names a new file. Written in
             // place, both names would still share one file and the count would stay 2.
             EXPECT_EQ(statof("other.sco").st_nlink, 1u);
             EXPECT_TRUE(onlyentries({"torvanel.sco", "other.sco"}));
         }},
        {"a hard link in a closed folder is never written in place",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             fs::create_hard_link("torvanel.sco", "other.sco");
             fs::permissions("torvanel.sco", fs::perms(0666));
             // NOBODY can make no temporary file here, and although the file itself is writable,
             // it has a second name that a write in place would change too. With both ways closed
             // the save must fail.
             fs::permissions(".", fs::perms(0755));
         },
         NOBODY, false,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({9, 0, 0, 0}));
             EXPECT_EQ(readfile("other.sco"), Bytes({9, 0, 0, 0}));
         }},
        {"a hard link another user planted to the player's file in a sticky folder",
         [] {
             fs::create_directory("home");
             writefile("home/notes.txt", {'n', 'o', 't', 'e', 's'});
             chown("home", NOBODY, NOBODY);
             chown("home/notes.txt", NOBODY, NOBODY);
             fs::create_hard_link("home/notes.txt", "torvanel.sco");
             // In a sticky folder only the owner of the file, of the folder, or root may replace a
             // name. The linked file is NOBODY's, so the name may be replaced, and notes.txt keeps
             // its content under its other name.
             fs::permissions(".", fs::perms(01777));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("home/notes.txt"), Bytes({'n', 'o', 't', 'e', 's'}));
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
         }},
        {"the mode is kept (0666 stays writable for the other players)",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             fs::permissions("torvanel.sco", fs::perms(0666));
             fs::permissions(".", fs::perms(0777));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
             // The replacement is a new file that NOBODY owns. Without the old mode copied to it,
             // the umask would leave it at 0644 and shut the other players out.
             EXPECT_EQ(statof("torvanel.sco").st_mode & 07777, 0666u);
             EXPECT_TRUE(onlyentries({"torvanel.sco"}));
         }},
        {"the owner is kept where it may be set",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             chown("torvanel.sco", NOBODY, NOBODY);
             fs::permissions("torvanel.sco", fs::perms(0640));
         },
         0, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
             // Root made the new file, so it has to be handed back to the old owner. Left as
             // root's with mode 0640, it could no longer be read by the player.
             EXPECT_EQ(statof("torvanel.sco").st_uid, NOBODY);
             EXPECT_EQ(statof("torvanel.sco").st_mode & 07777, 0640u);
         }},
        {"a writable file in a closed folder is written in place",
         [] {
             writefile("torvanel.sco", {});
             fs::permissions("torvanel.sco", fs::perms(0666));
             // The folder refuses a temporary file, but this file has one name only, so writing in
             // place harms no other name. An empty file passes although it belongs to root and is
             // not four bytes long.
             fs::permissions(".", fs::perms(0755));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0})) << "an empty one too";
             EXPECT_TRUE(onlyentries({"torvanel.sco"}));
         }},
        {"another player's writable file in a sticky folder is written in place",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             fs::permissions("torvanel.sco", fs::perms(0666));
             // NOBODY may create files here but not rename one over root's file, because of the
             // sticky bit. Replacing fails at that last step and the save falls back to writing in
             // place.
             fs::permissions(".", fs::perms(01777));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
             // Still root's file, which shows that it was written in place: a replacement would
             // belong to NOBODY.
             EXPECT_EQ(statof("torvanel.sco").st_uid, 0u);
             EXPECT_TRUE(onlyentries({"torvanel.sco"}));
         }},
        {"a file named like an old temporary file, in a sticky folder",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             writefile("torvanel.sco.tmp", {7});
             fs::permissions("torvanel.sco", fs::perms(0666));
             fs::permissions(".", fs::perms(01777));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
             EXPECT_EQ(readfile("torvanel.sco.tmp"), Bytes({7})) << "not the player's to remove";
         }},
        {"a folder in the temporary file's place",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             fs::create_directory("torvanel.sco.tmp");
         },
         0, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
             EXPECT_TRUE(fs::is_directory("torvanel.sco.tmp"));
         }},
        {"a better score saved meanwhile by another game is kept",
         [] {
             // Little-endian, these bytes are the score 65536, while the case saves 1, 2, 0, 0,
             // which is 1 + 2 * 256 = 513. The lower score must not overwrite the higher, yet the
             // save counts as done.
             writefile("torvanel.sco", {0, 0, 1, 0});
             fs::permissions("torvanel.sco", fs::perms(0666));
             fs::permissions(".", fs::perms(0777));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({0, 0, 1, 0}));
             EXPECT_TRUE(onlyentries({"torvanel.sco"}));
         }},
        {"the player's own link to a shared score file is followed",
         [] {
             fs::create_directory("shared");
             writefile("shared/torvanel.sco", {9, 0, 0, 0});
             fs::create_symlink("shared/torvanel.sco", "torvanel.sco");
             // lchown changes the owner of the link itself; chown would follow it and change the
             // shared file. The owner of the link is what decides whether it is followed.
             lchown("torvanel.sco", NOBODY, NOBODY);
             fs::permissions("shared", fs::perms(01777));
             fs::permissions("shared/torvanel.sco", fs::perms(0666));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("shared/torvanel.sco"), Bytes({1, 2, 0, 0}));
             EXPECT_TRUE(fs::is_symlink("torvanel.sco"));
         }},
        {"another user's link to the player's file is not followed",
         [] {
             fs::create_directory("home");
             writefile("home/photo.jpg", Bytes(100, 0));
             chown("home", NOBODY, NOBODY);
             chown("home/photo.jpg", NOBODY, NOBODY);
             fs::create_symlink("home/photo.jpg", "torvanel.sco");
             // The target is NOBODY's own and could be written, so only the link's foreign owner
             // stands in the way.
             lchown("torvanel.sco", OTHER, OTHER);
             fs::permissions(".", fs::perms(01777));
         },
         NOBODY, false,
         [](const Saved &s) {
             EXPECT_EQ(readfile("home/photo.jpg"), Bytes(100, 0));
             EXPECT_EQ(s.why, "torvanel.sco: a link another user (uid 12345) made; not followed");
         }},
        {"the player's own link to a file that is no score file: the player meant it",
         [] {
             writefile("photo.jpg", Bytes(100, 0));
             chown("photo.jpg", NOBODY, NOBODY);
             fs::create_symlink("photo.jpg", "torvanel.sco");
             lchown("torvanel.sco", NOBODY, NOBODY);
             fs::permissions(".", fs::perms(0777));
         },
         NOBODY, true,
         [](const Saved &s) {
             EXPECT_EQ(readfile("photo.jpg"), Bytes({1, 2, 0, 0}));
             // Saved, and still with a message: the size shows that this was no score, and the
             // player is told what was replaced.
             EXPECT_EQ(s.why, "photo.jpg was not a score file (100 bytes, not 4); replaced");
             EXPECT_TRUE(fs::is_symlink("torvanel.sco"));
             EXPECT_TRUE(onlyentries({"torvanel.sco", "photo.jpg"}));
         }},
        {"another owner's file that is no score file is left alone",
         [] {
             writefile("torvanel.sco", {'a', 'b', 'c'});
             // Mode 0666 would allow a write in place, so it is the length of 3 instead of 4 that
             // stops the save. For a file of the player's own the same length only leads to a
             // remark.
             fs::permissions("torvanel.sco", fs::perms(0666));
             fs::permissions(".", fs::perms(01777));
         },
         NOBODY, false,
         [](const Saved &s) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({'a', 'b', 'c'}));
             EXPECT_EQ(s.why, "torvanel.sco: not a score file (3 bytes, not 4); left alone");
             EXPECT_TRUE(onlyentries({"torvanel.sco"}));
         }},
        {"another user's link to the player's folder is not followed",
         [] {
             fs::create_directory("home");
             writefile("home/torvanel.sco", {9, 0, 0, 0});
             chown("home", NOBODY, NOBODY);
             chown("home/torvanel.sco", NOBODY, NOBODY);
             fs::create_directory("shared");
             fs::permissions("shared", fs::perms(01777));
             // The link is a folder in the middle of the path, not its last part, so each step of
             // the way has to be judged. Its target is read from shared, where the link lies.
             fs::create_symlink("../home", "shared/game");
             lchown("shared/game", OTHER, OTHER);
         },
         NOBODY, false,
         [](const Saved &s) {
             EXPECT_EQ(readfile("home/torvanel.sco"), Bytes({9, 0, 0, 0}));
             EXPECT_NE(s.why.find("/case/shared/game: a link another user (uid 12345) made; "
                                  "not followed"),
                       std::string::npos)
                 << s.why;
         },
         "shared/game/torvanel.sco"},
        {"the player's own link to a folder is followed",
         [] {
             fs::create_directory("home");
             writefile("home/torvanel.sco", {9, 0, 0, 0});
             chown("home", NOBODY, NOBODY);
             chown("home/torvanel.sco", NOBODY, NOBODY);
             fs::create_symlink("home", "game");
             lchown("game", NOBODY, NOBODY);
         },
         NOBODY, true,
         [](const Saved &) {
             Bytes saved = readfile("home/torvanel.sco");
             EXPECT_EQ(saved, Bytes({1, 2, 0, 0}));
         },
         "game/torvanel.sco"},
        {"a sticky folder the player owns",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             chown("torvanel.sco", NOBODY, NOBODY);
             chown(".", NOBODY, NOBODY);
             fs::permissions(".", fs::perms(01777));
         },
         NOBODY, true,
         [](const Saved &) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
             EXPECT_TRUE(onlyentries({"torvanel.sco"}));
         }},
        {"a file the player may not write is kept",
         [] {
             writefile("torvanel.sco", {9, 0, 0, 0});
             // The open folder would let NOBODY rename a new file over this one whatever its mode.
             // The save has to ask for write permission on the file itself to respect the 0444.
             fs::permissions("torvanel.sco", fs::perms(0444));
             fs::permissions(".", fs::perms(0777));
         },
         NOBODY, false,
         [](const Saved &s) {
             EXPECT_EQ(readfile("torvanel.sco"), Bytes({9, 0, 0, 0}));
             EXPECT_EQ(s.why, "torvanel.sco: Permission denied");
             EXPECT_TRUE(onlyentries({"torvanel.sco"}));
         }},
        {"a closed folder and no file: the folder is named",
         [] { fs::permissions(".", fs::perms(0755)); }, NOBODY, false,
         [&here](const Saved &s) {
             // With no file there to blame, the message gives the absolute path of the folder that
             // has to be opened.
             EXPECT_EQ(s.why, "the folder " + here + "/case cannot be written");
             EXPECT_TRUE(onlyentries({}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory("case");
        fs::current_path("case");
        // Modes and owners given to "." here apply to the case folder, which is thrown away
        // afterwards, so they do not reach the next case.
        c.setup();
        Saved saved = saveas(c.user, {1, 2, 0, 0}, c.name);
        EXPECT_EQ(saved.ok, c.saved) << saved.why;
        c.check(saved);
        fs::current_path("..");
        fs::remove_all("case");
    }
}

// The player's own score file is replaced whatever it holds, as the game has
// always done; only a file of another owner is judged by its size.
TEST_F(SaveFile, ThePlayersOwnFileOfAnySizeTakesABetterScore) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    fs::permissions(".", fs::perms(0777));
    const Bytes garbage = {'#', '!', '/', 'b', 'i', 'n', '\n', 0xff, 0, 7};
    // Size 4 is left out on purpose: the first four bytes would then be read as the score
    // 0x622f2123, far above the 513 saved here, and the file would be kept.
    for (size_t size : {0, 1, 2, 3, 5, 10, 100}) {
        SCOPED_TRACE(size);
        // Takes as much of the garbage as fits and fills up with 0xee: size 3 gives "#!/", size
        // 100 gives the ten bytes and ninety of filler.
        Bytes old(garbage.begin(), garbage.begin() + std::min(size, garbage.size()));
        old.resize(size, 0xee);
        writefile("torvanel.sco", old);
        chown("torvanel.sco", NOBODY, NOBODY);
        Saved saved = saveas(NOBODY, {1, 2, 0, 0});
        EXPECT_TRUE(saved.ok) << saved.why;
        EXPECT_EQ(readfile("torvanel.sco"), Bytes({1, 2, 0, 0}));
        EXPECT_EQ(statof("torvanel.sco").st_uid, NOBODY);
        // An empty file holds nothing that could be lost, so it is replaced without a remark.
        if (size == 0)
            EXPECT_EQ(saved.why, "");
        else
            EXPECT_EQ(saved.why, "torvanel.sco was not a score file (" + std::to_string(size) +
                                     " bytes, not 4); replaced");
        EXPECT_TRUE(onlyentries({"torvanel.sco"}));
    }
}

// Reading and every other writer follow the same rule as the save: another
// user's link is never followed, to the file or to its folder, and only the
// player's own file is replaced by a recording, a frame log or the state.
TEST_F(SaveFile, ReadersAndPendingFilesFollowTheSameRule) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    fs::permissions(".", fs::perms(01777));
    fs::create_directory("home");
    writefile("home/notes.txt", {'1', '2', '3', '4', '5'});
    fs::create_symlink("home/notes.txt", "torvanel.sco");
    lchown("torvanel.sco", OTHER, OTHER);
    fs::create_symlink("home", "linked");
    lchown("linked", OTHER, OTHER);
    writefile("others.rpl", {'o'});
    chown("others.rpl", OTHER, OTHER);
    // Made by this process and not given away, so the link is root's own and the calls below
    // follow it.
    fs::create_symlink("home/notes.txt", "mine.txt");

    unsigned char got[4] = {};
    EXPECT_EQ(readstart("torvanel.sco", got, sizeof got), -1) << "not shown as the best";
    EXPECT_EQ(readstart("linked/notes.txt", got, sizeof got), -1);
    // The file has five bytes and the buffer four: the result is the number of bytes read, not the
    // size of the file.
    EXPECT_EQ(readstart("mine.txt", got, sizeof got), 4) << "root's own link";
    std::string target, why;
    EXPECT_EQ(judgefile("torvanel.sco", &target, &why), FILEREFUSED);
    EXPECT_EQ(why, "torvanel.sco: a link another user (uid 12345) made; not followed");
    EXPECT_EQ(judgefile("others.rpl", &target, &why), OTHERSFILE);
    EXPECT_EQ(judgefile("home", &target, &why), NOTORDINARY);
    EXPECT_EQ(judgefile("new.rpl", &target, &why), NOFILEYET);
    EXPECT_EQ(judgefile("mine.txt", &target, &why), OWNFILE);
    // The target is where the link leads, which is where a writer has to put its new file for the
    // link to survive.
    EXPECT_EQ(target, "home/notes.txt");

    // Root could write all three by its rights. The refusal comes from who owns the link or the
    // file, and it has to leave a reason in why.
    for (const char *name : {"torvanel.sco", "linked/notes.txt", "others.rpl"}) {
        SCOPED_TRACE(name);
        pendingfile p;
        EXPECT_FALSE(beginpending(&p, name));
        EXPECT_FALSE(p.why.empty());
    }
    EXPECT_EQ(readfile("home/notes.txt"), Bytes({'1', '2', '3', '4', '5'}));
    EXPECT_EQ(readfile("others.rpl"), Bytes({'o'}));
    EXPECT_TRUE(onlyentries({"home", "torvanel.sco", "linked", "others.rpl", "mine.txt"}));
}

// Whoever holds the folder's lock holds back a save for about a second, no
// more; a signal ends the wait at once.
TEST_F(SaveFile, AHeldLockIsWaitedForAboutASecondAtMost) {
    writefile("torvanel.sco", {9, 0, 0, 0});
    // The lock is taken on the folder, not on the score file, because a save may replace that file
    // and a lock on it would stay with the old one.
    int held = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    pid_t holder = fork();
    if (holder == 0) {
        flock(held, LOCK_EX);
        pause();
        _exit(0);
    }
    // A flock lock belongs to the open file, which both processes share after the fork. Closing
    // this copy leaves the lock with the holder alone, so it lasts until that process dies.
    close(held);
    // Time for the child to take the lock; there is no other signal between the two that it has
    // done so.
    usleep(100 * 1000);
    auto began = std::chrono::steady_clock::now();
    Saved saved = saveas(0, {50, 0, 0, 0});
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The lock was never released, so the save went ahead without it: a stuck holder delays a
    // score but does not lose it.
    EXPECT_TRUE(saved.ok) << saved.why;
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({50, 0, 0, 0}));
    EXPECT_LT(took, 5.0) << "the save waits for the lock only about a second";

    // The second save runs in a child, so that the signal meets the save and not the test process.
    pid_t saver = fork();
    if (saver == 0) {
        struct sigaction action = {};
        // The handler does nothing but has to exist: by default SIGUSR1 would kill the child, and
        // an ignored signal would not interrupt a blocked call. As sa_flags is zero there is no
        // SA_RESTART, so the interrupted call returns.
        action.sa_handler = [](int) {};
        sigaction(SIGUSR1, &action, nullptr);
        std::string why;
        // 60 is above the 50 saved just before. A lower score would be left out in favour of the
        // one in the file, and the last check would fail.
        unsigned char bytes[4] = {60, 0, 0, 0};
        _exit(savebestscore("torvanel.sco", bytes, 4, &why) ? 0 : 1);
    }
    usleep(100 * 1000);
    began = std::chrono::steady_clock::now();
    kill(saver, SIGUSR1);
    int status = 0;
    waitpid(saver, &status, 0);
    took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(took, 3.0) << "a signal ends the wait";
    EXPECT_EQ(readfile("torvanel.sco"), Bytes({60, 0, 0, 0}));
    // The holder sits in pause and would never end by itself. waitpid then keeps it from staying
    // behind as a zombie.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

// A machine that may not move the process's current folder keeps its files
// in another: relative names go there, links in it are followed from there,
// absolute names stay where they are; with no folder, nothing is written.
TEST_F(SaveFile, RelativeNamesAreKeptInTheFolderGiven) {
    const std::string here = fs::current_path().string();
    fs::create_directories("kept/elsewhere");
    // A relative link is read from the folder it lies in, so this leads to kept/elsewhere/score.
    // Nothing is there yet, and the save through the link has to create it.
    fs::create_symlink("elsewhere/score", "kept/linked.sco");
    writefile("kept/old.sco", {9, 9});
    // This changes the whole process, not one call: the saves and reads that follow use the folder
    // until it is set again.
    keepfilesin((here + "/kept").c_str());
    Saved saved = saveas(0, {1, 2, 3, 4});
    EXPECT_TRUE(saved.ok) << saved.why;
    EXPECT_TRUE(saveas(0, {5, 6, 7, 8}, "linked.sco").ok);
    unsigned char got[4] = {};
    // Two bytes are all the file has, so a short count is returned and is not an error.
    EXPECT_EQ(readstart("old.sco", got, sizeof got), 2);
    EXPECT_TRUE(saveas(0, {4, 3, 2, 1}, (here + "/absolute.sco").c_str()).ok);

    // Null means that there is no folder at all. Relative names are then refused for reading as
    // well as for saves and pending files, instead of falling back to the current folder.
    keepfilesin(nullptr);
    Saved nowhere = saveas(0, {1, 1, 1, 1});
    EXPECT_FALSE(nowhere.ok);
    EXPECT_EQ(nowhere.why, "torvanel.sco: no folder to keep it in");
    EXPECT_EQ(readstart("old.sco", got, sizeof got), -1);
    EXPECT_EQ(openordinary("old.sco"), -1);
    pendingfile p;
    EXPECT_FALSE(beginpending(&p, "run.rpl"));

    // The setting outlives the test. Left at null, it would refuse the relative names that later
    // tests in this process hand to the same functions.
    keepfilesin("");
    EXPECT_EQ(readfile("kept/torvanel.sco"), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(readfile("kept/elsewhere/score"), Bytes({5, 6, 7, 8}));
    EXPECT_TRUE(fs::is_symlink("kept/linked.sco"));
    EXPECT_EQ(readfile("absolute.sco"), Bytes({4, 3, 2, 1}));
    EXPECT_TRUE(onlyentries({"kept", "absolute.sco"})) << "nothing in the current folder";
}

class PendingFile : public ::testing::Test {
  protected:
    support::ScratchDir dir{false};
};

TEST_F(PendingFile, TakesItsNameOnlyWhenEndedThroughALinkAndKeepsTheMode) {
    fs::create_directory("data");
    writefile("data/log.txt", {'o', 'l', 'd'});
    fs::permissions("data/log.txt", fs::perms(0600));
    fs::create_symlink("data/log.txt", "log.txt");
    pendingfile p;
    ASSERT_TRUE(beginpending(&p, "log.txt"));
    // rfind with position 0 asks whether the name starts so. The temporary file has to lie in the
    // target's folder because a rename cannot cross file systems.
    EXPECT_EQ(p.temp.rfind("data/log.txt.", 0), 0u) << "beside the link's target: " << p.temp;
    fputs("new", p.file);
    // What is written goes to the temporary file, so until endpending a reader of the real name
    // sees the old content whole.
    EXPECT_EQ(readfile("data/log.txt"), Bytes({'o', 'l', 'd'}));
    ASSERT_TRUE(endpending(&p));
    EXPECT_TRUE(fs::is_symlink("log.txt"));
    EXPECT_EQ(readfile("data/log.txt"), Bytes({'n', 'e', 'w'}));
    EXPECT_EQ(statof("data/log.txt").st_mode & 07777, 0600u);
    // Counts the entries of data: one means that the log alone is there and the temporary file has
    // gone.
    EXPECT_EQ(std::distance(fs::directory_iterator("data"), fs::directory_iterator()), 1);

    // The same struct serves again once it has been ended. Dropping it removes the temporary file
    // and leaves the log from the first round.
    ASSERT_TRUE(beginpending(&p, "log.txt"));
    droppending(&p);
    EXPECT_EQ(readfile("data/log.txt"), Bytes({'n', 'e', 'w'}));
    EXPECT_EQ(std::distance(fs::directory_iterator("data"), fs::directory_iterator()), 1);
}

TEST_F(PendingFile, NamesAreResolvedToWhereTheFileIsOrWouldBe) {
    const std::string here = fs::current_path().string();
    fs::create_directory("sub");
    // The target does not exist, only its folder does, so the name must resolve to the place where
    // the file would be made.
    fs::create_symlink("sub/new.txt", "dangling");
    // resolved is what follows the scratch folder's absolute name: "sub/../new.txt" has to come
    // out as here + "/new.txt", with the dots worked out.
    struct Case {
        const char *name, *resolved;
    } cases[] = {{"new.txt", "/new.txt"},
                 {"./new.txt", "/new.txt"},
                 {"sub/../new.txt", "/new.txt"},
                 {"dangling", "/sub/new.txt"},
                 {"sub", "/sub"}};
    for (const Case &c : cases)
        EXPECT_EQ(resolvedpath(c.name), here + c.resolved) << c.name;
    // A missing last part is allowed, a missing folder is not: no file could be made there, and
    // the empty string says so.
    EXPECT_EQ(resolvedpath("no/such/folder/x"), "");
}

} // namespace
