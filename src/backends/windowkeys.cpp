#include "windowkeys.h"

#include <cstring>

#include "../display/backend.h"
#include "../display/keyring.h"

namespace {

const keysink *sink;

// PC scan codes of the keys that have no character.
int extendedcode(SDL_Scancode s)
{
    switch (s) {
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_KP_PERIOD: return 83;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_F11: return 133;
    case SDL_SCANCODE_F12: return 134;
    default:
        if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
            return 59 + (s - SDL_SCANCODE_F1);
        return -1;
    }
}

bool iskeypaddigit(SDL_Scancode s)
{
    return (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) || s == SDL_SCANCODE_KP_PERIOD;
}

// The text event of the press at i, which the X server sends right after
// its key event in the same batch; null for none.
const char *presstext(const SDL_Event *events, int n, int i)
{
    for (int j = i + 1; j < n; j++) {
        if (events[j].type == SDL_KEYDOWN)
            return nullptr;
        if (events[j].type == SDL_TEXTINPUT)
            return events[j].text.text;
    }
    return nullptr;
}

// Whether the keypad key typed its digit or point (Num Lock on).  SDL's
// idea of Num Lock can disagree with the server's; the text cannot.
bool keypadtyped(const SDL_Event *events, int n, int i)
{
    const char *t = presstext(events, n, i);
    return t != nullptr && t[0] != '\0' && t[1] == '\0' && std::strchr("0123456789.,", t[0]) != nullptr;
}

// The PC scan code that Alt gives with a letter (the key's own) or a digit
// of the main row (120 for 1 up to 129 for 0); 0 for other keys.  By the
// key's place, as the scan code is.
int altcode(SDL_Scancode s)
{
    static const unsigned char letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return letters[s - SDL_SCANCODE_A];
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0)
        return 120 + (s - SDL_SCANCODE_1);
    return 0;
}

// Whether text is what the key types itself (with Shift, whatever that
// is on the layout), so that it is the same press's text, not a later one.
bool ownstext(const SDL_Keysym &k, const char *text)
{
    if (text[0] == '\0' || text[1] != '\0')
        return false;
    char typed = text[0] >= 'A' && text[0] <= 'Z' ? static_cast<char>(text[0] - 'A' + 'a') : text[0];
    if (iskeypaddigit(k.scancode))
        return std::strchr("0123456789.,", typed) != nullptr;
    return (k.sym < 128 && typed == static_cast<char>(k.sym)) || (k.mod & KMOD_SHIFT) != 0;
}

// Whether a key with Alt is Alt's: its text, if any, is the key's own
// character.  AltGr, which some layouts report as the right Alt, types
// another ("@" on the key of "q") and stays typing.
bool altkey(const SDL_Keysym &k, const char *text)
{
    if ((k.mod & KMOD_ALT) == 0 || (k.mod & KMOD_CTRL) != 0 || altcode(k.scancode) == 0)
        return false;
    return text == nullptr || ownstext(k, text);
}

// The codes a PC console gives for Ctrl with a key that is no letter:
// Ctrl+Enter is a line feed, Ctrl+[ Escape, and so on up to Ctrl+6 and
// Ctrl+- (the keys of "^" and "_"); 0 for the others.
int ctrlcode(const SDL_Keysym &k)
{
    bool shift = (k.mod & KMOD_SHIFT) != 0;
    switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 10;
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    case SDLK_6: return shift ? 0 : 30;
    case SDLK_MINUS: return 31;
    case SDLK_SPACE: return 32;
    default: return 0;
    }
}

// The PC scan codes of Ctrl with the cursor keys and with the keypad's
// keys, Num Lock on or off; -1 for other keys.
int ctrlextended(SDL_Scancode s)
{
    switch (s) {
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_KP_7: return 119;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_KP_8: return 141;
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_KP_9: return 132;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_KP_4: return 115;
    case SDL_SCANCODE_KP_5: return 143;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_KP_6: return 116;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_KP_1: return 117;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_2: return 145;
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_KP_3: return 118;
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_KP_0: return 146;
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_KP_PERIOD: return 147;
    default: return -1;
    }
}

