// What happened in a run, for a display that tells more than the screen
// shows: the page keeps the files a run writes in the browser's storage and
// offers "run again" at the end, from these calls and never from the status
// text, whose words are for people.  Each is called by the code that does
// the thing.  The browser's backend implements them; the native builds have
// nobody to tell and leave them empty (noevents.cpp).
#pragma once

#include <cstdint>

// A field file written whole under name: a save, or the earlier file a save
// kept as a numbered backup.
void eventwritten(const char *name);

// The field file of that name read and put in force.
void eventread(const char *name);

// The load prompt opened (true) or closed, with or without a name.
void eventprompt(bool open);

// The probe launched again: by the relaunch key, or because it escaped.
void eventrelaunched(bool escaped);

// While the field editor is open, what is selected, in words ("planet 3
// of 7, pushing, ..."), whenever they change; null once it is left.
void eventediting(const char *words);

// The flight played is over, and the keys are the user's.
void eventtakenover();

// The program ends with this exit status.
void eventended(int status);

// A checkpoint of the run at a step (checkpoint.h), its bytes good for the
// call only.  Those worth keeping are at the multiples of spacing: an
// earlier one at any other step may go.
void eventcheckpoint(const uint8_t *bytes, long length, long long steps, long long spacing);
