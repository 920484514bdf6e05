// The window's mouse as the program's pointer events (display/pointer.h):
// presses, drags, releases and the wheel, at the screen's pixel under the
// mouse at every scale and in full screen.  Presenter thread only.
#pragma once

#include <SDL.h>

// Hands the pointer events of one batch to push; true when it held any.
bool translatepointer(const SDL_Event *events, int n, void (*push)(int code));
