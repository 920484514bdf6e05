// A PNG is the signature, then chunks (length, type, data, CRC-32): the
// header, the palette, the image as one zlib stream, the end.  The image is
// each row's filter byte (0, none) and its 640 indices, deflated in one
// block of the fixed Huffman codes with a plain greedy LZ77 match, which a
// screen of long runs of one colour suits.

#include "screenpng.h"

#include "../display/backend.h"
#include "../display/crc32.h"

namespace {

constexpr long rawsize = (screenwidth + 1L) * screenheight;
constexpr int window = 32768;
constexpr int hashsize = 1 << 15;
constexpr int longest = 258;
constexpr int chainmost = 32; // candidates tried at each position

struct output {
    uint8_t *at;
    long length;
    long size;
    uint32_t bits; // waiting to be written, least significant first
    int count;

    void byte(int b)
    {
        if (length < size)
            at[length] = static_cast<uint8_t>(b);
        length++;
    }
    void word(uint32_t w) // big-endian, as PNG and zlib have them
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            byte(static_cast<int>(w >> shift) & 0xff);
    }
    void put(uint32_t value, int n)
    {
        bits |= value << count;
        count += n;
        while (count >= 8) {
            byte(static_cast<int>(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    }
    // Huffman codes go out from their most significant bit.
    void code(uint32_t value, int n)
    {
        uint32_t reversed = 0;
        for (int i = 0; i < n; i++)
            reversed |= ((value >> i) & 1) << (n - 1 - i);
        put(reversed, n);
    }
    void flush()
    {
        if (count > 0)
            put(0, 8 - count);
    }
};

void symbol(output &o, int s)
{
    if (s < 144)
        o.code(0x30 + s, 8);
    else if (s < 256)
        o.code(0x190 + s - 144, 9);
    else if (s < 280)
        o.code(s - 256, 7);
    else
        o.code(0xc0 + s - 280, 8);
}

const int lengthbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int lengthextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int distancebase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                              33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int distanceextra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(output &o, int length, int distance)
{
    int i = 28;
    while (lengthbase[i] > length)
        i--;
    symbol(o, 257 + i);
    o.put(static_cast<uint32_t>(length - lengthbase[i]), lengthextra[i]);
    int d = 29;
    while (distancebase[d] > distance)
        d--;
    o.code(static_cast<uint32_t>(d), 5);
    o.put(static_cast<uint32_t>(distance - distancebase[d]), distanceextra[d]);
}

int hashat(const uint8_t *p)
{
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (hashsize - 1);
}

void deflate(output &o, const uint8_t *data, long n)
{
    // head: the latest position + 1 with each hash (0: none); behind: the
    // one before each position, within the window.
    static long head[hashsize];
    static long behind[window];
    for (long &h : head)
        h = 0;
    o.put(1, 1); // the last block
    o.put(1, 2); // of the fixed codes
    long i = 0;
    auto insert = [&](long at) {
        if (at + 2 < n) {
            int h = hashat(data + at);
            behind[at % window] = head[h];
            head[h] = at + 1;
        }
    };
    while (i < n) {
        int best = 0;
        long bestat = 0;
        if (i + 2 < n) {
            long limit = n - i < longest ? n - i : longest;
            long candidate = head[hashat(data + i)] - 1;
            for (int tries = 0; candidate >= 0 && i - candidate <= window && tries < chainmost; tries++) {
                int length = 0;
                while (length < limit && data[candidate + length] == data[i + length])
                    length++;
                if (length > best) {
                    best = length;
                    bestat = candidate;
                    if (length == limit)
                        break;
                }
                candidate = behind[candidate % window] - 1;
            }
        }
        if (best >= 3) {
            match(o, best, static_cast<int>(i - bestat));
            for (long k = i; k < i + best; k++)
                insert(k);
            i += best;
        } else {
            symbol(o, data[i]);
            insert(i);
            i++;
        }
    }
    symbol(o, 256);
    o.flush();
}

void chunk(output &o, const char *type, const uint8_t *data, long n)
{
    o.word(static_cast<uint32_t>(n));
    long start = o.length;
    for (int i = 0; i < 4; i++)
        o.byte(type[i]);
    for (long i = 0; i < n; i++)
        o.byte(data[i]);
    o.word(o.length <= o.size ? crc32(o.at + start, o.length - start) : 0);
}

} // namespace

long screenpng(uint8_t *out, long size)
{
    static uint8_t raw[rawsize];
    for (int y = 0; y < screenheight; y++) {
        raw[y * (screenwidth + 1L)] = 0;
        for (int x = 0; x < screenwidth; x++)
            raw[y * (screenwidth + 1L) + 1 + x] = screen[y][x] & 15;
    }
    output o = {out, 0, size, 0, 0};
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (uint8_t b : signature)
        o.byte(b);
    const uint8_t header[13] = {
        0, 0, screenwidth >> 8, screenwidth & 0xff, 0, 0, screenheight >> 8, screenheight & 0xff, 8, 3, 0,
        0, 0}; // 8 bits of a palette, deflate, no filter choice, no interlace
    chunk(o, "IHDR", header, sizeof header);
    uint8_t palette[48];
    for (int i = 0; i < 16; i++) {
        palette[3 * i] = static_cast<uint8_t>(egapalette[i] >> 16);
        palette[3 * i + 1] = static_cast<uint8_t>(egapalette[i] >> 8);
        palette[3 * i + 2] = static_cast<uint8_t>(egapalette[i]);
    }
    chunk(o, "PLTE", palette, sizeof palette);

    // The zlib stream goes in place, after room for the chunk's length,
    // then the length and the CRC are put around it.
    long lengthat = o.length;
    o.word(0);
    long typeat = o.length;
    for (int i = 0; i < 4; i++)
        o.byte("IDAT"[i]);
    o.byte(0x78); // deflate with a 32 KB window
    o.byte(0x01); // the fastest level, and a check that makes 0x7801 a multiple of 31
    deflate(o, raw, rawsize);
    uint32_t a = 1;
    uint32_t b = 0;
    for (long i = 0; i < rawsize; i++) {
        a = (a + raw[i]) % 65521;
        b = (b + a) % 65521;
    }
    o.word((b << 16) | a);
    if (o.length > o.size)
        return -1;
    long datalength = o.length - typeat - 4;
    for (int i = 0; i < 4; i++)
        out[lengthat + i] = static_cast<uint8_t>(datalength >> (24 - 8 * i));
    o.word(crc32(out + typeat, o.length - typeat));
    chunk(o, "IEND", nullptr, 0);
    return o.length <= o.size ? o.length : -1;
}
