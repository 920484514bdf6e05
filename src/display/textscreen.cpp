#include "textscreen.h"

#include "backend.h"
#include "console.h"
#include "font.h"
#include "keyring.h"

constexpr int textcolumns = screenwidth / 8;
constexpr int textrows = screenheight / 16;
constexpr int textcolour = 15;

static int cursorcolumn;
static int cursorrow;

void textcursorhome()
{
    cursorcolumn = 0;
    cursorrow = 0;
}

textcursor textcursornow()
{
    return {cursorcolumn, cursorrow};
}

bool textcursorfits(textcursor at)
{
    return at.column >= 0 && at.column < textcolumns && at.row >= 0 && at.row < textrows;
}

void textcursorresume(textcursor at)
{
    cursorcolumn = at.column;
    cursorrow = at.row;
}

// Each character cell is drawn whole, background included, so text stays
// readable over trails.
static void drawcell(int column, int row, unsigned char code)
{
    const uint8_t *glyph = consolefont[code];
    for (int gy = 0; gy < 16; gy++)
        for (int gx = 0; gx < 8; gx++)
            screen[row * 16 + gy][column * 8 + gx] = (glyph[gy] & (0x80 >> gx)) ? textcolour : 0;
}

static void newline()
{
    cursorcolumn = 0;
    cursorrow = (cursorrow + 1) % textrows;
}

static void putcode(unsigned char code)
{
    if (code == '\n') {
        newline();
        return;
    }
    drawcell(cursorcolumn, cursorrow, code);
    if (++cursorcolumn == textcolumns)
        newline();
}

static void backspace()
{
    if (cursorcolumn > 0) {
        cursorcolumn--;
    } else {
        cursorcolumn = textcolumns - 1;
        cursorrow = (cursorrow + textrows - 1) % textrows;
    }
    drawcell(cursorcolumn, cursorrow, ' ');
}

// Text comes as UTF-8; what Latin-1 cannot show is drawn as '?'.
void textwrite(const char *text)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s != 0) {
        long code = utf8next(s);
        putcode(static_cast<unsigned char>(code >= 0 && code <= 0xFF ? code : '?'));
    }
}

// The underscore cursor shows where the next character goes; it is not
// text and goes away when the line ends.
static void showcursor(bool on)
{
    drawcell(cursorcolumn, cursorrow, on ? '_' : ' ');
}

int textreadline(char *buf, int size, int (*nextkey)(), void (*show)())
{
    // What was typed, as Latin-1 codes, and its length in UTF-8: a key
    // that would not fit in buf is refused, so what the screen shows is
    // the name the line gives (and what a flight keeps of it).
    static unsigned char typed[1024];
    int length = 0;
    int bytes = 0;
    int result = lineended;
    showcursor(true);
    show();
    for (;;) {
        int key = nextkey();
        if (key < 0)
            break;
        if (key == 0) {
            if (nextkey() < 0) // the scan code of a key without a character
                break;
            continue;
        }
        if (key > 255) // the pointer, which a typed line does not take
            continue;
        showcursor(false);
        if (key == 13) {
            result = 0;
            break;
        }
        if (key == 8 && length > 0) {
            bytes -= typed[--length] < 0x80 ? 1 : 2;
            backspace();
        } else if (key == 27) {
            for (; length > 0; length--)
                backspace();
            bytes = 0;
        } else if (key >= 32 && key != 127 && bytes + (key < 0x80 ? 1 : 2) <= size - 1 &&
                   length < static_cast<int>(sizeof typed)) {
            typed[length++] = static_cast<unsigned char>(key);
            bytes += key < 0x80 ? 1 : 2;
            putcode(static_cast<unsigned char>(key));
        }
        showcursor(true);
        show();
    }
    showcursor(false);
    // Input that ended takes what was typed with it: no load comes of it,
    // and a replay, which has no line, draws none.
    if (result != 0)
        for (; length > 0; length--)
            backspace();
    newline();
    show();
    if (result != 0)
        return result;

    int out = 0;
    for (int i = 0; i < length; i++) {
        unsigned char c = typed[i];
        if (c < 0x80) {
            buf[out++] = static_cast<char>(c);
        } else {
            buf[out++] = static_cast<char>(0xC0 | (c >> 6));
            buf[out++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    buf[out] = '\0';
    return out;
}
