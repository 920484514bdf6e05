// The CRC-32 of zlib and PNG, for the program's files that show damage:
// PNG chunks, a flight's fields, checkpoints.
#pragma once

#include <cstdint>

uint32_t crc32(const uint8_t *bytes, long length);
