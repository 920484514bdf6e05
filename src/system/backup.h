// What the replacing of files shares inside the system layer: the files
// this run wrote, and the numbered backups of those it did not.
#pragma once

#include <sys/stat.h>

// Puts strerror(error) in why.
void reason(char *why, int whysize, int error);

// Remembers the file open on fd as one this run wrote.
void notewritten(int fd);

// Whether st is a file this run wrote, as it wrote it.
bool writtenbyus(const struct stat &st);

// Whether two stats are of the same file.
bool samefile(const struct stat &a, const struct stat &b);

// Keeps the file at path as the next numbered backup of name, name.~N~
// with N one above the highest there is: a hard link, made exclusively, so
// that two runs never take the same number (a copy, made as exclusively,
// where the file system has no hard links).  Returns 0 or an errno value;
// the backup's name goes to backup and what it holds to kept.
int keepnumbered(const char *path, const char *name, char *backup, int backupsize, struct stat *kept);

// Moves the file at name aside to the next numbered backup, name.~N~,
// exclusively (RENAME_NOREPLACE), so the name is free for a new file to be
// linked in.  Returns 0 or an errno value: ENOENT where it went away
// meanwhile, ENOSYS or EINVAL where the file system cannot.
int movenumbered(const char *name, char *backup, int backupsize);

// rename(2), and Linux's renameat2 with RENAME_NOREPLACE or
// RENAME_EXCHANGE; -1 with errno ENOSYS where there is no such call.
int renamenoreplace(const char *from, const char *to);
int renameexchange(const char *from, const char *to);
