// The window backend in this process, on SDL's dummy video driver, fed with
// SDL events as the presenter thread would get them from the X server.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "backends/windowdress.h"
#include "display/backend.h"
#include "display/console.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "interaction/commands.h"
#include "interaction/fieldfile.h"
#include "support.h"
#include "system/status.h"

namespace {

SDL_Event keydown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text(const char *t)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, t, sizeof e.text.text - 1);
    return e;
}

// All of the events go into SDL's queue at once, as one press reaches it.
void push(std::vector<SDL_Event> events)
{
    ASSERT_EQ(SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_ADDEVENT, 0, 0),
              static_cast<int>(events.size()));
}

bool waitforkey()
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!kbhit()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The codes one batch of events yields: everything read before a marker
// that follows in a batch of its own.
std::vector<int> codesof(const std::vector<SDL_Event> &events)
{
    push(events);
    push({keydown(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_LSHIFT), text("~")});
    std::vector<int> codes;
    for (;;) {
        if (!waitforkey())
            return {-1};
        int c = getch();
        if (c == '~')
            return codes;
        codes.push_back(c);
    }
}

struct Window : testing::Test {
    void SetUp() override
    {
        setenv("SWINGBY_VIDEO", "window", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SWINGBY_SCALE", "1", 1);
        short driver = 9, mode = 2;
        registerbgidriver(EGAVGA_driver);
        initgraph(&driver, &mode, "");
        ASSERT_NE(active, nullptr) << "the dummy driver, asked for by name, is a display";
    }
    void TearDown() override
    {
        closegraph();
    }
};

} // namespace

