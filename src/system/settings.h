// Settings read from the environment (SWINGBY_*).
#pragma once

// The value of a whole-number setting.  Unset or empty gives fallback; a
// value that is no whole number in lo..hi gives fallback too, after one line
// on standard error that says so, naming the fallback as fallbackwords say
// ("the largest that fits") or by its number.
long long settingnumber(const char *name, long long fallback, long long lo, long long hi,
                        const char *fallbackwords = nullptr);

// Which of the named choices a setting holds, by index.  Unset or empty
// gives fallback; anything else not among them gives fallback too, after
// one line on standard error that names the choices.
int settingchoice(const char *name, const char *const *choices, int count, int fallback);

// A setting's text; null when it is unset or empty.
const char *settingtext(const char *name);

// A setting's text with an empty one kept as empty; null when it is unset.
// For the page's scripted keys, where an empty text is a script of no keys.
const char *settingtextorempty(const char *name);
