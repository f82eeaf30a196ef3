// Measuring hint frames and their cycle frame by frame on a settable clock: pointer-entry hints,
// chained notices, the growth of the slot table and placing at the cursor.
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_sound_probe.h"
#include "tests/support/interface_texts.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using hint_fixture::GlyphAdvance;
using hint_fixture::LineHeight;

// With the fixture's 4-pixel glyphs the count sets the row's width: 47 characters measure 188
// pixels before margins. The count must not be negative, as the cast would turn it into a huge
// length.
std::u16string Chars(int count, char16_t c = u'a') {
    return std::u16string(static_cast<size_t>(count), c);
}

// Gives a test a fresh slot table on the recording renderer. Tests compose slot 0 through Hint()
// and AddText, then let ShowHint measure it.
class HintFrames : public testing::Test {
protected:
    void SetUp() override {
        hint_fixture::Install();
        recorded_drawing::AddScenes(3);
        // Slot 0 takes the pointer-entry hint and slots 1 to 11 the notices, so a twelfth notice
        // is the first that does not fit.
        CreateHintSlots(12);
    }
    void TearDown() override {
        hint_fixture::Uninstall();
        ResetGuiModule();
    }
    THint& Hint() { return HintSlots[0]; }
    // The line must be added first: HintLineText gives null for a hint without blocks, and its
    // result is dereferenced here. A second call starts a new block below the first, because the
    // last block is no longer empty.
    void AddText(THint& hint, std::u16string_view text) {
        AddHintLine(hint);
        AddHintText(*HintLineText(hint), text, HintFont());
    }
};

