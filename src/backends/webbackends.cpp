#include "../display/backend.h"

// In the browser the page is the only display there is.
const backend *const backends[] = {&webbackend};
const int backendcount = sizeof backends / sizeof backends[0];
