// Time-lapse pictures: with SWINGBY_FRAMES=dir, the screen is written as
// dir/frame000001.png, frame000002.png, ... after every SWINGBY_FRAME_STEPS
// steps (20000 unless set), each one whole or not at all.  A run claims
// the directory while it makes frames, and a directory that another run
// has claimed or that already holds frame files gets none, so no two runs
// ever mix.
#pragma once

// Reads SWINGBY_FRAMES and SWINGBY_FRAME_STEPS, once the display is up,
// and claims the directory; refuses, with one line, a directory that
// another run has claimed or that holds frames already.
void starttimelapse();
// Lets go of the directory's claim.
void endtimelapse();

// The frames written so far.
long frameswritten();

// Steps between two frames; 0 when no time-lapse is being made.
long framesteps();

// Writes the next frame.  The first failure is reported and ends the
// time-lapse; the run goes on.
void writeframe();

// False when frames were asked for and not all of them were written (a
// write failed, or the directory held another run's).
bool timelapsewhole();
