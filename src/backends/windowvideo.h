// The window itself: opened at a whole-number scale, shown a copy of the
// screen, switched to full screen and back.  Presenter thread only.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "../display/graphics.h"

// Opens the window, scaled as SWINGBY_SCALE says or as large as fits;
// false, with the reason in failure, where there is no display to open it
// on.
bool openvideo(char *failure, int size);
void closevideo();

// Puts a copy of the screen on the window: only what changed since the
// last one, or the whole of it where whole says so.  false when nothing
// changed, and nothing was sent to the display.
bool showscreen(const uint8_t shown[screenheight][screenwidth], bool whole);

void togglefullscreen();

// The screen's pixel under a point of the window, at the scale and place
// the picture is shown; off the screen (beyond 0..639, 0..479) outside it.
void picturepoint(int wx, int wy, int &x, int &y);

// Whether the connection to the display server has gone (the server ended,
// the window was killed).  From then on the presenter thread is parked for
// good inside Xlib, which would otherwise end the process from that thread;
// the program's thread sees a request to quit, and ends with this status.
bool videolost();
constexpr int displaylostexit = 1;

SDL_Window *videowindow();
