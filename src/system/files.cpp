/*
 * Moves bytes between memory and descriptors and works out what a file name really stands for.
 * readfilestart accepts regular files only, while writeall also copes with pipes, sockets and
 * terminals that may block. descriptorname follows symbolic links by hand until it meets one of
 * this process's own descriptors, and writtenthrough builds on it to tell streams from files that
 * get replaced. galleryfile turns a bare name into a path, trying candidates through galleryentry.
 * Failures travel as errno, which reason turns into text.
 */
#include "files.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backup.h"
#include "settings.h"
#include "signals.h"

void reason(char *why, int whysize, int error)
{
    if (error == EINTR)
        std::snprintf(why, whysize, "a signal ended the program before the output was finished");
    else
        std::snprintf(why, whysize, "%s", std::strerror(error));
}

bool writeall(int fd, const unsigned char *bytes, long length)
{
    struct stat st;
    bool stream = fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
    // A count taken at the start, so that only a quit signal arriving during this call ends the
    // write, not an earlier one.
    int signals = quitsignals();
    long done = 0;
    while (done < length) {
        size_t chunk = static_cast<size_t>(length - done);
        if (stream) {
            // Waited on in short turns, each write no more than a pipe
            // takes at once, so that a signal is seen even where it came
            // just before the write would have blocked.
            struct pollfd ready = {fd, POLLOUT, 0};
            int n = poll(&ready, 1, 200);
            if (quitsignals() != signals) {
                errno = EINTR;
                return false;
            }
            // A timeout or an interrupted poll just goes round again; the count above is compared
            // at each turn, so a quit is noticed within about 200 ms.
            if (n <= 0)
                continue;
            if (chunk > PIPE_BUF)
                chunk = PIPE_BUF;
        }
        ssize_t n = write(fd, bytes + done, chunk);
        if (n < 0 && errno == EINTR) {
            // An interruption by some other signal, such as a window resize, is retried; after a
            // quit signal errno is still EINTR for the caller.
            if (quitsignals() == signals)
                continue;
            return false;
        }
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether dir is this process's own /proc/PID/fd or /proc/PID/task/TID/fd.
static bool owndescriptors(const char *dir)
{
    char own[64];
    int n = std::snprintf(own, sizeof own, "/proc/%ld/", static_cast<long>(getpid()));
    // The prefix ends in a slash, so process 12 does not match /proc/123/fd.
    if (std::strncmp(dir, own, static_cast<size_t>(n)) != 0)
        return false;
    const char *rest = dir + n;
    if (std::strcmp(rest, "fd") == 0)
        return true;
    if (std::strncmp(rest, "task/", 5) != 0)
        return false;
    rest += 5;
    rest += std::strspn(rest, "0123456789");
    return std::strcmp(rest, "/fd") == 0;
}

int descriptorname(const char *name)
{
    if (std::strcmp(name, "-") == 0)
        return STDOUT_FILENO;
    char path[PATH_MAX];
    std::snprintf(path, sizeof path, "%s", name);
    // Link by link, as the kernel would go, to see whether one of them is
    // a descriptor's.
    for (int hop = 0; hop < 40; hop++) {
        // The descriptor test comes before readlink: following /proc/self/fd/1 itself would lead
        // to the file behind it and lose the descriptor. /dev/stdout, for one, reads as
        // /proc/self/fd/1 on the first hop and gives 1 on the second.
        char dir[PATH_MAX], real[PATH_MAX];
        directoryof(path, dir, sizeof dir);
        const char *slash = std::strrchr(path, '/');
        const char *base = slash == nullptr ? path : slash + 1;
        size_t digits = std::strspn(base, "0123456789");
        // At most nine digits, so atoi cannot overflow. realpath turns /dev/fd and /proc/self/fd
        // into the /proc/PID form that owndescriptors compares.
        if (digits > 0 && digits < 10 && base[digits] == '\0' && realpath(dir, real) != nullptr &&
            owndescriptors(real)) {
            int fd = std::atoi(base);
            return fcntl(fd, F_GETFD) >= 0 ? fd : -1;
        }
        char target[PATH_MAX];
        // Fails on anything that is not a link, which is how an ordinary file name ends the
        // search.
        ssize_t n = readlink(path, target, sizeof target - 1);
        if (n <= 0)
            return -1;
        target[n] = '\0';
        char next[2 * PATH_MAX];
        // A relative target counts from the link's own directory: /tmp/out pointing to log becomes
        // /tmp/log.
        std::snprintf(next, sizeof next, "%s%s%s", target[0] == '/' ? "" : dir, target[0] == '/' ? "" : "/",
                      target);
        if (std::strlen(next) >= sizeof path)
            return -1;
        std::memcpy(path, next, std::strlen(next) + 1);
    }
    // Reached when 40 hops found no end, as with links in a circle.
    return -1;
}

long readfilestart(const char *name, unsigned char *buf, long size, char *why, int whysize, long long *wholesize)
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
        // Before close, which may change errno.
        reason(why, whysize, errno);
        close(fd);
        return -1;
    }
    // Asked of the open descriptor, so the file checked is the one read, even if the name changes
    // meanwhile.
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        if (S_ISDIR(st.st_mode))
            reason(why, whysize, EISDIR);
        else
            std::snprintf(why, whysize, "not a regular file");
        return -1;
    }
    if (wholesize != nullptr)
        *wholesize = static_cast<long long>(st.st_size);
    long got = 0;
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
    // A file that grew while it was read is at least as long as what was.
    if (wholesize != nullptr && *wholesize < got)
        *wholesize = got;
    return got;
}

bool writtenthrough(const char *name)
{
    struct stat st;
    return descriptorname(name) >= 0 || (stat(name, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)));
}

static bool isfile(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The gallery's dir/name, or dir/name.field for a name without it, so that
// "orbit" finds orbit.field.
static bool galleryentry(const char *dir, const char *name, char *path, int pathsize)
{
    std::snprintf(path, pathsize, "%s/%s", dir, name);
    if (isfile(path))
        return true;
    size_t length = std::strlen(name);
    // A name that already ends in .field is not tried again as orbit.field.field.
    if (length >= 6 && std::strcmp(name + length - 6, ".field") == 0)
        return false;
    std::snprintf(path, pathsize, "%s/%s.field", dir, name);
    return isfile(path);
}

bool galleryfile(const char *name, char *path, int pathsize)
{
    struct stat st;
    // lstat, so even a dangling link here hides the gallery's file, as does any error but ENOENT.
    if (*name == '\0' || std::strchr(name, '/') != nullptr || lstat(name, &st) == 0 || errno != ENOENT)
        return false;
    // Once set, this directory is the only one searched.
    if (const char *setting = settingtext("SWINGBY_GALLERY"))
        return galleryentry(setting, name, path, pathsize);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    exe[n] = '\0';
    // Cuts off the program's name: /usr/games/swingby leaves /usr/games, whose second form leads
    // to /usr/share/games/swingby/fields.
    char *slash = std::strrchr(exe, '/');
    if (slash == nullptr)
        return false;
    *slash = '\0';
    char dir[4200];
    const char *beside[] = {"%s/fields", "%s/../share/games/swingby/fields"};
    for (const char *form : beside) {
        std::snprintf(dir, sizeof dir, form, exe);
        if (galleryentry(dir, name, path, pathsize))
            return true;
    }
    return false;
}
