#include "filecalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace {

int realrenameflags(const char *from, const char *to, unsigned int flags)
{
#ifdef RENAME_EXCHANGE
    static_assert(RENAME_NOREPLACE == renamenoreplace && RENAME_EXCHANGE == renameexchange, "Linux's values");
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
#else
    // The browser's file system, written by one tab at a time.
    (void)from;
    (void)to;
    (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}

int reallink(const char *from, const char *to, int flags)
{
    return linkat(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int realopenunnamed(const char *dir, mode_t mode)
{
    return open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

} // namespace

filecalls filesystem = {realrenameflags, reallink, realopenunnamed};

bool cannot(int error)
{
    // EPERM and EMLINK: no links (EPERM also for another user's file that
    // the kernel will not let us link); EISDIR: a kernel older than
    // O_TMPFILE.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM || error == EMLINK ||
           error == EISDIR;
}
