// The preview: the path a fly of the edited field draws, traced before it
// flies.
//
// A fly is a load of the edited field's bytes, and a load keeps the run's
// time step, its nearest-planet record and its generator; so the preview
// starts from a copy of the run's state as it is, with the edited field
// and start point put in, and takes its steps with the run's own
// integrator.  Each step plots its trail pixel on the screen, the very
// pixel the fly will plot at that step.  The run's state, its generator
// included, is left as it was.
#pragma once

#include <cstdint>

#include "../sim/field.h"
#include "../sim/probe.h"

constexpr long long previewmost = 100000; // or up to the first escape
constexpr long long previewfirst = 10000; // traced in the frame of the change

struct preview {
    proberecord probe; // the copy's probe, where the path has got to
    uint32_t random;   // the copy's generator
    long long steps;   // the steps that plotted a pixel
    bool escaped;      // the step after the last one plotted escaped
};

// The path of a field from its start point, not yet traced.
void previewstart(preview &p, const fieldimage &field);

// Traces up to most more steps of it onto the screen.
void previewmore(preview &p, const fieldimage &field, long long most);

// Whether it is traced as far as it goes.
bool previewdone(const preview &p);

// The field drawn as drawfield draws the one in force.
void drawfieldof(const fieldimage &field);
