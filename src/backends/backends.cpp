/*
 * Puts the window display first, at the index choosebackend passes as default.
 */
#include "../display/backend.h"

const backend *const backends[] = {&windowbackend, &headlessbackend};
const int backendcount = sizeof backends / sizeof backends[0];
