// Edit fields: taking and losing the keyboard, typing, the keys, the caret and drawing, over scripted
// frames.
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"

namespace {

constexpr int32_t kFont = 2;

// Fixture with one window holding an edit at (100, 100), 60 by 20, and a plain widget at (300,
// 300) that serves as the place to click elsewhere. The edit starts with the text "old", and
// accepted input is counted in static members.
class GuiEdits : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // 10 pixels a glyph, no spacing, 16 high: a 60-pixel edit holds six characters.
        recorded_drawing::AddFont(kFont, 10, 0, 16);
        recorded_drawing::AddScenes(0);
        window = MakeWindow("W");
        edit = std::make_unique<TGUI_Edit>(Render);
        edit->X = 100;
        edit->Y = 100;
        edit->Width = 60;
        edit->Height = 20;
        edit->Font = kFont;
        edit->Text = u"old";
        // The handler captures nothing, so it reports through the static members.
        edit->OnAccept = [](TGUI_Object* sender) {
            ++accepts;
            acceptSender = sender;
        };
        // The window stores a plain pointer while the fixture owns the edit. A test that frees the
        // edit early has to take it out of Children first.
        window->Children.push_back(edit.get());
        other = AddWidget(window, 7, 300, 300, 50, 50);
        OpenRoot(window);
        accepts = 0;
        // A non-null marker, so that a test expecting a null sender proves the handler really
        // stored one.
        acceptSender = reinterpret_cast<TGUI_Object*>(1);
    }

    // Press and release fall into separate frames, so the widgets see the button go down in one
    // frame and come up in the next.
    void ClickAt(int x, int y) {
        MoveTo(x, y);
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
    }
    void ClickEdit() { ClickAt(110, 110); }
    void TypeFrame(const char* text) {
        Type(text);
        RunFrame();
    }
    // The key is held for one frame and released in the next, which matters for keys that act on
    // the release, such as Backspace.
    void KeyFrame(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
    }

    TGUI_Window* window = nullptr;
    std::unique_ptr<TGUI_Edit> edit;
    TGUI_Object* other = nullptr;
    static int accepts;
    static TGUI_Object* acceptSender;
};

int GuiEdits::accepts = 0;
TGUI_Object* GuiEdits::acceptSender = nullptr;

} // namespace

TEST_F(GuiEdits, AClickTakesTheFocusAndSavesTheText) {
    EXPECT_FALSE(edit->IsFocused());
    ClickEdit();
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_EQ(FocusedEdit, edit.get());
    // Taking the focus copies the current text, which is what Escape later goes back to.
    EXPECT_EQ(edit->SavedText, u"old");
    TypeFrame("ab");
    // Typed characters are appended at the end of the text.
    EXPECT_EQ(edit->Text, u"oldab");
}

TEST_F(GuiEdits, ReturnAcceptsANonEmptyText) {
    ClickEdit();
    TypeFrame("X");
    KeyFrame(SDL_SCANCODE_RETURN);
    EXPECT_EQ(accepts, 1);
    // The accept handler is called with a null sender, not with the edit.
    EXPECT_EQ(acceptSender, nullptr);
    // Accepting makes the new text the saved one, so it is no longer something to revert.
    EXPECT_EQ(edit->SavedText, u"oldX");
    EXPECT_FALSE(edit->CaretShown);
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_EQ(FocusedEdit, nullptr);
}

TEST_F(GuiEdits, ReturnOnAnEmptyTextDoesNothing) {
    edit->Text.clear();
    ClickEdit();
    KeyFrame(SDL_SCANCODE_RETURN);
    EXPECT_EQ(accepts, 0);
    // Return is ignored on an empty text, so the edit also keeps the keyboard.
    EXPECT_TRUE(edit->IsFocused());
}

