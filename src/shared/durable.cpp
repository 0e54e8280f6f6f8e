#include "durable.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <vector>

namespace {

/* Past this many links in a row the name is left to fail with ELOOP. */
const int MAXLINKS = 40;

std::string home; /* where relative names are, when not the current folder */
int nowhere = 0;

/* The name a file has, relative names taken in `home`. */
std::string placed(const char *path) {
    if (home.empty() || path[0] == '/') {
        return path;
    }
    return home + "/" + path;
}

int homeless(const char *path) {
    return nowhere && path[0] != '/';
}

/* The folder part of a name: "" when it has none. */
std::string folderpart(const std::string &name) {
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string folderof(const std::string &name) {
    std::string folder = folderpart(name);
    return folder.empty() ? "." : folder;
}

std::string absolute(const std::string &name) {
    std::vector<char> buf(PATH_MAX + 1);
    if (realpath(name.c_str(), &buf[0]) != NULL) {
        return &buf[0];
    }
    return "";
}

/* Where one link leads; the name itself when it is no link. */
std::string linkstep(const std::string &name) {
    struct stat info;
    if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return name;
    }
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink(name.c_str(), &buf[0], buf.size() - 1);
    if (n <= 0) {
        return name;
    }
    std::string to(&buf[0], (size_t)n);
    std::string folder = folderpart(name);
    if (to[0] == '/' || folder.empty()) {
        return to;
    }
    return folder == "/" ? "/" + to : folder + "/" + to;
}

/* A new file is an ordinary one: 0666 less the umask. */
void givemode(int fd) {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {
        /* still a usable file */
    }
}

std::string failure(const std::string &name, int error) {
    return name + ": " + strerror(error);
}

int refused(int error) {
    return error == EACCES || error == EPERM;
}

/* Writes all of buf or reports failure, riding out short writes. */
int writeall(int fd, const unsigned char *buf, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, buf, len);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return 0;
        }
        if (n == 0) {
            errno = EIO;
            return 0;
        }
        buf += n;
        len -= (size_t)n;
    }
    return 1;
}

/* Makes the rename itself survive a power loss. */
void syncfolder(const std::string &name) {
    int dir = open(folderof(name).c_str(), O_RDONLY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

/* What the player set on the old file carries over to the new one. The
 * owner only where the program may set it; the group where it may. */
void copyowner(int fd, const struct stat &old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, (uid_t)-1, old.st_gid) != 0) {
        /* the file stays the player's own */
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        /* it keeps the mode it was made with */
    }
}

/* The new bytes go over the old ones first and only then is any excess cut,
 * so the file never holds fewer bytes than either version. Only over the
 * file that was judged (`old`), and only while it has one name: another
 * name's contents must stay as they are. */
int writeinplace(const std::string &target, const struct stat &old, const unsigned char *bytes,
                 size_t len, std::string *why) {
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        *why = failure(target, errno);
        return 0;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *why = target + ": not an ordinary file";
        return 0;
    }
    if (info.st_dev != old.st_dev || info.st_ino != old.st_ino || info.st_nlink > 1) {
        close(fd);
        *why = target + ": changed while it was saved; left alone";
        return 0;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int ok = writeall(fd, bytes, len) && ftruncate(fd, (off_t)len) == 0 && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = 0;
        error = errno;
    }
    if (!ok) {
        *why = failure(target, error);
    }
    return ok;
}

/* Past this many tries, 10 ms apart (about a second), the save goes on
 * without the lock: whoever holds it must not hold back the game's end. */
const int LOCKTRIES = 100;

/* One save at a time in the folder, so each one compares with what the one
 * before it wrote. The folder's lock covers a file not made yet and outlives
 * the rename; where the folder cannot be opened the file itself is locked.
 * Returns the descriptor that holds the lock, or -1 when the save goes on
 * without one (no lock to take, held too long, or a signal came). */
int lockfor(const std::string &target) {
    int fd = open(folderof(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    }
    if (fd < 0) {
        return -1;
    }
    for (int i = 0; i < LOCKTRIES; i++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return fd;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            /* a file system without locks */
            break;
        }
        /* A signal (the player ending the program) ends the wait at once. */
        struct timespec pause = {0, 10 * 1000 * 1000};
        if (nanosleep(&pause, NULL) != 0) {
            break;
        }
    }
    close(fd);
    return -1;
}

