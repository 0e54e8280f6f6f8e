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
 * so the file never holds fewer bytes than either version. */
int writeinplace(const std::string &target, const unsigned char *bytes, size_t len,
                 std::string *why) {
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
    /* Only ever over a score file: what took its place meanwhile is kept. */
    if (info.st_size != 0 && info.st_size != (off_t)len) {
        close(fd);
        *why = target + ": not a score file; left alone";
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

/* Past this many tries, 10 ms apart, another save is not letting go. */
const int LOCKTRIES = 1000;
const int LOCKHELD = -2;

/* One save at a time in the folder, so each one compares with what the one
 * before it wrote. The folder's lock covers a file not made yet and outlives
 * the rename; where the folder cannot be opened the file itself is locked.
 * Returns the descriptor that holds the lock, -1 when nothing could be
 * locked, or LOCKHELD. */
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
            close(fd);
            return -1;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    close(fd);
    return LOCKHELD;
}

/* Follows links the way followlinks does, but only those the player or root
 * made: another user's link in a shared folder may lead to any of the
 * player's files. */
int followowned(const char *path, std::string *target, std::string *why) {
    std::string name = path;
    for (int i = 0; i < MAXLINKS; i++) {
        struct stat info;
        if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        if (info.st_uid != geteuid() && info.st_uid != 0) {
            char owner[32];
            snprintf(owner, sizeof owner, "%lu", (unsigned long)info.st_uid);
            *why = name + ": a link another user (uid " + owner + ") made; not followed";
            return 0;
        }
        name = linkstep(name);
    }
    *target = name;
    return 1;
}

/* What is there is a score file, empty or of the score's own size, and the
 * new score beats it: 1 to write, 0 to keep it, -1 (with `why`) to leave it
 * alone. */
int beatsfile(int fd, const std::string &target, const unsigned char *bytes, size_t len,
              std::string *why) {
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
        *why = target + ": not a score file (" + size + " bytes, not 4); left alone";
        return -1;
    }
    unsigned char old[4];
    size_t n = 0;
    while (n < sizeof old) {
        ssize_t got = pread(fd, old + n, sizeof old - n, (off_t)n);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            *why = failure(target, got < 0 ? errno : EIO);
            return -1;
        }
        n += (size_t)got;
    }
    /* Signed little-endian, as the game reads it. */
    int32_t before = (int32_t)((uint32_t)old[0] | (uint32_t)old[1] << 8 | (uint32_t)old[2] << 16 |
                               (uint32_t)old[3] << 24);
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

int savelocked(const std::string &target, const unsigned char *bytes, size_t len,
               std::string *why) {
    struct stat old;
    int exists = lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        *why = failure(target, errno);
        return 0;
    }
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            *why = target + ": not an ordinary file";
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
        int beats = beatsfile(fd, target, bytes, len, why);
        close(fd);
        if (beats <= 0) {
            /* Another game saved a score at least as good meanwhile. */
            return beats == 0;
        }
        /* A rename would break the other names off. */
        if (old.st_nlink > 1) {
            return writeinplace(target, bytes, len, why);
        }
    }

    std::string temp;
    int fd = maketemporary(target, &temp);
    if (fd < 0) {
        int error = errno;
        /* The folder takes no new file. */
        if (exists && refused(error)) {
            return writeinplace(target, bytes, len, why);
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
        if (exists && refused(error)) {
            unlink(temp.c_str());
            return writeinplace(target, bytes, len, why);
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

int openordinary(const char *path) {
    if (homeless(path)) {
        errno = ENOENT;
        return -1;
    }
    int fd = open(placed(path).c_str(), O_RDONLY | O_NONBLOCK);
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
    size_t n = 0;
    while (n < len) {
        ssize_t got = read(fd, (unsigned char *)buf + n, len - n);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        n += (size_t)got;
    }
    close(fd);
    return (long)n;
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

int savefile(const char *path, const void *data, size_t len, std::string *why) {
    const unsigned char *bytes = (const unsigned char *)data;
    if (homeless(path)) {
        *why = std::string(path) + ": no folder to keep it in";
        return 0;
    }
    std::string target;
    if (!followowned(placed(path).c_str(), &target, why)) {
        return 0;
    }
    int lock = lockfor(target);
    if (lock == LOCKHELD) {
        *why = "the folder " + absolute(folderof(target)) + " is held by another program";
        return 0;
    }
    int ok = savelocked(target, bytes, len, why);
    if (lock >= 0) {
        close(lock);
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
}

int beginpending(pendingfile *p, const char *path) {
    clearpending(p);
    if (homeless(path)) {
        errno = ENOENT;
        return 0;
    }
    p->target = followlinks(path);
    struct stat old;
    int exists = lstat(p->target.c_str(), &old) == 0;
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
