// Numbered backups, in the style of cp --backup=numbered: a save that would
// replace a file this run did not write (an earlier run's orbsnapA, another
// running copy's) keeps that file first as orbsnapA.~1~, .~2~, ...

#include "backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"

namespace {

// The files this run has written, newest last; the save series never
// writes one name twice in a run, so a short memory is enough.
struct writtenfile {
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime; // tells a reused inode number from ours
};
writtenfile written[64];
int writtencount;

bool matches(const writtenfile &w, const struct stat &st)
{
    return w.dev == st.st_dev && w.ino == st.st_ino && w.size == st.st_size &&
           w.mtime.tv_sec == st.st_mtim.tv_sec && w.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// The numbers N of the name.~N~ beside name: the highest, and the lowest
// of those that are links to the file same (0 for none).
void scanbackups(const char *name, const struct stat *same, int *highest, int *lowestsame)
{
    *highest = 0;
    *lowestsame = 0;
    const char *slash = std::strrchr(name, '/');
    const char *base = slash == nullptr ? name : slash + 1;
    char dir[4096];
    if (slash == nullptr)
        std::snprintf(dir, sizeof dir, ".");
    else
        std::snprintf(dir, sizeof dir, "%.*s", static_cast<int>(slash - name + 1), name);
    DIR *d = opendir(dir);
    if (d == nullptr)
        return;
    size_t length = std::strlen(base);
    while (struct dirent *e = readdir(d)) {
        const char *n = e->d_name;
        if (std::strncmp(n, base, length) != 0 || std::strncmp(n + length, ".~", 2) != 0)
            continue;
        char *end = nullptr;
        long number = std::strtol(n + length + 2, &end, 10);
        if (end == n + length + 2 || std::strcmp(end, "~") != 0 || number <= 0 || number >= 1000000000)
            continue;
        if (number > *highest)
            *highest = static_cast<int>(number);
        if (same != nullptr && e->d_ino == same->st_ino && (*lowestsame == 0 || number < *lowestsame))
            *lowestsame = static_cast<int>(number);
    }
    closedir(d);
}

// A copy of path at backup, which must not exist yet; 0 or an errno value.
int copyto(const char *path, const char *backup, struct stat *kept)
{
    char target[4096];
    ssize_t linked = readlink(path, target, sizeof target - 1);
    if (linked >= 0) {
        target[linked] = '\0';
        if (symlink(target, backup) != 0)
            return errno;
        return lstat(backup, kept) == 0 ? 0 : errno;
    }
    int in = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    if (fstat(in, kept) != 0 || !S_ISREG(kept->st_mode)) {
        int error = S_ISREG(kept->st_mode) ? errno : EINVAL;
        close(in);
        return error;
    }
    int out = open(backup, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kept->st_mode & 0777);
    if (out < 0) {
        int error = errno;
        close(in);
        return error;
    }
    int error = 0;
    unsigned char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeall(out, buf, n))) {
            error = errno == 0 ? EIO : errno;
            break;
        }
        if (n == 0)
            break;
    }
    if (error == 0 && fsync(out) != 0)
        error = errno;
    close(in);
    if (close(out) != 0 && error == 0)
        error = errno;
    if (error != 0)
        unlink(backup);
    return error;
}

} // namespace

void notewritten(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return;
    const int most = static_cast<int>(sizeof written / sizeof written[0]);
    if (writtencount == most) {
        std::memmove(written, written + 1, sizeof written - sizeof written[0]);
        writtencount--;
    }
    written[writtencount++] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool writtenbyus(const struct stat &st)
{
    for (int i = 0; i < writtencount; i++)
        if (matches(written[i], st))
            return true;
    return false;
}

bool samefile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int keepnumbered(const char *path, const char *name, char *backup, int backupsize, struct stat *kept)
{
    int number, lowest;
    scanbackups(name, nullptr, &number, &lowest);
    for (int tries = 0; tries < 10000; tries++) {
        number++;
        std::snprintf(backup, backupsize, "%s.~%d~", name, number);
        // A link to the file itself, not to what a symbolic link names.
        if (linkat(AT_FDCWD, path, AT_FDCWD, backup, 0) == 0) {
            if (lstat(backup, kept) != 0)
                return errno;
            // Another run that saved at the same moment may have kept the
            // same file.  The lowest number stays, so one always does.
            int highest;
            scanbackups(name, kept, &highest, &lowest);
            if (lowest != 0 && lowest < number) {
                unlink(backup);
                std::snprintf(backup, backupsize, "%s.~%d~", name, lowest);
            }
            return 0;
        }
        int error = errno;
        // EMLINK is also the browser's file system, which has no hard links;
        // EPERM a file system without them, or another user's file that the
        // kernel will not let us link.
        if (error == EMLINK || error == EPERM || error == ENOSYS || error == EOPNOTSUPP)
            error = copyto(path, backup, kept);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int movenumbered(const char *name, char *backup, int backupsize)
{
    int number, lowest;
    scanbackups(name, nullptr, &number, &lowest);
    for (int tries = 0; tries < 10000; tries++) {
        number++;
        std::snprintf(backup, backupsize, "%s.~%d~", name, number);
        if (renamenoreplace(name, backup) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// The browser's file system has neither (it is written by one tab at a
// time, so plain rename does there).
#ifdef RENAME_EXCHANGE
int renamenoreplace(const char *from, const char *to)
{
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int renameexchange(const char *from, const char *to)
{
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}
#else
int renamenoreplace(const char *, const char *)
{
    errno = ENOSYS;
    return -1;
}

int renameexchange(const char *, const char *)
{
    errno = ENOSYS;
    return -1;
}
#endif
