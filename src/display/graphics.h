// The graphics screen: 640 x 480 pixels in the 16 EGA colours.
//
// The screen is a byte per pixel holding a colour index 0..15.  Everything
// that falls off the screen is clipped without complaint.  Drawing before the
// display has started (or after it failed to start) ends the program with
// the classic message and exit status 255.
#pragma once

#include <cstdint>

constexpr int screenwidth = 640;
constexpr int screenheight = 480;

// The screen in memory, row by row; only the program's thread touches it.
extern uint8_t screen[screenheight][screenwidth];

// The built-in EGA/VGA driver, registered before initgraph so that no driver
// file is loaded; the only driver there is.
void EGAVGA_driver();
int registerbgidriver(void (*driver)());

// Starts the display: driver 9 (VGA) in mode 2 (640 x 480, 16 colours).
// The backend is chosen here, once, from the build's table of backends
// (SWINGBY_VIDEO names one).  Nothing else is reported: if the display cannot start, the first
// later drawing operation says so and ends the program.
void initgraph(short *graphdriver, short *graphmode, const char *path);

void setcolor(int c);               // colour for circles: low four bits
int getcolor();                     // the colour setcolor set
void putpixel(int x, int y, int c); // low four bits of c at (x, y)
void circle(int x, int y, int r);   // outline in the drawing colour
void cleardevice();                 // the whole screen to colour 0
int getpixel(int x, int y);         // colour at (x, y); 0 off the screen

// putpixel without its check that the display is up, inline, for callers
// that make it once (requiredisplay) before many pixels: the trail pixels
// of a run of steps, and the points of a circle.
void requiredisplay();
inline void plotpixel(int x, int y, int c)
{
    if (static_cast<unsigned>(x) < screenwidth && static_cast<unsigned>(y) < screenheight)
        screen[y][x] = static_cast<uint8_t>(c & 15);
}

// Shuts the display down.
void closegraph();
void restorecrtmode();
