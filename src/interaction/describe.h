// The field in words, for those who cannot see the screen.
#pragma once

// How many planets pull and push, where the probe is and where it is
// going: "5 planets: 3 pull and 2 push. The probe is at (312, 140), in the
// upper left, moving down and to the right, 57 pixels from the nearest
// planet."  The text stays until the next call.
extern "C" const char *fielddescription();