// A text row measures 4 pixels a glyph plus the list's margins (6 each side); a text block is its
// line height plus the vertical margins (16 + 12).
TEST_F(HintFrames, MeasuresBlocksSideBySideAndStacked) {
    struct Case {
        const char* name;
        std::function<void(THint&)> compose;
        // Passed to ShowHint as a lower bound: the hint is as wide as its widest block or this
        // value, whichever is larger.
        int32_t minimumWidth;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"caption 100 beside a list 200",
         [this](THint& h) {
             AddText(h, Chars(47)); // 188 + 12 = 200
             // The caption measures 25 * 4 + 12 = 112 and stands beside the list, so the widths
             // add up to 312. The single row would be 28 high and is raised to 32.
             HintLineCaption(h)->SetText(Chars(25));
         },
         0, 312, 32},
        {"one short row", [this](THint& h) { AddText(h, u"Hi"); }, 0, 2 * GlyphAdvance + 12, 32},
        {"a separator between two texts",
         [this](THint& h) {
             // The separator is a block of its own, 12 high, so the heights are 28 + 12 + 28 = 68.
             // The longer text sets the width: 10 * 4 + 12 = 52.
             AddText(h, Chars(4));
             AddHintSeparator(h);
             AddHintText(*HintLineText(h), Chars(10), HintFont());
         },
         0, 10 * GlyphAdvance + 12, 2 * (LineHeight + 12) + 12},
        {"a minimum width above every block", [this](THint& h) { AddText(h, u"Hi"); }, 500, 500, 32},
        {"two texts stacked",
         [this](THint& h) {
             // Two blocks of 28 give 56, already above the 32 that a lone row is raised to, so
             // nothing is added. The width is that of the longer word, 5 * 4 + 12 = 32.
             AddText(h, u"one");
             AddText(h, u"three");
         },
         0, 5 * GlyphAdvance + 12, 2 * (LineHeight + 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share slot 0, so the blocks of the case before have to go or they would be
        // measured too.
        ClearHint(Hint(), 1, 0);
        c.compose(Hint());
        // Measuring happens here, so the blocks must be complete before the call.
        ShowHint(Hint(), c.minimumWidth);
        EXPECT_EQ(Hint().State, HintWaiting);
        EXPECT_EQ(Hint().Width, c.width);
        EXPECT_EQ(Hint().Height, c.height);
    }
}

TEST_F(HintFrames, EmptyBlocksAreNotRepeatedAndEmptyHintsSwitchOff) {
    ClearHint(Hint(), 1, 0);
    AddHintLine(Hint());
    // The last block is still empty, so this call reuses it and the count stays at one.
    AddHintLine(Hint());
    EXPECT_EQ(Hint().Lines.size(), 1u);

    ClearHint(Hint(), 1, 0);
    // Forced to a visible state, so that the HintOff below can only come from ShowHint finding no
    // blocks.
    Hint().State = HintShown;
    ShowHint(Hint(), 0);
    EXPECT_EQ(Hint().State, HintOff) << "no blocks";

    // Pictures only: nothing to read, so nothing is shown.
    AddHintLine(Hint());
    SetHintLinePicture(Hint(), HintPicture("Icons\\Charact_Health.tga"));
    // Composing has taken the hint from HintOff back to HintWaiting, so the HintOff after the next
    // ShowHint is a new decision.
    EXPECT_EQ(Hint().State, HintWaiting);
    ShowHint(Hint(), 0);
    EXPECT_EQ(Hint().State, HintOff);
    EXPECT_EQ(HintLineText(HintSlots[1]), nullptr) << "a hint without blocks has no text list";
}

TEST_F(HintFrames, FramePiecesAreMadeOnceAndShapedToTheHint) {
    AddText(Hint(), Chars(22)); // 88 + 12 = 100 wide, 32 high
    ShowHint(Hint(), 0);
    // A reference, not a copy: the checks after the second ShowHint read the slot's new values
    // through it.
    const THint& h = Hint();
    EXPECT_EQ(hint_fixture::ShapeOf(h.Background), "AsDrawn 100x32");
    // The horizontal edges are 30 shorter than the hint (100 - 30 = 70), which leaves room for the
    // corners.
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceTop]), "AsDrawn 70x12");
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceBottom]), "FlipVertical 70x12");
    // The side edges are 12 shorter than the hint's height (32 - 12 = 20). The length along the
    // edge comes first and the thickness second, as before the quarter turn.
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceLeft]), "TurnLeft 20x12");
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceRight]), "TurnRight 20x12");
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceTopLeft]), "FlipHorizontal");
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceTopRight]), "AsDrawn");
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceBottomLeft]), "FlipBoth");
    EXPECT_EQ(hint_fixture::ShapeOf(h.Pieces[PieceBottomRight]), "FlipVertical");
    EXPECT_EQ(interface_pictures::NameOf(h.Pieces[PieceLeft]), "Common\\LittleFrame_line 12x20");
    EXPECT_EQ(interface_pictures::NameOf(h.Pieces[PieceTopRight]), "Common\\LittleFrame_corner");

    // Kept to show that ClearHint leaves the frame's sprites in place and ShowHint only gives them
    // a new size.
    const int32_t top = h.Pieces[PieceTop];
    ClearHint(Hint(), 1, 0);
    AddText(Hint(), Chars(47));
    ShowHint(Hint(), 0);
    EXPECT_EQ(h.Pieces[PieceTop], top) << "showing again re-sizes the same sprite";
    // 47 glyphs make the hint 47 * 4 + 12 = 200 wide, so the top edge is 200 - 30 = 170.
    EXPECT_EQ(hint_fixture::ShapeOf(top), "AsDrawn 170x12");
}

// The cycle acts on the slots with a processor whose top window has the owner as its first child.
// A cursor picture of 16 x 24 at the pointer on the recording renderer, for the hints placed at the
// cursor.
class RendererCursor {
public:
    static constexpr int32_t Width = 16;
    static constexpr int32_t Height = 24;
    RendererCursor() : render(recorded_drawing::Render()) {
        // The hint's offset from the pointer comes from this sprite's size. Without a cursor
        // picture the hint stands at the pointer itself.
        render->CursorSprite = render->Sprite_Add(Width, Height);
    }
    ~RendererCursor() {
        render->Sprite_Delete(render->CursorSprite);
        // The renderer outlives this object, so it must not keep the index of a deleted sprite.
        render->CursorSprite = -1;
    }
    // A copy would delete the same sprite a second time.
    RendererCursor(const RendererCursor&) = delete;
    RendererCursor& operator=(const RendererCursor&) = delete;

private:
    T3D_Render* render = nullptr;
};

