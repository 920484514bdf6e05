// The page's "save picture": the screen as the PNG a screenshot of it
// would be, byte for byte, made by the same encoder.

#include <emscripten.h>

#include <cstdint>

#include "../system/screenpng.h"

namespace {
uint8_t picture[screenpngmost];
}

// Encodes the screen now; returns the PNG's length (its bytes are at
// webpicturebytes()), or -1.
extern "C" EMSCRIPTEN_KEEPALIVE long webpicture()
{
    return screenpng(picture, sizeof picture);
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t *webpicturebytes()
{
    return picture;
}
