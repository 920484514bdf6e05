// Little-endian numbers in a buffer of bytes, lowest byte first: the field
// file's words, the checkpoint's fields and the flight's hash of its
// numbers are laid out so on every machine.
#pragma once

#include <cstdint>
#include <cstring>

struct lewriter {
    uint8_t *at;
    void number(unsigned long long v, int n)
    {
        for (int i = 0; i < n; i++)
            *at++ = static_cast<uint8_t>(v >> (8 * i));
    }
    void word(int16_t w)
    {
        number(static_cast<uint16_t>(w), 2);
    }
    void real(double v) // its IEEE bits
    {
        unsigned long long u;
        std::memcpy(&u, &v, sizeof u);
        number(u, 8);
    }
};

struct lereader {
    const uint8_t *at;
    unsigned long long number(int n)
    {
        unsigned long long v = 0;
        for (int i = 0; i < n; i++)
            v |= static_cast<unsigned long long>(*at++) << (8 * i);
        return v;
    }
    long long whole()
    {
        return static_cast<long long>(number(8));
    }
    int16_t word()
    {
        return static_cast<int16_t>(static_cast<uint16_t>(number(2)));
    }
    double real()
    {
        unsigned long long u = number(8);
        double v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
};