/* A link the player or root made is the player's word; another user's, in a
 * shared folder, may lead to any of the player's files. */
int trustedowner(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

std::string untrusted(const std::string &name, uid_t owner) {
    char uid[32];
    snprintf(uid, sizeof uid, "%lu", (unsigned long)owner);
    return name + ": a link another user (uid " + uid + ") made; not followed";
}

/* Splits a name into its parts, pushed last first onto `parts`. */
void pushparts(const std::string &name, std::vector<std::string> *parts) {
    std::string::size_type end = name.size();
    while (end > 0) {
        std::string::size_type slash = name.rfind('/', end - 1);
        std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) {
            parts->push_back(name.substr(start, end - start));
        }
        if (slash == std::string::npos) {
            break;
        }
        end = slash;
    }
}

/* Walks the folders a name goes through as the system will, and refuses any
 * link among them another user made (a planted link to a folder of the
 * player's). What is not there yet is left for the open to report. */
int trustedfolders(const std::string &folder, std::string *why) {
    std::string start = folder;
    if (start.empty() || start[0] != '/') {
        std::vector<char> here(PATH_MAX + 1);
        if (getcwd(&here[0], here.size()) == NULL) {
            return 1;
        }
        start = std::string(&here[0]) + "/" + start;
    }
    std::vector<std::string> parts;
    pushparts(start, &parts);
    std::string at; /* resolved so far; "" is the root */
    int links = 0;
    while (!parts.empty()) {
        std::string part = parts.back();
        parts.pop_back();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            at = at.substr(0, at.rfind('/') == std::string::npos ? 0 : at.rfind('/'));
            continue;
        }
        std::string next = at + "/" + part;
        struct stat info;
        if (lstat(next.c_str(), &info) != 0) {
            return 1;
        }
        if (!S_ISLNK(info.st_mode)) {
            at = next;
            continue;
        }
        if (!trustedowner(info.st_uid)) {
            *why = untrusted(next, info.st_uid);
            return 0;
        }
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = readlink(next.c_str(), &buf[0], buf.size() - 1);
        if (n <= 0 || ++links > MAXLINKS) {
            return 1;
        }
        std::string to(&buf[0], (size_t)n);
        if (to[0] == '/') {
            at = "";
        }
        pushparts(to, &parts);
    }
    return 1;
}

/* The one rule for every file the game reads or writes: which links lead to
 * it and whose it is. `name` is placed already. */
int judge(const std::string &name, std::string *target, std::string *why) {
    std::string at = name;
    for (int i = 0; i < MAXLINKS; i++) {
        struct stat info;
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        if (!trustedowner(info.st_uid)) {
            *why = untrusted(at, info.st_uid);
            return FILEREFUSED;
        }
        at = linkstep(at);
    }
    if (!trustedfolders(folderof(at), why)) {
        return FILEREFUSED;
    }
    *target = at;
    struct stat info;
    if (lstat(at.c_str(), &info) != 0) {
        return NOFILEYET;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = at + ": not an ordinary file";
        return NOTORDINARY;
    }
    return info.st_uid == geteuid() ? OWNFILE : OTHERSFILE;
}

/* Reads the 4-byte score a score file holds; 0 with errno if it cannot. */
int readscore(int fd, int32_t *score) {
    unsigned char old[4];
    size_t n = 0;
    while (n < sizeof old) {
        ssize_t got = pread(fd, old + n, sizeof old - n, (off_t)n);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got == 0) {
                errno = EIO;
            }
            return 0;
        }
        n += (size_t)got;
    }
    *score = (int32_t)((uint32_t)old[0] | (uint32_t)old[1] << 8 | (uint32_t)old[2] << 16 |
                       (uint32_t)old[3] << 24);
    return 1;
}

/* Whether the new score goes over what is there: 1 to write, 0 to keep it
 * (a better score is there), -1 (with `why`) to leave it alone. The player's
 * own file is replaced whatever it holds, as the game always has (`note`
 * says when it was no score file); another's only when it is a score file,
 * empty or of the score's own size. */
