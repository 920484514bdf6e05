/*
 * Queues key codes in a fixed ring, decodes UTF-8 and makes text fit to print. Push and pop share
 * the head and count in the caller's ring. printable walks its text with utf8next, which moves the
 * pointer past the bytes it used.
 */
#include "keys.h"

constexpr int ringsize = sizeof(keyring::codes) / sizeof(keyring::codes[0]);

void keyringclear(keyring &k)
{
    k.head = 0;
    k.count = 0;
}

void keyringpush(keyring &k, int code)
{
    if (k.count < ringsize) {
        // The ring wraps: with head 250 and count 10 the code goes into slot 4.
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
    // Keeps the lead byte's payload: 0xC3 0xA9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    code &= 0x3F >> more;
    // The terminating zero is no continuation byte, so a sequence cut short stops in front of it.
    for (; more > 0 && (*s & 0xC0) == 0x80; more--)
        code = (code << 6) | (*s++ & 0x3F);
    return more == 0 ? code : -1;
}

void printable(const char *text, char *out, int outsize)
{
    int n = 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s != 0 && n < outsize - 1) {
        const unsigned char *start = s;
        long code = utf8next(s);
        // Control characters, C1 ones included, and bytes that are no UTF-8
        // could move a terminal's cursor or retitle it: each is shown as
        // \xNN, byte by byte.
        bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
        // The strict comparison keeps a byte for the final zero, and a character is copied whole
        // or not at all.
        if (!control && n + (s - start) < outsize) {
            for (; start < s; start++)
                out[n++] = static_cast<char>(*start);
            continue;
        }
        if (!control)
            break;
        for (; start < s; start++) {
            if (n + 4 >= outsize)
                break;
            static const char hex[] = "0123456789abcdef";
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = hex[*start >> 4];
            out[n++] = hex[*start & 15];
        }
    }
    out[n] = '\0';
}