TEST_F(GuiEdits, EscapeRestoresTheTextFromBeforeTheFocus) {
    ClickEdit();
    TypeFrame("xyz");
    KeyFrame(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(edit->Text, u"old");
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_EQ(accepts, 0);
}

TEST_F(GuiEdits, BackspaceActsOncePerRelease) {
    ClickEdit();
    KeyDown(SDL_SCANCODE_BACKSPACE);
    RunFrame();
    RunFrame();
    // Holding the key for two frames deletes nothing.
    EXPECT_EQ(edit->Text, u"old");
    KeyUp(SDL_SCANCODE_BACKSPACE);
    RunFrame();
    // The deletion happens in the frame that sees the release, and the frame after it no longer
    // sees one.
    EXPECT_EQ(edit->Text, u"ol");
    RunFrame();
    EXPECT_EQ(edit->Text, u"ol");
    // Two characters are left and four presses follow, so the last two meet an empty text and must
    // leave it and the focus alone.
    for (int i = 0; i < 4; ++i)
        KeyFrame(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(edit->Text, u"");
    EXPECT_TRUE(edit->IsFocused());
}

TEST_F(GuiEdits, AFullEditDropsTheOverflowingCharactersAndKeepsTheKeyboard) {
    edit->Text.clear();
    ClickEdit();
    TypeFrame("abcdefgh");
    // Six glyphs of 10 pixels fill the width of 60, so "g" and "h" are dropped.
    EXPECT_EQ(edit->Text, u"abcdef");
    EXPECT_TRUE(edit->IsFocused()); // a further key (Space) goes nowhere else
    TypeFrame("z ");
    EXPECT_EQ(edit->Text, u"abcdef");
    KeyFrame(SDL_SCANCODE_BACKSPACE);
    TypeFrame("xy");
    // Backspace left "abcde" with room for one glyph: "x" fits and "y" is dropped.
    EXPECT_EQ(edit->Text, u"abcdex");
}

TEST_F(GuiEdits, TheMarginIsKeptFreeOnBothSidesWhenTyping) {
    edit->Text.clear();
    edit->Margin = 10;
    ClickEdit();
    TypeFrame("abcdef");
    // The margin counts twice: 60 - 2 x 10 leaves 40 pixels, which is four glyphs.
    EXPECT_EQ(edit->Text, u"abcd");
}

TEST_F(GuiEdits, APressElsewhereEndsTheEditing) {
    struct Case {
        bool revert;
        const char16_t* text;
        const char16_t* saved;
    };
    // With RevertOnLoss the typed "Q" is thrown away; without it the new text stays and becomes
    // the saved text as well.
    for (const Case& c : {Case{true, u"old", u"old"}, Case{false, u"oldQ", u"oldQ"}}) {
        edit->Text = u"old";
        // Cleared so that the saved text can come only from this round's click, not from the
        // previous case.
        edit->SavedText.clear();
        edit->RevertOnLoss = c.revert;
        ClickEdit();
        TypeFrame("Q");
        // This point lies inside the other widget, which covers 300 to 350 in both directions.
        ClickAt(320, 320);
        EXPECT_EQ(edit->Text, c.text) << c.revert;
        EXPECT_EQ(edit->SavedText, c.saved) << c.revert;
        EXPECT_FALSE(edit->IsFocused());
        EXPECT_FALSE(edit->CaretShown);
    }
}

TEST_F(GuiEdits, ASecondClickIntoTheFocusedEditKeepsFocusAndText) {
    // Both settings are tried because a click inside the edit must not count as losing the focus:
    // one would drop the "Q", the other would save it.
    for (bool revert : {true, false}) {
        SCOPED_TRACE(revert);
        edit->Text = u"old";
        edit->RevertOnLoss = revert;
        ClickEdit();
        TypeFrame("Q");
        ClickEdit();
        EXPECT_TRUE(edit->IsFocused());
        EXPECT_EQ(edit->Text, u"oldQ");
        TypeFrame("R");
        EXPECT_EQ(edit->Text, u"oldQR");
        // Escape still goes back to the text from before the first click.
        KeyFrame(SDL_SCANCODE_ESCAPE);
        // This works only because the second click did not save again; otherwise Escape would
        // restore "oldQ".
        EXPECT_EQ(edit->Text, u"old");
        EXPECT_FALSE(edit->IsFocused());
    }
}

TEST_F(GuiEdits, TheCaretBlinksFromTheClickThatGaveTheFocus) {
    Now = 1000;
    ClickEdit();
    const struct {
        // The phase is counted from the click at 1000 in steps of 500: shown up to 1499, hidden
        // from 1500 to 1999, shown again at 2000.
        uint32_t now;
        bool shown;
    } frames[] = {{1200, true}, {1499, true}, {1500, false}, {1999, false}, {2000, true}};
    for (const auto& f : frames) {
        Now = f.now;
        RunFrame();
        EXPECT_EQ(edit->CaretShown, f.shown) << f.now;
    }
}

TEST_F(GuiEdits, TheCaretDoesNotShiftTheCentredText) {
    edit->CaretShown = true;
    recorded_drawing::ClearDraws();
    edit->Draw(0);
    // "old" is 30 wide: centred in 60 from x 100; 16 high in a 20-high field.
    ASSERT_EQ(recorded_drawing::Draws().size(), 1u);
    const std::string text = "scene 0 sprite " + std::to_string(edit->TextSprite);
    // (60 - 30) / 2 gives 15 and (20 - 16) / 2 gives 2. If the caret were measured too, the text
    // would be 40 wide and start at 110.
    EXPECT_EQ(recorded_drawing::Draws()[0], text + " at (115, 102) alpha -1");
    EXPECT_EQ(recorded_drawing::Text(edit->TextSprite), u"old|");
    edit->Align = TTextAlign::Left;
    edit->Margin = 4;
    recorded_drawing::ClearDraws();
    edit->Draw(0);
    // Left alignment starts at X plus the margin, 100 + 4, and the vertical centring stays the
    // same.
    EXPECT_EQ(recorded_drawing::Draws()[0], text + " at (104, 102) alpha -1");
}

TEST_F(GuiEdits, DrawingTakesTheBackgroundSizeAndNeedsAFont) {
    recorded_drawing::AddSprite(50, 80, 30);
    edit->Sprite = 50;
    // A size of 0 is filled in from the background sprite when the edit is drawn.
    edit->Width = 0;
    edit->Height = 0;
    edit->Draw(0);
    EXPECT_EQ(edit->Width, 80);
    EXPECT_EQ(edit->Height, 30);
    // The background is drawn first and the text sprite over it.
    ASSERT_EQ(recorded_drawing::Draws().size(), 2u);
    EXPECT_EQ(recorded_drawing::Draws()[0], "scene 0 sprite 50 at (100, 100) alpha -1");
    recorded_drawing::ClearDraws();
    edit->Font = -1;
    edit->Draw(0);
    // Without a font nothing is drawn at all, not even the background.
    EXPECT_TRUE(recorded_drawing::Draws().empty());
}

TEST_F(GuiEdits, AFreedEditGivesUpTheFocus) {
    ClickEdit();
    // The window must forget the pointer before the edit is destroyed, or the next frame would
    // reach a freed widget.
    window->Children.erase(window->Children.begin());
    edit.reset();
    EXPECT_EQ(FocusedEdit, nullptr);
    EXPECT_EQ(PressHook, nullptr);
    // With the focus and the press hook cleared, this frame must run without touching the freed
    // edit.
    TypeFrame("a");
}

TEST_F(GuiEdits, AClickAfterAWindowResetTheHooksTakesThemBackWithoutSaving) {
    ClickEdit();
    TypeFrame("x");
    edit->CaretShown = false;
    ResetFocusHooks(); // as opening or closing a window does
    EXPECT_FALSE(edit->IsFocused());
    // The reset takes the keyboard away but FocusedEdit still names the edit, which is how the
    // next click can tell a resumed edit from a new one.
    EXPECT_EQ(FocusedEdit, edit.get());
    ClickEdit();
    EXPECT_TRUE(edit->IsFocused());
    // Saving again here would have stored "oldx" and lost the text Escape has to restore.
    EXPECT_EQ(edit->SavedText, u"old");
    EXPECT_EQ(edit->Text, u"oldx");
    KeyFrame(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(edit->Text, u"old");
}