TEST_F(Window, KeysAsAPcConsoleGivesThem)
{
    struct {
        const char *what;
        std::vector<SDL_Event> events;
        std::vector<int> codes;
    } cases[] = {
        {"6 typed", {keydown(SDL_SCANCODE_6, SDLK_6), text("6")}, {54}},
        {"shifted A", {keydown(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), text("A")}, {65}},
        {"space", {keydown(SDL_SCANCODE_SPACE, SDLK_SPACE), text(" ")}, {32}},
        {"keypad 6, Num Lock on", {keydown(SDL_SCANCODE_KP_6, SDLK_KP_6), text("6")}, {54}},
        {"keypad 6, Num Lock off", {keydown(SDL_SCANCODE_KP_6, SDLK_KP_6)}, {0, 77}},
        {"keypad 6 off, then a",
         {keydown(SDL_SCANCODE_KP_6, SDLK_KP_6), keydown(SDL_SCANCODE_A, SDLK_a), text("a")},
         {0, 77, 97}},
        {"keypad 5, Num Lock off", {keydown(SDL_SCANCODE_KP_5, SDLK_KP_5)}, {0, 76}},
        {"keypad point, Num Lock off", {keydown(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD)}, {0, 83}},
        {"keypad 0, Num Lock off", {keydown(SDL_SCANCODE_KP_0, SDLK_KP_0)}, {0, 82}},
        {"up", {keydown(SDL_SCANCODE_UP, SDLK_UP)}, {0, 72}},
        {"down", {keydown(SDL_SCANCODE_DOWN, SDLK_DOWN)}, {0, 80}},
        {"left", {keydown(SDL_SCANCODE_LEFT, SDLK_LEFT)}, {0, 75}},
        {"right", {keydown(SDL_SCANCODE_RIGHT, SDLK_RIGHT)}, {0, 77}},
        {"home", {keydown(SDL_SCANCODE_HOME, SDLK_HOME)}, {0, 71}},
        {"end", {keydown(SDL_SCANCODE_END, SDLK_END)}, {0, 79}},
        {"page up", {keydown(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP)}, {0, 73}},
        {"page down", {keydown(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN)}, {0, 81}},
        {"insert", {keydown(SDL_SCANCODE_INSERT, SDLK_INSERT)}, {0, 82}},
        {"delete", {keydown(SDL_SCANCODE_DELETE, SDLK_DELETE)}, {0, 83}},
        {"F1", {keydown(SDL_SCANCODE_F1, SDLK_F1)}, {0, 59}},
        {"F10", {keydown(SDL_SCANCODE_F10, SDLK_F10)}, {0, 68}},
        {"F11", {keydown(SDL_SCANCODE_F11, SDLK_F11)}, {0, 133}},
        {"F12", {keydown(SDL_SCANCODE_F12, SDLK_F12)}, {0, 134}},
        {"Enter", {keydown(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {13}},
        {"keypad Enter", {keydown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {13}},
        {"Escape", {keydown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {27}},
        {"Tab", {keydown(SDL_SCANCODE_TAB, SDLK_TAB)}, {9}},
        {"Shift+Tab, as a PC gives it", {keydown(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT)}, {0, 15}},
        {"Shift+up: the editor's ten, Ctrl's code", {keydown(SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT)}, {0, 141}},
        {"Shift+left", {keydown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RSHIFT)}, {0, 115}},
        {"Backspace", {keydown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {8}},
        {"Ctrl+A", {keydown(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL)}, {1}},
        {"Ctrl+Z", {keydown(SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL)}, {26}},
        {"Ctrl+Enter", {keydown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL)}, {10}},
        {"Ctrl+[", {keydown(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL)}, {27}},
        {"Ctrl+\\", {keydown(SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LCTRL)}, {28}},
        {"Ctrl+]", {keydown(SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_RCTRL)}, {29}},
        {"Ctrl+6", {keydown(SDL_SCANCODE_6, SDLK_6, KMOD_LCTRL)}, {30}},
        {"Ctrl+- and the text the server sends",
         {keydown(SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LCTRL), text("-")},
         {31}},
        {"Ctrl+Shift+- (Ctrl+_)", {keydown(SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LCTRL | KMOD_LSHIFT)}, {31}},
        {"Ctrl+2 (Ctrl+@)", {keydown(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL)}, {0, 3}},
        {"Ctrl+Space", {keydown(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_RCTRL)}, {32}},
        // Ctrl with the other digits and marks of the main rows gives no
        // code, and the character the server may send along does not count.
        {"Ctrl+1 and its text", {keydown(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), text("1")}, {}},
        {"Ctrl+9 and its text", {keydown(SDL_SCANCODE_9, SDLK_9, KMOD_LCTRL), text("9")}, {}},
        {"Ctrl+0", {keydown(SDL_SCANCODE_0, SDLK_0, KMOD_LCTRL), text("0")}, {}},
        {"Ctrl+3", {keydown(SDL_SCANCODE_3, SDLK_3, KMOD_LCTRL)}, {}},
        {"Ctrl+=", {keydown(SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LCTRL), text("=")}, {}},
        {"Ctrl+;", {keydown(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LCTRL), text(";")}, {}},
        {"Ctrl+'", {keydown(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_LCTRL), text("'")}, {}},
        {"Ctrl+,", {keydown(SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LCTRL), text(",")}, {}},
        {"Ctrl+.", {keydown(SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_LCTRL), text(".")}, {}},
        {"Ctrl+Shift+1", {keydown(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL | KMOD_LSHIFT), text("!")}, {}},
        {"Ctrl+Shift+2", {keydown(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL | KMOD_LSHIFT), text("@")}, {}},
        {"Ctrl+Shift+6", {keydown(SDL_SCANCODE_6, SDLK_6, KMOD_LCTRL | KMOD_LSHIFT), text("^")}, {}},
        // Ctrl with the keypad's digits, Num Lock on or off, and with the
        // cursor keys: the PC's extended codes.
        {"Ctrl+keypad 7, Num Lock on", {keydown(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LCTRL), text("7")}, {0, 119}},
        {"Ctrl+keypad 6, Num Lock on", {keydown(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LCTRL), text("6")}, {0, 116}},
        {"Ctrl+keypad 5, Num Lock on", {keydown(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_LCTRL), text("5")}, {0, 143}},
        {"Ctrl+keypad 1, Num Lock off", {keydown(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LCTRL)}, {0, 117}},
        {"Ctrl+keypad point", {keydown(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_LCTRL), text(".")}, {0, 147}},
        {"Ctrl+up", {keydown(SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL)}, {0, 141}},
        {"Ctrl+page down", {keydown(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_RCTRL)}, {0, 118}},
        // Alt with a letter gives 0 and its scan code, with a digit 0 and
        // 120 to 129: Alt+S is no save and Alt+1 no steering.
        {"Alt+S and its text", {keydown(SDL_SCANCODE_S, SDLK_s, KMOD_LALT), text("s")}, {0, 31}},
        {"Alt+Shift+S", {keydown(SDL_SCANCODE_S, SDLK_s, KMOD_LALT | KMOD_LSHIFT), text("S")}, {0, 31}},
        {"Alt+Q", {keydown(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT)}, {0, 16}},
        {"Alt+M", {keydown(SDL_SCANCODE_M, SDLK_m, KMOD_LALT), text("m")}, {0, 50}},
        {"Alt+1", {keydown(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), text("1")}, {0, 120}},
        {"Alt+9", {keydown(SDL_SCANCODE_9, SDLK_9, KMOD_LALT), text("9")}, {0, 128}},
        {"Alt+0", {keydown(SDL_SCANCODE_0, SDLK_0, KMOD_LALT), text("0")}, {0, 129}},
        {"AltGr+Q typing @ stays typing", {keydown(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), text("@")}, {64}},
        {"Pause", {keydown(SDL_SCANCODE_PAUSE, SDLK_PAUSE)}, {}},
        {"Print Screen", {keydown(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN)}, {}},
        {"Shift alone", {keydown(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
        {"Ctrl alone", {keydown(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL)}, {}},
        {"Alt alone", {keydown(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)}, {}},
        {"Super alone", {keydown(SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI)}, {}},
        {"Num Lock", {keydown(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR)}, {}},
        {"Caps Lock", {keydown(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK)}, {}},
        {"Latin-1 text", {text("\xc3\xa9")}, {233}},
        {"text beyond Latin-1", {text("\xe2\x82\xac")}, {}},
        {"two characters", {text("ab")}, {97, 98}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codesof(c.events), c.codes) << c.what;
}

TEST_F(Window, AltEnterIsTheWindowsOwn)
{
    EXPECT_EQ(codesof({keydown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}), std::vector<int>{});
    EXPECT_EQ(codesof({keydown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}), std::vector<int>{});
}

TEST_F(Window, TypedAheadKeysComeInOrder)
{
    std::vector<SDL_Event> events;
    const char *word = "swingby 1234";
    for (const char *p = word; *p != 0; p++) {
        char one[2] = {*p, 0};
        events.push_back(text(one));
    }
    events.push_back(text("~"));
    push(events);
    ASSERT_TRUE(waitforkey());
    // Once they are in, each is waiting right after the one before it is
    // read: the run loop takes no step between typed-ahead keys.
    std::string got;
    for (int c = getch(); c != '~'; c = getch()) {
        got += static_cast<char>(c);
        ASSERT_TRUE(kbhit()) << "after " << got;
    }
    EXPECT_EQ(got, word);
}

TEST_F(Window, PresentsFramesWhileTheProgramPolls)
{
    // About 60 a second; a loaded or sanitized machine may take longer.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int x = 0;
    while (active->frames() < 5 && std::chrono::steady_clock::now() < until) {
        putpixel(x % 640, 10, 1 + x / 640 % 15); // a change for every frame
        x++;
        kbhit();
    }
    EXPECT_GE(active->frames(), 5);

    // A frame that would change nothing on the window is not sent.
    long frames = active->frames();
    auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < quiet)
        kbhit();
    putpixel(0, 0, 9);
    until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (active->frames() == frames && std::chrono::steady_clock::now() < until)
        kbhit();
    EXPECT_EQ(active->frames(), frames + 1) << "only the frame with the new pixel";
}

TEST_F(Window, ClosingTheWindowIsAKeyThatNoCommandClaims)
{
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    push({quit});
    ASSERT_TRUE(waitforkey());
    EXPECT_EQ(getch(), 0);
    EXPECT_TRUE(kbhit()) << "and it stays so";
    char buf[160];
    EXPECT_EQ(conreadline(buf, sizeof buf), lineended);
}

TEST_F(Window, TheConsoleLineIsEditedAndEchoedOnTheScreen)
{
    conwrite("Load what file?");
    // "abc", Backspace, "d", Enter: "abd".
    push({text("a"), text("b"), text("c"), keydown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), text("d"),
          keydown(SDL_SCANCODE_UP, SDLK_UP), keydown(SDL_SCANCODE_RETURN, SDLK_RETURN)});
    char buf[160];
    EXPECT_EQ(conreadline(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "abd");
    // The prompt and the name stand in the first text line, in white.
    int white = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 18 * 8; x++)
            white += getpixel(x, y) == 15;
    EXPECT_GT(white, 100);
    EXPECT_EQ(getpixel(18 * 8 + 4, 8), 0) << "nothing after the name";

    // Escape clears the line; keys past what the name can hold are refused,
    // so the screen shows the name the line gives.
    push({text("x"), text("y"), keydown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), text("z"),
          keydown(SDL_SCANCODE_RETURN, SDLK_RETURN)});
    EXPECT_EQ(conreadline(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "z");
    std::vector<SDL_Event> longline(200, text("n"));
    longline.push_back(keydown(SDL_SCANCODE_RETURN, SDLK_RETURN));
    push(longline);
    EXPECT_EQ(conreadline(buf, sizeof buf), 159);
    EXPECT_EQ(std::string(buf), std::string(159, 'n'));
    // The same for two-byte characters: 79 of them fill 158 bytes.
    std::vector<SDL_Event> wide(100, text("\xc3\xa9"));
    wide.push_back(keydown(SDL_SCANCODE_RETURN, SDLK_RETURN));
    push(wide);
    EXPECT_EQ(conreadline(buf, sizeof buf), 158);
    // A Latin-1 character becomes UTF-8 in the name.
    push({text("\xc3\xa9"), keydown(SDL_SCANCODE_RETURN, SDLK_RETURN)});
    EXPECT_EQ(conreadline(buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "\xc3\xa9");
}

// Backspace at the start of the line has nothing to take back: the prompt
// stays whole and what is typed after it is the line.
TEST_F(Window, BackspaceAtTheStartOfTheLineLeavesThePrompt)
{
    auto white = [](int line) {
        int count = 0;
        for (int y = line * 16; y < line * 16 + 16; y++)
            for (int x = 0; x < screenwidth; x++)
                count += getpixel(x, y) == 15;
        return count;
    };
    char buf[160];
    conwrite("Load what file?");
    push({text("a"), keydown(SDL_SCANCODE_RETURN, SDLK_RETURN)});
    ASSERT_EQ(conreadline(buf, sizeof buf), 1);
    conwrite("Load what file?");
    push({keydown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), keydown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
          text("a"), keydown(SDL_SCANCODE_RETURN, SDLK_RETURN)});
    EXPECT_EQ(conreadline(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "a");
    EXPECT_EQ(white(1), white(0)) << "the second prompt and its line are drawn as the first";
}

// Keys typed while the program is busy wait for it, and are performed one
// after another: as many as the longest name a prompt takes and its Enter
// (a name pasted into the window arrives so).
TEST_F(Window, ALongNameTypedAheadIsReadWhole)
{
    std::vector<SDL_Event> name(159, text("n"));
    name.push_back(keydown(SDL_SCANCODE_RETURN, SDLK_RETURN));
    push(name);
    // The window takes them all in before the program reads one.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A second Enter ends the line if the first was lost.
    push({keydown(SDL_SCANCODE_RETURN, SDLK_RETURN)});
    char buf[160];
    EXPECT_EQ(conreadline(buf, sizeof buf), 159);
    EXPECT_EQ(std::string(buf), std::string(159, 'n'));
    ASSERT_TRUE(waitforkey());
    EXPECT_EQ(getch(), 13) << "the second Enter is the next key";
}

// The window of this process, as the presenter thread made it.
SDL_Window *ourwindow()
{
    for (Uint32 id = 1; id < 1000; id++)
        if (SDL_Window *w = SDL_GetWindowFromID(id))
            return w;
    return nullptr;
}

// Waits up to two seconds for the window's title to become want.  (SDL's
// own copy belongs to the presenter thread; the real title on an X server
// is checked by the real-window test.)
std::string titlebecomes(const std::string &want)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string title;
    do {
        char shown[1000];
        windowtitle(shown, sizeof shown);
        title = shown;
        if (title == want)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return title;
}

TEST_F(Window, TheTitleTellsTheRunAndTheLastFileCommand)
{
    statusseed(4242);
    statusplanets(7);
    EXPECT_EQ(titlebecomes("swingby \u2014 7 planets \u2014 seed 4242"),
              "swingby \u2014 7 planets \u2014 seed 4242");
    statusnote("saved orbsnapB");
    EXPECT_EQ(titlebecomes("swingby \u2014 7 planets \u2014 seed 4242 \u2014 saved orbsnapB"),
              "swingby \u2014 7 planets \u2014 seed 4242 \u2014 saved orbsnapB");
    statusplanets(1);
    EXPECT_EQ(titlebecomes("swingby \u2014 1 planet \u2014 seed 4242"),
              "swingby \u2014 1 planet \u2014 seed 4242");
    statusplanets(-3);
    EXPECT_EQ(titlebecomes("swingby \u2014 no planets \u2014 seed 4242"),
              "swingby \u2014 no planets \u2014 seed 4242");

    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(ourwindow(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST_F(Window, ASaveThatKeepsAnEarlierFileSaysSoInTheTitle)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string dir = freshdir("titlesave");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    writebytes("orbsnapA", "an earlier run's");
    statusseed(4242);
    statusplanets(5);
    resetsavenames();
    claimfieldfiles();
    commandfor('S')();
    commandfor('S')();
    EXPECT_EQ(titlebecomes("swingby \u2014 5 planets \u2014 seed 4242 \u2014 saved orbsnapB"),
              "swingby \u2014 5 planets \u2014 seed 4242 \u2014 saved orbsnapB");
    writebytes("orbsnapC", "the user's");
    commandfor('S')();
    const char *kept = "swingby \u2014 5 planets \u2014 seed 4242 \u2014 saved orbsnapC (the earlier one kept as "
                       "orbsnapC.~1~)";
    EXPECT_EQ(titlebecomes(kept), kept);
    EXPECT_EQ(readbytes("orbsnapA.~1~"), "an earlier run's");
    EXPECT_EQ(readbytes("orbsnapC.~1~"), "the user's");
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(WindowScale, MoreThanFitsIsReducedToWhatFits)
{
    setenv("SWINGBY_VIDEO", "window", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1); // a 1024 x 768 desktop
    for (const char *asked : {"25", "26", "two"}) {
        setenv("SWINGBY_SCALE", asked, 1);
        testing::internal::CaptureStderr();
        short driver = 9, mode = 2;
        registerbgidriver(EGAVGA_driver);
        initgraph(&driver, &mode, "");
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(active, nullptr) << asked;
        int w = 0, h = 0;
        SDL_GetWindowSize(ourwindow(), &w, &h);
        EXPECT_EQ(w, 640) << asked;
        EXPECT_EQ(h, 480) << asked;
        if (std::string(asked) == "25")
            EXPECT_EQ(err, "swingby: SWINGBY_SCALE=25 does not fit the desktop; using 1, the largest that fits\n");
        else
            EXPECT_NE(err.find("using the largest that fits\n"), std::string::npos) << err;
        closegraph();
    }
    setenv("SWINGBY_SCALE", "1", 1);
}
