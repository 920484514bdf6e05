// What the replacing of files shares inside the system layer: the files
// this run wrote, and the numbered backups of those it did not.
#pragma once

#include <sys/stat.h>

#include "scratch.h"

// Puts strerror(error) in why.
void reason(char *why, int whysize, int error);

// Remembers the file open on fd as one this run wrote.
void notewritten(int fd);

// Whether st is a file this run wrote, as it wrote it.
bool writtenbyus(const struct stat &st);

// One placing of a new file at name, in dir, with the directory's lock
// once it has been needed.
struct placing {
    const char *name;
    const char *dir;
    dirlock lock;
};

// Gives the file at from, a name of this run's own, the name to where to
// is free: renamed with renamenoreplace, or linked and the old name
// removed, or, where the file system has neither, tested and renamed
// under the directory's lock.  0, EEXIST where to is taken, or an errno
// value.
int claimname(placing &p, const char *from, const char *to);

// The highest N of the name.~N~ in dir, 0 for none.
int highestbackup(const char *name, const char *dir);

// Gives the file at from, a name of this run's own, the next backup number
// of p.name, name.~N~ with N one above the highest there is (so a gap the
// user made is not filled with a newer file), claimed so that two runs
// never take the same number.  Its name goes to backup.  0 or an errno
// value.
int movetobackup(placing &p, const char *from, char *backup, int backupsize);

// Keeps the file at p.name, which stays where it is, as its next backup:
// a link, or where there are none a whole copy, written under a temporary
// name and numbered only once complete.  For the directory's lock only:
// nobody else may change p.name meanwhile.  0 or an errno value.
int keepbackup(placing &p, char *backup, int backupsize);

// Copies the rest of in to out; 0 or an errno value.
int copybytes(int in, int out);
