// libFuzzer target for the checkpoint reader, against the flight
// fuzz/flights/loads.flight played from its start: any bytes are either
// refused with one line of why, the run left as it was, or a checkpoint of
// that flight whose counts the run steps on from without overflow.
//
// Each input is tried twice: as the file it is (so the check sum must
// match), and laid over a blank screen with the check sum made to match,
// so that the checks of each field are reached.  The seeds in
// fuzz/checkpoints are the bytes before the screen of checkpoints the
// program took replaying that flight:
//
//     SWINGBY_VIDEO=headless SWINGBY_REPLAY=fuzz/flights/loads.flight \
//         SWINGBY_CHECKPOINTS=dir SWINGBY_CHECKPOINT_STEPS=30000 build/swingby
//     head -c 283 dir/30000.checkpoint >fuzz/checkpoints/step30000

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/crc32.h"
#include "display/flightlog.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "interaction/checkpoint.h"
#include "interaction/fieldfile.h"
#include "sim/probe.h"

static char flighttext[flighttextmost + 1];
static uint8_t whole[checkpointsize];

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SWINGBY_VIDEO", "headless", 1);
    short driver = 9, mode = 2;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    FILE *f = std::fopen(SWINGBY_SOURCE_DIR "/fuzz/flights/loads.flight", "rb");
    if (f == nullptr)
        std::abort();
    long length = static_cast<long>(std::fread(flighttext, 1, sizeof flighttext, f));
    std::fclose(f);
    char why[300];
    if (decodeflight(flighttext, length, runflight, why, sizeof why) != nullptr)
        std::abort();
    return 0;
}

// A run of the flight, about to take its first step.
static void restart()
{
    keyboardresume({0, 0});
    replayflight(nullptr);
    savesuffixresume("A");
}

static void refused(const char *why)
{
    if (why[0] == '\0' || std::strchr(why, '\n') != nullptr)
        std::abort();
    if (stepcount() != 0 || std::strcmp(savesuffix(), "A") != 0)
        std::abort(); // a refused checkpoint changes nothing
}

// Steps on as the run loop would, a few batches' worth.
static void stepon()
{
    for (int batch = 0; batch < 4; batch++) {
        long long taken = stepcount();
        if (taken < 0 || taken >= steplimit)
            std::abort();
        long long due = flightsteps(taken);
        if (due < 0)
            std::abort();
        long long most = checkpointbatch(due < 100 ? due : 100);
        if (most == 0)
            return;
        bool escaped = false;
        stepstaken(advancebatch(most, escaped));
        if (escaped)
            launch();
    }
    drawfield();
}

static void tryresume(const uint8_t *bytes, long length)
{
    restart();
    const char *why = resumecheckpoint(bytes, length);
    if (why != nullptr)
        refused(why);
    else
        stepon();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tryresume(data, static_cast<long>(size));
    std::memset(whole, 0, sizeof whole);
    std::memcpy(whole, data, size < checkpointsize - 4 ? size : checkpointsize - 4);
    uint32_t sum = crc32(whole, checkpointsize - 4);
    for (int i = 0; i < 4; i++)
        whole[checkpointsize - 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
    tryresume(whole, checkpointsize);
    return 0;
}
