#include "editor.h"

// Positions and strengths are held at the ends of the 16-bit range rather
// than wrapped: a planet pushed past 32767 would come back at -32768.
static int16_t clampword(long v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

void editbegin(editor &e, const fieldimage &field)
{
    e.now.field = field;
    if (e.now.field.count < 0)
        e.now.field.count = 0;
    e.now.selected = editstart;
    e.undohead = e.undos = e.redos = 0;
}

// The state before a change, kept for its undo; a new change ends what
// could be redone.
static void remember(editor &e)
{
    if (e.undos == editundomost) {
        e.undohead = (e.undohead + 1) % editundomost;
        e.undos--;
    }
    e.undo[(e.undohead + e.undos) % editundomost] = e.now;
    e.undos++;
    e.redos = 0;
}

static const char *change(editor &e, bool step)
{
    if (step)
        remember(e);
    return nullptr;
}

const char *editadd(editor &e, int x, int y, int strength, bool step)
{
    fieldimage &f = e.now.field;
    if (f.count >= maxplanets)
        return "no 21st planet: a field holds at most 20";
    change(e, step);
    f.x[f.count] = clampword(x);
    f.y[f.count] = clampword(y);
    f.gm[f.count] = clampword(strength);
    e.now.selected = f.count++;
    return nullptr;
}

const char *editmoveto(editor &e, int x, int y, bool step)
{
    fieldimage &f = e.now.field;
    int i = e.now.selected;
    int16_t &px = i == editstart ? f.startx : f.x[i];
    int16_t &py = i == editstart ? f.starty : f.y[i];
    if (px == clampword(x) && py == clampword(y))
        return nullptr; // no change, nothing to undo
    change(e, step);
    px = clampword(x);
    py = clampword(y);
    return nullptr;
}

const char *editmoveby(editor &e, int dx, int dy)
{
    const fieldimage &f = e.now.field;
    int i = e.now.selected;
    long x = i == editstart ? f.startx : f.x[i];
    long y = i == editstart ? f.starty : f.y[i];
    return editmoveto(e, static_cast<int>(clampword(x + dx)), static_cast<int>(clampword(y + dy)));
}

const char *editremove(editor &e, bool step)
{
    fieldimage &f = e.now.field;
    int i = e.now.selected;
    if (i == editstart)
        return "the start point stays: every field has one";
    change(e, step);
    for (int k = i; k + 1 < f.count; k++) {
        f.x[k] = f.x[k + 1];
        f.y[k] = f.y[k + 1];
        f.gm[k] = f.gm[k + 1];
    }
    f.count--;
    // The planet that took its place, else the one before it.
    e.now.selected = i < f.count ? i : f.count > 0 ? f.count - 1 : editstart;
    return nullptr;
}

const char *editsetstrength(editor &e, int strength, bool step)
{
    int i = e.now.selected;
    if (i == editstart)
        return "the start point has no strength";
    if (e.now.field.gm[i] == clampword(strength))
        return nullptr;
    change(e, step);
    e.now.field.gm[i] = clampword(strength);
    return nullptr;
}

const char *editstrengthby(editor &e, int delta)
{
    int i = e.now.selected;
    if (i == editstart)
        return "the start point has no strength";
    // The size of the strength, its sign kept; 0 grows into a pull.
    long s = e.now.field.gm[i];
    long size = (s < 0 ? -s : s) + delta;
    if (size < 0)
        size = 0;
    return editsetstrength(e, static_cast<int>(s < 0 ? -size : size));
}

const char *editflip(editor &e)
{
    int i = e.now.selected;
    if (i == editstart)
        return "the start point has no strength";
    // -32768 has no opposite in 16 bits: it becomes the strongest pull.
    return editsetstrength(e, -static_cast<long>(e.now.field.gm[i]) > 32767 ? 32767 : -e.now.field.gm[i]);
}

void editselect(editor &e, int which)
{
    e.now.selected = which >= 0 && which < e.now.field.count ? which : editstart;
}

void editselectnext(editor &e)
{
    editselect(e, e.now.selected + 1 < e.now.field.count ? e.now.selected + 1 : editstart);
}

void editselectprevious(editor &e)
{
    editselect(e, e.now.selected == editstart ? e.now.field.count - 1 : e.now.selected - 1);
}

bool editundo(editor &e)
{
    if (e.undos == 0)
        return false;
    e.redo[e.redos++] = e.now;
    e.undos--;
    e.now = e.undo[(e.undohead + e.undos) % editundomost];
    return true;
}

bool editredo(editor &e)
{
    if (e.redos == 0)
        return false;
    int redos = e.redos - 1;
    remember(e);
    e.now = e.redo[redos];
    e.redos = redos;
    return true;
}

int editpick(const editor &e, int x, int y)
{
    const fieldimage &f = e.now.field;
    int best = editnothing;
    long bestreach = 0;
    // The start marker reaches 5 pixels; a planet its outline and 3 more,
    // and at least 5, so that a small one can be taken too.
    long dx = x - f.startx, dy = y - f.starty;
    if (dx * dx + dy * dy <= 25) {
        best = editstart;
        bestreach = dx * dx + dy * dy;
    }
    for (int i = 0; i < f.count; i++) {
        int r = f.gm[i] / 1000;
        long reach = (r < 0 ? -r : r) + 3;
        if (reach < 5)
            reach = 5;
        dx = x - f.x[i];
        dy = y - f.y[i];
        long d = dx * dx + dy * dy;
        if (d <= reach * reach && (best == editnothing || d < bestreach)) {
            best = i;
            bestreach = d;
        }
    }
    return best;
}
