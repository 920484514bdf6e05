/*
 * Draws the editor's picture and puts its state into words. After a change editdrawchange clears
 * the screen and restarts the path in p; editdrawmore then carries that same path on in slices
 * until it returns false. Both draw the field and markers after the path, so these lie on top. The
 * words count the steps traced so far.
 */
#include "editdraw.h"

#include <cstdio>

#include "../display/graphics.h"

// A cross with its middle left open, where the path's first pixel goes.
static void drawstart(int x, int y)
{
    for (int d = 2; d <= 4; d++) {
        putpixel(x - d, y, startmarkercolour);
        putpixel(x + d, y, startmarkercolour);
        putpixel(x, y - d, startmarkercolour);
        putpixel(x, y + d, startmarkercolour);
    }
}

// The four corners of a square around the selection, clear of its outline.
static void drawselection(int x, int y, int half)
{
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sy = -1; sy <= 1; sy += 2) {
            int cx = x + sx * half, cy = y + sy * half;
            for (int d = 0; d < 3; d++) {
                // Both strokes run from the corner back towards the centre, so the marks stay
                // within half of it.
                putpixel(cx - sx * d, cy, selectioncolour);
                putpixel(cx, cy - sy * d, selectioncolour);
            }
        }
    }
}

static void drawmarks(const editor &e)
{
    const fieldimage &f = e.now.field;
    drawfieldof(f);
    drawstart(f.startx, f.starty);
    int i = e.now.selected;
    if (i == editstart) {
        drawselection(f.startx, f.starty, 7);
    } else {
        // The square grows with strength, whatever its sign: -4200 gives r = -4 and a half side of
        // 8.
        int r = f.gm[i] / 1000;
        drawselection(f.x[i], f.y[i], (r < 0 ? -r : r) + 4);
    }
}

void editdrawchange(const editor &e, preview &p)
{
    cleardevice();
    previewstart(p, e.now.field);
    previewmore(p, e.now.field, previewfirst);
    drawmarks(e);
}

bool editdrawmore(const editor &e, preview &p, long long most)
{
    if (previewdone(p))
        return false;
    previewmore(p, e.now.field, most);
    // The new steps may have crossed the planets or markers, so these are drawn again.
    drawmarks(e);
    return true;
}

// 4200 as "4,200".
static void grouped(long v, char *out, int size)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", v < 0 ? -v : v);
    int n = 0, len = 0;
    while (digits[len] != '\0')
        len++;
    if (v < 0 && n < size - 1)
        out[n++] = '-';
    for (int k = 0; k < len && n < size - 1; k++) {
        // A comma goes in where a multiple of three digits remains: for 4200, at k = 1 with three
        // left. Output too long for out is cut short.
        if (k > 0 && (len - k) % 3 == 0 && n < size - 1)
            out[n++] = ',';
        if (n < size - 1)
            out[n++] = digits[k];
    }
    out[n] = '\0';
}

void editwords(const editor &e, const preview &p, char *out, int size)
{
    const fieldimage &f = e.now.field;
    char what[120];
    int i = e.now.selected;
    if (i == editstart) {
        std::snprintf(what, sizeof what, "the start point of %d planet%s, at %d, %d", f.count,
                      f.count == 1 ? "" : "s", f.startx, f.starty);
    } else {
        char strength[24];
        // The sign is dropped here because pulling or pushing already tells it.
        grouped(f.gm[i] < 0 ? -static_cast<long>(f.gm[i]) : f.gm[i], strength, sizeof strength);
        const char *how = f.gm[i] > 0 ? "pulling" : f.gm[i] < 0 ? "pushing" : "neither pulling nor pushing";
        std::snprintf(what, sizeof what, "planet %d of %d, %s, strength %s, at %d, %d", i + 1, f.count, how,
                      strength, f.x[i], f.y[i]);
    }
    char steps[24];
    grouped(static_cast<long>(p.steps), steps, sizeof steps);
    // An escape is tested first, so a path that has escaped is never described as staying.
    if (p.escaped)
        std::snprintf(out, size, "%s; the path escapes after %s steps", what, steps);
    else if (previewdone(p))
        std::snprintf(out, size, "%s; the path stays for all %s steps shown", what, steps);
    else
        std::snprintf(out, size, "%s; the path so far: %s steps", what, steps);
}
