// String lists: wrapping, splitting, truncating, selection, scrolling, the keys and drawing.
#include "render/sprite.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

namespace {

using recorded_drawing::Color;
using recorded_drawing::Font;

// Exercises one TGUI_StringList of 40 rows, placed in an open window, using recorded fonts with
// fixed glyph sizes so that wraps and pixel positions can be counted by hand. Items go in through
// Add_Item, AddText or AddTruncated, become one or more rows that share a key, and are read back
// from Texts, Rows and the recorded sprites. The input tests queue a key, press or wheel turn, and
// RunFrame carries it to the list; for keys, Now is moved on first because the repeat delay is
// measured against it. FocusedList, the key hooks and ListKeyTime are globals, so tests that give
// the list the keyboard by hand set them together.
constexpr int32_t kNarrow = 1; // 1 pixel a glyph, no spacing, 16 high
constexpr int32_t kWide = 2;   // 10 pixels a glyph, no spacing, 16 high
constexpr int32_t kAlt = 3;    // as kWide

class GuiStringLists : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        recorded_drawing::AddFont(kNarrow, 1, 0, 16);
        recorded_drawing::AddFont(kWide, 10, 0, 16);
        recorded_drawing::AddFont(kAlt, 10, 0, 16);
        // The drawing test draws into scene 5, so at least that many must exist.
        recorded_drawing::AddScenes(5);
        window = MakeWindow("W");
        list = std::make_unique<TGUI_StringList>(Render, 40);
        // The pane covers x 100 to 200 and y 100 to 164, which is four rows of 16 pixels. The
        // pointer tests use (150, 110), a point inside row 0 while nothing is scrolled.
        list->X = 100;
        list->Y = 100;
        list->Width = 100;
        list->SetHeight(64);
        // The window gets a bare pointer. The fixture's unique_ptr keeps ownership, so the list
        // lives as long as the fixture does.
        window->Children.push_back(list.get());
        OpenRoot(window);
    }

    // Only the first Count entries belong to the list's present content, so the copy stops there
    // and not at the end of Texts.
    std::vector<std::u16string> RowTexts() const {
        return std::vector<std::u16string>(list->Texts.begin(), list->Texts.begin() + list->Count);
    }
    // Gives one key per row, not per item: an item that wraps into two rows shows its key twice.
    std::vector<int32_t> RowKeys() const {
        std::vector<int32_t> keys;
        for (int32_t i = 0; i < list->Count; ++i)
            keys.push_back(list->Rows[static_cast<size_t>(i)].Key);
        return keys;
    }
    // With newKey false the item joins the key of the item before it. A spacing of -1000 leaves
    // the font's own spacing in force, so a kWide glyph advances by exactly 10 pixels.
    int32_t AddWide(const std::u16string& text, bool newKey = true, int32_t alt = -1) {
        return list->Add_Item(text, kWide, alt, TTextAlign::Left, newKey, 0, -1000);
    }

    TGUI_Window* window = nullptr;
    std::unique_ptr<TGUI_StringList> list;
};

std::u16string Repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

} // namespace

TEST_F(GuiStringLists, ItemsWrapAtTheLastSpaceWithinThirtyCharactersOfTheOverflow) {
    struct Case {
        const char* name;
        int32_t width;
        std::u16string text;
        std::vector<std::u16string> rows;
    };
    // At 1 pixel a glyph, a width of 40 holds 40 glyphs. A space at index 11 is still used for the
    // break. One at index 10 is too far back, so the row is cut after 40 glyphs: 10 a, the space
    // and 29 b, with 11 b left over. At width 0 a row still takes one glyph, so the wrapping
    // always moves on.
    const Case cases[] = {
        {"space 30 before the overflow",
         40,
         Repeat(u'a', 11) + u" " + Repeat(u'b', 40),
         {Repeat(u'a', 11), Repeat(u'b', 40)}},
        {"space 31 before the overflow",
         40,
         Repeat(u'a', 10) + u" " + Repeat(u'b', 40),
         {Repeat(u'a', 10) + u" " + Repeat(u'b', 29), Repeat(u'b', 11)}},
        {"a word longer than the row", 40, Repeat(u'c', 45), {Repeat(u'c', 40), Repeat(u'c', 5)}},
        {"two spaces leave one", 10, u"abcdefgh  xyz", {u"abcdefgh", u" xyz"}},
        {"the last character may overflow", 10, u"abcdefghijk", {u"abcdefghijk"}},
        {"a pane narrower than a glyph", 0, u"abc", {u"a", u"b", u"c"}},
    };
    for (const Case& c : cases) {
        // Clear also restarts the keys, which is why each case can expect key 0.
        list->Clear();
        list->Width = c.width;
        const int32_t key = list->Add_Item(c.text, kNarrow, -1, TTextAlign::Left, true, 0, -1000);
        EXPECT_EQ(key, 0) << c.name;
        EXPECT_EQ(RowTexts(), c.rows) << c.name;
        // Wrapping must not hand out keys of its own: the rows of one item all carry the key that
        // Add_Item returned.
        for (int32_t k : RowKeys())
            EXPECT_EQ(k, 0) << c.name;
    }
}

