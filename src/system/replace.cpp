// Files written all or nothing: the new bytes go to a file of their own,
// which takes the name only once it is whole and on disk.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backup.h"
#include "files.h"

namespace {

// The directory part of name, for the temporary file and for the sync that
// makes the rename itself durable.
void directoryof(const char *name, char *dir, int dirsize)
{
    const char *slash = std::strrchr(name, '/');
    if (slash == nullptr)
        std::snprintf(dir, dirsize, ".");
    else if (slash == name)
        std::snprintf(dir, dirsize, "/");
    else
        std::snprintf(dir, dirsize, "%.*s", static_cast<int>(slash - name), name);
}

// An unpredictable name beside name, made with O_EXCL (or, for an unnamed
// file, linked), so that nobody else's files can stand in its way or be
// written through.  0 or an errno value.
int maketempname(tempfile &t, const char *name, int fromfd)
{
    const char *base = std::strrchr(name, '/');
    base = base == nullptr ? name : base + 1;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned char noise[8];
        if (getentropy(noise, sizeof noise) != 0)
            return errno;
        char suffix[sizeof noise + 1];
        for (size_t i = 0; i < sizeof noise; i++)
            suffix[i] = letters[noise[i] % (sizeof letters - 1)];
        suffix[sizeof noise] = '\0';
        std::snprintf(t.path, sizeof t.path, "%s/.%s.%s", t.dir, base, suffix);
        if (fromfd >= 0) {
            char self[64];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fromfd);
            if (linkat(AT_FDCWD, self, AT_FDCWD, t.path, AT_SYMLINK_FOLLOW) == 0)
                return 0;
        } else {
            t.fd = open(t.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (t.fd >= 0)
                return 0;
        }
        if (errno != EEXIST)
            break;
    }
    int error = errno;
    t.path[0] = '\0';
    return error;
}

// Whether name is a file the kernel makes for an open descriptor
// (/dev/stdout, /dev/fd/1, /proc/self/fd/1): one to write to, never to
// replace.
bool descriptorlink(const char *name, const char *dir)
{
    char target[PATH_MAX];
    ssize_t n = readlink(name, target, sizeof target - 1);
    if (n >= 0) {
        target[n] = '\0';
        if (std::strncmp(target, "/proc/", 6) == 0)
            return true;
    }
    char real[PATH_MAX];
    return realpath(dir, real) != nullptr && std::strncmp(real, "/proc/", 6) == 0;
}

bool openthrough(const char *name, tempfile &t, bool regular)
{
    // Non-blocking, so that a pipe nobody reads fails at once instead of
    // hanging the program.
    t.fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (regular ? O_TRUNC : 0));
    if (t.fd < 0)
        return false;
    fcntl(t.fd, F_SETFL, fcntl(t.fd, F_GETFL) & ~O_NONBLOCK);
    t.through = true;
    return true;
}

// Puts the named new file t.path at name; the file at name, where it is
// not one this run wrote and t.kept is given, is kept as a numbered backup
// first.  0 or an errno value.
int place(tempfile &t, const char *name)
{
    if (t.kept == nullptr)
        return rename(t.path, name) == 0 ? 0 : errno;
    for (int attempt = 0; attempt < 100; attempt++) {
        struct stat at;
        if (lstat(name, &at) != 0) {
            if (errno != ENOENT)
                return errno;
            if (renamenoreplace(t.path, name) == 0)
                return 0;
            if (errno == EEXIST)
                continue; // another run's file arrived: keep it
            return rename(t.path, name) == 0 ? 0 : errno;
        }
        if (writtenbyus(at))
            return rename(t.path, name) == 0 ? 0 : errno;
        struct stat kept;
        int error = keepnumbered(name, name, t.kept, t.keptsize, &kept);
        if (error == ENOENT)
            continue; // it went away meanwhile
        if (error != 0)
            return error;
        // Exchanged rather than renamed over: a file that another run put
        // at the name since the backup was made comes back here, to be kept
        // as well.
        if (renameexchange(t.path, name) != 0)
            return rename(t.path, name) == 0 ? 0 : errno;
        struct stat displaced;
        if (lstat(t.path, &displaced) == 0 && !samefile(displaced, kept) && !writtenbyus(displaced)) {
            char more[4200];
            error = keepnumbered(t.path, name, more, sizeof more, &kept);
        }
        unlink(t.path);
        return error;
    }
    return EEXIST;
}

