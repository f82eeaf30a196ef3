// Window description files: the elements, the draw order, image items, the file lookup, substitutions,
// picture keys and the registry.
#include "engine/system.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_label.h"
#include "gui/gui_scroll_bar.h"
#include "render/font.h"
#include "tests/gui/gui_description_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/recorded_drawing.h"

namespace {

using GuiDescriptions = GuiDescriptionFixture;

// Reduces the draw order to pairs of kind and index that compare in one step. The index counts
// within Elements for widgets and within SpriteElements for sprites and tiles, so the same index
// can occur twice.
std::vector<std::pair<int, int>> Order(const TGUI_GraphicWindow& window) {
    std::vector<std::pair<int, int>> out;
    for (const TGUI_DrawEntry& entry : window.DrawOrder)
        out.emplace_back(entry.Kind, entry.Index);
    return out;
}

} // namespace

// Element names are stored in lower case while the section name keeps its capitals. The unknown
// type of "odd" and the render line for a name never declared both add nothing, and "main: window"
// only gives the window its name.
TEST_F(GuiDescriptions, DeclarationsBuildElementsInFileOrderAndRenderMovesAnEntry) {
    Load("[Main]\n"
         "Panel: Sprite\n"
         "ok: button\n"
         "tick : checkbox\n"
         "title: caption\n"
         "bar: scrollbar\n"
         "floor: tile\n"
         "odd: nothing\n"
         "main: window\n"
         "panel: render\n"
         "missing: render\n");
    EXPECT_EQ(Window->SectionName, "Main");
    EXPECT_EQ(Window->WindowName, "main");
    ASSERT_EQ(Window->Children.size(), 4u);
    ASSERT_EQ(Window->Elements.size(), 4u);
    const std::pair<const char*, int> declared[] = {
        {"ok", ekButton}, {"tick", ekCheckBox}, {"title", ekCaption}, {"bar", ekScrollBar}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Window->Elements[i].Name, declared[i].first);
        EXPECT_EQ(Window->Elements[i].Kind, declared[i].second);
        EXPECT_EQ(Window->Elements[i].Placement, pmByDescription);
    }
    EXPECT_NE(dynamic_cast<TGUI_Button*>(Window->Children[0]), nullptr);
    EXPECT_NE(dynamic_cast<TGUI_CheckBox*>(Window->Children[1]), nullptr);
    auto* label = dynamic_cast<TGUI_Label*>(Window->Children[2]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Blending, TTextBlending::Normal);
    EXPECT_NE(dynamic_cast<TGUI_ScrollBar*>(Window->Children[3]), nullptr);
    ASSERT_EQ(Window->SpriteElements.size(), 2u);
    EXPECT_EQ(Window->SpriteElements[0].Name, "panel");
    EXPECT_EQ(Window->SpriteElements[1].Kind, ekTile);
    // The panel was declared first and would be drawn at the bottom; its render line moves it to
    // the end, on top of the rest. Its index stays 0, since only the draw order changes.
    const std::vector<std::pair<int, int>> order = {{ekButton, 0},    {ekCheckBox, 1}, {ekCaption, 2},
                                                    {ekScrollBar, 3}, {ekTile, 1},     {ekSprite, 0}};
    EXPECT_EQ(Order(*Window), order);
}

