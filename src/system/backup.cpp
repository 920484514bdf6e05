// Numbered backups, in the style of cp --backup=numbered: a save that would
// replace a file this run did not write (an earlier run's orbsnapA, another
// running copy's) keeps that file as orbsnapA.~1~, .~2~, ...  Each file is
// kept once, under a number nobody else can take at the same moment.

#include "backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filecalls.h"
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

// The numbers N of the name.~N~ in dir: the highest, and the lowest of
// those that are links to the file ino (0 for none).
void scanbackups(const char *name, const char *dir, ino_t ino, int *highest, int *lowestsame)
{
    *highest = 0;
    *lowestsame = 0;
    const char *slash = std::strrchr(name, '/');
    const char *base = slash == nullptr ? name : slash + 1;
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
        if (e->d_ino == ino && (*lowestsame == 0 || number < *lowestsame))
            *lowestsame = static_cast<int>(number);
    }
    closedir(d);
}

// A copy of the file at path (a symbolic link stays one) under a new
// temporary name of its own in dir, complete and on disk; 0 or an errno
// value.
int copyaside(const char *path, const char *dir, char *copy, int copysize)
{
    char target[4096];
    ssize_t linked = readlink(path, target, sizeof target - 1);
    if (linked >= 0) {
        target[linked] = '\0';
        int fd;
        int error = maketempname(dir, path, -1, &fd, copy, copysize);
        if (error != 0)
            return error;
        close(fd);
        unlink(copy);
        return symlink(target, copy) == 0 ? 0 : errno;
    }
    int in = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = S_ISREG(st.st_mode) ? errno : EINVAL;
        close(in);
        return error;
    }
    int out;
    int error = maketempname(dir, path, -1, &out, copy, copysize);
    if (error == 0) {
        fchmod(out, st.st_mode & 0777);
        error = copybytes(in, out);
        if (error == 0 && fsync(out) != 0)
            error = errno;
        if (close(out) != 0 && error == 0)
            error = errno;
        if (error != 0)
            unlink(copy);
    }
    close(in);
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

int highestbackup(const char *name, const char *dir)
{
    int highest, lowest;
    scanbackups(name, dir, 0, &highest, &lowest);
    return highest;
}

int copybytes(int in, int out)
{
    unsigned char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (!writeall(out, buf, n))
            return errno == 0 ? EIO : errno;
    }
}

int claimname(placing &p, const char *from, const char *to)
{
    if (filesystem.renameflags(from, to, renamenoreplace) == 0)
        return 0;
    if (errno == EEXIST || !cannot(errno))
        return errno;
    // A link is made only where the name is free, and the file then has
    // two names until the first goes.
    if (filesystem.link(from, to, 0) == 0) {
        unlink(from);
        return 0;
    }
    if (errno == EEXIST || !cannot(errno))
        return errno;
    int error = takelock(p.lock, p.dir);
    if (error != 0)
        return error;
    struct stat st;
    if (lstat(to, &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return rename(from, to) == 0 ? 0 : errno;
}

int movetobackup(placing &p, const char *from, char *backup, int backupsize)
{
    int number = highestbackup(p.name, p.dir);
    for (int tries = 0; tries < 10000; tries++) {
        number++;
        std::snprintf(backup, backupsize, "%s.~%d~", p.name, number);
        int error = claimname(p, from, backup);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int keepbackup(placing &p, char *backup, int backupsize)
{
    int number = highestbackup(p.name, p.dir);
    for (int tries = 0; tries < 10000; tries++) {
        number++;
        std::snprintf(backup, backupsize, "%s.~%d~", p.name, number);
        // A link to the file itself, not to what a symbolic link names.
        if (filesystem.link(p.name, backup, 0) == 0) {
            // A run killed after its link and before its replace kept the
            // file already; the lowest number stays.
            struct stat kept;
            int highest, same = 0;
            if (lstat(backup, &kept) == 0)
                scanbackups(p.name, p.dir, kept.st_ino, &highest, &same);
            if (same != 0 && same < number) {
                unlink(backup);
                std::snprintf(backup, backupsize, "%s.~%d~", p.name, same);
            }
            return 0;
        }
        if (errno == EEXIST)
            continue;
        if (!cannot(errno))
            return errno;
        char copy[4400];
        int error = copyaside(p.name, p.dir, copy, sizeof copy);
        if (error != 0)
            return error;
        error = movetobackup(p, copy, backup, backupsize);
        if (error != 0)
            unlink(copy);
        return error;
    }
    return EEXIST;
}