// Ctrl with a key, as a PC console gives it; false for the keys whose codes
// do not change with Ctrl (Escape, Tab, the function keys).  Ctrl with a
// key of the main rows that has no code of its own (1, 3 to 5, 7 to 0,
// = ; ' , . and the digits with Shift) gives nothing, not its character.
bool ctrlkey(const SDL_Keysym &k)
{
    if (k.sym >= SDLK_a && k.sym <= SDLK_z) {
        sink->character(k.sym - SDLK_a + 1);
        return true;
    }
    if (int code = ctrlcode(k)) {
        sink->character(code);
        return true;
    }
    if (k.sym == SDLK_2 && (k.mod & KMOD_SHIFT) == 0) {
        sink->extended(3); // the NUL character, as a PC gives it
        return true;
    }
    int scan = ctrlextended(k.scancode);
    if (scan >= 0) {
        sink->extended(scan);
        return true;
    }
    return k.sym >= 32 && k.sym < 127;
}

// Returns whether the key's own text event, right after it, is to be let
// go: its code is given already (Ctrl+- has given 31, and the server may
// still send "-"), or it has none (Alt+1 is not 1).
bool keydown(const SDL_Event *events, int n, int i)
{
    const SDL_Keysym &k = events[i].key.keysym;
    if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
        sink->fullscreen();
        return true;
    }
    if (altkey(k, presstext(events, n, i))) {
        sink->extended(altcode(k.scancode));
        return true;
    }
    if ((k.mod & KMOD_CTRL) && ctrlkey(k))
        return true;
    switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: sink->character(13); return false;
    case SDLK_ESCAPE: sink->character(27); return false;
    case SDLK_TAB:
        // Shift+Tab is 0 and 15, as a PC gives it.
        if (k.mod & KMOD_SHIFT)
            sink->extended(15);
        else
            sink->character(9);
        return false;
    case SDLK_BACKSPACE: sink->character(8); return false;
    default: break;
    }
    if (iskeypaddigit(k.scancode) && keypadtyped(events, n, i))
        return false; // its text event gives the digit
    int scan = extendedcode(k.scancode);
    // Shift with an arrow gives Ctrl's code (the editor's step of ten); in
    // a run every such key ends it at its first code 0 all the same.
    bool arrow = k.scancode == SDL_SCANCODE_UP || k.scancode == SDL_SCANCODE_DOWN ||
                 k.scancode == SDL_SCANCODE_LEFT || k.scancode == SDL_SCANCODE_RIGHT;
    if (arrow && (k.mod & KMOD_SHIFT))
        scan = ctrlextended(k.scancode);
    if (scan >= 0)
        sink->extended(scan);
    // Everything else with a character comes as text; modifiers alone and
    // keys a PC keyboard did not have (Pause, Print Screen, the Super
    // keys, media keys) yield nothing.
    return false;
}

// Typed text arrives as UTF-8; the console has Latin-1 codes.
void textinput(const char *text)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s != 0) {
        long code = utf8next(s);
        if (code >= 32 && code <= 255 && code != 127)
            sink->character(static_cast<int>(code));
    }
}

} // namespace

bool translatekeys(const SDL_Event *events, int n, const keysink &to)
{
    sink = &to;
    bool keys = false;
    const SDL_Keysym *given = nullptr; // the last key, which has given its text already
    for (int i = 0; i < n; i++) {
        switch (events[i].type) {
        case SDL_QUIT:
            quitrequested.store(1);
            keys = true;
            break;
        case SDL_KEYDOWN:
            given = keydown(events, n, i) ? &events[i].key.keysym : nullptr;
            keys = true;
            break;
        case SDL_TEXTINPUT:
            // The text of a press comes right after its key event.
            if (given == nullptr || !ownstext(*given, events[i].text.text))
                textinput(events[i].text.text);
            given = nullptr;
            keys = true;
            break;
        default: given = nullptr; break;
        }
    }
    return keys;
}
