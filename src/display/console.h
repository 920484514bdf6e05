// Console text while the graphics screen is up.
//
// In the window the text is drawn on the screen itself, top left in 8 x 16
// characters of colour 15, the way a console in graphics mode shows it; the
// headless display uses standard output, standard input and standard error.
#pragma once

// Writes text at the console's cursor, shown at once; "\n" starts a line.
void conwrite(const char *text);

constexpr int lineended = -1; // input ended (or the program is to end)
constexpr int linetoolong = -2;

// Reads one line, echoed while it is typed (Backspace deletes, Escape
// clears the line, Enter ends it), into buf without its line end.  Returns
// its length, lineended, or linetoolong when it does not fit in size - 1
// bytes; then buf holds nothing of it.
int conreadline(char *buf, int size);

// One line telling the user why something failed: on the console in the
// window, on standard error headless.
void conerror(const char *text);

// text as a line a terminal may show safely: control characters (C1 ones
// too), the line and paragraph separators (U+2028, U+2029), the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069) and bytes that are no UTF-8 (surrogates, overlong forms and
// code points above U+10FFFF among them) become \xNN, byte by byte; cut to
// fit outsize.
void printable(const char *text, char *out, int outsize);