TEST_F(GuiStringLists, RowsStackByTheirHeightAndTheScrollRangeFollows) {
    AddWide(u"first line text"); // 150 wide: wraps into two rows
    AddWide(u"");
    AddWide(u"third", false);
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"first line", u"text", u"", u"third"}));
    // "first line" and "text" share key 0, the empty item still takes a row under key 1, and
    // "third" was added without a new key and so stays on 1.
    EXPECT_EQ(RowKeys(), (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(list->LastKey, 1);
    EXPECT_EQ(list->ContentHeight(), 64);
    // The widest row is "first line", 10 glyphs of 10 pixels. Four rows of 16 make 64, exactly the
    // pane's height, so there is nothing to scroll.
    EXPECT_EQ(list->ContentMaxWidth, 100);
    EXPECT_EQ(list->MaxScroll, 0);
    // The margin is set before the height so that the new scroll range counts it: 40 less two
    // margins of 4 shows 32 of the 64 pixels, leaving 32 to scroll. SetScroll then limits 50 to 32
    // and -3 to 0.
    list->VMargin = 4;
    list->SetHeight(40);
    EXPECT_EQ(list->MaxScroll, 32);
    list->SetScroll(50);
    EXPECT_EQ(list->ScrollOffset, 32);
    list->SetScroll(-3);
    EXPECT_EQ(list->ScrollOffset, 0);
}

TEST_F(GuiStringLists, AlignmentPlacesEachRow) {
    struct Case {
        TTextAlign align;
        std::vector<int32_t> offsets;
    };
    // "aaaa bbbbbbb" wraps into "aaaa" (40) and "bbbbbbb" (70) in a 100-wide pane.
    const Case cases[] = {{TTextAlign::Left, {0, 0}},
                          {TTextAlign::Centre, {30, 15}},
                          {TTextAlign::Right, {60, 30}},
                          {TTextAlign::Justified, {0, 0}}};
    // The offsets come from the free space of each row: 100 - 40 = 60 and 100 - 70 = 30, halved
    // for Centre and taken whole for Right.
    for (const Case& c : cases) {
        list->Clear();
        list->Add_Item(u"aaaa bbbbbbb", kWide, -1, c.align, true, 0, -1000);
        ASSERT_EQ(list->Count, 2);
        EXPECT_EQ(list->Rows[0].OffsetX, c.offsets[0]) << int(c.align);
        EXPECT_EQ(list->Rows[1].OffsetX, c.offsets[1]) << int(c.align);
        // Justified text keeps the alignment on every row but the last.
        EXPECT_EQ(list->Rows[1].Align, c.align == TTextAlign::Justified ? TTextAlign::Left : c.align);
    }
}

TEST_F(GuiStringLists, AddTextSplitsAtLineBreaksAndTrimsThePieces) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> rows;
    };
    // A break is <br> in any mix of cases, a # followed by one backslash, or a line end, where
    // \r\n counts once. A break at the very end leaves an empty last row, an empty text still
    // makes one row, and a # without the backslash stays in the text.
    const Case cases[] = {
        {u"one<br>two#\\ three", {u"one", u"two", u"three"}},
        {u" one <BR>two\r\nthree", {u"one", u"two", u"three"}},
        {u"one<bR>", {u"one", u""}},
        {u"", {u""}},
        {u"end#", {u"end#"}},
    };
    for (const Case& c : cases) {
        list->Clear();
        list->AddText(c.text, kWide, -1, TTextAlign::Left, 0, -1000);
        EXPECT_EQ(RowTexts(), c.rows);
        // No piece is wide enough to wrap, so each row is a piece with a key of its own: 0, 1, 2.
        std::vector<int32_t> keys;
        for (size_t i = 0; i < c.rows.size(); ++i)
            keys.push_back(static_cast<int32_t>(i));
        EXPECT_EQ(RowKeys(), keys);
    }
}

