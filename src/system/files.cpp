#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backup.h"
#include "settings.h"

void reason(char *why, int whysize, int error)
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
