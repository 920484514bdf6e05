// The page's frames: the screen goes into the canvas where it changed, at
// most about once a display refresh, and between its turns the program
// sleeps for a frame or longer, or until a key or the pace comes.
#pragma once

// A frame of a 60 Hz display, rounded up so that no two sleeps of it end
// within one refresh.
constexpr double framemilliseconds = 17;

// The rows of the screen that changed since the canvas last had them.
void present();

// A new run: the canvas is drawn whole at the next present.
void presentall();

// Pictures presented since the start.
long presentcount();

// At full speed: whether the browser's turn is due.
bool turndue();

// The browser's turn at full speed: the picture presented once the canvas
// has drawn the one before, then events are delivered.  Where the browser
// draws only when the page is idle, the turn before each frame waits for
// the frame instead.
void turnnow();

// The browser's turn for milliseconds at most: present, then sleep; false
// if a key or the pace ended the sleep early.
bool turnfor(double milliseconds);

// Ends a sleep of turnfor soon: a key or the pace came.
void waketurn();