int beatsfile(int fd, const std::string &target, int own, const unsigned char *bytes, size_t len,
              std::string *why, std::string *note) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = target + ": not an ordinary file";
        return -1;
    }
    if (info.st_size == 0) {
        return 1;
    }
    if (info.st_size != (off_t)len || len != 4) {
        char size[32];
        snprintf(size, sizeof size, "%ld", (long)info.st_size);
        if (own) {
            *note = target + " was not a score file (" + size + " bytes, not 4); replaced";
            return 1;
        }
        *why = target + ": not a score file (" + size + " bytes, not 4); left alone";
        return -1;
    }
    int32_t before = 0;
    if (!readscore(fd, &before)) {
        *why = failure(target, errno);
        return -1;
    }
    /* Signed little-endian, as the game reads it. */
    int32_t after = (int32_t)((uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 |
                              (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24);
    return after > before ? 1 : 0;
}

/* A temporary file of this process's own beside the target, under a name
 * no player gives a file: a dot, the target's name, a dot, six letters. Made
 * with 0666 less the umask, as the file it will become. */
int maketemporary(const std::string &target, std::string *temp) {
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned long next = 0;
    if (next == 0) {
        next = (unsigned long)getpid() * 2654435761u ^ (unsigned long)time(NULL);
    }
    std::string::size_type slash = target.rfind('/');
    std::string prefix = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                         target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    for (int tries = 0; tries < 100; tries++) {
        std::string name = prefix;
        for (int i = 0; i < 6; i++) {
            next = next * 1103515245u + 12345u;
            name += LETTERS[(next >> 16) % (sizeof LETTERS - 1)];
        }
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *temp = name;
            return fd;
        }
    }
    return -1;
}

int savelocked(const std::string &target, const unsigned char *bytes, size_t len, std::string *why,
               std::string *note) {
    std::string judged;
    int whose = judge(target, &judged, why);
    if (whose == FILEREFUSED || whose == NOTORDINARY) {
        return 0;
    }
    int exists = whose != NOFILEYET;
    struct stat old;
    if (exists) {
        if (lstat(target.c_str(), &old) != 0) {
            *why = failure(target, errno);
            return 0;
        }
        /* A file the player may not write is kept as it is. */
        if (access(target.c_str(), W_OK) != 0) {
            *why = failure(target, errno);
            return 0;
        }
        int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) {
            *why = failure(target, errno);
            return 0;
        }
        int beats = beatsfile(fd, target, whose == OWNFILE, bytes, len, why, note);
        close(fd);
        if (beats <= 0) {
            /* Another game saved a score at least as good meanwhile. */
            return beats == 0;
        }
    }

    std::string temp;
    int fd = maketemporary(target, &temp);
    if (fd < 0) {
        int error = errno;
        /* The folder takes no new file. */
        if (exists && refused(error) && old.st_nlink == 1) {
            return writeinplace(target, old, bytes, len, why);
        }
        if (refused(error)) {
            std::string folder = absolute(folderof(target));
            *why =
                "the folder " + (folder.empty() ? folderof(target) : folder) + " cannot be written";
        } else {
            *why = failure(target, error);
        }
        return 0;
    }
    if (exists) {
        copyowner(fd, old);
    }
    int ok = writeall(fd, bytes, len) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = 0;
        error = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = 0;
        error = errno;
        /* A sticky folder: the file is another player's, but writable. */
        if (exists && refused(error) && old.st_nlink == 1) {
            unlink(temp.c_str());
            return writeinplace(target, old, bytes, len, why);
        }
    }
    if (!ok) {
        unlink(temp.c_str());
        *why = failure(target, error);
        return 0;
    }
    syncfolder(target);
    return 1;
}

} // namespace

void keepfilesin(const char *folder) {
    nowhere = folder == NULL;
    home = folder != NULL ? folder : "";
}

int judgefile(const char *path, std::string *target, std::string *why) {
    if (homeless(path)) {
        *why = std::string(path) + ": no folder to keep it in";
        return FILEREFUSED;
    }
    return judge(placed(path), target, why);
}

int openordinary(const char *path) {
    std::string target, why;
    int whose = judgefile(path, &target, &why);
    if (whose == FILEREFUSED) {
        errno = homeless(path) ? ENOENT : EACCES;
        return -1;
    }
    if (whose == NOTORDINARY) {
        return NOTORDINARY;
    }
    int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return NOTORDINARY;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

long readstart(const char *path, void *buf, size_t len) {
    int fd = openordinary(path);
    if (fd < 0) {
        return -1;
    }
    int error;
    size_t n = readupto(fd, buf, len, &error);
    close(fd);
    return (long)n;
}

size_t readupto(int fd, void *buf, size_t len, int *error) {
    size_t n = 0;
    *error = 0;
    while (n < len) {
        ssize_t got = read(fd, (unsigned char *)buf + n, len - n);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error = errno;
        }
        if (got <= 0) {
            break;
        }
        n += (size_t)got;
    }
    return n;
}