// The rows counted ahead, with no list, are the rows the list makes: wrapped, split, margins, spacing.
TEST_F(GuiStringLists, RowsCountedAheadAreTheRowsTheListMakes) {
    struct Case {
        const char* name;
        int32_t width, margin, font;
        std::u16string text;
    };
    const Case cases[] = {
        {"one row", 100, 0, kWide, u"short"},
        {"wrapped at a space", 100, 0, kWide, u"first line text"},
        {"a long word cut", 40, 0, kNarrow, Repeat(u'c', 95)},
        {"margins narrow the pane", 100, 20, kWide, u"abcdefg hijklmn"},
        {"pieces wrap each", 100, 0, kWide, u"first line text<br>one#\\two words here\r\n"},
        {"empty pieces", 100, 0, kWide, u"<br><br>"},
        {"a pane narrower than a glyph", 0, 0, kNarrow, u"abc"},
        {"no font", 100, 0, 99, u"any length at all, it measures nothing"},
    };
    for (const Case& c : cases) {
        list->Clear();
        list->Width = c.width;
        list->HMargin = c.margin;
        list->AddText(c.text, c.font, -1, TTextAlign::Left, 0, -1000);
        // The row counts are not written down in the cases; the two ways of counting are held
        // against each other. ListTextRows knows no margins, so the caller takes both off the
        // width first, as in 100 - 2 x 20 = 60.
        EXPECT_EQ(ListTextRows(Render, c.text, c.font, -1000, c.width - 2 * c.margin), list->Count) << c.name;
    }
    // An item's rows with the spacing given: 3 pixels between glyphs wrap "abcdefghij" (13 a glyph) in 100.
    list->Clear();
    list->Width = 100;
    list->HMargin = 0;
    // Without the spacing these ten glyphs measure exactly 100 and fit one row, so a second row
    // proves that the given 3 pixels were counted.
    list->Add_Item(u"abcdefghij", kWide, -1, TTextAlign::Left, true, 0, 3);
    EXPECT_EQ(list->Count, 2);
    EXPECT_EQ(ListItemRows(Render, u"abcdefghij", kWide, 3, 100), 2);
    EXPECT_EQ(ListItemRows(Render, u"", kWide, 3, 100), 1);
}

TEST_F(GuiStringLists, TruncationCutsToThePaneAndStopsAtAnEmptyText) {
    struct Case {
        int32_t margin;
        std::u16string text, row;
    };
    // The room is 100 less both margins. A margin of 30 leaves 40, or four glyphs, and the
    // returned fifth makes the row 50 wide. A margin of 60 leaves -20, where nothing fits and the
    // cutting has to stop at the empty text.
    const Case cases[] = {
        {30, u"hello world", u"hello"}, // cut to "hell", the last removed "o" comes back
        {35, u"abc d", u"abc"},         // the last removed character is a space: it stays away
        {0, u"short", u"short"},
        {60, u"abc", u"a"}, // a pane narrower than its margins: cut to nothing, then "a" again
    };
    for (const Case& c : cases) {
        list->Clear();
        list->HMargin = c.margin;
        list->AddTruncated(c.text, kWide, -1, TTextAlign::Left, true, 0, -1000);
        EXPECT_EQ(RowTexts(), std::vector<std::u16string>{c.row}) << c.margin;
    }
}

TEST_F(GuiStringLists, AFullListHaltsWithTheOverflowMessage) {
    // Fills all 40 rows the list was made for in SetUp; "row" is 30 pixels wide and takes one row
    // each time.
    for (int i = 0; i < 40; ++i)
        AddWide(u"row");
    // Caught by hand because the exact log text is checked. ADD_FAILURE is reached only if the
    // call returns without halting.
    try {
        AddWide(u"one more");
        ADD_FAILURE() << "no halt";
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Log, "\n\rTGUI_StringList.Add_Item(one more) -> STRINGLIST OVERFLOW!\n\r\t"
                         "TGUI_StringList.CurrentListSize=40");
    }
}

