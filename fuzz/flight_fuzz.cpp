// libFuzzer target for the flight reader: any bytes are either refused with
// one line of why, or a flight whose text reads back as the same flight.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/flight.h"

static flight first, second;
static char text[flighttextmost];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char why[300];
    const char *bytes = reinterpret_cast<const char *>(data);
    if (decodeflight(bytes, static_cast<long>(size), first, why, sizeof why) != nullptr) {
        if (std::strlen(why) == 0 || std::strchr(why, '\n') != nullptr)
            std::abort();
        return 0;
    }
    long length = encodeflight(first, text);
    if (length > flighttextmost || decodeflight(text, length, second, why, sizeof why) != nullptr)
        std::abort();
    if (second.count != first.count || second.keys != first.keys || second.endsteps != first.endsteps ||
        second.planets != first.planets || second.seed != first.seed || second.speed != first.speed)
        std::abort();
    for (long i = 0; i < first.count; i++)
        if (second.records[i].kind != first.records[i].kind || second.records[i].steps != first.records[i].steps ||
            second.records[i].value != first.records[i].value)
            std::abort();
    return 0;
}