TEST_F(GuiDescriptions, TheClassifierSkipsCommentsEmptyValuesAndLinesWithoutDotOrColon) {
    // Comments are cut before a line is sorted, otherwise the dot that ends "the first button."
    // would turn the declaration of "ok" into a property. A dot counts before a colon, which is
    // why "a.b: button" is kept whole as a property name and creates no button.
    Load("[Main]\n"
         "// only a note: with a colon.\n"
         "no dot or colon here\n"
         "ok: button // the first button.\n"
         "ok.x =   \n"
         "ok.x = 5 // five\n"
         "OK.Y=Screen.Height - 7\n"
         "later.x = 3\n"
         "later: button\n"
         "a.b: button\n"
         "noelement = 4\n");
    ASSERT_EQ(Window->Children.size(), 2u);
    struct Expected {
        const char* name;
        const char* expression;
        int kind, index;
    };
    // A property is tied to its element when its line is read. "later.x" comes before the
    // declaration of "later", so it stays a variable with index -1 although the button exists in
    // the end.
    const Expected expected[] = {{"ok.x", "5", ekButton, 0},
                                 {"ok.y", "screen.height - 7", ekButton, 0},
                                 {"later.x", "3", ekVariable, -1},
                                 {"a.b: button", "", ekVariable, -1}};
    ASSERT_EQ(Window->Properties.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Window->Properties[i].Name, expected[i].name);
        EXPECT_EQ(Window->Properties[i].Expression, expected[i].expression);
        EXPECT_EQ(Window->Properties[i].Kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(Window->Properties[i].Index, expected[i].index) << expected[i].name;
        // Loading only stores the expressions; a value is NaN until it is worked out. NaN is not
        // equal even to itself, so the check needs isnan.
        EXPECT_TRUE(std::isnan(Window->Properties[i].Value));
    }
}

