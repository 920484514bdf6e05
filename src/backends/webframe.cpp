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
// Some browsers (Firefox) draw a frame only once the page is idle, which a
// run at full speed never is.  A picture that waits this long tells so, and
// for a while then each turn that comes just before a frame is due waits
// for the frame.  Any browser is slow to draw the first frames of a page,
// so the first half second tells nothing.
constexpr double starved = 25;
constexpr double frameswhile = 1000;
constexpr double startup = 500;
// Such a turn lands this long before a frame of a 60 Hz display is due, the
// picture converted by then; a faster display's next frame is due sooner,
// and the turn, late for it, has it at once.
constexpr double framelead = 1.5;
constexpr double frameperiod = 1000.0 / 60;

uint32_t pixels[screenheight][screenwidth];
uint8_t shown[screenheight][screenwidth]; // the screen as the canvas has it
bool shownall;
long presents;
uint32_t canvascolour[16];
double turnat; // full speed: the time of the next turn
double presentedat;
double framesuntil; // until then, turns wait for frames
double lastframe;   // when the last frame waited for began
double judgefrom;   // when a waiting picture first tells of a starved page

EM_JS(void, webcanvasrows, (const uint32_t *rgba, int top, int rows, int width),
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

// Waits until the display's next frame has been drawn; returns its start,
// or 0 after a tenth of a second without one (a hidden page draws none).
EM_JS(double, webnextframe, (), {
    return Asyncify.handleSleep(function(wakeUp) {
        let woken = false;
        const wake = function(start)
        {
            if (woken)
                return;
            woken = true;
            callUserCallback(function() { wakeUp(start); });
        };
        const timer = setTimeout(wake, 100, 0);
        requestAnimationFrame(function(start) {
            clearTimeout(timer);
            // Once the frame is drawn, not inside it.
            const channel = new MessageChannel();
            channel.port1.onmessage = function()
            {
                wake(start);
            };
            channel.port2.postMessage(0);
        });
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
    if (shownall && !changedrows(shown, screen, top, bottom))
        return; // paused, at a prompt or between paced steps, nothing to draw
    std::memcpy(shown[top], screen[top], sizeof shown[0] * (bottom - top));
    shownall = true;
    const uint8_t *from = shown[top];
    uint32_t *to = pixels[top];
    for (int i = 0; i < screenwidth * (bottom - top); i++)
        to[i] = canvascolour[from[i] & 15];
    webcanvasrows(pixels[top], top, bottom - top, screenwidth);
    presents++;
}

void presentall()
{
    shownall = false;
    turnat = emscripten_get_now() + turnmilliseconds;
    judgefrom = emscripten_get_now() + startup;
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
    double now = emscripten_get_now();
    bool drawing = webdrawing() != 0;
    if (drawing && now - presentedat > starved && now >= judgefrom)
        framesuntil = now + frameswhile;
    bool toframe = now < framesuntil && now >= lastframe + frameperiod - framelead;
    if (!drawing && (toframe || now >= framesuntil)) {
        present();
        presentedat = now;
    }
    if (toframe) {
        double start = webnextframe();
        lastframe = start > 0 ? start : emscripten_get_now();
    } else {
        webnextturn();
    }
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
