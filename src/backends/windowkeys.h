// The window's keys as a PC console gives them: SDL's key and text events
// turned into character codes, and into 0 and a scan code for the keys
// without a character.
#pragma once

#include <SDL.h>

struct keysink {
    void (*character)(int code);
    void (*extended)(int scancode); // 0, then this code
    void (*fullscreen)();           // Alt+Enter
};

// Hands the keys of one batch of events to the sink, and a closed window
// to quitrequested; true when the batch held any of them.
bool translatekeys(const SDL_Event *events, int n, const keysink &to);
