#include "preview.h"

#include <cstring>

#include "../sim/field.h"
#include "../sim/random.h"

// The field the integrator reads, put in force (and back) without the
// probe: a load's arrays, with their doubles made again.
static void putfield(const fieldimage &field)
{
    planetcount = field.count;
    for (int i = 0; i < field.count && i < maxplanets; i++) {
        planetx[i] = field.x[i];
        planety[i] = field.y[i];
        planetgm[i] = field.gm[i];
    }
    planetschanged();
}

void previewstart(preview &p, const fieldimage &field)
{
    proberecord run = probe;
    probe.startx = field.startx;
    probe.starty = field.starty;
    launchat(); // as a load puts the probe at rest
    p.probe = probe;
    probe = run;
    p.random = randomnow();
    p.steps = 0;
    p.escaped = false;
}

bool previewdone(const preview &p)
{
    return p.escaped || p.steps >= previewmost;
}

// The run's field, every slot of it (not only those in use, so that
// nothing of it differs afterwards, even what no step reads), while the
// editor's is in force.
namespace {
struct runfield {
    int16_t count;
    int16_t x[maxplanets], y[maxplanets], gm[maxplanets];
};
} // namespace

static void keepfield(runfield &run)
{
    run.count = planetcount;
    std::memcpy(run.x, planetx, sizeof planetx);
    std::memcpy(run.y, planety, sizeof planety);
    std::memcpy(run.gm, planetgm, sizeof planetgm);
}

static void restorefield(const runfield &run)
{
    planetcount = run.count;
    std::memcpy(planetx, run.x, sizeof planetx);
    std::memcpy(planety, run.y, sizeof planety);
    std::memcpy(planetgm, run.gm, sizeof planetgm);
    planetschanged();
}

void previewmore(preview &p, const fieldimage &field, long long most)
{
    if (previewdone(p) || most <= 0)
        return;
    runfield run;
    keepfield(run);
    proberecord runprobe = probe;
    uint32_t runrandom = randomnow();

    putfield(field);
    probe = p.probe;
    randomresume(p.random);
    long long left = previewmost - p.steps < most ? previewmost - p.steps : most;
    while (left > 0 && !p.escaped) {
        bool escaped;
        long long taken = advancebatch(left, escaped);
        // An escaping step plots nothing.
        p.steps += escaped ? taken - 1 : taken;
        left -= taken;
        p.escaped = escaped;
    }
    p.probe = probe;
    p.random = randomnow();

    restorefield(run);
    probe = runprobe;
    randomresume(runrandom);
}

void drawfieldof(const fieldimage &field)
{
    runfield run;
    keepfield(run);
    putfield(field);
    drawfield();
    restorefield(run);
}
