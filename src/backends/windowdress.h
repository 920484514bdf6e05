// The window's title, icon and mouse pointer, for the window backend.  All
// but windowstatus run on the presenter thread, which owns SDL.
#pragma once

#include <SDL.h>

// The icon and the smallest size, once the window is made.
void dresswindow(SDL_Window *window);

// A pointer that moves shows again.
void dressevent(SDL_Window *window, const SDL_Event &event);

// Every pass of the presenter: a new title goes up, a command's note comes
// down after a few seconds, and the pointer hides after two still seconds
// (in full screen too, since a click opens the editor).
void dresstick(SDL_Window *window);

// From the program's thread: the title, and a note beside it or null.
void windowstatus(const char *title, const char *note);

// The title as last handed to the window, for the tests.
void windowtitle(char *out, int size);
