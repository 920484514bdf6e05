// The program's one loop: draw the field, step the probe until a key is
// waiting, perform the key's command; a key no command claims ends it.
#pragma once

// Steps at most stepspersecond times a second; 0 steps as fast as the
// machine goes.  Pacing changes when steps happen, never what they compute.
void runloop(long long stepspersecond);
