// Whole-file reads and writes for the program's small data files.
#pragma once

// Reads the first size bytes (or fewer, if the file is shorter) of the
// regular file name into buf and returns how many there were; -1 when it
// cannot, with the reason in why ("No such file or directory").  Given
// wholesize, the file's whole size goes there, read or not.
long readfilestart(const char *name, unsigned char *buf, long size, char *why, int whysize,
                   long long *wholesize = nullptr);

// Makes name a file of exactly these bytes, all or nothing: they go to a
// new file that replaces the old one only once it is complete and on disk.
// false, with the old file untouched and the reason in why, when it cannot.
// A file that the user may not write is not replaced, a symbolic link at
// name is replaced itself (its target left alone), a pipe, a terminal or
// a device such as /dev/null at name, or behind a link, is written
// through, and so is the stream of descriptorname; a socket or a disk is
// refused.  Given kept, a file at name that this run did not write is
// kept as a numbered backup, name.~1~, name.~2~, ..., whose name kept then
// holds ("" where there was none to keep); runs that save to one name at
// the same moment each keep the other's file, once.  A run killed in the
// middle leaves no empty file and no part of one: at most its new file
// under the next backup number, or, where there are no links, the old file
// both at its name and as a backup; and where the file system makes no
// unnamed files, a temporary file, which the next save removes.
bool replacefile(const char *name, const unsigned char *bytes, long length, char *why, int whysize,
                 char *kept = nullptr, int keptsize = 0);

// The two halves of replacefile, for a writer of its own: opentemp makes a
// new file for name, unnamed where the file system allows, with the
// replaced file's permissions (or opens the stream, pipe or terminal that
// name stands for);
// the caller writes to fd and hands it to committemp, which syncs it (where
// durable), closes it and gives it its name, or drops it when error (an
// errno value) is not 0.  A killed run's temporary files and lock in the
// directory are cleared as a durable file is committed.
struct tempfile {
    int fd;
    bool durable; // synced to the disk before it takes the name
    bool unnamed; // made with O_TMPFILE: no name until committemp
    bool through; // the target itself, written in place
    char *kept;   // as replacefile's kept
    int keptsize;
    char path[4200];
    char dir[4096];
};
bool opentemp(const char *name, tempfile &t, char *why, int whysize);
// Writes all the bytes to fd; false, with errno set, when it cannot.  A
// quit signal that comes while it waits on a pipe or a socket ends the
// write, with EINTR.
bool writeall(int fd, const unsigned char *bytes, long length);

// The descriptor that name stands for: 1 for "-", N for /dev/fd/N,
// /proc/self/fd/N, /dev/stdout (1) and /dev/stderr (2), or a symbolic link
// to one of them; -1 for any other name.
int descriptorname(const char *name);

// Whether replacefile writes name through, where it stands, rather than
// replacing it: a descriptor, a pipe, a terminal or a device.
bool writtenthrough(const char *name);
bool committemp(tempfile &t, const char *name, int error, char *why, int whysize);

// The gallery's file for a plain name (one without '/') that is not in the
// current directory: true, with its path, where the gallery has one, by
// that name or, for a name without .field, by the name with it.  The
// gallery is SWINGBY_GALLERY's directory, or the fields beside the program:
// fields/ in its build directory, share/games/swingby/fields/ installed.
bool galleryfile(const char *name, char *path, int pathsize);
