// What a run leaves behind besides its files: the time-lapse while it runs,
// and at its end the screenshot and the stats line.
#pragma once

// Once the display is up: reads SWINGBY_FRAMES and starts the clock.
void startsession();

// Before the display goes down, while the screen still holds the last
// picture: SWINGBY_SCREENSHOT and SWINGBY_STATS.  False when the flight,
// the screenshot or the time-lapse was asked for and not written whole,
// which ends the run with a failure.
bool endsession();
constexpr int exitunwritten = 1;
