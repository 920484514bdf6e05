// swingby: a probe traced through a random field of planets, one pixel per
// integration step, steered from the keyboard.

#include <cstdio>
#include <ctime>

#include "../display/events.h"
#include "../display/flightlog.h"
#include "../display/graphics.h"
#include "../display/keyboard.h"
#include "../sim/field.h"
#include "../sim/probe.h"
#include "../sim/random.h"
#include "../system/flightfile.h"
#include "../system/session.h"
#include "../system/settings.h"
#include "../system/signals.h"
#include "../system/status.h"
#include "arguments.h"
#include "commands.h"
#include "fieldfile.h"
#include "options.h"
#include "runloop.h"

int main(int argc, char **argv)
{
    short graphdriver = 9; // VGA
    short graphmode = 2;   // 640 x 480, 16 colours
    // Before the display starts, which may wait on a display server, and
    // before anything opens a file.
    keepstandardstreams();
    // --help and --version answer without a display.
    int answered = answeroption(argc, argv);
    if (answered >= 0)
        return answered;
    catchquitsignals();
    registerbgidriver(EGAVGA_driver);
    initgraph(&graphdriver, &graphmode, "");
    startsession();

    // SWINGBY_STEP=scalar keeps the plain step, to compare the two.
    static const char *const steps[] = {"auto", "scalar"};
    choosestep(settingchoice("SWINGBY_STEP", steps, 2, 0) == 0);

    // A flight to replay brings its seed, planet count and start field.
    bool replay = startreplay();

    // The clock's low 16 bits, so runs started in the same second agree;
    // SWINGBY_SEED fixes the value for reproducible runs.
    // (Taken to 16 bits here, so a bad SWINGBY_SEED's line names the seed used.)
    long long clockseed = static_cast<long long>(std::time(nullptr)) & 0xffff;
    long long seed = settingnumber("SWINGBY_SEED", clockseed, -9223372036854775807LL - 1, 9223372036854775807LL);
    uint16_t seed16 =
        replay ? runflight.seed : static_cast<uint16_t>(static_cast<unsigned long long>(seed) & 0xffffu);
    seedrandom(seed16);
    statusseed(seed16);

    planetcount = replay ? runflight.planets : planetcountfor(argc, argv);
    char note[1000];
    if (!replay && planetcountnote(argc, argv, note, sizeof note))
        std::fprintf(stderr, "%s\n", note);
    statusplanets(planetcount);
    // Unset, the pace stays as it is (the page sets its own before the
    // start), but a replay that someone watches keeps the flight's.
    bool paced = settingtext("SWINGBY_SPEED") != nullptr || (replay && flightwatched() && runflight.speed > 0);
    long long speed = settingnumber("SWINGBY_SPEED", replay ? runflight.speed : 0, 0, 1000000000000LL);
    startrecording(planetcount, seed16, speed);
    makefield();
    launch();
    // The random field is made all the same, so the generator's sequence
    // does not depend on the setting.
    if (const char *field = replay ? flightstartfield() : settingtext("SWINGBY_FIELD"))
        loadatstart(field);

    claimsteering();
    claimfieldfiles();
    if (paced)
        setpacerate(static_cast<double>(speed)); // a pause the page asked for stays
    runloop();

    eventended(0);
    bool written = endsession();
    closegraph();
    releasequitsignals();
    restorecrtmode();
    // What the run was asked to write and could not is a failure, as any
    // program reports one.
    return written ? 0 : exitunwritten;
}
