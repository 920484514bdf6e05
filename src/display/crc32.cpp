#include "crc32.h"

namespace {

// The reflected polynomial 0xEDB88320, a byte at a time through a table
// made by the compiler: a checkpoint is 150 KB.
struct crctable {
    uint32_t entry[256];
};

constexpr crctable maketable()
{
    crctable t{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t.entry[n] = c;
    }
    return t;
}

constexpr crctable table = maketable();

} // namespace

uint32_t crc32(const uint8_t *bytes, long length)
{
    uint32_t c = 0xffffffffu;
    for (long i = 0; i < length; i++)
        c = table.entry[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}
