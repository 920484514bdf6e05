#include "keyring.h"

#include "pointer.h"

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

void keyringpushpointer(keyring &k, int code)
{
    if (pointerkindof(code) == pointermove && k.count > 0) {
        int &last = k.codes[(k.head + k.count - 1) % ringsize];
        if (ispointer(last) && pointerkindof(last) == pointermove) {
            last = code;
            return;
        }
    }
    keyringpush(k, code);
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
    const unsigned char *start = s;
    long code = *s++;
    if (code < 0x80)
        return code;
    int more = code >= 0xF8 ? -1 : code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : -1;
    if (more < 0)
        return -1; // a continuation byte where a character should start, or 0xF8 to 0xFF
    code &= 0x3F >> more;
    for (; more > 0 && (*s & 0xC0) == 0x80; more--)
        code = (code << 6) | (*s++ & 0x3F);
    // Each length has a least code point: a shorter form would do below it,
    // and such an overlong form could hide a "/" or a control character.
    static const long least[] = {0, 0, 0x80, 0x800, 0x10000};
    bool scalar = code >= least[s - start] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return more == 0 && scalar ? code : -1;
}
