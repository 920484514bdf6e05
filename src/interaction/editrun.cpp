#include "editrun.h"

#include <cstring>

#include "../display/console.h"
#include "../display/events.h"
#include "../display/flight.h"
#include "../display/flightlog.h"
#include "../display/graphics.h"
#include "../display/keyboard.h"
#include "../display/pointer.h"
#include "../editor/editdraw.h"
#include "../sim/field.h"
#include "../system/settings.h"
#include "../system/status.h"
#include "fieldfile.h"

namespace {

editor ed;
preview path;
uint8_t runscreen[screenheight][screenwidth]; // the run's picture, for Escape

// A drag of a planet or of the start marker by the pointer.
struct drag {
    bool on;
    bool moved; // its first move has made the change one undo takes back
} held;

// The title says how far the path has got; the page, whose status line is
// read out, hears the words of a change and of the whole path only.
void say()
{
    char words[300];
    editwords(ed, path, words, sizeof words);
    statusediting(words);
    if (previewdone(path) || path.steps <= previewfirst)
        eventediting(words);
}

void refuse(const char *why)
{
    conerror(why);
    statusnote(why);
}

// The load of a field's bytes that a fly is, on a cleared screen.
void fly(const uint8_t *bytes, long length)
{
    fieldimage image;
    char why[200];
    if (decodefield(bytes, length, &image, why, sizeof why) != nullptr)
        return;
    cleardevice();
    applyfield(image);
    statusplanets(planetcount);
}

bool onpicture(int x, int y)
{
    return x >= 0 && x < screenwidth && y >= 0 && y < screenheight;
}

// One pointer event; returns whether the field or the selection changed.
bool pointer(int code)
{
    int x = pointerx(code), y = pointery(code);
    switch (pointerkindof(code)) {
    case pointerpress:
    case pointerpush: {
        held.on = false;
        if (!onpicture(x, y))
            return false;
        int which = editpick(ed, x, y);
        if (which != editnothing) {
            editselect(ed, which);
            held = {true, false};
            return true;
        }
        int strength = pointerkindof(code) == pointerpush ? -newstrength : newstrength;
        if (const char *why = editadd(ed, x, y, strength)) {
            refuse(why);
            return false;
        }
        return true;
    }
    case pointermove:
        // Off the picture the planet waits where it was last seen.
        if (!held.on || !onpicture(x, y))
            return false;
        editmoveto(ed, x, y, !held.moved);
        held.moved = true;
        return true;
    case pointerrelease: {
        bool off = held.on && !onpicture(x, y) && ed.now.selected != editstart;
        bool moved = held.moved;
        held.on = false;
        if (off)
            editremove(ed, !moved); // dragged off the picture: gone
        return off;
    }
    case pointerwheelup:
    case pointerwheeldown: {
        int which = editpick(ed, x, y);
        if (which == editnothing || which == editstart)
            return false;
        editselect(ed, which);
        editstrengthby(ed, pointerkindof(code) == pointerwheelup ? 100 : -100);
        return true;
    }
    case pointerstrength: {
        if (ed.now.selected == editstart) {
            refuse("the start point has no strength");
            return false;
        }
        int s = ed.now.field.gm[ed.now.selected];
        editsetstrength(ed, s < 0 ? -100 * x : 100 * x);
        return true;
    }
    case pointeropen: return false;
    }
    return false;
}

// An attracting planet where the selection is.
const char *addhere()
{
    const fieldimage &f = ed.now.field;
    int i = ed.now.selected;
    return editadd(ed, i == editstart ? f.startx : f.x[i], i == editstart ? f.starty : f.y[i], newstrength);
}

// The keys without a character code, by their PC scan codes: the arrows
// move one pixel, and with Shift (or Ctrl) ten.
const char *extended(int scan)
{
    switch (scan) {
    case 72: return editmoveby(ed, 0, -1);
    case 80: return editmoveby(ed, 0, 1);
    case 75: return editmoveby(ed, -1, 0);
    case 77: return editmoveby(ed, 1, 0);
    case 141: return editmoveby(ed, 0, -10);
    case 145: return editmoveby(ed, 0, 10);
    case 115: return editmoveby(ed, -10, 0);
    case 116: return editmoveby(ed, 10, 0);
    case 82: return addhere();
    case 83: return editremove(ed);
    case 15: editselectprevious(ed); return nullptr;
    default: return nullptr;
    }
}

// One key; returns whether the editor is left, and how in *end.
bool key(int code, bool &changed, editend &end)
{
    const char *why = nullptr;
    changed = true;
    switch (code) {
    case 13: end = editflown; return true;
    case 27: end = editback; return true;
    case 9: editselectnext(ed); break;
    case 'f':
    case 'F': why = editflip(ed); break;
    case 'a':
    case 'A': why = addhere(); break;
    case '=': why = editstrengthby(ed, 100); break;
    case '+': why = editstrengthby(ed, 1000); break;
    case '-': why = editstrengthby(ed, -100); break;
    case '_': why = editstrengthby(ed, -1000); break;
    case 26: changed = editundo(ed); break;
    case 25: changed = editredo(ed); break;
    case 's':
    case 'S': {
        uint8_t bytes[fieldfilemost];
        savebytes(bytes, encodeimage(ed.now.field, bytes));
        changed = false;
        break;
    }
    case 0: {
        int scan = editorkey();
        if (scan == 0) { // no extended code: the end of input or of the program
            end = editquit;
            return true;
        }
        why = extended(scan);
        break;
    }
    default: changed = false; break;
    }
    if (why != nullptr) {
        refuse(why);
        changed = false;
    }
    return false;
}

} // namespace

bool editatstart()
{
    return settingnumber("SWINGBY_EDIT", 0, 0, 1) == 1 && !flightplaying();
}

editend editinrun()
{
    std::memcpy(runscreen, screen, sizeof runscreen);
    fieldimage field;
    takefield(field);
    editbegin(ed, field);
    held = {false, false};
    bool changed = true;
    editend end = editback;
    for (;;) {
        // Whatever came in while the last change was handled is handled
        // before the picture is drawn again: a drag draws once a frame.
        if (changed && !editorkeywaiting()) {
            editdrawchange(ed, path);
            say();
            presentscreen();
            changed = false;
        }
        while (!changed && !editorkeywaiting() && editdrawmore(ed, path, previewfirst)) {
            say();
            presentscreen();
        }
        int code = editorkey();
        bool now = false;
        if (ispointer(code)) {
            now = pointer(code);
        } else if (key(code, now, end)) {
            break;
        }
        changed = changed || now;
    }
    statusediting(nullptr);
    eventediting(nullptr);
    if (end == editback) {
        std::memcpy(screen, runscreen, sizeof screen);
        presentscreen();
    } else if (end == editflown) {
        uint8_t bytes[fieldfilemost];
        int length = encodeimage(ed.now.field, bytes);
        keyfromprogram(flykey);
        flightfieldread(bytes, length, nullptr);
        fly(bytes, length);
    }
    return end;
}

void flyreplayed()
{
    uint8_t bytes[fieldfilemost];
    long length;
    char why[200];
    if (flightfield(bytes, sizeof bytes, &length, why, sizeof why) && length >= 0)
        fly(bytes, length);
}
