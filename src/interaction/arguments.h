// The command line: the number of planets.
#pragma once

#include <cstdint>

// Reads a decimal number the way C's atof does on a plain decimal: leading
// white space, a sign, digits with at most one point, an optional exponent;
// the first character that does not fit ends it, and text without a digit
// gives 0.  Unlike strtod it reads no hexadecimal, "inf" or "nan": "0x10"
// is 0.  The result is the double nearest to the decimal.
// With end, *end is where the number ended (text itself when it has none).
double atofvalue(const char *text, const char **end = nullptr);

// The planet count for the command line: the one argument, truncated; no
// argument, two or more, or a value that truncates to 0 give 5; above 20
// gives 20 and a negative value an empty field.
int16_t planetcountfor(int argc, char **argv);

// The line that tells the user why the command line did not give the count
// it seems to ask for: text that is no number, or has more after it, a
// count that truncates to 0 or is above 20, more than one argument.  False,
// and out untouched, when the count is just what the argument says (a
// negative one included).
bool planetcountnote(int argc, char **argv, char *out, int outsize);