// Drives the hint states through RunHintCycle, one call per Frame, with the clock and the hovered
// widget set by hand.
class HintCycle : public HintFrames {
protected:
    void SetUp() override {
        HintFrames::SetUp();
        GUIProcessor = &processor;
        window.Scene = 3;
        owner.X = 100;
        owner.Y = 100;
        owner.Width = 50;
        owner.Height = 20;
        // The order matters: Frame uses HoverIndex 0 for the owner, and the anchor at index 1 is
        // never hovered.
        window.Children = {&owner, &anchor};
        processor.TopWindow = &window;
        window.HoverIndex = -1;
    }
    void TearDown() override {
        // The children are members of the fixture declared after the window, so they are destroyed
        // before it. Emptying the list keeps the window from holding pointers to dead objects.
        window.Children.clear();
        processor.TopWindow = nullptr;
        GUIProcessor = nullptr;
        HintFrames::TearDown();
    }
    // One frame at the time with the pointer over the owner or not; gives the number of draws.
    size_t Frame(uint32_t now, bool overOwner) {
        hint_fixture::Now = now;
        window.HoverIndex = overOwner ? 0 : -1;
        // Cleared just before the cycle runs, so the count returned belongs to this frame alone.
        recorded_drawing::ClearDraws();
        RunHintCycle();
        return recorded_drawing::Draws().size();
    }

    TGUI_Processor processor{"hint cycle"};
    TGUI_Window window{nullptr, WindowNames::Tent};
    TGUI_Object owner{nullptr};
    TGUI_Object anchor{nullptr};
};

// The state moves at most one step a frame. Entering the owner gives HintAppearing, a later clock
// value gives HintShown, leaving gives HintDisappearing without a draw, and the frame after that
// resets the slot.
TEST_F(HintCycle, PointerEntryHintAppearsShowsDisappearsAndResets) {
    ShowHintTextAt(u"Sword", &owner);
    ASSERT_EQ(Hint().State, HintWaiting);
    struct Step {
        uint32_t now;
        bool over;
        uint8_t state;
        bool drawn;
    };
    const Step steps[] = {
        {1000, false, HintWaiting, false},      // composed, pointer elsewhere
        {1010, true, HintAppearing, false},     // the pointer enters
        {1010, true, HintAppearing, false},     // the clock has not moved on
        {1020, true, HintShown, true},          // drawn from the next later frame
        {1030, true, HintShown, true},          //
        {1040, false, HintDisappearing, false}, // the pointer leaves
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.now);
        const size_t draws = Frame(s.now, s.over);
        EXPECT_EQ(Hint().State, s.state);
        EXPECT_EQ(draws > 0, s.drawn);
    }
    // The frame after HintDisappearing empties the slot: blocks and owner are gone and ShowTime
    // reads 3000, not the 5000 a notice gets.
    Frame(1050, false);
    EXPECT_EQ(Hint().State, HintOff);
    EXPECT_TRUE(Hint().Lines.empty());
    EXPECT_EQ(Hint().Owner, nullptr);
    EXPECT_EQ(Hint().ShowTime, 3000);
}

TEST_F(HintCycle, NoticeShowsWhateverThePointerDoesAndVanishesAfterFiveSeconds) {
    anchor.X = 300;
    anchor.Y = 100;
    anchor.Height = 30;
    hint_fixture::Now = 2000;
    // The new count is also the slot number, so the first notice lands in slot 1, and its Parent
    // is the slot before it.
    AddNoticeHint(u"Fort taken", &anchor, 0);
    THint& notice = HintSlots[1];
    EXPECT_EQ(NoticeCount, 1u);
    EXPECT_EQ(notice.Parent, &HintSlots[0]);
    EXPECT_EQ(notice.ShowTime, 5000);

    // The clock still stands at the moment of composing, so the notice waits; it starts to appear
    // at 2001. The pointer flag changes between the frames to show that it has no effect.
    EXPECT_EQ(Frame(2000, true), 0u);
    EXPECT_EQ(notice.State, HintWaiting);
    Frame(2001, false);
    EXPECT_EQ(notice.State, HintAppearing);
    EXPECT_GT(Frame(2002, true), 0u);
    EXPECT_EQ(notice.State, HintShown);
    EXPECT_EQ(notice.X, 300) << "placed at the anchor";
    EXPECT_EQ(notice.Y, 130);
    // The time runs from 2002, when the notice was first shown: 7002 - 2002 = 5000 is not over the
    // limit, while 7003 gives 5001 and ends it.
    EXPECT_GT(Frame(7002, false), 0u) << "5000 ms shown is not yet longer than the show time";
    EXPECT_EQ(Frame(7003, true), 0u);
    EXPECT_EQ(notice.State, HintDisappearing);
    // The reset frame also takes the notice out of the count and unlinks it from its parent.
    Frame(7004, true);
    EXPECT_EQ(notice.State, HintOff);
    EXPECT_EQ(NoticeCount, 0u);
    EXPECT_EQ(notice.Parent, nullptr);
}

