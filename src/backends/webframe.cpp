#include "webframe.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "../display/backend.h"
#include "../display/graphics.h"

namespace {

// At full speed the browser gets a turn after this much stepping, a
// fraction of a frame, so that each of the display's frames is drawn soon
// after it is due however the turns fall against it.
constexpr double turnmilliseconds = 4;

uint32_t pixels[screenheight][screenwidth];
uint8_t shown[screenheight][screenwidth]; // the screen as the canvas has it
bool shownall;
long presents;
uint32_t canvascolour[16];
double turnat; // full speed: the time of the next turn

EM_JS(void, webshow, (const uint32_t *rgba, int top, int rows, int width),
      { Module.swingbyShow(HEAPU8.subarray(rgba, rgba + rows * width * 4), top); });

// Whether the canvas has rows it has not drawn yet.
EM_JS(int, webdrawing, (), { return Module.swingbyDrawing && Module.swingbyDrawing() ? 1 : 0; });

// A turn with no delay is woken by a message, as a sleep is by a timer:
// browsers hold chained zero-delay timers back to 4 ms each, which would
// cost most of the stepping time at a turn every 4 ms.
EM_JS(void, webnextturn, (), {
    Asyncify.handleSleep(function(wakeUp) {
        const channel = new MessageChannel();
        channel.port1.onmessage = function()
        {
            callUserCallback(wakeUp);
        };
        channel.port2.postMessage(0);
    });
});

// Sleeps for milliseconds, or until webwake; returns 0 after the time, 1
// when woken.
EM_JS(int, websleep, (double milliseconds), {
    return Asyncify.handleSleep(function(wakeUp) {
        let timer = 0;
        const done = function(woken)
        {
            if (Module.swingbyWake != done)
                return;
            Module.swingbyWake = null;
            clearTimeout(timer);
            callUserCallback(function() { wakeUp(woken); });
        };
        Module.swingbyWake = done;
        timer = setTimeout(done, milliseconds, 0);
    });
});

// Called from within the program's calls, so the sleeper wakes after them.
EM_JS(void, webwake, (), {
    const wake = Module.swingbyWake;
    if (wake)
        queueMicrotask(function() { wake(1); });
});

} // namespace

void present()
{
    if (canvascolour[15] == 0) {
        // Canvas bytes are R, G, B, A in memory order.
        for (int i = 0; i < 16; i++) {
            uint32_t c = egapalette[i];
            canvascolour[i] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    }
    int top = 0;
    int bottom = screenheight;
    if (shownall) {
        while (top < bottom && std::memcmp(shown[top], screen[top], screenwidth) == 0)
            top++;
        while (bottom > top && std::memcmp(shown[bottom - 1], screen[bottom - 1], screenwidth) == 0)
            bottom--;
        if (top == bottom)
            return; // paused, at a prompt or between paced steps, nothing to draw
    }
    std::memcpy(shown[top], screen[top], sizeof shown[0] * (bottom - top));
    shownall = true;
    const uint8_t *from = shown[top];
    uint32_t *to = pixels[top];
    for (int i = 0; i < screenwidth * (bottom - top); i++)
        to[i] = canvascolour[from[i] & 15];
    webshow(pixels[top], top, bottom - top, screenwidth);
    presents++;
}

void presentall()
{
    shownall = false;
    turnat = emscripten_get_now() + turnmilliseconds;
}

long presentcount()
{
    return presents;
}

bool turndue()
{
    return emscripten_get_now() >= turnat;
}

void turnnow()
{
    if (webdrawing() == 0)
        present();
    webnextturn();
    turnat = emscripten_get_now() + turnmilliseconds;
}

bool turnfor(double milliseconds)
{
    present();
    bool slept = websleep(milliseconds) == 0;
    turnat = emscripten_get_now() + turnmilliseconds;
    return slept;
}

void waketurn()
{
    webwake();
}