namespace {

/* Where a name leads once symbolic links are followed: the name the file has
 * or would have. `path` itself when there is no link. */
std::string followlinks(const char *path) {
    std::string name = placed(path);
    for (int i = 0; i < MAXLINKS; i++) {
        std::string next = linkstep(name);
        if (next == name) {
            break;
        }
        name = next;
    }
    return name;
}

} // namespace

int makefolders(const std::string &path) {
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') {
            continue;
        }
        if (mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) {
            return 0;
        }
    }
    return 1;
}

std::string resolvedpath(const char *path) {
    std::string target = followlinks(path);
    std::string whole = absolute(target);
    if (!whole.empty()) {
        return whole;
    }
    std::string folder = absolute(folderof(target));
    if (folder.empty()) {
        return "";
    }
    std::string::size_type slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return (folder == "/" ? "" : folder) + "/" + base;
}

int savebestscore(const char *path, const void *data, size_t len, std::string *why) {
    const unsigned char *bytes = (const unsigned char *)data;
    std::string target, note;
    int whose = judgefile(path, &target, why);
    if (whose == FILEREFUSED || whose == NOTORDINARY) {
        return 0;
    }
    int lock = lockfor(target);
    int ok = savelocked(target, bytes, len, why, &note);
    if (lock >= 0) {
        close(lock);
    }
    if (ok) {
        *why = note;
    }
    return ok;
}

std::string temporaryprefix(const char *path) {
    std::string target = resolvedpath(path);
    std::string::size_type slash = target.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".";
}

void clearpending(pendingfile *p) {
    p->file = NULL;
    p->target.clear();
    p->temp.clear();
    p->why.clear();
}

int beginpending(pendingfile *p, const char *path) {
    clearpending(p);
    if (homeless(path)) {
        errno = ENOENT;
        return 0;
    }
    std::string why;
    int whose = judgefile(path, &p->target, &why);
    struct stat old;
    int exists = whose != NOFILEYET && whose != FILEREFUSED && lstat(p->target.c_str(), &old) == 0;
    if (whose == FILEREFUSED || whose == OTHERSFILE) {
        /* Only the player's own file is replaced, and only through links
         * the player or root made. */
        p->why = whose == OTHERSFILE ? p->target + ": another user's file; left alone" : why;
        errno = EACCES;
        return 0;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EEXIST;
        return 0;
    }
    std::string name = p->target + ".unfinished-XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    int fd = mkstemp(&buf[0]);
    if (fd < 0) {
        return 0;
    }
    p->temp = &buf[0];
    if (exists) {
        copyowner(fd, old);
    } else {
        /* mkstemp makes it private; the file is an ordinary one. */
        givemode(fd);
    }
    p->file = fdopen(fd, "wb");
    if (p->file == NULL) {
        int error = errno;
        close(fd);
        unlink(p->temp.c_str());
        p->temp.clear();
        errno = error;
        return 0;
    }
    return 1;
}

int endpending(pendingfile *p) {
    if (p->file == NULL) {
        errno = EBADF;
        return 0;
    }
    int ok = fflush(p->file) == 0;
    int error = errno;
    if (ok && ferror(p->file)) {
        ok = 0;
        error = EIO;
    }
    if (ok && fsync(fileno(p->file)) != 0) {
        ok = 0;
        error = errno;
    }
    if (fclose(p->file) != 0 && ok) {
        ok = 0;
        error = errno;
    }
    p->file = NULL;
    if (!ok) {
        unlink(p->temp.c_str());
        p->temp.clear();
        errno = error;
        return 0;
    }
    if (rename(p->temp.c_str(), p->target.c_str()) != 0) {
        return 0;
    }
    syncfolder(p->target);
    p->temp.clear();
    return 1;
}

void droppending(pendingfile *p) {
    if (p->file != NULL) {
        fclose(p->file);
        p->file = NULL;
        unlink(p->temp.c_str());
        p->temp.clear();
    }
}
