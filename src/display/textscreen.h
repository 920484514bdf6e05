// Console text drawn on the graphics screen, for the backends with a screen
// the user looks at.
#pragma once

// The cursor back to the top left, as a cleared screen has it.
void textcursorhome();

// Where the next character goes, for a checkpoint, and put back.
struct textcursor {
    int column, row;
};
textcursor textcursornow();
void textcursorresume(textcursor at);
bool textcursorfits(textcursor at);

// Draws text at the cursor; "\n" goes to the start of the next line, and
// below the last line the console starts again at the top.
void textwrite(const char *text);

// Reads a line with echo and editing from nextkey, which yields getch codes
// or -1 once input has ended; show is called after every change so the
// user sees it.  Returns as conreadline does.
int textreadline(char *buf, int size, int (*nextkey)(), void (*show)());
