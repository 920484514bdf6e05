// The keyboard, as a PC console delivers it.
//
// getch yields character codes 0..255; a key without a character (cursor,
// function and editing keys, the keypad with Num Lock off) yields 0 first
// and its PC scan code on the next read.  A request to end the program (the
// window closed, SIGINT, SIGTERM, the end of headless input) arrives as the
// code 0 too, which no command claims.
#pragma once

// Non-zero when a key is waiting; never waits and takes nothing.  Cheap
// enough to call once per integration step.
int kbhit();

// Takes one key; waits for one if none is waiting.
int getch();

// Sleeps for up to the given number of microseconds, returning as soon as a
// key or a request to end the program comes in.
void waitkey(long microseconds);
