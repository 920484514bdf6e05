// libFuzzer target for the field-file reader: any bytes are either refused
// with a reason or give a field that can be drawn and stepped through.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/graphics.h"
#include "interaction/fieldfile.h"
#include "sim/probe.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SWINGBY_VIDEO", "headless", 1);
    short driver = 9, mode = 2;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The program reads at most one whole field's worth of a file.
    long length = size < fieldfilemost ? static_cast<long>(size) : fieldfilemost;
    uint8_t bytes[fieldfilemost];
    std::memcpy(bytes, data, static_cast<size_t>(length));
    fieldimage image;
    char why[200];
    if (decodefield(bytes, length, &image, why, sizeof why) != nullptr) {
        if (std::strlen(why) == 0)
            std::abort();
        return 0;
    }
    if (image.count > maxplanets)
        std::abort();
    probe.dt = 0.25; // as the program's first launch sets it
    applyfield(image);
    drawfield();
    for (int i = 0; i < 200 && !advance(); i++) {
    }
    return 0;
}
