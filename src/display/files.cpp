/*
 * Reads the first bytes of a regular file, and replaces a file whole by way of a temporary one
 * beside it. Both report failure by their return value and leave the reason in why. A replacement
 * keeps a fixed order: checks on the name, the temporary file, write and fsync, close, rename,
 * then a sync of the directory. Until the rename succeeds, what stood under the name is untouched.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

static void reason(char *why, int whysize, int error)
{
    std::snprintf(why, whysize, "%s", std::strerror(error));
}

// Returns the bytes read, fewer than size where the file is shorter, or -1. A result equal to size
// does not tell whether the file goes on.
long readfilestart(const char *name, unsigned char *buf, long size, char *why, int whysize)
{
    // Non-blocking, so that a FIFO or a device is turned away instead of
    // hanging the program until something writes to it.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason(why, whysize, errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        reason(why, whysize, errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        if (S_ISDIR(st.st_mode))
            reason(why, whysize, EISDIR);
        else
            std::snprintf(why, whysize, "not a regular file");
        return -1;
    }
    long got = 0;
    // One read may give less than was asked for, so only 0, the end of the file, or a full buffer
    // ends the loop; an interrupted read is tried again.
    while (got < size) {
        ssize_t n = read(fd, buf + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason(why, whysize, errno);
            close(fd);
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    close(fd);
    return got;
}

// The directory part of name, for the temporary file and for the sync that
// makes the rename itself durable.
static void directoryof(const char *name, char *dir, int dirsize)
{
    // "runs/a" gives "runs", "/a" gives "/" and "a" gives ".".
    const char *slash = std::strrchr(name, '/');
    if (slash == nullptr)
        std::snprintf(dir, dirsize, ".");
    else if (slash == name)
        std::snprintf(dir, dirsize, "/");
    else
        std::snprintf(dir, dirsize, "%.*s", static_cast<int>(slash - name), name);
}

static bool writeall(int fd, const unsigned char *bytes, long length)
{
    long done = 0;
    while (done < length) {
        ssize_t n = write(fd, bytes + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool replacefile(const char *name, const unsigned char *bytes, long length, char *why, int whysize)
{
    struct stat old;
    // lstat sees a symbolic link itself, so one that points nowhere still exists here; access
    // follows it and says ENOENT, which is let through below. The rename then replaces the link,
    // not its target.
    bool exists = lstat(name, &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        reason(why, whysize, EISDIR);
        return false;
    }
    // Writing over a file in place needs the right to write it; a rename
    // would not ask, so ask here.
    if (exists && access(name, W_OK) != 0 && errno != ENOENT) {
        reason(why, whysize, errno);
        return false;
    }

    char dir[4096];
    directoryof(name, dir, sizeof dir);
    const char *base = std::strrchr(name, '/');
    base = base == nullptr ? name : base + 1;
    char temp[4200];
    int fd = -1;
    // O_EXCL refuses a name already taken, so a leftover is never written over; only that refusal
    // (EEXIST) moves on to the next number.
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        std::snprintf(temp, sizeof temp, "%s/.%s.%ld.%d.tmp", dir, base, static_cast<long>(getpid()), attempt);
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        reason(why, whysize, errno);
        return false;
    }
    struct stat target;
    if (stat(name, &target) == 0 && S_ISREG(target.st_mode))
        fchmod(fd, target.st_mode & 07777); // a replaced file keeps its mode
    bool ok = writeall(fd, bytes, length) && fsync(fd) == 0;
    // Kept now, because close and unlink below may change errno.
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp, name) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp);
        reason(why, whysize, error == 0 ? EIO : error);
        return false;
    }
    // The new file is in place by now, so a directory that cannot be synced does not turn the
    // result into a failure.
    int dirfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        fsync(dirfd);
        close(dirfd);
    }
    return true;
}
