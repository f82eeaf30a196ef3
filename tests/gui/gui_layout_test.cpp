// Layout arrangement: publishing, forward propagation, variables, whole words, widgets added by code,
// moving, reordering and drawing.
#include "gui/gui_button.h"
#include "tests/gui/gui_description_fixture.h"
#include "tests/support/recorded_drawing.h"

namespace {

class GuiLayout : public GuiDescriptionFixture {
protected:
    // Gives null for an unknown name. The tests use the result unchecked, so the name has to
    // appear in the loaded description.
    TGUI_Object* Child(const char* name) { return Window->FindObject(name); }
};

} // namespace

TEST_F(GuiLayout, ScreenAndWindowNamesAreReplacedBeforeEvaluation) {
    Load("[Main]\n"
         "main: window\n"
         "ok: button\n"
         "ok.x = main.x + main.width / 2\n"
         "ok.y = screen.height - 40\n");
    // The window's geometry is set by hand and read when Arrange runs: ok.x becomes 100 + 60 / 2 =
    // 130.
    Window->X = 100;
    Window->Width = 60;
    Window->Arrange();
    EXPECT_EQ(Child("ok")->X, 130);
    EXPECT_EQ(Child("ok")->Y, 480 - 40);
    // Names are looked up without regard to case: the description wrote "ok.y".
    EXPECT_EQ(Window->GetValue("OK.Y"), 440);
}

TEST_F(GuiLayout, AVariablePublishedWithOrWithoutOverride) {
    // The place of "layout.gap" between the two readers is the point of the text: a.x is evaluated
    // before it and b.x after it.
    const std::string text = "[Main]\n"
                             "a: button\n"
                             "b: button\n"
                             "a.x = layout.gap\n"
                             "layout.gap = 4\n"
                             "b.x = layout.gap * 2\n";
    struct Case {
        bool override;
        int32_t a, b, value;
    };
    // Without override the variable reaches the properties up to the description's own "layout.gap";
    // the ones after it get that property's value. With override it replaces the property.
    const Case cases[] = {{false, 10, 8, 4}, {true, 10, 20, 10}};
    for (const Case& c : cases) {
        // Loaded again for each case, so that the second does not start from the values the first
        // left behind.
        Load(text);
        Window->SetVariableInt("Layout.Gap", 10, c.override);
        Window->Arrange();
        EXPECT_EQ(Child("a")->X, c.a) << c.override;
        EXPECT_EQ(Child("b")->X, c.b) << c.override;
        EXPECT_EQ(Window->GetValue("layout.gap"), c.value) << c.override;
    }
}

TEST_F(GuiLayout, APropertyBeforeAnElementsOwnPropertyReadsItsCurrentGeometry) {
    Load("[Main]\n"
         "a: button\n"
         "b: button\n"
         "c: button\n"
         "b.x = a.x + 1\n"
         "a.x = 50\n"
         "c.x = a.x + 1\n");
    // Properties are evaluated in the order written. b.x comes before a.x and so reads this 7,
    // giving 8; c.x comes after and reads the new 50, giving 51.
    Child("a")->X = 7;
    Window->Arrange();
    EXPECT_EQ(Child("b")->X, 8);
    EXPECT_EQ(Child("a")->X, 50);
    EXPECT_EQ(Child("c")->X, 51);
}

TEST_F(GuiLayout, APropertyOfItsOwnNameMovesByItsStepEachTime) {
    Load("[Main]\nok: button\nok.x = ok.x + 10\n");
    // The expression reads the widget's present X, which the previous Arrange has moved. Arranging
    // is therefore not repeatable for such a property: 0 + 10, 10 + 10, 20 + 10.
    for (int32_t expected : {10, 20, 30}) {
        Window->Arrange();
        EXPECT_EQ(Child("ok")->X, expected);
    }
}

