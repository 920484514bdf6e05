// The keyboard, as a PC console delivers it, and the pace of the steps.
//
// getch yields character codes 0..255; a key without a character (cursor,
// function and editing keys, the keypad with Num Lock off) yields 0 first
// and its PC scan code on the next read.  A request to end the program (the
// window closed, SIGINT, SIGTERM, the end of headless input) arrives as the
// code 0 too, which no command claims.
#pragma once

// How many steps may be taken now, one after another, before the keyboard
// is asked again: 0 when a key is waiting, otherwise at least 1.  Where the
// steps would run ahead of the pace it first waits, and a key that comes in
// ends the wait.  The run loop takes up to that many and hands the number
// it took to stepstaken; a key is read after exactly the step at which the
// display says it is waiting, so batches change no run.
long long stepsallowed();
void stepstaken(long long steps);

// Non-zero when a key is waiting: stepsallowed for one step at a time.
int kbhit();

// Takes one key; waits for one if none is waiting.  The pace's reference
// restarts before the next step, so time spent in the key's command (at a
// prompt, say) buys no burst of steps after it.
int getch();

// A key the program gives itself (a fly, flykey), read and recorded as a
// key from the display would be at this step.
void keyfromprogram(int code);

// The steps taken since the display started.
long long stepcount();

// The keyboard's place in a run, for a checkpoint: the steps taken, and
// those before a key may next be waiting.  Resumed, the pace's reference
// restarts.
struct keyboardplace {
    long long taken;
    long long untilkey;
};
keyboardplace keyboardnow();
void keyboardresume(const keyboardplace &place);

// At most rate steps a second (0: as fast as the machine goes), none while
// paused, with no step ahead of the rate by more than a millisecond's
// worth; in force from the next step on, with the reference restarted.
// Pacing changes when steps happen, never what they compute.
void setpace(double rate, bool paused);
// The rate alone, the pause as it is (the page may pause before the start).
void setpacerate(double rate);

// Sleeps for up to the given number of microseconds, returning as soon as a
// key or a request to end the program comes in.
void waitkey(long microseconds);
