// The pointer (mouse and touch) and the editor's input, as the program
// sees them.
//
// A backend hands a pointer event over in the queue of its keys, in the
// order things happened, as a code above every key code: the kind, and the
// point on the 640 x 480 screen it maps to (which may lie off the screen,
// while a drag goes on beyond the picture).  A run key is 0..255, so the
// command table never sees one; the run loop opens the editor on a press.
#pragma once

constexpr int pointerbase = 1 << 28;

enum pointerkind {
    pointerpress,   // the main button (or a tap): at (x, y)
    pointerpush,    // the other button: a planet that pushes
    pointermove,    // moved with a button held
    pointerrelease, // the button let go
    pointerwheelup, // a notch of the wheel, away from the user
    pointerwheeldown,
    pointeropen,     // a button that opens the editor, anywhere
    pointerstrength, // the selected planet's strength set to x hundred, its sign kept
};

// Coordinates from -2048 to 2047 keep their value; farther ones are held
// at those limits, far off the picture either way.
int pointercode(pointerkind kind, int x, int y);
bool ispointer(int code);
pointerkind pointerkindof(int code);
int pointerx(int code);
int pointery(int code);

// Keys and pointer events read outside the run, by the editor: no step is
// taken meanwhile, nothing goes into the flight, and the display's step
// budget for its keys does not apply.  Waits for one.
int editorkey();

// Whether one is waiting now, where a person gives them (the window, the
// page); where they are a script (headless), never, so that whatever is
// drawn between two of them is drawn whole.
bool editorkeywaiting();

// The screen put before the user now, where a display shows one.
void presentscreen();