// A list sized by a window description names that file when it overflows, so a damaged layout can be found.
TEST_F(GuiStringLists, AnOverflowNamesTheFileThatSizedTheList) {
    // The only difference from the test before: with Source set, the log gains a third line that
    // names it.
    list->Source = "Interface\\Loading.ini";
    for (int i = 0; i < 40; ++i)
        AddWide(u"row");
    try {
        AddWide(u"one more");
        ADD_FAILURE() << "no halt";
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Log,
                  "\n\rTGUI_StringList.Add_Item(one more) -> STRINGLIST OVERFLOW!\n\r\t"
                  "TGUI_StringList.CurrentListSize=40\n\r\tTGUI_StringList.Source=Interface\\Loading.ini");
    }
}

TEST_F(GuiStringLists, AWrappedItemThatOutgrowsTheListHalts) {
    for (int i = 0; i < 39; ++i)
        AddWide(u"row");
    // The item needs two rows and only one is free, so room has to be checked for each row and not
    // once for each item.
    EXPECT_ANY_HALT(AddWide(u"first line text"));
}

TEST_F(GuiStringLists, SelectionReprintsRowsInTheAlternateFont) {
    list->Selectable = true;
    // Static, because a lambda without captures cannot reach an ordinary local. It is zeroed
    // separately since a static keeps its value if the test is run again in the same process.
    static int selections;
    selections = 0;
    list->OnSelect = [](TGUI_Object*) { ++selections; };
    list->Add_Item(u"zero", kWide, kAlt, TTextAlign::Left, true, 0xFF102030u, 3);
    list->Add_Item(u"first line text", kWide, kAlt, TTextAlign::Left, true, 0xFF102030u, 3);
    // The sprite handles are taken before the selection changes and used after it, so reprinting
    // has to change a row's existing sprite and not replace it.
    const int32_t row1 = list->Rows[1].Sprite;
    const int32_t row2 = list->Rows[2].Sprite;
    // The second glyph's place shows the spacing: 10 of the glyph plus the row's 3, or the font's none.
    const auto secondGlyphX = [](int32_t sprite) { return recorded_drawing::Sprite(sprite)->Vertices[4].X; };
    EXPECT_EQ(Font(row1), kWide);
    // Each glyph has four vertices, so Vertices[4] is the first one of the second glyph.
    EXPECT_EQ(secondGlyphX(row1), 13.0f);
    EXPECT_EQ(Color(row1), 0xFF102030u);

    // Key 1 is the wrapped item, so both of its rows have to change font, not just the first.
    list->SetSelected(1);
    EXPECT_EQ(selections, 1);
    for (int32_t sprite : {row1, row2}) {
        EXPECT_EQ(Font(sprite), kAlt);
        // The font's colour and spacing, not the row's.
        EXPECT_EQ(Color(sprite), 0xFFFFFFFFu);
        EXPECT_EQ(secondGlyphX(sprite), 10.0f);
    }
    list->SetSelected(0);
    EXPECT_EQ(Font(list->Rows[0].Sprite), kAlt);
    EXPECT_EQ(Font(row1), kWide);
    // The same key again changes nothing.
    list->SetSelected(0);
    // Three calls changed the key twice, first to 1 and then to 0, so the repeated 0 must not call
    // OnSelect.
    EXPECT_EQ(selections, 2);
}

TEST_F(GuiStringLists, ArrowKeysMoveTheSelectionFromNothingAndStopAtTheLastKey) {
    list->Selectable = true;
    for (int i = 0; i < 3; ++i)
        AddWide(u"item");
    // A press on the pane gives it the keyboard.
    MoveTo(150, 110);
    // The press lands 10 pixels below the pane's top, in row 0, so it selects key 0 as well as
    // giving the list the keyboard.
    Press(SDL_BUTTON_LEFT, 150, 110);
    RunFrame();
    Release(SDL_BUTTON_LEFT, 150, 110);
    RunFrame();
    EXPECT_EQ(FocusedList, list.get());
    EXPECT_EQ(list->SelectedKey, 0);
    // 65536 is the key that stands for no selection, the same value Clear leaves behind.
    list->SelectedKey = 65536;

    KeyDown(SDL_SCANCODE_UP);
    Now += 100;
    RunFrame();
    EXPECT_EQ(list->SelectedKey, 65535);
    // The key is let go and a frame is run, so that Up is no longer held when Down is tried.
    KeyUp(SDL_SCANCODE_UP);
    RunFrame();

    list->SelectedKey = 1;
    KeyDown(SDL_SCANCODE_DOWN);
    // Down stays held for three frames. The first goes from 1 to 2, the last of the three items,
    // and the others must not pass it.
    const int32_t expected[] = {2, 2, 2};
    for (int32_t key : expected) {
        Now += 100;
        RunFrame();
        EXPECT_EQ(list->SelectedKey, key);
    }
}

