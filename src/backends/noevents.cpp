#include "../display/events.h"

// A native display shows all there is to see on the screen and in the title.
void eventwritten(const char *) {}
void eventread(const char *) {}
void eventprompt(bool) {}
void eventrelaunched(bool) {}
void eventtakenover() {}
void eventediting(const char *) {}
void eventended(int) {}
void eventcheckpoint(const uint8_t *, long, long long, long long) {}
