// Console text while the graphics screen is up.
//
// The text is drawn on the screen itself, top left in 8 x 16 characters of
// colour 15, the way a console in graphics mode shows it, on every display;
// the headless one also writes it to standard output and reads the line
// from standard input.
#pragma once

// Writes text at the console's cursor, shown at once; "\n" starts a line.
void conwrite(const char *text);

constexpr int lineended = -1; // input ended (or the program is to end)
constexpr int linetoolong = -2;

// Reads one line, echoed while it is typed (Backspace deletes, Escape
// clears the line, Enter ends it; a key that would make it longer than
// size - 1 bytes is refused), into buf without its line end.  Returns its
// length, lineended (input ended: what was typed is taken off the screen),
// or, for a line from standard input that does not fit, linetoolong; then
// buf holds nothing of it.
int conreadline(char *buf, int size);

// One line telling the user why something failed, on standard error
// headless; elsewhere the status says it (never the screen).
void conerror(const char *text);

// text as a line a terminal may show safely: control characters (C1 ones
// too), the line and paragraph separators (U+2028, U+2029), the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069) and bytes that are no UTF-8 (surrogates, overlong forms and
// code points above U+10FFFF among them) become \xNN, byte by byte; cut to
// fit outsize.
void printable(const char *text, char *out, int outsize);

// A message to the user on standard error, whatever the display: "swingby: "
// and the text made from format, on a line of its own, shown as printable
// shows it, so that a name from outside in it reaches the terminal as
// plain characters.
void warn(const char *format, ...) __attribute__((format(printf, 1, 2)));
