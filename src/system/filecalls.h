// The file system calls that some file systems lack: exFAT and FAT through
// FUSE have no links, no unnamed files and no rename flags.  The save path
// makes them through this table alone, so a test can take any of them away
// and watch the path do without, on any file system.
#pragma once

#include <sys/types.h>

// Linux's renameat2 flags (the browser's C library has none of its own).
constexpr unsigned int renamenoreplace = 1;
constexpr unsigned int renameexchange = 2;

struct filecalls {
    // renameat2 in the working directory, with renamenoreplace or
    // renameexchange; -1 with errno EINVAL where the file system cannot.
    int (*renameflags)(const char *from, const char *to, unsigned int flags);
    // linkat in the working directory; EPERM where there are no links.
    int (*link)(const char *from, const char *to, int flags);
    // An unnamed file in dir (O_TMPFILE), open for reading and writing.
    int (*openunnamed)(const char *dir, mode_t mode);
};
extern filecalls filesystem;

// Whether error is how a call above says that the file system cannot.
bool cannot(int error);
