#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "filecalls.h"

namespace {

const char lockname[] = ".swingby.lock";

// Whether n is .NAME.PID.XXXXXXXX; its pid in *pid.
bool tempname(const char *n, long *pid)
{
    size_t length = std::strlen(n);
    if (n[0] != '.' || length < 13 || n[length - 9] != '.')
        return false;
    for (size_t i = length - 8; i < length; i++)
        if (std::isalnum(static_cast<unsigned char>(n[i])) == 0)
            return false;
    size_t digits = length - 9;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(n[digits - 1])) != 0)
        digits--;
    // At least one character of NAME, a dot, and a pid of 1 to 9 digits.
    if (digits < 3 || n[digits - 1] != '.' || length - 9 - digits > 9 || length - 9 == digits)
        return false;
    *pid = std::strtol(n + digits, nullptr, 10);
    return *pid > 0;
}

bool ended(long pid)
{
    if (pid == getpid())
        return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == ESRCH;
    // A killed run whose parent has not reaped it yet writes nothing more.
    char path[64], stat[256] = "";
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE *f = std::fopen(path, "re");
    if (f == nullptr)
        return false;
    size_t n = std::fread(stat, 1, sizeof stat - 1, f);
    std::fclose(f);
    stat[n] = '\0';
    const char *state = std::strrchr(stat, ')');
    return state != nullptr && state[1] == ' ' && state[2] == 'Z';
}

// Whether fd holds the file that is at path now, not one removed or
// replaced since it was opened.
bool stillthere(int fd, const char *path)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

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

int maketempname(const char *dir, const char *name, int fromfd, int *fd, char *path, int pathsize)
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
        std::snprintf(path, pathsize, "%s/.%s.%ld.%s", dir, base, static_cast<long>(getpid()), suffix);
        if (fromfd >= 0) {
            char self[64];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fromfd);
            if (filesystem.link(self, path, AT_SYMLINK_FOLLOW) == 0)
                return 0;
        } else {
            *fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (*fd >= 0)
                return 0;
        }
        if (errno != EEXIST)
            break;
    }
    int error = errno;
    path[0] = '\0';
    return error;
}

void sweepscratch(const char *dir)
{
    DIR *d = opendir(dir);
    if (d == nullptr)
        return;
    // Removed once the listing is read: a FUSE file system may skip
    // entries of a listing that changes under it.  More than fit here wait
    // for the next save.
    static char leftover[64][256];
    int count = 0;
    bool lockseen = false;
    while (struct dirent *e = readdir(d)) {
        long pid;
        if (std::strcmp(e->d_name, lockname) == 0)
            lockseen = true;
        else if (count < 64 && tempname(e->d_name, &pid) && ended(pid))
            std::snprintf(leftover[count++], sizeof leftover[0], "%s", e->d_name);
    }
    closedir(d);
    uid_t self = geteuid();
    char path[4400];
    for (int i = 0; i < count; i++) {
        std::snprintf(path, sizeof path, "%.4095s/%.255s", dir, leftover[i]);
        struct stat st;
        if (lstat(path, &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_uid == self)
            unlink(path);
    }
    // A lock file that nobody holds is a killed run's; one that is held is
    // left to its holder.
    if (lockseen) {
        dirlock lock;
        std::snprintf(lock.path, sizeof lock.path, "%s/%s", dir, lockname);
        lock.fd = open(lock.path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lock.fd >= 0 && flock(lock.fd, LOCK_EX | LOCK_NB) == 0 && stillthere(lock.fd, lock.path))
            droplock(lock);
        else if (lock.fd >= 0)
            close(lock.fd);
    }
}

namespace {

// The lock file name in dir, waited for up to seconds.
int lockfile(dirlock &lock, const char *dir, const char *name, int seconds)
{
    if (lock.fd >= 0)
        return 0;
    std::snprintf(lock.path, sizeof lock.path, "%s/%s", dir, name);
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int error = 0;
    for (int tries = 0;; tries++) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (tries > 0 && now.tv_sec - start.tv_sec >= seconds)
            return error;
        lock.fd = open(lock.path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // FAT through FUSE may say ENOENT while the lock file of the run
        // before is going: that is waited out like a held lock.
        error = lock.fd < 0 ? errno : flock(lock.fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
        if (lock.fd < 0 && error != ENOENT)
            return error;
        if (error != 0) {
            if (lock.fd >= 0 && error != EWOULDBLOCK && error != EINTR) {
                // Linux gives every file system at least a lock of its
                // own; without one the lock file alone must do.
                return 0;
            }
            if (lock.fd >= 0)
                close(lock.fd);
            lock.fd = -1;
            if (error == EINTR)
                error = EWOULDBLOCK;
            struct timespec pause = {0, 1000000};
            nanosleep(&pause, nullptr);
            continue;
        }
        // The holder before us removed it as it let go: take the new one.
        if (stillthere(lock.fd, lock.path))
            return 0;
        close(lock.fd);
        lock.fd = -1;
        error = EWOULDBLOCK;
    }
}

} // namespace

int takelock(dirlock &lock, const char *dir)
{
    // A save holds it for some milliseconds, but fifty runs that save at
    // once on exFAT through FUSE queue for seconds; a minute is another run
    // stopped in the middle of a save.
    return lockfile(lock, dir, lockname, 60);
}

int claimdirectory(dirlock &lock, const char *dir)
{
    return lockfile(lock, dir, ".swingby-frames", 0);
}

void droplock(dirlock &lock)
{
    if (lock.fd < 0)
        return;
    // Removed while it is held, so nobody takes a lock that is going.
    unlink(lock.path);
    close(lock.fd);
    lock.fd = -1;
}
