// The save path's own files beside a target: temporary names, and the
// directory's lock.  Each carries the program's pattern, so that those a
// killed run left are known and cleared.
#pragma once

// The directory part of name: "." for a plain name, "/" for one at the root.
void directoryof(const char *name, char *dir, int dirsize);

// A new temporary name beside name, .NAME.PID.XXXXXXXX in dir (the pid
// tells whether its writer still runs, the rest is unpredictable), for
// the file at fromfd, linked there through /proc/self/fd, or, for fromfd
// -1, created with O_EXCL and opened on *fd.  0 or an errno value.
int maketempname(const char *dir, const char *name, int fromfd, int *fd, char *path, int pathsize);

// Removes the temporary files in dir whose writers have ended, and a lock
// that nobody holds: what a killed run leaves behind.
void sweepscratch(const char *dir);

// The lock of a directory, .swingby.lock in it, held with flock, so that
// the kernel lets it go when its holder dies: a lock file of a dead run is
// simply taken over.  It waits a few seconds at most for another run to
// let go; 0, or an errno value (EWOULDBLOCK: another run holds it).
struct dirlock {
    int fd = -1;
    char path[4200];
};
int takelock(dirlock &lock, const char *dir);

// A claim on a directory for the whole run, .swingby-frames in it, taken
// the same way but without waiting: EWOULDBLOCK while another run that
// still runs holds it.  droplock lets go of it.
int claimdirectory(dirlock &lock, const char *dir);
// Removes the lock file, then lets go of it.
void droplock(dirlock &lock);
