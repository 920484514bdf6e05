// Whole-file reads and writes for the program's small data files.
#pragma once

// Reads the first size bytes (or fewer, if the file is shorter) of the
// regular file name into buf and returns how many there were; -1 when it
// cannot, with the reason in why ("No such file or directory").
long readfilestart(const char *name, unsigned char *buf, long size, char *why, int whysize);

// Makes name a file of exactly these bytes, all or nothing: they go to a
// new file beside it that replaces the old one only once it is complete and
// on disk.  false, with the old file untouched and the reason in why, when
// it cannot.  A file that the user may not write is not replaced, and a
// symbolic link at name is replaced itself, its target left alone.
bool replacefile(const char *name, const unsigned char *bytes, long length, char *why, int whysize);

// The two halves of replacefile, for a writer of its own: opentemp makes a
// new file beside name, with the replaced file's permissions; the caller
// writes it, syncs and closes it, then committemp renames it into place, or
// removes it when error (an errno value) is not 0.
struct tempfile {
    int fd;
    char path[4200];
    char dir[4096];
};
bool opentemp(const char *name, tempfile &t, char *why, int whysize);
bool committemp(tempfile &t, const char *name, int error, char *why, int whysize);

// The gallery's file for a plain name (one without '/') that is not in the
// current directory: true, with its path, where the gallery has one.  The
// gallery is SWINGBY_GALLERY's directory, or the fields beside the program:
// fields/ in its build directory, share/games/swingby/fields/ installed.
bool galleryfile(const char *name, char *path, int pathsize);