TEST_F(GuiDescriptions, ImagesByReferenceAreDrawnOnlyByTheWidget) {
    WriteImage("Back.tga", 30, 12);
    WriteImage("Down.tga", 30, 12);
    // The items of a button's file key stand for the normal, hover, down and disabled image in
    // that order. An empty item keeps its place and leaves that image at -1, and an item without a
    // file extension names a sprite element, in any case of letters.
    Load("[Main]\n"
         "bg: sprite\n"
         "bg.file = Back.tga\n"
         "ok: button\n"
         "ok.file = BG, , Down.tga\n"
         "gone: button\n"
         "gone.file = nothing, Down.tga\n");
    auto* ok = dynamic_cast<TGUI_Button*>(Window->FindObject("OK"));
    auto* gone = dynamic_cast<TGUI_Button*>(Window->FindObject("gone"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(ok->NormalImage, Window->FindSprite("bg"));
    EXPECT_EQ(ok->HoverImage, -1);
    EXPECT_NE(ok->DownImage, -1);
    EXPECT_EQ(ok->DisabledImage, -1);
    EXPECT_EQ(ok->Width, 30);
    EXPECT_EQ(ok->Height, 12);
    // Being referred to by a widget hides the sprite element and takes it out of the draw order;
    // otherwise the picture would be drawn twice, once for itself and once by the button.
    EXPECT_EQ(Window->SpriteElements[0].Visible, 0);
    EXPECT_EQ(Order(*Window), (std::vector<std::pair<int, int>>{{ekButton, 0}, {ekButton, 1}}));
    EXPECT_EQ(gone->NormalImage, -1);
    EXPECT_EQ(gone->Width, 0);
    // The window draws the button, which draws the picture; never the picture itself.
    recorded_drawing::ClearDraws();
    Window->Draw();
    // The button "gone" is in the draw order too, but without a normal image it adds no line.
    ASSERT_EQ(recorded_drawing::Draws().size(), 1u);
    EXPECT_EQ(recorded_drawing::Draws()[0],
              "scene 0 sprite " + std::to_string(ok->NormalImage) + " at (0, 0) alpha -1");
}

TEST_F(GuiDescriptions, ImageFilesBecomeClampedInterfaceSprites) {
    WriteImage("Pic.tga", 20, 10);
    Load("[Main]\n"
         "box: checkbox\n"
         "box.file = Pic.tga, Pic.tga, Pic.tga, Pic.tga\n"
         "bar: scrollbar\n"
         "bar.slider = Pic.tga\n"
         "bar.orientation = Horizontal\n"
         "bar.arrowsize = 14\n"
         "floor: tile\n"
         "floor.file = Pic.tga\n");
    auto* box = dynamic_cast<TGUI_CheckBox*>(Window->FindObject("box"));
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(Window->FindObject("bar"));
    EXPECT_EQ(box->Width, 20);
    EXPECT_EQ(box->Height, 10);
    EXPECT_EQ(bar->ThumbWidth, 20);
    EXPECT_EQ(bar->ThumbHeight, 10);
    EXPECT_EQ(bar->Horizontal, 1u);
    EXPECT_EQ(bar->ArrowSize, 14);
    // A widget's image is clamped, while the tile's texture checked at the end is not.
    const T3D_Sprite& image = SpriteOf(box->OffImage);
    ASSERT_EQ(image.Textures.size(), 1u);
    EXPECT_EQ(image.Textures[0].Clamp, 1);
    // The mask leaves only the destination blend bits, so the other states cannot disturb the
    // comparison. The constant is 64 bits wide because 2 shifted by 30 does not fit a signed
    // 32-bit number.
    EXPECT_EQ(image.States.Value & RenderStateField::DestBlend, uint64_t{2} << 30);
    EXPECT_EQ(SpriteOf(Window->FindSprite("floor")).Textures[0].Clamp, 0);
}

TEST_F(GuiDescriptions, TheFileLookupTriesTheNameTheFolderThenTheSearchPaths) {
    // Every image has a width of its own, so the width a button takes from its picture tells which
    // file was found. B and D exist twice with different widths to show which place wins.
    WriteImage("Img/A.tga", 11, 11);
    WriteImage("First/B.tga", 12, 12);
    WriteImage("Second/B.tga", 13, 13);
    WriteImage("Second/C.tga", 14, 14);
    WriteImage("D.tga", 15, 15);
    WriteImage("First/D.tga", 16, 16);
    const std::string absolute = WriteImage("Elsewhere/E.tga", 17, 17);
    struct Case {
        std::string item;
        int32_t width;
    };
    const Case cases[] = {
        {"Img\\A.tga", 11},   // a folder part: tried in the description's folder
        {"Other\\B.tga", 12}, // not there: the bare name under the first search path that has it
        {"C.tga", 14},        // only under the second search path
        {"D.tga", 15},        // the description's folder comes before the search paths
        {absolute, 17},       // the name itself
        {"Img\\A", 0},        // no extension: no file, and no sprite element of that name
        {"Second\\*.tga", 0}, // wildcards name no file
    };
    // The first search path is relative and is looked up below the description's folder; the
    // second is a full path. Neither ends in a separator.
    std::string text = "[Main]\nDefaultSearchPaths = First, " + Dir.Folder() + "Second\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text +=
            "b" + std::to_string(i) + ": button\nb" + std::to_string(i) + ".file = " + cases[i].item + "\n";
    Load(text);
    // The buttons b0 to b6 are declared in the order of the cases, so child i belongs to case i. A
    // width of 0 means that no picture was found.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Window->Children[i]->Width, cases[i].width) << cases[i].item;
}

TEST_F(GuiDescriptions, SubstitutionsChooseTheLanguageFontFolder) {
    WriteFont("Fonts_China/Ab.ini");
    const std::string text = "[Main]\ntitle: caption\ntitle.file = Fonts\\Ab.ini\ntitle.text = AB\n";
    // Only the folder Fonts_China exists, so without a substitution the font file is not found and
    // the label keeps font -1.
    Load(text);
    EXPECT_EQ(dynamic_cast<TGUI_Label*>(Window->FindObject("title"))->Font, -1);
    // Set before the second load, this turns "Fonts\Ab.ini" into "Fonts_China\Ab.ini" as the file
    // is read. The entry survives the clearing that comes with a reload, as the count at the end
    // shows.
    Window->SetVariable("Fonts\\", "Fonts_China\\");
    Load(text);
    // The label is looked up afresh because the reload freed the widgets of the first load.
    auto* label = dynamic_cast<TGUI_Label*>(Window->FindObject("title"));
    ASSERT_NE(label->Font, -1);
    EXPECT_EQ(label->Text, u"AB");
    EXPECT_EQ(label->Height, 8);
    EXPECT_EQ(Window->Substitutions.size(), 1u);
}

TEST_F(GuiDescriptions, CaptionKeysSetTheLabel) {
    WriteFont("Ab.ini");
    Load("[Main]\n"
         "title: caption\n"
         "title.file = Ab.ini\n"
         "title.color = 1, 2, 3, 255\n"
         "title.interval = 3\n"
         "title.text = A B\n"
         "title.align = Right\n"
         "title.blending = Sub\n");
    auto* label = dynamic_cast<TGUI_Label*>(Window->FindObject("title"));
    // The description gives red, green, blue and alpha; the label packs them with alpha in the
    // highest byte, so 1, 2, 3, 255 becomes FF 01 02 03.
    EXPECT_EQ(label->Color, 0xFF010203u);
    EXPECT_EQ(label->Interval, 3);
    EXPECT_EQ(label->Align, TTextAlign::Right);
    EXPECT_EQ(label->Blending, TTextBlending::Darkening);
    // The space is a character of this font and gets a quad like the letters, so "A B" makes
    // three.
    EXPECT_EQ(SpriteOf(label->TextSprite).QuadCount(), 3);
}

// Lengths given as whole numbers (a scroll bar's arrow zone, a caption's glyph spacing) are held to the
// layout's range as its positions are, so that a widget's own sums over them, as the scroll bar's drawing
// makes, stay 32-bit numbers; the log names the file and each entry.
TEST_F(GuiDescriptions, LengthsBeyondTheLayoutsRangeAreHeldAndTheLogNamesThem) {
    WriteImage("Pic.tga", 20, 10);
    WriteFont("Ab.ini");
    // The capture has to start before Load, since entries are reported while the file is read, and
    // it runs on through Arrange and Draw.
    testing::internal::CaptureStderr();
    // The arrow size is too large even for 64 bits, so it has to be held while it is being parsed.
    // The other two values are the lowest 32-bit number, whose negation does not fit 32 bits.
    Load("[Main]\n"
         "bar: scrollbar\n"
         "bar.file = Pic.tga, Pic.tga\n"
         "bar.slider = Pic.tga\n"
         "bar.arrowsize = 99999999999999999999\n"
         "bar.height = -2147483648\n"
         "title: caption\n"
         "title.file = Ab.ini\n"
         "title.interval = -2147483648\n"
         "title.text = A B\n",
         "Damaged.ini");
    // The height is an expression and gets its value only here, whereas the arrow size and the
    // interval are set by loading.
    Window->Arrange();
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(Window->FindObject("bar"));
    auto* label = dynamic_cast<TGUI_Label*>(Window->FindObject("title"));
    bar->Draw(0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bar->ArrowSize, GuiLayoutLimit);
    EXPECT_EQ(bar->Height, -GuiLayoutLimit);
    EXPECT_EQ(label->Interval, -GuiLayoutLimit);
    const std::string file = (Dir.Path() / "Damaged.ini").string();
    for (const char* entry : {"bar.arrowsize = 99999999999999999999", "title.interval = -2147483648"})
        EXPECT_NE(log.find(file + ": " + entry + " lies beyond the layout's range and is held to"),
                  std::string::npos)
            << log;
}

TEST_F(GuiDescriptions, RotateTurnsThePictureByQuarters) {
    WriteImage("Pic.tga", 20, 10);
    // The angle is divided by 90 and rounded down, so 89 turns nothing and 179 turns once.
    const struct { int degrees, turns; } cases[] = {{89, 0}, {90, 1}, {179, 1}, {180, 2}, {270, 3}};
    for (const auto& c : cases) {
        Load("[Main]\npic: sprite\npic.file = Pic.tga\npic.rotate = " + std::to_string(c.degrees) + "\n");
        // The expected corners come from a second sprite with the same file, turned by hand with
        // RotateQuarter. It is deleted at the end of each round so that the rounds do not add up
        // sprites.
        const int32_t reference = Render->Sprite_Add(0, 0);
        T3D_Sprite& expected = SpriteOf(reference);
        expected.SetTextureFile(Dir.Folder() + "Pic.tga", 0);
        for (int i = 0; i < c.turns; ++i)
            expected.RotateQuarter(false);
        const T3D_Sprite& sprite = SpriteOf(Window->FindSprite("pic"));
        ASSERT_EQ(sprite.Vertices.size(), expected.Vertices.size());
        for (size_t v = 0; v < sprite.Vertices.size(); ++v) {
            EXPECT_FLOAT_EQ(sprite.Vertices[v].X, expected.Vertices[v].X) << c.degrees;
            EXPECT_FLOAT_EQ(sprite.Vertices[v].Y, expected.Vertices[v].Y) << c.degrees;
            EXPECT_FLOAT_EQ(sprite.Vertices[v].U, expected.Vertices[v].U) << c.degrees;
        }
        Render->Sprite_Delete(reference);
    }
}

TEST_F(GuiDescriptions, APictureShowsTheTextureRectangleItNames) {
    WriteImage("Sheet.tga", 64, 32);
    const struct {
        const char* items;
        float width, height;
    } cases[] = {{"", 64, 32}, {", 0, 0, 16, 8", 16, 8}, {", 16, 0, 16, 8", 64, 32}};
    for (const auto& c : cases) {
        Load(std::string("[Main]\npic: sprite\npic.file = Sheet.tga") + c.items + "\n");
        const T3D_Sprite& sprite = SpriteOf(Window->FindSprite("pic"));
        EXPECT_FLOAT_EQ(sprite.Width, c.width) << c.items;
        EXPECT_FLOAT_EQ(sprite.Height, c.height) << c.items;
    }
}

TEST_F(GuiDescriptions, DuplicateNamesBindPropertiesToTheFirstAndLookupsToTheLast) {
    Load("[Main]\n"
         "dup: button\n"
         "dup.x = 5\n"
         "dup: button\n"
         "s: sprite\n"
         "s: sprite\n");
    // Lookups ignore the case of letters and return the later of two elements with one name, for
    // widgets and sprites alike.
    EXPECT_EQ(Window->FindObject("DUP"), Window->Children[1]);
    EXPECT_EQ(Window->FindSprite("S"), Window->SpriteElements[1].Sprite);
    EXPECT_EQ(Window->FindObject("none"), nullptr);
    EXPECT_EQ(Window->FindSprite("none"), -1);
    EXPECT_EQ(Window->GetElementName(1), "dup");
    // Index 2 is one past the last element and gives an empty name instead of an error.
    EXPECT_EQ(Window->GetElementName(2), "");
    Window->Arrange();
    // "dup.x" was bound to the first button, so the second keeps its position of 0, even though a
    // lookup of the name finds the second.
    EXPECT_EQ(Window->Children[0]->X, 5);
    EXPECT_EQ(Window->Children[1]->X, 0);
}

TEST_F(GuiDescriptions, AMissingDescriptionHalts) {
    const std::string path = Dir.Folder() + "None.ini";
    EXPECT_HALT(Window->LoadFromFile(path, "GUI", ""), "TIniFile.Load(" + path + ") -> FILE NOT FOUND!");
}

// A description emptied or cut to half its length loads what is left of it, or stops the program with a
// message naming the file.
TEST_F(GuiDescriptions, AStopOverAnEmptyOrCutDescriptionNamesIt) {
    WriteImage("Pic.tga", 20, 10);
    WriteFont("Fonts/Ab.ini");
    const std::string whole = "[Main]\n"
                              "main: window\n"
                              "main.file = Pic.tga\n"
                              "ok: button\n"
                              "ok.file = Pic.tga, Pic.tga, Pic.tga, Pic.tga\n"
                              "title: caption\n"
                              "title.file = Fonts\\Ab.ini\n"
                              "title.text = AB\n"
                              "bar: scrollbar\n"
                              "bar.file = Pic.tga, Pic.tga, Pic.tga, Pic.tga, Pic.tga, Pic.tga\n"
                              "bar.slider = Pic.tga, Pic.tga\n";
    // The three cuts are an empty file, half of the text, and the text less 20 characters. The
    // last line is 30 long with its line break, so that cut leaves the bare key "bar.slider" with
    // no equals sign or value.
    for (size_t length : {size_t{0}, whole.size() / 2, whole.size() - 20}) {
        SCOPED_TRACE(length);
        const std::string path = Dir.Write("Cut.ini", whole.substr(0, length));
        // Either outcome passes: a load that gets through, or a halt whose log holds the path.
        try {
            Window->LoadFromFile(path, "GUI", "");
            Window->Arrange();
        } catch (const HaltException& e) {
            EXPECT_NE(e.Log.find(path), std::string::npos) << e.Log;
        }
        // A halt may have happened in this round, so the system module is reset before the next
        // length is tried.
        ResetSystemModule();
    }
}

TEST_F(GuiDescriptions, ClearFreesDescribedWidgetsAndKeepsThoseAddedByCode) {
    Load("[Main]\nok: button\npic: sprite\n");
    // This widget lives on the stack and belongs to the test. Clear must drop it from the window's
    // lists without deleting it, unlike the button made from the description.
    TGUI_Object own(Render);
    Window->AddObject(&own, "own", pmByDescription);
    // The sprite's number is read first, because after Clear the window no longer knows the name.
    const int32_t sprite = Window->FindSprite("pic");
    Window->Clear();
    EXPECT_TRUE(Window->Children.empty());
    EXPECT_TRUE(Window->Elements.empty());
    EXPECT_TRUE(Window->DrawOrder.empty());
    EXPECT_EQ(Render->Sprite_Get(sprite), nullptr);
    EXPECT_EQ(Window->Description, nullptr);
    own.X = 3; // still alive
}

// Every reload of a window clears it first: the sprites made for the widgets' image files go with it,
// so reloading does not pile up renderer sprites.
TEST_F(GuiDescriptions, ClearFreesTheSpritesMadeForWidgetImages) {
    WriteImage("Pic.tga", 20, 10);
    const std::string text = "[Main]\n"
                             "ok: button\n"
                             "ok.file = Pic.tga, Pic.tga, Pic.tga, Pic.tga\n"
                             "box: checkbox\n"
                             "box.file = Pic.tga, Pic.tga, Pic.tga, Pic.tga, Pic.tga, Pic.tga\n"
                             "bar: scrollbar\n"
                             "bar.file = Pic.tga, Pic.tga, Pic.tga, Pic.tga, Pic.tga, Pic.tga\n"
                             "bar.slider = Pic.tga, Pic.tga\n";
    // Counts the slots that still hold a sprite. The list's own count is not enough, since a
    // deleted sprite can leave an empty slot, for which Sprite_Get gives null.
    auto liveSprites = [&] {
        int32_t live = 0;
        for (int32_t i = 0; i < Render->Sprites.Count(); ++i)
            live += Render->Sprite_Get(i) != nullptr ? 1 : 0;
        return live;
    };
    const int32_t before = liveSprites();
    Load(text);
    auto* ok = dynamic_cast<TGUI_Button*>(Window->FindObject("ok"));
    auto* box = dynamic_cast<TGUI_CheckBox*>(Window->FindObject("box"));
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(Window->FindObject("bar"));
    ASSERT_TRUE(ok && box && bar);
    // A sample across all three widget kinds, reaching from the first item of a file key to the
    // last, so that a kind or an item forgotten by Clear shows up by its number and not just in
    // the total.
    const std::vector<int32_t> images = {ok->NormalImage,      ok->DownImage,         box->OffImage,
                                         box->OnDisabledImage, bar->FirstArrowNormal, bar->ThumbHover};
    for (int32_t sprite : images)
        ASSERT_NE(Render->Sprite_Get(sprite), nullptr);
    const int32_t loaded = liveSprites();
    Load(text); // the reload clears the window first
    // The first load's sprites must be gone by now; if they had stayed, the count would have grown
    // by a second set.
    EXPECT_EQ(liveSprites(), loaded);
    Window->Clear();
    // The starting count was taken before anything was loaded, so an equal count means that no
    // sprite of either load is left.
    EXPECT_EQ(liveSprites(), before);
    for (int32_t sprite : images)
        EXPECT_EQ(Render->Sprite_Get(sprite), nullptr);
}