TEST_F(HintCycle, ChainedNoticesStackUpwardThenTheCounterStartsAgain) {
    anchor.X = 300;
    anchor.Y = 440;
    anchor.Height = 30; // its foot is 470: a hint below it would leave the screen
    hint_fixture::Now = 3000;
    for (const char16_t* text : {u"one", u"two", u"three"})
        AddNoticeHint(text, &anchor, 0);
    EXPECT_EQ(NoticeCount, 3u);
    Frame(3001, false);
    Frame(3002, false);
    const int32_t height = HintSlots[1].Height;
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(HintSlots[static_cast<size_t>(slot)].State, HintShown);
        // With a height of 32 the first notice stands at 440 - 32 - 20 = 388, and the next two 60
        // higher each, at 328 and 268.
        EXPECT_EQ(HintSlots[static_cast<size_t>(slot)].Y, 440 - height - 20 - (slot - 1) * 60);
    }
    // Shown since 3002, so 5001 ms have passed and the three notices end together; the next frame
    // resets them.
    Frame(8003, false);
    Frame(8004, false);
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(HintSlots[static_cast<size_t>(slot)].State, HintOff) << slot;
    EXPECT_EQ(NoticeCount, 0u);
    // With the count back at zero, the next notice takes slot 1 again instead of slot 4.
    AddNoticeHint(u"again", &anchor, 0);
    EXPECT_EQ(NoticeCount, 1u);
    EXPECT_EQ(HintSlots[1].State, HintWaiting);
}

// Growth must leave existing slots at their addresses, because notices point to their parents and
// callers hold references. A container that moves its elements when it grows would break both.
TEST_F(HintCycle, TheTwelfthNoticeGrowsTheTableWithoutMovingHeldHints) {
    THint& held = HintSlots[5];
    const THint* shared = &HintSlots[0];
    // No frame runs in this test, so no notice expires and the count only rises.
    for (int i = 0; i < 11; ++i)
        AddNoticeHint(u"notice", &anchor, 0);
    EXPECT_EQ(HintSlots.size(), 12u);
    AddNoticeHint(u"twelfth", &anchor, 0);
    EXPECT_EQ(HintSlots.size(), 13u);
    EXPECT_EQ(NoticeCount, 12u);
    EXPECT_EQ(&HintSlots[5], &held);
    EXPECT_EQ(&HintSlots[0], shared);
    EXPECT_EQ(HintSlots[12].Slot, 12);
    EXPECT_EQ(HintSlots[12].Parent, &HintSlots[11]);
}

