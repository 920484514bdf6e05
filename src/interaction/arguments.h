// The command line: the number of planets.
#pragma once

#include <cstdint>

// Reads a decimal number the way C's atof does on a plain decimal: leading
// white space, a sign, digits with at most one point, an optional exponent;
// the first character that does not fit ends it, and text without a digit
// gives 0.  Unlike strtod it reads no hexadecimal, "inf" or "nan": "0x10"
// is 0.  The result is the double nearest to the decimal.
double atofvalue(const char *text);

// The planet count for the command line: the one argument, truncated; no
// argument, two or more, or a value that truncates to 0 give 5; above 20
// gives 20 and a negative value an empty field.
int16_t planetcountfor(int argc, char **argv);
