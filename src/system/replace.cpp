// Files written all or nothing: the new bytes go to a file of their own,
// which takes the name only once it is whole and on disk.  What was at the
// name is kept as a numbered backup unless this run wrote it; how depends
// on what the file system offers:
// - an exchange of names (ext4, tmpfs): the new file takes the next backup
//   number and swaps places with the old one, which so lands under its
//   number at once; the name is never missing, a file another run put
//   there meanwhile is what comes back, to be kept in its turn, and a run
//   killed in between leaves its new file as that backup;
// - a rename that never replaces, but no exchange: the old file is moved to
//   its number, then the new one takes the free name, which is missing for
//   that moment;
// - neither (exFAT and FAT through FUSE): runs of the program take
//   the directory's lock around the backup and the replace, so they queue
//   instead of overwriting each other; the backup is a link, or a copy
//   where there are no links, and the name is never missing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backup.h"
#include "filecalls.h"
#include "files.h"

namespace {

// A pipe, a terminal or a device such as /dev/null, opened to be written
// to where it is.  Non-blocking, so that a pipe nobody reads fails at once
// instead of hanging the program.
bool openthrough(const char *name, tempfile &t)
{
    t.fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (t.fd < 0)
        return false;
    fcntl(t.fd, F_SETFL, fcntl(t.fd, F_GETFL) & ~O_NONBLOCK);
    t.through = true;
    return true;
}

// Exchanges the new file t.path with what is at the name: the new file
// first takes the next backup number, so that what the exchange brings
// back is at once where it is kept, and a run killed at any moment leaves
// it there, never under a temporary name.  0, or an errno value, with the
// new file at t.path again (ENOENT where the name went away meanwhile;
// one that cannot() knows where the file system has no exchange).
int exchange(placing &p, tempfile &t)
{
    char backup[4200];
    int error = movetobackup(p, t.path, backup, sizeof backup);
    if (error != 0)
        return error;
    if (filesystem.renameflags(backup, p.name, renameexchange) == 0) {
        struct stat displaced;
        if (lstat(backup, &displaced) == 0 && writtenbyus(displaced))
            unlink(backup);
        else if (t.kept[0] == '\0')
            std::snprintf(t.kept, t.keptsize, "%s", backup);
        t.path[0] = '\0';
        return 0;
    }
    error = errno;
    int back = claimname(p, backup, t.path);
    if (back != 0) {
        unlink(backup);
        t.path[0] = '\0';
        return back;
    }
    return error;
}

// Moves what is at the name to its backup number with a rename that never
// replaces: 0, ENOENT where the name went away meanwhile, or an errno value
// (one that cannot() knows where the file system has no such rename).
int moveaside(placing &p, tempfile &t)
{
    char backup[4200];
    int number = highestbackup(p.name, p.dir);
    for (int tries = 0; tries < 10000; tries++) {
        number++;
        std::snprintf(backup, sizeof backup, "%s.~%d~", p.name, number);
        if (filesystem.renameflags(p.name, backup, renamenoreplace) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        struct stat moved;
        if (lstat(backup, &moved) == 0 && writtenbyus(moved))
            unlink(backup);
        else if (t.kept[0] == '\0')
            std::snprintf(t.kept, t.keptsize, "%s", backup);
        return 0;
    }
    return EEXIST;
}

// Puts the named new file t.path at the name, keeping what was there first
// where t.kept is given and this run did not write it.  0 or an errno value.
int place(placing &p, tempfile &t)
{
    if (t.kept == nullptr)
        return rename(t.path, p.name) == 0 ? 0 : errno;
    for (int attempt = 0; attempt < 100; attempt++) {
        struct stat at;
        if (lstat(p.name, &at) != 0) {
            if (errno != ENOENT)
                return errno;
            int error = claimname(p, t.path, p.name);
            if (error == 0)
                t.path[0] = '\0';
            if (error != EEXIST)
                return error;
            continue; // another run's file arrived: keep it
        }
        if (p.lock.fd < 0) {
            int error = exchange(p, t);
            if (error == 0 || t.path[0] == '\0')
                return error;
            if (error == ENOENT)
                continue;
            if (!cannot(error))
                return error;
            error = moveaside(p, t);
            if (error == 0 || error == ENOENT)
                continue; // the name is free now, for this run or another
            if (!cannot(error))
                return error;
            if ((error = takelock(p.lock, p.dir)) != 0)
                return error;
            continue; // looked at again, now that nobody else changes it
        }
        // Under the directory's lock, where no other run changes the name.
        if (!writtenbyus(at)) {
            int error = keepbackup(p, t.kept, t.keptsize);
            if (error != 0) {
                t.kept[0] = '\0';
                return error;
            }
        }
        if (rename(t.path, p.name) != 0)
            return errno;
        t.path[0] = '\0';
        return 0;
    }
    return EEXIST;
}

// Gives the unnamed file t.fd the name itself where it is free, with no
// temporary name on the way (0); else a temporary name, for place (EEXIST),
// a copy of it under one where the file system cannot link it, or an errno
// value.
int nameunnamed(tempfile &t, const char *name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", t.fd);
    if (filesystem.link(self, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    int error = errno;
    if (error == EEXIST)
        error = maketempname(t.dir, name, t.fd, nullptr, t.path, sizeof t.path);
    if (error == 0 || !cannot(error))
        return error == 0 ? EEXIST : error;
    int copy;
    error = maketempname(t.dir, name, -1, &copy, t.path, sizeof t.path);
    if (error != 0)
        return error;
    struct stat st;
    if (fstat(t.fd, &st) == 0)
        fchmod(copy, st.st_mode & 0777);
    if (lseek(t.fd, 0, SEEK_SET) != 0)
        error = errno;
    if (error == 0)
        error = copybytes(t.fd, copy);
    if (error == 0 && t.durable && fsync(copy) != 0)
        error = errno;
    if (close(copy) != 0 && error == 0)
        error = errno;
    return error == 0 ? EEXIST : error;
}

} // namespace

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
    // Standard output for "-", and the stream behind /dev/stdout, /dev/fd/N
    // or a link to one: written where it stands, at its own offset, so a
    // socket stays a socket and a log opened with >> is appended to.
    int stream = descriptorname(name);
    if (stream >= 0) {
        t.through = true;
        t.fd = fcntl(stream, F_DUPFD_CLOEXEC, 3);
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
    // A pipe or a terminal is written to, not replaced by a file; a socket
    // cannot be opened by its name, and a disk is no place for a picture.
    if (reaches && (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode))) {
        if (openthrough(name, t))
            return true;
        reason(why, whysize, errno);
        return false;
    }
    if (reaches && (S_ISSOCK(target.st_mode) || S_ISBLK(target.st_mode))) {
        std::snprintf(why, whysize, "it is a %s, not a regular file",
                      S_ISSOCK(target.st_mode) ? "socket" : "block device");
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
    t.fd = filesystem.openunnamed(t.dir, 0666);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", t.fd);
    if (t.fd >= 0 && access(self, F_OK) == 0) {
        t.unnamed = true;
    } else {
        if (t.fd >= 0)
            close(t.fd);
        t.fd = -1;
        int error = maketempname(t.dir, name, -1, &t.fd, t.path, sizeof t.path);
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
    if (t.through) {
        if (close(t.fd) != 0 && error == 0 && errno != EINTR)
            error = errno;
        t.fd = -1;
        if (error != 0)
            reason(why, whysize, error);
        return error == 0;
    }
    if (error == 0 && t.durable && fsync(t.fd) != 0)
        error = errno;
    if (error == 0 && t.kept != nullptr)
        notewritten(t.fd);
    // What a killed run left here goes; time-lapse frames leave it to the
    // next save, which is not in a hurry.
    if (error == 0 && t.durable)
        sweepscratch(t.dir);
    bool placed = false;
    if (error == 0 && t.unnamed) {
        error = nameunnamed(t, name);
        placed = error == 0;
        if (error == EEXIST)
            error = 0;
    }
    if (close(t.fd) != 0 && error == 0 && !placed)
        error = errno;
    t.fd = -1;
    placing p = {name, t.dir, {}};
    if (error == 0 && !placed)
        error = place(p, t);
    droplock(p.lock);
    if (error != 0) {
        if (t.path[0] != '\0')
            unlink(t.path);
        if (t.kept != nullptr && t.keptsize > 0)
            t.kept[0] = '\0';
        if (error == EWOULDBLOCK)
            std::snprintf(why, whysize, "another run holds the lock of its directory");
        else
            reason(why, whysize, error);
        return false;
    }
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
