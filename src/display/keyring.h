// What the backends share for keys and typed text.
#pragma once

// Keys in the order they came, as many as a PC's type-ahead and then some.
struct keyring {
    int codes[256];
    int head;
    int count;
};

void keyringclear(keyring &k);
void keyringpush(keyring &k, int code); // dropped when the ring is full
int keyringpop(keyring &k);             // -1 when it is empty

// A pointer event (pointer.h); a move right after a move that is still in
// the ring takes its place, so a fast drag fills no ring.
void keyringpushpointer(keyring &k, int code);

// The code point of the next character of UTF-8 text, stepping past it; -1
// for a malformed one: a stray or missing continuation byte, an overlong
// form, a UTF-16 surrogate or a code point above U+10FFFF.
long utf8next(const unsigned char *&s);