// A pointer-entry hint stands at the cursor, whatever the extent of its owner: right of and below the
// cursor's picture, flipped to its left or top side where the screen has no room.
TEST_F(HintCycle, CursorHintFlipsToTheCursorsLeftAndTopNearTheCorner) {
    const RendererCursor cursor;
    owner.X = 280;
    owner.Y = 200;
    owner.Width = 160;
    owner.Height = 40;
    struct Case {
        int32_t px, py;
        bool flippedX, flippedY;
    };
    // The hint is 11 * 4 + 12 = 56 wide and 32 high. At x 630 the cursor's right side is 646, past
    // 640, so the hint goes to 630 - 56 = 574. At y 470 the foot is 494, past 480, so it goes to
    // 470 - 32 = 438.
    const Case cases[] = {
        {300, 210, false, false}, {630, 100, true, false}, {100, 470, false, true}, {630, 470, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        ShowHintTextAt(u"Cursor hint", &owner);
        MouseState.GuiX = c.px;
        MouseState.GuiY = c.py;
        // Hovering is set through HoverIndex, so the owner counts as hovered even where the
        // pointer lies outside its rectangle.
        Frame(4000, true);
        Frame(4001, true);
        ASSERT_EQ(Hint().State, HintShown);
        const int32_t w = Hint().Width;
        const int32_t h = Hint().Height;
        EXPECT_EQ(Hint().X, c.flippedX ? c.px - w : c.px + RendererCursor::Width);
        EXPECT_EQ(Hint().Y, c.flippedY ? c.py - h : c.py + RendererCursor::Height);
    }
}

// The little frame reaches 9 pixels out of the text area: a hint at the cursor whose text area fits the
// screen but whose frame would not is moved in until the whole frame is on screen.
TEST_F(HintCycle, HintAtTheCursorKeepsItsWholeFrameOnScreen) {
    const RendererCursor cursor;
    ShowHintTextAt(u"Cursor hint", &owner);
    Frame(4000, true);
    Frame(4001, true);
    // The first showing serves only to learn the size, from which the cases below work out their
    // pointer positions.
    const int32_t w = Hint().Width, h = Hint().Height;
    struct Case {
        const char* what;
        int32_t px, py;
        int32_t x, y;
    };
    // With a hint of 56 x 32, the pointer at x 564 puts the text area at 580 to 636, which fits,
    // but the frame would reach 645; the hint moves to 575 and the frame ends at 640. In the top
    // left corner the hint starts at 18, 26, so the frame is already inside and nothing moves.
    const Case cases[] = {
        {"the right edge", 640 - RendererCursor::Width - w - 4, 100, 640 - w - 9,
         100 + RendererCursor::Height},
        {"the bottom edge", 100, 480 - RendererCursor::Height - h - 4, 100 + RendererCursor::Width,
         480 - h - 9},
        {"the top left corner", 2, 2, 2 + RendererCursor::Width, 2 + RendererCursor::Height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouseState.GuiX = c.px;
        MouseState.GuiY = c.py;
        ShowHintTextAt(u"Cursor hint", &owner);
        Frame(5000, true);
        Frame(5001, true);
        ASSERT_EQ(Hint().State, HintShown);
        EXPECT_EQ(Hint().X, c.x);
        EXPECT_EQ(Hint().Y, c.y);
        EXPECT_GE(Hint().X - 9, 0);
        EXPECT_GE(Hint().Y - 9, 0);
        EXPECT_LE(Hint().X + w + 9, 640);
        EXPECT_LE(Hint().Y + h + 9, 480);
    }
}

// A caption right-aligned against a second picture, a separator stretched over the hint, and a centred
// text row, each at its block's offsets.
TEST_F(HintCycle, LinesAreDrawnAtTheirBlockOffsets) {
    THint& h = Hint();
    SetHintOwner(h, HintHideOffOwner, HintShowOnOwner, nullptr, 1, &owner);
    ClearHint(h, 1, 0);
    AddHintLine(h);
    HintLineCaption(h)->SetText(u"Gold");
    const int32_t coin = HintPicture("Icons\\HorseShoe.tga");
    // Set before ShowHint, so that the picture's 24 pixels count towards the block's width.
    h.Lines.back().SecondPicture = coin;
    AddHintSeparator(h);
    AddHintText(*HintLineText(h), u"abc", HintFont());
    ShowHint(h, 0);
    // Caption 16 + 12 beside the 24-pixel icon: 52 wide; blocks 24, 12 and 28 high.
    ASSERT_EQ(h.Width, 52);
    ASSERT_EQ(h.Height, 64);
    MouseState.GuiX = 100;
    MouseState.GuiY = 100;
    Frame(4000, true);
    Frame(4001, true);
    ASSERT_EQ(h.State, HintShown);
    const int32_t x = 100, y = 100; // at the pointer: no cursor picture here
    // Compares the whole recorded text, so a wrong scene, position or alpha counts as not drawn.
    auto drawn = [](int32_t sprite, int32_t dx, int32_t dy) {
        const std::string d = "scene 3 sprite " + std::to_string(sprite) + " at (" + std::to_string(dx) +
                              ", " + std::to_string(dy) + ") alpha -1";
        const auto& all = recorded_drawing::Draws();
        return std::find(all.begin(), all.end(), d) != all.end();
    };
    EXPECT_TRUE(drawn(coin, x + 52 - 24, y));
    // Worked from the right: the picture starts at 100 + 52 - 24 = 128 and the 16-pixel caption
    // ends there, starting at 112. Vertically it is centred in the 24-pixel block, at 104.
    EXPECT_TRUE(drawn(h.Lines[0].Caption->TextSprite, x + 52 - 24 - 16, y + (24 - LineHeight) / 2));
    EXPECT_TRUE(drawn(h.SeparatorPicture, x, y + 24));
    EXPECT_EQ(GuiSpriteWidth(MainRender, h.SeparatorPicture), 52) << "the separator is stretched to the hint";
    const TGUI_StringList& list = *h.Lines[2].Text;
    // The row is centred between the side margins: 100 + 6 + (40 - 12) / 2 = 120. Its top is below
    // the caption block, the separator and the list's margin: 100 + 24 + 12 + 6 = 142.
    EXPECT_TRUE(drawn(list.Rows[0].Sprite, x + 6 + (52 - 12 - 3 * GlyphAdvance) / 2, y + 24 + 12 + 6))
        << testing::PrintToString(recorded_drawing::Draws());
}

TEST_F(HintCycle, PinnedHintIsDrawnAtOnceAndStaysUntilHidden) {
    THint& pinned = Hint();
    SetHintOwner(pinned, 256, 256, nullptr, 1, nullptr);
    ClearHint(pinned, 1, 0);
    ShowTextHint(pinned, u"Pinned", HintFont());
    PinHint(pinned);
    // A pinned hint needs no waiting or appearing frame, and 55 seconds later it is still drawn,
    // so the show time does not end it.
    EXPECT_GT(Frame(5000, false), 0u);
    EXPECT_GT(Frame(60000, false), 0u);
    ResetTutorialHint(pinned);
    EXPECT_EQ(Frame(60001, false), 0u);
    EXPECT_EQ(pinned.State, HintWaiting);
    EXPECT_EQ(pinned.ShowFlags, 0);

    // Pinned with nothing to read: no frame at all.
    SetHintOwner(pinned, 256, 256, nullptr, 1, nullptr);
    ClearHint(pinned, 1, 0);
    // With no blocks, pinning switches the hint off instead of drawing an empty frame.
    PinHint(pinned);
    EXPECT_EQ(pinned.State, HintOff);
    EXPECT_EQ(Frame(60002, false), 0u);
}

TEST_F(HintCycle, CaptureNoticeFillsItsTextAndPlaysTheLossSound) {
    // The building's name replaces %% and the other side's name replaces ##.
    interface_texts::Set("Texts", "BuildingCaptured", u"%% was taken by ##!");
    interface_texts::Set("Texts", "BuildingDefended", u"%% held against ##.");
    const InterfaceSoundProbe sounds({&SndCastleLost});
    struct Case {
        TBuildingNoticeKind kind;
        const char16_t* text; // nullptr: no notice
        bool lossSound;
    };
    // Names lose everything from the # on and the spaces around what is left, so " Old Mill # a
    // comment" becomes "Old Mill". The last case is a kind that is neither captured nor defended
    // and must add no notice and play nothing.
    const Case cases[] = {{TBuildingNoticeKind::Captured, u"Old Mill was taken by Raiders!", true},
                          {TBuildingNoticeKind::Defended, u"Old Mill held against Raiders.", false},
                          {static_cast<TBuildingNoticeKind>(1), nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.kind));
        // The sound started by the captured case could still be playing and would be taken for the
        // next case's.
        InterfaceSoundProbe::Stop(SndCastleLost);
        const uint32_t before = NoticeCount;
        ShowBuildingCaptureNotice(u" Old Mill # a comment", u"Raiders#12", c.kind, &anchor);
        EXPECT_EQ(InterfaceSoundProbe::Playing(SndCastleLost), c.lossSound);
        if (c.text == nullptr) {
            EXPECT_EQ(NoticeCount, before);
            continue;
        }
        // The newest notice is in the slot numbered by the count: slot 1 for the first case and
        // slot 2 for the second, as no frame removes them in between.
        const TGUI_StringList* list = HintSlots[NoticeCount].Lines.at(0).Text.get();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Texts[0], c.text);
        EXPECT_EQ(list->Tag, static_cast<int32_t>(NoticeCount));
    }
}

} // namespace
