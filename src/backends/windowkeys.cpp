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

// Whether the text event that follows a key press in the same batch (the
// X server sends both for one press) is the keypad's digit or point.  SDL's
// idea of Num Lock can disagree with the server's; the text cannot.
bool keypadtyped(const SDL_Event *events, int n, int i)
{
    for (int j = i + 1; j < n; j++) {
        if (events[j].type == SDL_KEYDOWN)
            return false;
        if (events[j].type == SDL_TEXTINPUT) {
            const char *t = events[j].text.text;
            return t[0] != '\0' && t[1] == '\0' && std::strchr("0123456789.,", t[0]) != nullptr;
        }
    }
    return false;
}

// The codes a PC console gives for Ctrl with a key that is no letter:
// Ctrl+Enter is a line feed, Ctrl+[ Escape, and so on up to Ctrl+- (the
// key of "_"); 0 for the others.
int ctrlcode(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 10;
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    case SDLK_6: return 30;
    case SDLK_MINUS: return 31;
    default: return 0;
    }
}

// Returns the character that the key's own text event, right after it,
// would type again, and is not to count (Ctrl+- has given 31, and the
// server may still send "-"); 0 for none.
int keydown(const SDL_Event *events, int n, int i)
{
    const SDL_Keysym &k = events[i].key.keysym;
    if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
        sink->fullscreen();
        return 0;
    }
    if ((k.mod & KMOD_CTRL) && ctrlcode(k.sym) != 0) {
        sink->character(ctrlcode(k.sym));
        return k.sym < 128 ? static_cast<int>(k.sym) : 0;
    }
    switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: sink->character(13); return 0;
    case SDLK_ESCAPE: sink->character(27); return 0;
    case SDLK_TAB: sink->character(9); return 0;
    case SDLK_BACKSPACE: sink->character(8); return 0;
    default: break;
    }
    if ((k.mod & KMOD_CTRL) && k.sym >= SDLK_a && k.sym <= SDLK_z) {
        sink->character(k.sym - SDLK_a + 1);
        return 0;
    }
    if (iskeypaddigit(k.scancode) && keypadtyped(events, n, i))
        return 0; // its text event gives the digit
    int scan = extendedcode(k.scancode);
    if (scan >= 0)
        sink->extended(scan);
    // Everything else with a character comes as text; modifiers alone and
    // keys a PC keyboard did not have (Pause, Print Screen, the Super
    // keys, media keys) yield nothing.
    return 0;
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
    int given = 0; // the text the last key has given already
    for (int i = 0; i < n; i++) {
        switch (events[i].type) {
        case SDL_QUIT:
            quitrequested.store(1);
            keys = true;
            break;
        case SDL_KEYDOWN:
            given = keydown(events, n, i);
            keys = true;
            break;
        case SDL_TEXTINPUT:
            // The text of a press comes right after its key event.
            if (given == 0 || events[i].text.text[0] != given || events[i].text.text[1] != '\0')
                textinput(events[i].text.text);
            given = 0;
            keys = true;
            break;
        default: given = 0; break;
        }
    }
    return keys;
}
