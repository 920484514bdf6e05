/*
 * Runs the edit functions directly on one shared editor, without keys or a display, and judges
 * most results by the bytes of the field. editbegin loads a start field at the head of each test
 * or case, the edits then act on the selected item, and editorbytes encodes what came out. The
 * expected bytes come from filebytes, which does not use the program's own encoder, so an error in
 * encodeimage cannot hide on both sides. Undo, redo, selection and picking by pointer are checked
 * on the same editor.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "interaction/fieldfile.h"
#include "support.h"

namespace {

struct fieldcase {
    int startx, starty;
    std::vector<planet> planets;
};

// The image starts zeroed, so whatever fieldof may leave untouched has a known value.
fieldimage imageof(const fieldcase &f)
{
    fieldimage image{};
    fieldof(f.startx, f.starty, f.planets, image);
    return image;
}

// The bytes of a field file, written out by hand: little-endian words.
std::string filebytes(const fieldcase &f)
{
    std::string out;
    // Takes the low byte, then the high one, so a negative number comes out in two's complement:
    // -1329 is 0xfacf and gives cf fa.
    auto word = [&](int v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    word(f.startx);
    word(f.starty);
    word(static_cast<int>(f.planets.size()));
    for (const planet &p : f.planets) {
        word(p.x);
        word(p.y);
        word(p.gm);
    }
    return out;
}

std::string editorbytes(const editor &e)
{
    uint8_t bytes[fieldfilemost];
    int n = encodeimage(e.now.field, bytes);
    // The length is passed along because the bytes contain zeros, where a string built from the
    // pointer alone would stop.
    return std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(n));
}

std::vector<planet> twenty()
{
    std::vector<planet> p;
    p.reserve(20);
    // x runs from 20 to 590 in steps of 30, and the signs alternate so that both kinds of planet
    // are present.
    for (int i = 0; i < 20; i++)
        p.push_back({30 * i + 20, 200, i % 2 == 0 ? 3000 : -3000});
    return p;
}

editor e; // large: kept out of the stack

} // namespace

TEST(Editor, EachEditGivesTheFieldBytes)
{
    // editbegin leaves the start point selected, so the move, remove and flip cases without
    // editselect act on that; a planet has to be selected first.
    const fieldcase one = {300, 200, {{100, 50, 4000}}};
    struct {
        const char *what;
        fieldcase start;
        std::function<const char *(editor &)> edit;
        fieldcase expected;
        const char *refused; // a part of the line that says why, or null
    } cases[] = {
        {"an attracting planet added to an empty field",
         {300, 200, {}},
         [](editor &e) { return editadd(e, 100, 50, newstrength); },
         {300, 200, {{100, 50, 5000}}},
         nullptr},
        {"a repelling one, the bytes of the file format's example",
         {300, 200, {}},
         [](editor &e) { return editadd(e, 100, 50, -1329); },
         {300, 200, {{100, 50, -1329}}},
         nullptr},
        {"the 21st planet refused",
         {300, 200, twenty()},
         [](editor &e) { return editadd(e, 1, 1, 5000); },
         {300, 200, twenty()},
         "at most 20"},
        {"a move by the arrows' step",
         one,
         [](editor &e) {
             editselect(e, 0);
             return editmoveby(e, -10, 1);
         },
         {300, 200, {{90, 51, 4000}}},
         nullptr},
        {"a move past the edge of the picture stays",
         one,
         [](editor &e) {
             editselect(e, 0);
             return editmoveto(e, -25, 700);
         },
         {300, 200, {{-25, 700, 4000}}},
         nullptr},
        {"a move past the 16-bit range is held at its end",
         one,
         [](editor &e) {
             editselect(e, 0);
             // 32760 + 10 and -32760 - 10 both leave the 16-bit range; they must stop at 32767 and
             // -32768 rather than wrap to the other side.
             editmoveto(e, 32760, -32760);
             return editmoveby(e, 10, -10);
         },
         {300, 200, {{32767, -32768, 4000}}},
         nullptr},
        {"the start point off the screen",
         one,
         [](editor &e) { return editmoveto(e, -5, 480); },
         {-5, 480, {{100, 50, 4000}}},
         nullptr},
        {"the start point cannot be removed", one, [](editor &e) { return editremove(e); }, one, "start point"},
        {"the start point has no strength", one, [](editor &e) { return editflip(e); }, one, "no strength"},
        {"a planet removed, the next one moves up",
         {1, 2, {{10, 10, 100}, {20, 20, 200}, {30, 30, 300}}},
         [](editor &e) {
             // Indexes count from 0, so this is the planet at (20, 20).
             editselect(e, 1);
             return editremove(e);
         },
         {1, 2, {{10, 10, 100}, {30, 30, 300}}},
         nullptr},
        {"strength grows in size, the sign kept",
         {0, 0, {{5, 5, -4200}}},
         [](editor &e) {
             editselect(e, 0);
             return editstrengthby(e, 1000);
         },
         {0, 0, {{5, 5, -5200}}},
         nullptr},
        {"strength at 32767 grows no further",
         {0, 0, {{5, 5, 32000}}},
         [](editor &e) {
             editselect(e, 0);
             // 32000 + 1000 = 33000 would turn negative in a 16-bit word and make a pull into a
             // push.
             return editstrengthby(e, 1000);
         },
         {0, 0, {{5, 5, 32767}}},
         nullptr},
        {"strength at -32768 grows no further",
         {0, 0, {{5, 5, -32768}}},
         [](editor &e) {
             editselect(e, 0);
             return editstrengthby(e, 100);
         },
         {0, 0, {{5, 5, -32768}}},
         nullptr},
        {"strength shrinks to 0 and stops there",
         {0, 0, {{5, 5, -50}}},
         [](editor &e) {
             editselect(e, 0);
             // The strength is only 50 in size, so taking off 100 must end at 0 and not cross over
             // to a pull of 50.
             return editstrengthby(e, -100);
         },
         {0, 0, {{5, 5, 0}}},
         nullptr},
        {"a flip of -32768 gives the strongest pull",
         {0, 0, {{5, 5, -32768}}},
         [](editor &e) {
             editselect(e, 0);
             // 32768 does not fit in a signed 16-bit word, so the flipped value is one short of
             // the exact opposite.
             return editflip(e);
         },
         {0, 0, {{5, 5, 32767}}},
         nullptr},
        {"a flip of 32767",
         {0, 0, {{5, 5, 32767}}},
         [](editor &e) {
             editselect(e, 0);
             return editflip(e);
         },
         {0, 0, {{5, 5, -32767}}},
         nullptr},
        {"a flip of 0 stays 0",
         {0, 0, {{5, 5, 0}}},
         [](editor &e) {
             editselect(e, 0);
             return editflip(e);
         },
         {0, 0, {{5, 5, 0}}},
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editbegin(e, imageof(c.start));
        const char *why = c.edit(e);
        // A refusal is matched by a part of its line. The bytes are compared after it as well,
        // which shows that a refused edit left the field as it was.
        if (c.refused != nullptr) {
            ASSERT_NE(why, nullptr);
            EXPECT_NE(std::string(why).find(c.refused), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, nullptr) << why;
        }
        EXPECT_EQ(editorbytes(e), filebytes(c.expected));
    }
}

TEST(Editor, UndoAndRedoTakeBackEveryKindOfChange)
{
    const fieldcase start = {300, 200, {{100, 50, 4000}, {500, 400, -2000}}};
    editbegin(e, imageof(start));
    std::vector<std::string> states = {editorbytes(e)};
    // The edits lean on the selection left by the one before: editadd selects the new planet, and
    // the next three change that one.
    std::vector<std::function<void()>> edits = {
        [] { editadd(e, 10, 20, -newstrength); },
        [] { editmoveby(e, 3, -4); },
        [] { editstrengthby(e, -1000); },
        [] { editflip(e); },
        [] {
            editselect(e, 0);
            editsetstrength(e, 123);
        },
        [] { editremove(e); },
        [] {
            editselect(e, editstart);
            editmoveto(e, -7, 900);
        },
    };
    for (auto &edit : edits) {
        edit();
        // An edit that changed nothing would leave no undo step, and the states would no longer
        // pair up with the undos below.
        ASSERT_NE(editorbytes(e), states.back());
        states.push_back(editorbytes(e));
    }
    // Seven edits give eight states, so the walk goes back from state 6 to state 0.
    for (size_t i = states.size() - 1; i > 0; i--) {
        ASSERT_TRUE(editundo(e));
        EXPECT_EQ(editorbytes(e), states[i - 1]) << "undo back to state " << i - 1;
    }
    EXPECT_FALSE(editundo(e));
    for (size_t i = 1; i < states.size(); i++) {
        ASSERT_TRUE(editredo(e));
        EXPECT_EQ(editorbytes(e), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(editredo(e));

    // A new change after an undo ends what could be redone.
    editundo(e);
    editundo(e);
    // Two undos lead from state 7 to state 5 and the new planet branches off there. Undoing it
    // must lead back to state 5, which is states[8 - 3].
    editadd(e, 1, 1, 1);
    EXPECT_FALSE(editredo(e));
    ASSERT_TRUE(editundo(e));
    EXPECT_EQ(editorbytes(e), states[states.size() - 3]);
}

TEST(Editor, ADragIsOneChangeAndNoChangeLeavesNothingToUndo)
{
    editbegin(e, imageof({300, 200, {{100, 50, 4000}}}));
    const std::string before = editorbytes(e);
    editselect(e, 0);
    editmoveto(e, 101, 50);
    // false joins this change to the one before it instead of starting a new undo step, so the
    // removal below is part of the drag too.
    editmoveto(e, 150, 60, false);
    editmoveto(e, 200, 70, false);
    editremove(e, false); // dragged off the picture
    EXPECT_EQ(e.now.field.count, 0);
    ASSERT_TRUE(editundo(e));
    EXPECT_EQ(editorbytes(e), before);
    EXPECT_FALSE(editundo(e));

    // A flip of 0 and a move to where it is change nothing.
    editbegin(e, imageof({300, 200, {{100, 50, 0}}}));
    editselect(e, 0);
    editflip(e);
    editmoveto(e, 100, 50);
    EXPECT_FALSE(editundo(e));
}

TEST(Editor, UndoKeepsTheLastHundredChanges)
{
    editbegin(e, imageof({0, 0, {}}));
    for (int i = 1; i <= editundomost + 20; i++)
        editmoveto(e, i, 0);
    // The first 20 moves fall out of the history. Undoing stops where startx is 20, the value from
    // which the oldest kept move set out.
    int undone = 0;
    while (editundo(e))
        undone++;
    EXPECT_EQ(undone, editundomost);
    EXPECT_EQ(e.now.field.startx, 20);
}

TEST(Editor, SelectionRunsThroughTheStartPointAndThePlanets)
{
    editbegin(e, imageof({300, 200, {{100, 50, 4000}, {500, 400, -2000}}}));
    std::vector<int> seen;
    for (int i = 0; i < 4; i++) {
        // Read before the step, so the first entry is the selection that editbegin made.
        seen.push_back(e.now.selected);
        editselectnext(e);
    }
    EXPECT_EQ(seen, (std::vector<int>{editstart, 0, 1, editstart}));
    seen.clear();
    // The loop above ended one step past the start point, on planet 0, so the first step back
    // reaches the start point again.
    for (int i = 0; i < 4; i++) {
        editselectprevious(e);
        seen.push_back(e.now.selected);
    }
    EXPECT_EQ(seen, (std::vector<int>{editstart, 1, 0, editstart}));

    // What the pointer takes: the start marker, a planet by its outline,
    // or nothing.
    EXPECT_EQ(editpick(e, 302, 199), editstart);
    // Strength 4000 is drawn with radius 4, so the planet at (100, 50) is taken up to 7 away: 6 is
    // inside and 8 is not.
    EXPECT_EQ(editpick(e, 106, 50), 0) << "radius 4 and 3 to spare";
    EXPECT_EQ(editpick(e, 108, 50), editnothing);
    // This point is exactly 5 above the centre, so the limit itself still counts.
    EXPECT_EQ(editpick(e, 500, 395), 1) << "a small planet is taken within 5";
    EXPECT_EQ(editpick(e, 200, 200), editnothing);
}