// Four 16-pixel rows fit the pane; the arrow key moves the selection onto a row that has to scroll into
// view (or onto one already in view): both rows are reprinted and the screen is told.
TEST_F(GuiStringLists, AnArrowKeyReprintsBothRowsAndCallsOnSelectAlsoWhenItScrolls) {
    list->Selectable = true;
    static int selections;
    list->OnSelect = [](TGUI_Object*) { ++selections; };
    for (int i = 0; i < 8; ++i)
        AddWide(u"item", true, kAlt);
    // The pane shows 64 pixels. Row 4 ends at 80, so moving down to it scrolls to 80 - 64 = 16.
    // Row 3 starts at 48, so moving up to it from scroll 64 goes to 48.
    const struct {
        SDL_Scancode key;
        int32_t from, scroll, to, scrolled;
    } cases[] = {
        {SDL_SCANCODE_DOWN, 3, 0, 4, 16}, // below the pane
        {SDL_SCANCODE_UP, 4, 64, 3, 48},  // above the pane
        {SDL_SCANCODE_DOWN, 1, 0, 2, 0},  // in view: no scrolling
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        list->SetSelected(c.from);
        list->SetScroll(c.scroll);
        // Zeroed after SetSelected, which may call OnSelect itself; only the call made by the
        // arrow key should count.
        selections = 0;
        // The keyboard is given by hand because a press on the pane would also select the row
        // under the pointer and upset the starting key.
        FocusedList = list.get();
        TypingHook = NoTypingHook = ListKeyHook;
        PressHook = ListFocusLossHook;
        ListKeyTime = static_cast<int32_t>(Now);
        KeyDown(c.key);
        Now += 100;
        RunFrame();
        KeyUp(c.key);
        RunFrame();
        EXPECT_EQ(list->SelectedKey, c.to);
        EXPECT_EQ(list->ScrollOffset, c.scrolled);
        EXPECT_EQ(selections, 1);
        EXPECT_EQ(Font(list->Rows[static_cast<size_t>(c.to)].Sprite), kAlt);
        EXPECT_EQ(Font(list->Rows[static_cast<size_t>(c.from)].Sprite), kWide);
    }
}

TEST_F(GuiStringLists, ArrowKeysRepeatNoFasterThanKeyRepeat) {
    for (int i = 0; i < 10; ++i)
        AddWide(u"item");
    FocusedList = list.get();
    TypingHook = NoTypingHook = ListKeyHook;
    PressHook = ListFocusLossHook;
    ListKeyTime = static_cast<int32_t>(Now);
    KeyDown(SDL_SCANCODE_DOWN);
    // Selectable is not set here, so the arrow scrolls by one pixel and selects nothing. A step
    // needs more than 50 since the last one: at 50 nothing moves, at 51 the offset becomes 1, and
    // the count starts again from there.
    const struct {
        uint32_t advance;
        int32_t scroll;
    } frames[] = {{50, 0}, {1, 1}, {50, 1}, {1, 2}};
    for (const auto& f : frames) {
        Now += f.advance;
        RunFrame();
        EXPECT_EQ(list->ScrollOffset, f.scroll) << Now;
    }
}

TEST_F(GuiStringLists, TheWheelScrollsFourPixelsAFrameWhateverTheAmount) {
    for (int i = 0; i < 10; ++i)
        AddWide(u"item");
    // The pointer is placed over the pane and a frame is run before the wheel turns, so the list
    // is already under it.
    MoveTo(150, 110);
    RunFrame();
    list->SetScroll(20);
    Wheel(-3, 150, 110);
    RunFrame();
    // Ten rows make 160 pixels in a 64 pixel pane, a range of 96, so neither 24 nor 20 is the
    // result of a limit.
    EXPECT_EQ(list->ScrollOffset, 24);
    Wheel(1, 150, 110);
    RunFrame();
    EXPECT_EQ(list->ScrollOffset, 20);
}

