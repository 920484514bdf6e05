// The field editor: the field and start point being made by hand, the
// selection, and the undo and redo of every change.
//
// The editor works on a copy of the field, never on the one in force; the
// run's field changes only when the editor flies, by a load of the copy's
// bytes.  The start point is selected like a planet: the selection is a
// planet's index, or editstart for the start point.
#pragma once

#include "../sim/field.h"

constexpr int editstart = -1;
constexpr int newstrength = 5000; // radius 5: an outline that shows
constexpr int editundomost = 100;

struct editstate {
    fieldimage field;
    int selected; // a planet's index, or editstart
};

// The editor's state, its undo and its redo.
struct editor {
    editstate now;
    editstate undo[editundomost]; // a ring: the oldest goes first when full
    int undohead, undos;
    editstate redo[editundomost];
    int redos;
};

// Starts editing a field (a count below 0 is taken as 0, none above 20
// comes), the start point selected, with nothing to undo.
void editbegin(editor &e, const fieldimage &field);

// The operations.  Each is a change that one undo takes back, or, where
// step is false, a part of the change before it (a drag's later moves).
// A refused one changes nothing and returns why; the others return null.
const char *editadd(editor &e, int x, int y, int strength, bool step = true);
const char *editmoveto(editor &e, int x, int y, bool step = true);
const char *editmoveby(editor &e, int dx, int dy);
const char *editremove(editor &e, bool step = true);
const char *editsetstrength(editor &e, int strength, bool step = true);
const char *editstrengthby(editor &e, int delta); // the size; the sign stays
const char *editflip(editor &e);

// The selection: the next and the previous in the order start point,
// planet 1, planet 2, ..., back to the start point.  No change to undo.
void editselectnext(editor &e);
void editselectprevious(editor &e);
void editselect(editor &e, int which);

// False when there is nothing to undo (or redo).
bool editundo(editor &e);
bool editredo(editor &e);

// What lies under the point: the start marker or a planet (the nearest
// whose centre or outline is within reach), or -2 for nothing.
constexpr int editnothing = -2;
int editpick(const editor &e, int x, int y);