TEST_F(GuiLayout, NamesAreReplacedAsWholeWordsOnly) {
    Load("[Main]\n"
         "s_go: button\n"
         "bs_go: button\n"
         "t: button\n"
         "s_go.x = 5\n"
         "t.x = bs_go.x + s_go.x*2\n"
         "t.y = (s_go.x)-1\n");
    // "bs_go" ends in "s_go", so a plain text search would put 5 into the middle of the longer
    // name. Taken as whole words, t.x is 100 + 5 * 2 = 110.
    Child("bs_go")->X = 100;
    Window->Arrange();
    EXPECT_EQ(Child("t")->X, 110);
    EXPECT_EQ(Child("t")->Y, 4);

    const struct {
        const char *name, *text;
        // Counted from 1, with 0 for not found: "a" in "b+a" is at 3. A square bracket counts as
        // part of a word, so "[a]" does not contain the word "a".
        int32_t position;
    } cases[] = {{"s_go", "bs_go", 0}, {"s_go", "s_go.x", 1}, {"a", "b+a", 3}, {"a", "[a]", 0}, {"x", "", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TGUI_GraphicWindow::FindWord(c.name, c.text), c.position) << c.name << " in " << c.text;
}

TEST_F(GuiLayout, AValueThatContainsItsOwnNameIsReplacedOnce) {
    // The search goes on behind the inserted text. If it looked at the insertion again, the "w"
    // inside it would be replaced without end.
    EXPECT_EQ(TGUI_GraphicWindow::ReplaceWord("w + w", "w", "(w+1)"), "(w+1) + (w+1)");
    Load("[Main]\nok: button\nok.x = gap\n");
    Window->SetValue("gap", "gap + 3", true);
    Window->Arrange();
    // "gap" is left in the expression once, which the evaluator does not know (0 for it).
    EXPECT_EQ(Window->Properties[0].Working, "gap + 3");
}

TEST_F(GuiLayout, GetValueOfUnknownOrUnevaluatedNamesIsZero) {
    Load("[Main]\nok: button\nok.x = 12.6\n");
    EXPECT_EQ(Window->GetValue("ok.x"), 0); // not arranged yet: no number
    EXPECT_EQ(Window->GetValue("nothing"), 0);
    Window->Arrange();
    // The value is rounded and not cut: 12.6 gives 13. A half goes to the even neighbour here, so
    // 2.5 below gives 2.
    EXPECT_EQ(Window->GetValue("ok.x"), 13);
    Window->SetValue("ok.x", "2.5", true);
    EXPECT_EQ(Window->GetValue("ok.x"), 2);
    // Without override the property's own value is found again, so the answer goes back to 13.
    Window->SetValue("ok.x", "2.5", false);
    EXPECT_EQ(Window->GetValue("ok.x"), 13);
}

TEST_F(GuiLayout, AWidgetAddedByCodeIsPlacedByItsPropertiesUntilRemoved) {
    Load("[Main]\n"
         "list.x = 30\n"
         "list.y = 40\n"
         "list.width = 200\n"
         "list.visible = 0\n");
    TGUI_Object list(Render);
    // With no widget of that name yet, the "list" properties are evaluated as mere variables and
    // leave the object alone.
    Window->Arrange();
    EXPECT_EQ(list.X, 0);
    // Adding the widget binds the properties already loaded to it, again without regard to case.
    // The loop below checks that each now points at child 0.
    Window->AddObject(&list, "List", pmByDescription);
    for (const TGUI_LayoutProperty& property : Window->Properties) {
        EXPECT_EQ(property.Kind, ekObject);
        EXPECT_EQ(property.Index, 0);
    }
    Window->Arrange();
    EXPECT_EQ(list.X, 30);
    EXPECT_EQ(list.Y, 40);
    EXPECT_EQ(list.Width, 200);
    EXPECT_FALSE(list.Visible);
    // The description sets only "visible"; a value of 0 clears Enabled along with it.
    EXPECT_FALSE(list.Enabled);

    // The properties fall back to variables, because an index kept here would point at a child
    // that is gone. The widget itself is a local of this test and stays usable.
    Window->RemoveObject(&list);
    EXPECT_TRUE(Window->Children.empty());
    EXPECT_TRUE(Window->DrawOrder.empty());
    for (const TGUI_LayoutProperty& property : Window->Properties)
        EXPECT_EQ(property.Kind, ekVariable);
    // Arranging must leave this value alone, although "list.x = 30" is still in the description.
    list.X = 1;
    Window->Arrange();
    EXPECT_EQ(list.X, 1);
}

TEST_F(GuiLayout, RemovingAndReorderingRebindTheProperties) {
    Load("[Main]\n"
         "a: button\n"
         "b: button\n"
         "c: button\n"
         "b.x = 11\n"
         "c.x = 12\n");
    // Both pointers are taken before anything moves, so that the later checks compare the widgets
    // themselves and not their positions.
    TGUI_Object* b = Child("b");
    TGUI_Object* c = Child("c");
    // The processor points at the widget about to be freed; RemoveObject has to clear that
    // pointer, or it would dangle.
    Processor->HoveredObject = Child("a");
    Window->RemoveObject(Child("a")); // freed: the description made it
    EXPECT_EQ(Processor->HoveredObject, nullptr);
    // The removed child leaves a null in its slot, so the indices of the others stay valid. Code
    // that walks Children has to allow for nulls.
    ASSERT_EQ(Window->Children.size(), 3u);
    EXPECT_EQ(Window->Children[0], nullptr);
    // The list goes from {null, b, c} to {c, null, b}. Properties and draw entries refer to
    // children by index, so each index has to follow its widget: b from 1 to 2, c from 2 to 0.
    Window->SendToBack(c);
    EXPECT_EQ(Window->Children[0], c);
    EXPECT_EQ(Window->Children[2], b);
    EXPECT_EQ(Window->Properties[0].Index, 2);
    EXPECT_EQ(Window->Properties[1].Index, 0);
    // The draw entries follow the widgets; their order in the list stays.
    EXPECT_EQ(Window->DrawOrder[1].Index, 2);
    EXPECT_EQ(Window->DrawOrder[2].Index, 0);
    // With an index left behind, 11 or 12 would land on the wrong widget or on the null slot.
    Window->Arrange();
    EXPECT_EQ(b->X, 11);
    EXPECT_EQ(c->X, 12);
    Window->BringToFront(c);
    EXPECT_EQ(Window->Children[2], c);
    Window->Arrange();
    EXPECT_EQ(c->X, 12);
}

TEST_F(GuiLayout, AWidgetPlacedByCodeKeepsItsPlaceAndLendsItsGeometry) {
    Load("[Main]\n"
         "ok: button\n"
         "ok.x = panel.x + panel.width + 5\n"
         "panel.x = 999\n");
    TGUI_Object panel(Render);
    panel.X = 20;
    panel.Width = 100;
    // With pmByCode the widget is only read: ok.x becomes 20 + 100 + 5 = 125, while "panel.x =
    // 999" does not move the panel.
    Window->AddObject(&panel, "panel", pmByCode);
    Window->Arrange();
    EXPECT_EQ(Child("ok")->X, 125);
    EXPECT_EQ(panel.X, 20);
}

TEST_F(GuiLayout, MoveToShiftsCodeWidgetsAndReArranges) {
    Load("[Main]\n"
         "main: window\n"
         "follows: button\n"
         "fixed: button\n"
         "follows.x = main.x + 5\n"
         "fixed.x = 5\n");
    TGUI_Object unnamed(Render);
    unnamed.X = 3;
    Window->AddObject(&unnamed, "", pmByDescription);
    // The description was asked for, but a widget without a name cannot be found in one, so the
    // placement is stored as none. Index 2 follows the two buttons.
    EXPECT_EQ(Window->Elements[2].Placement, pmNone);
    Window->Arrange();
    // The window goes from (0, 0) to (50, 60). The unnamed widget is shifted by that difference, 3
    // + 50 = 53, while described ones are evaluated again: "follows" reads main.x, and "fixed"
    // does not mention the window and stays.
    Window->MoveTo(50, 60);
    EXPECT_EQ(Window->X, 50);
    EXPECT_EQ(Window->Y, 60);
    EXPECT_EQ(unnamed.X, 53);
    EXPECT_EQ(unnamed.Y, 60);
    EXPECT_EQ(Child("follows")->X, 55);
    EXPECT_EQ(Child("fixed")->X, 5);
}

TEST_F(GuiLayout, SpritesAndTilesArePlacedAndSized) {
    // Written before loading because the sizes the description leaves out come from the image:
    // pic.height is 16, which also puts the floor at y = 16.
    WriteImage("Pic.tga", 16, 16);
    Load("[Main]\n"
         "pic: sprite\n"
         "pic.file = Pic.tga\n"
         "pic.x = 10\n"
         "pic.width = 40\n"
         "floor: tile\n"
         "floor.file = Pic.tga\n"
         "floor.y = pic.y + pic.height\n"
         "floor.width = 64\n"
         "hidden: sprite\n"
         "hidden.visible = 0\n");
    Window->Arrange();
    const T3D_Sprite& pic = SpriteOf(Window->FindSprite("pic"));
    EXPECT_FLOAT_EQ(pic.Vertices[0].X, 10.0f);
    EXPECT_FLOAT_EQ(pic.Width, 40.0f);
    EXPECT_FLOAT_EQ(pic.Height, 16.0f);
    const T3D_Sprite& floor = SpriteOf(Window->FindSprite("floor"));
    EXPECT_FLOAT_EQ(floor.Vertices[0].Y, 16.0f);
    // 64 pixels over an image 16 wide make four repeats, whereas pic is stretched and shows its
    // image once.
    EXPECT_FLOAT_EQ(floor.Width, 64.0f);
    // The tile repeats its texture: four times across.
    EXPECT_NEAR(floor.Vertices[1].U - floor.Vertices[0].U, 4.0f * (pic.Vertices[1].U - pic.Vertices[0].U),
                0.001f);
    recorded_drawing::ClearDraws();
    Window->Draw();
    // Three elements are described, but the hidden one leaves no draw.
    ASSERT_EQ(recorded_drawing::Draws().size(), 2u);
    Window->Visible = false;
    Window->Draw();
    EXPECT_EQ(recorded_drawing::Draws().size(), 2u);
}

// A damaged description's numbers beyond any screen are held to the layout's range, so that the screens
// can add their own offsets to what the layout gives them; the log names the file and each entry once.
TEST_F(GuiLayout, NumbersBeyondTheLayoutsRangeAreHeldAndTheLogNamesThem) {
    // The first two go beyond the range directly and bar.width through its sum. list.top passes it
    // by one, as it reads the a.y already held at the lower limit.
    Load("[Main]\n"
         "a: button\n"
         "bar: scrollbar\n"
         "a.x = 99999999999999999999\n"
         "a.y = -2147483648\n"
         "bar.width = 2147483647 + 200\n"
         "bar.height = -999999\n"
         "list.top = a.y - 1\n",
         "Damaged.ini");
    testing::internal::CaptureStderr();
    Window->Arrange();
    // The second pass is here for the log: it must not report the same entries again.
    Window->Arrange();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Child("a")->X, GuiLayoutLimit);
    EXPECT_EQ(Child("a")->Y, -GuiLayoutLimit);
    EXPECT_EQ(Child("bar")->Width, GuiLayoutLimit);
    EXPECT_EQ(Child("bar")->Height, -999999); // inside the range: as written
    EXPECT_EQ(Window->GetValue("a.x"), GuiLayoutLimit);
    EXPECT_EQ(Window->GetValue("list.top"), -GuiLayoutLimit);
    // Done after the capture has ended, so whatever this logs is not among the lines counted
    // below. A value set by code is held to the same range.
    Window->SetValue("list.top", "1000000000000", true);
    EXPECT_EQ(Window->GetValue("list.top"), GuiLayoutLimit);

    const std::string file = (Dir.Path() / "Damaged.ini").string();
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = log.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(log.substr(from, end - from));
    // Stops the test on a different count, since the loop below uses the line number as an index
    // into the four entries.
    ASSERT_EQ(lines.size(), 4u) << log; // each held entry once, though arranged twice
    const char* entries[] = {"a.x", "a.y", "bar.width", "list.top"};
    for (size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 can match only at the start, so this checks the beginning of the
        // line.
        EXPECT_EQ(lines[i].rfind(file + ": " + entries[i] + " = ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find("held"), std::string::npos) << lines[i];
    }
}
