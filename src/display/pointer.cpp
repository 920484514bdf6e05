/*
 * Packs a pointer event into one int and unpacks it again, and passes the editor's reads and
 * redraws to the active display, if one is up.
 */
#include "pointer.h"

#include "backend.h"

static int held(int v)
{
    return v < -2048 ? -2048 : v > 2047 ? 2047 : v;
}

int pointercode(pointerkind kind, int x, int y)
{
    // The offset of 2048 maps each held coordinate to 0..4095, twelve bits, so neither spills into
    // the next field.
    return pointerbase | (static_cast<int>(kind) << 24) | ((held(x) + 2048) << 12) | (held(y) + 2048);
}

bool ispointer(int code)
{
    return code >= pointerbase;
}

pointerkind pointerkindof(int code)
{
    return static_cast<pointerkind>((code >> 24) & 15);
}

int pointerx(int code)
{
    return ((code >> 12) & 4095) - 2048;
}

int pointery(int code)
{
    return (code & 4095) - 2048;
}

int editorkey()
{
    return active != nullptr ? active->readkey() : 0;
}

bool editorkeywaiting()
{
    return active != nullptr && stepsuntilkey == keysanytime && active->keywaiting() != 0;
}

void presentscreen()
{
    if (active != nullptr && active->show != nullptr)
        active->show();
}
