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
    if (length >= 6 && std::strcmp(name + length - 6, ".field") == 0)
        return false;
    std::snprintf(path, pathsize, "%s/%s.field", dir, name);
    return isfile(path);
}

bool galleryfile(const char *name, char *path, int pathsize)
{
    struct stat st;
    if (*name == '\0' || std::strchr(name, '/') != nullptr || lstat(name, &st) == 0 || errno != ENOENT)
        return false;
    if (const char *setting = settingtext("SWINGBY_GALLERY"))
        return galleryentry(setting, name, path, pathsize);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    exe[n] = '\0';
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