TEST_F(GuiStringLists, LineSpacingPacksTheRowsEachAdvanceLimitedTo128) {
    AddWide(u"a");
    AddWide(u"b");
    AddWide(u"c");
    // Font -1 takes in every row. Each advance is 16 x 0.5 = 8, and Rows[3], the entry after the
    // last of the three rows, holds where the content ends: 3 x 8 = 24.
    list->SetLineSpacing(-1, 0.5f);
    EXPECT_FLOAT_EQ(list->Rows[1].TopY, 8.0f);
    EXPECT_FLOAT_EQ(list->Rows[3].TopY, 24.0f);
    EXPECT_FLOAT_EQ(list->Rows[1].DrawY, 4.0f);
    // 16 x 10 would be 160, so each advance is held at 128 and the content ends at 3 x 128 = 384.
    list->SetLineSpacing(kWide, 10.0f);
    EXPECT_FLOAT_EQ(list->Rows[1].TopY, 128.0f);
    EXPECT_FLOAT_EQ(list->Rows[3].TopY, 384.0f);
    // A font no row uses changes nothing.
    list->SetLineSpacing(kAlt, 1.0f);
    EXPECT_FLOAT_EQ(list->Rows[3].TopY, 384.0f);
}

TEST_F(GuiStringLists, DrawingClipsToThePaneAndShowsTheVisibleRows) {
    recorded_drawing::AddSprite(200, 10, 10);
    list->Selectable = true;
    list->HighlightSprite = 200;
    list->VMargin = 2;
    for (const char16_t* text : {u"zero", u"one", u"two", u"three", u"four", u"five"})
        AddWide(text);
    list->SetSelected(2);
    list->SetScroll(20); // row 1 partly and rows 2 and 3 show; 64 - 2 x 2 high
    recorded_drawing::ClearDraws();
    list->Draw(5);
    const int32_t s1 = list->Rows[1].Sprite;
    // A row lands at 100 + margin 2 - scroll 20 + its top, so row 1 is at 98 and row 4 at 146. Row
    // 0 would end at 98, above the clip, and row 5 would start at 162, its lower edge, so neither
    // is drawn. The highlight comes before the texts to lie beneath them, and the last clip lifts
    // the limit again.
    const std::vector<std::string> expected = {
        "scene 5 clip (100, 102, 200, 162)",
        "scene 5 sprite 200 at (100, 114) alpha -1",
        "scene 5 sprite " + std::to_string(s1) + " at (100, 98) alpha -1",
        "scene 5 sprite " + std::to_string(s1 + 1) + " at (100, 114) alpha -1",
        "scene 5 sprite " + std::to_string(s1 + 2) + " at (100, 130) alpha -1",
        "scene 5 sprite " + std::to_string(s1 + 3) + " at (100, 146) alpha -1",
        "scene 5 clip (-1, -1, -1, -1)",
    };
    EXPECT_EQ(recorded_drawing::Draws(), expected);
    TGuiSpriteInfo info;
    ASSERT_TRUE(GuiSpriteInfo(Render, 200, info));
    // The highlight began as 10 by 10 and is stretched to the pane's width and the selected row's
    // height.
    EXPECT_FLOAT_EQ(info.Width, 100.0f);
    EXPECT_FLOAT_EQ(info.Height, 16.0f);
}

TEST_F(GuiStringLists, ClearEmptiesTheRowsAndTheSelection) {
    AddWide(u"one");
    list->SetSelected(0);
    list->Clear();
    EXPECT_EQ(list->Count, 0);
    EXPECT_EQ(list->SelectedKey, 65536);
    EXPECT_EQ(list->ContentHeight(), 0);
    // The row's sprite outlives Clear and is only emptied of its glyphs, so the handle is still
    // valid here.
    EXPECT_EQ(recorded_drawing::Sprite(list->Rows[0].Sprite)->QuadCount(), 0);
    EXPECT_EQ(AddWide(u"again"), 0);
}
