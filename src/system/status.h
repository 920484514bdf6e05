// What the program says about its run outside the picture: in the window's
// title ("swingby — 7 planets — seed 4242"), and the seed also in the stats
// line at the end.
#pragma once

// The seed the generator was given, so a good run can be repeated.
void statusseed(unsigned seed);

// The planet count in force: after the start and after every load.
void statusplanets(int planets);

// The outcome of a command, shown beside the rest for a few seconds:
// "saved orbsnapB", "loaded myfield", "cannot load x: ...".
void statusnote(const char *text);

// While the field editor is open, what is selected, in words, stands in
// the title instead of the run's planets and seed; null when it closes.
void statusediting(const char *words);

// The seed statusseed was given, for the stats line; false before that.
bool statusseedgiven(unsigned *seed);
