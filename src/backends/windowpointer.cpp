/*
 * Turns SDL mouse events into codes for the caller's push, in the order they came. Each position
 * goes through picturepoint to a screen pixel, from which pointercode makes the code. The held
 * flag outlives a call, so a drag may span batches.
 */
#include "windowpointer.h"

#include "../display/pointer.h"
#include "windowvideo.h"

namespace {

bool held; // a button is down: moves are a drag

void hand(void (*push)(int), pointerkind kind, int wx, int wy)
{
    int x, y;
    // Over the black border x and y lie off the screen, and can be negative.
    picturepoint(wx, wy, x, y);
    push(pointercode(kind, x, y));
}

} // namespace

bool translatepointer(const SDL_Event *events, int n, void (*push)(int code))
{
    bool any = false;
    for (int i = 0; i < n; i++) {
        const SDL_Event &e = events[i];
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT)
                break;
            held = true;
            hand(push, e.button.button == SDL_BUTTON_LEFT ? pointerpress : pointerpush, e.button.x, e.button.y);
            any = true;
            break;
        case SDL_MOUSEMOTION:
            if (!held)
                break;
            hand(push, pointermove, e.motion.x, e.motion.y);
            any = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (!held || (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT))
                break;
            held = false;
            hand(push, pointerrelease, e.button.x, e.button.y);
            any = true;
            break;
        case SDL_MOUSEWHEEL: {
            int wx, wy;
            SDL_GetMouseState(&wx, &wy);
            // A flipped wheel reports the opposite sign: its y of -2 becomes 2, two wheel-up
            // codes.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            for (; notches > 0; notches--)
                hand(push, pointerwheelup, wx, wy);
            for (; notches < 0; notches++)
                hand(push, pointerwheeldown, wx, wy);
            // Set even where y is 0, as in a sideways turn, which pushes nothing.
            any = true;
            break;
        }
        default: break;
        }
    }
    return any;
}
