// The screen as a palette PNG (screenpng.h), so a picture can be compared
// byte for byte.  It is written as a save is, whole and then given its
// name, so a full disk keeps the older picture.

#include <cerrno>
#include <cstdint>

#include "files.h"
#include "screenpng.h"
#include "screenshot.h"

bool writescreenshot(const char *path, char *why, int whysize, bool durable)
{
    static uint8_t png[screenpngmost];
    long length = screenpng(png, sizeof png);
    tempfile t;
    if (!opentemp(path, t, why, whysize))
        return false;
    t.durable = durable;
    int error = 0;
    if (length < 0)
        error = EOVERFLOW;
    else if (!writeall(t.fd, png, length))
        error = errno == 0 ? EIO : errno;
    return committemp(t, path, error, why, whysize);
}
