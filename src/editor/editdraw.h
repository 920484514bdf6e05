// The editor's picture on the screen: the path traced so far, the field
// over it as drawfield draws it, the start point's marker and the mark of
// the selection, in the program's colours.
#pragma once

#include "editor.h"
#include "preview.h"

constexpr int startmarkercolour = 15; // white
constexpr int selectioncolour = 14;   // yellow

// After a change: the screen cleared and the path started again, its
// first previewfirst steps traced.
void editdrawchange(const editor &e, preview &p);

// Traces up to most more steps of the path; false when none was left.
bool editdrawmore(const editor &e, preview &p, long long most);

// The selection's words, for the title and the status line: "planet 3 of
// 7, pushing, strength 4,200, at 312, 140; the path escapes after 8,311
// steps".
void editwords(const editor &e, const preview &p, char *out, int size);
