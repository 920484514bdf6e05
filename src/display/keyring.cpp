#include "keyring.h"

constexpr int ringsize = sizeof(keyring::codes) / sizeof(keyring::codes[0]);

void keyringclear(keyring &k)
{
    k.head = 0;
    k.count = 0;
}

void keyringpush(keyring &k, int code)
{
    if (k.count < ringsize) {
        k.codes[(k.head + k.count) % ringsize] = code;
        k.count++;
    }
}

int keyringpop(keyring &k)
{
    if (k.count == 0)
        return -1;
    int code = k.codes[k.head];
    k.head = (k.head + 1) % ringsize;
    k.count--;
    return code;
}

long utf8next(const unsigned char *&s)
{
    long code = *s++;
    if (code < 0x80)
        return code;
    int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : -1;
    if (more < 0)
        return -1; // a continuation byte where a character should start
    code &= 0x3F >> more;
    for (; more > 0 && (*s & 0xC0) == 0x80; more--)
        code = (code << 6) | (*s++ & 0x3F);
    return more == 0 ? code : -1;
}
