#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "settings.h"

static void reason(char *why, int whysize, int error)
{
    std::snprintf(why, whysize, "%s", std::strerror(error));
}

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

bool opentemp(const char *name, tempfile &t, char *why, int whysize)
{
    t.fd = -1;
    struct stat old;
    bool exists = lstat(name, &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        reason(why, whysize, EISDIR);
        return false;
    }
    // A device or a pipe is not replaced by a file (a link is, as a save
    // replaces any file at its name).
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        std::snprintf(why, whysize, "not a regular file");
        return false;
    }
    // Writing over a file in place needs the right to write it; a rename
    // would not ask, so ask here.
    if (exists && access(name, W_OK) != 0 && errno != ENOENT) {
        reason(why, whysize, errno);
        return false;
    }

    directoryof(name, t.dir, sizeof t.dir);
    const char *base = std::strrchr(name, '/');
    base = base == nullptr ? name : base + 1;
    // An unpredictable name, made with O_EXCL, so that nobody else's files
    // can stand in its way or be written through.  The mode is a new
    // file's, 0666 less the umask, unless the file replaced had others.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100 && t.fd < 0; attempt++) {
        unsigned char noise[8];
        if (getentropy(noise, sizeof noise) != 0) {
            reason(why, whysize, errno);
            return false;
        }
        char suffix[sizeof noise + 1];
        for (size_t i = 0; i < sizeof noise; i++)
            suffix[i] = letters[noise[i] % (sizeof letters - 1)];
        suffix[sizeof noise] = '\0';
        std::snprintf(t.path, sizeof t.path, "%s/.%s.%s", t.dir, base, suffix);
        t.fd = open(t.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (t.fd < 0 && errno != EEXIST)
            break;
    }
    if (t.fd < 0) {
        reason(why, whysize, errno);
        return false;
    }
    // Never a set-user-ID, set-group-ID or sticky bit from the old file.
    struct stat target;
    if (stat(name, &target) == 0 && S_ISREG(target.st_mode))
        fchmod(t.fd, target.st_mode & 0777);
    return true;
}

bool committemp(tempfile &t, const char *name, int error, char *why, int whysize)
{
    if (error == 0 && rename(t.path, name) != 0)
        error = errno;
    if (error != 0) {
        unlink(t.path);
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

bool replacefile(const char *name, const unsigned char *bytes, long length, char *why, int whysize)
{
    tempfile t;
    if (!opentemp(name, t, why, whysize))
        return false;
    int error = 0;
    if (!writeall(t.fd, bytes, length) || fsync(t.fd) != 0)
        error = errno == 0 ? EIO : errno;
    if (close(t.fd) != 0 && error == 0)
        error = errno;
    return committemp(t, name, error, why, whysize);
}

static bool isfile(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool galleryfile(const char *name, char *path, int pathsize)
{
    struct stat st;
    if (*name == '\0' || std::strchr(name, '/') != nullptr || lstat(name, &st) == 0 || errno != ENOENT)
        return false;
    if (const char *setting = settingtext("SWINGBY_GALLERY")) {
        std::snprintf(path, pathsize, "%s/%s", setting, name);
        return isfile(path);
    }
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    exe[n] = '\0';
    char *slash = std::strrchr(exe, '/');
    if (slash == nullptr)
        return false;
    *slash = '\0';
    const char *beside[] = {"%s/fields/%s", "%s/../share/games/swingby/fields/%s"};
    for (const char *form : beside) {
        std::snprintf(path, pathsize, form, exe, name);
        if (isfile(path))
            return true;
    }
    return false;
}
