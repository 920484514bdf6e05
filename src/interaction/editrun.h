// The editor in the run: opened by a press of the pointer on the picture
// (or at the start, SWINGBY_EDIT=1), it takes the keys and the pointer
// until it is left.  No step is taken meanwhile.
#pragma once

enum editend {
    editback,  // Escape: the run's screen as it was, and the run goes on
    editflown, // Enter: the edited field loaded, recorded as a fly
    editquit,  // the end of input, or the program is to end
};

// SWINGBY_EDIT=1: the run starts in the editor.
bool editatstart();

// Opens the editor on the field in force and runs it until it is left.
editend editinrun();

// A fly read from the flight played: the load of the field it holds.
void flyreplayed();