// Gives the unnamed file t.fd the name itself, with no temporary name on
// the way, moving a file this run did not write aside as a numbered backup
// first (t.kept given).  0 when it has the name; EEXIST where the name holds
// a file to be replaced in place, through a temporary name; or an errno
// value.
int linkunnamed(tempfile &t, const char *name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", t.fd);
    for (int attempt = 0; attempt < 100; attempt++) {
        if (linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST || t.kept == nullptr)
            return errno;
        struct stat at;
        if (lstat(name, &at) != 0) {
            if (errno == ENOENT)
                continue;
            return errno;
        }
        if (writtenbyus(at))
            return EEXIST;
        // Moved rather than linked: the old file is the backup, and another
        // run that saves at the same moment can only move aside a newer one.
        char backup[4200];
        int error = movenumbered(name, backup, sizeof backup);
        if (error == ENOENT)
            continue;
        if (error == ENOSYS || error == EINVAL)
            return EEXIST; // kept by place instead
        if (error != 0)
            return error;
        if (t.kept[0] == '\0')
            std::snprintf(t.kept, t.keptsize, "%s", backup);
        if (linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
            return 0;
        error = errno;
        if (error != EEXIST) {
            // The old file goes back, unless another file has come.
            if (renamenoreplace(backup, name) == 0)
                t.kept[0] = '\0';
            return error;
        }
    }
    return EEXIST;
}

} // namespace

bool writeall(int fd, const unsigned char *bytes, long length)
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

bool opentemp(const char *name, tempfile &t, char *why, int whysize)
{
    t.fd = -1;
    t.durable = true;
    t.unnamed = false;
    t.through = false;
    t.kept = nullptr;
    t.keptsize = 0;
    t.path[0] = '\0';
    directoryof(name, t.dir, sizeof t.dir);
    if (std::strcmp(name, "-") == 0) {
        t.through = true;
        t.fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (t.fd < 0)
            reason(why, whysize, errno);
        return t.fd >= 0;
    }
    struct stat old, target;
    bool exists = lstat(name, &old) == 0;
    bool link = exists && S_ISLNK(old.st_mode);
    bool reaches = exists && stat(name, &target) == 0;
    if (exists && !link)
        target = old;
    if (exists && !link && S_ISDIR(old.st_mode)) {
        reason(why, whysize, EISDIR);
        return false;
    }
    // A pipe or a terminal is written to, not replaced by a file; so is the
    // file behind /dev/stdout.
    bool stream = reaches && (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode));
    if (stream || (link && reaches && S_ISREG(target.st_mode) && descriptorlink(name, t.dir))) {
        if (openthrough(name, t, !stream))
            return true;
        reason(why, whysize, errno);
        return false;
    }
    if (exists && !link && !S_ISREG(old.st_mode)) {
        std::snprintf(why, whysize, "not a regular file");
        return false;
    }
    // Writing over a file in place needs the right to write it; a rename
    // would not ask, so ask here.  A link of the user's own is theirs to
    // replace, whatever it points at.
    bool ownlink = link && old.st_uid == geteuid();
    if (exists && !ownlink && access(name, W_OK) != 0 && errno != ENOENT) {
        reason(why, whysize, errno);
        return false;
    }

    // Unnamed where the file system allows, so that a run killed while it
    // writes leaves nothing behind; the mode is a new file's, 0666 less the
    // umask, unless the file replaced had others.
    t.fd = open(t.dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", t.fd);
    if (t.fd >= 0 && access(self, F_OK) == 0) {
        t.unnamed = true;
    } else {
        if (t.fd >= 0)
            close(t.fd);
        t.fd = -1;
        int error = maketempname(t, name, -1);
        if (error != 0) {
            reason(why, whysize, error);
            return false;
        }
    }
    // Never a set-user-ID, set-group-ID or sticky bit from the old file.
    if (reaches && S_ISREG(target.st_mode))
        fchmod(t.fd, target.st_mode & 0777);
    return true;
}

bool committemp(tempfile &t, const char *name, int error, char *why, int whysize)
{
    if (t.kept != nullptr && t.keptsize > 0)
        t.kept[0] = '\0';
    if (error == 0 && t.durable && !t.through && fsync(t.fd) != 0)
        error = errno;
    bool placed = false;
    if (error == 0 && !t.through && t.kept != nullptr)
        notewritten(t.fd);
    if (error == 0 && t.unnamed) {
        error = linkunnamed(t, name);
        placed = error == 0;
        if (error == EEXIST)
            error = maketempname(t, name, t.fd);
    }
    if (close(t.fd) != 0 && error == 0 && !placed)
        error = errno;
    t.fd = -1;
    if (error == 0 && !placed && !t.through)
        error = place(t, name);
    if (error != 0) {
        if (t.path[0] != '\0')
            unlink(t.path);
        if (t.kept != nullptr && t.keptsize > 0)
            t.kept[0] = '\0';
        reason(why, whysize, error);
        return false;
    }
    if (t.through)
        return true;
    int dirfd = open(t.dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        fsync(dirfd);
        close(dirfd);
    }
    return true;
}

bool replacefile(const char *name, const unsigned char *bytes, long length, char *why, int whysize, char *kept,
                 int keptsize)
{
    tempfile t;
    if (!opentemp(name, t, why, whysize))
        return false;
    t.kept = kept;
    t.keptsize = keptsize;
    int error = 0;
    if (!writeall(t.fd, bytes, length))
        error = errno == 0 ? EIO : errno;
    return committemp(t, name, error, why, whysize);
}
