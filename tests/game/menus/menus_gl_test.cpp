// A tutorial page, the viewer's title list and the credits drawn for real on the OpenGL device with the
// sample art and fonts of the run folder; they are saved as pictures ("tutorial_page.tga",
// "tutorial_list.tga", "credits.tga") in the working folder.
#include "engine/ini_file.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/scenario_tables.h"
#include "game/menus/main_menu.h"
#include "game/menus/scenario_end_window.h"
#include "game/menus/tutorials.h"
#include "game/menus/tutorials_window.h"
#include "game/shell/hint_frames.h"
#include "gui/gui.h"
#include "gui/gui_string_list.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t ScreenWidth = 512;
constexpr int32_t ScreenHeight = 256;
constexpr uint32_t Background = 0x0000FFu;

class MenusGl : public GlInterfaceTest {
protected:
    MenusGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "menus gl") {}
    void SetUp() override {
        ResetTutorials();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        sceneIndex = MainRender->Scene_Add("2D");
        scene = MainRender->Scene_Get(sceneIndex);
        gui = scene->Pass(scene->AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
        gui->SetClearValues(1, 0xFF000000u | Background, 1.0f);
        gui->SetDraw2D(true);
    }
    void TearDown() override {
        FreeTutorialsWindow();
        FreeScenarioEndWindow();
        ResetTutorials();
        ResetCredits();
        GlInterfaceTest::TearDown();
    }
    // Renders the scene and gives a copy of the picture.
    int32_t Shot(const char* file) {
        scene->Render(false);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                              D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui->Target, copy);
        const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
        EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, file, rect));
        EXPECT_TRUE(std::filesystem::exists(file));
        return copy;
    }
    int Ink(int32_t copy, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int ink = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (ReadRgb(*MainRender, copy, x, y) != Background)
                    ++ink;
        return ink;
    }

    int32_t sceneIndex = -1;
    T3D_Scene* scene = nullptr;
    T3D_RenderPass* gui = nullptr;
};

TEST_F(MenusGl, ATutorialPagePopsUpCentred) {
    TIniFile ini;
    ASSERT_TRUE(ini.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/tutorials.ini"));
    LoadTutorials(ini, TutorialsFolder());
    BuildTutorialsWindow(MainRender);
    MapStoryHeader.IsTutorial = 1;
    MenuScreenOpen = false;
    ShowTutorial(0, false);
    ASSERT_EQ(TutorialsViewer.Current, 0);
    TutorialsWindow->Draw();
    const int32_t copy = Shot("tutorial_page.tga");
    // The 256 x 192 page lies in the middle: (128, 32) to (384, 224).
    EXPECT_EQ(ReadRgb(*MainRender, copy, 60, 128), Background);
    EXPECT_EQ(ReadRgb(*MainRender, copy, 450, 128), Background);
    EXPECT_EQ(ReadRgb(*MainRender, copy, 256, 10), Background);
    EXPECT_NE(ReadRgb(*MainRender, copy, 256, 128), Background);
    EXPECT_GT(Ink(copy, 130, 34, 382, 222), 250 * 180);
}

// The browsing viewer on the sample pictures at a 1280 x 720 window's GUI space: its frame holds the
// page, the title list and both buttons with their captions, and the list shows each title on a row of
// its own between blank rows.
TEST_F(MenusGl, TheBrowsingViewerKeepsPageListAndButtonsInsideItsFrame) {
    TIniFile ini;
    ASSERT_TRUE(ini.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/tutorials.ini"));
    LoadTutorials(ini, TutorialsFolder());
    const int32_t width = GuiWidth, height = GuiHeight;
    GuiWidth = 1866;
    GuiHeight = 1050;
    BuildTutorialsWindow(MainRender);
    OpenTutorialsWindow();
    const TGUI_Window* w = TutorialsWindow;
    EXPECT_GE(w->Width, 1645);
    EXPECT_GE(w->X, 0);
    EXPECT_LE(w->X + w->Width, GuiWidth);
    int visible = 0;
    const TGUI_StringList* list = nullptr;
    for (const TGUI_Object* o : w->Children) {
        if (!o->Visible)
            continue;
        ++visible;
        EXPECT_GE(o->X, w->X);
        EXPECT_GE(o->Y, w->Y);
        EXPECT_LE(o->X + o->Width, w->X + w->Width);
        EXPECT_LE(o->Y + o->Height, w->Y + w->Height);
        if (const auto* l = dynamic_cast<const TGUI_StringList*>(o))
            list = l;
    }
    GuiWidth = width;
    GuiHeight = height;
    EXPECT_EQ(visible, 6); // page, close and exit buttons, two captions, the list
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->Count, 3);
    EXPECT_EQ(list->Texts[0], u"");
    EXPECT_EQ(list->Texts[1], TutorialsList[0].Title);
    EXPECT_EQ(list->Texts[2], u"");
    for (int32_t i = 0; i < list->Count; ++i)
        EXPECT_EQ(list->Texts[static_cast<size_t>(i)].find_first_of(u"\r\n"), std::u16string::npos);
}

// The browsing viewer's title list marks the chosen page's title with the selection marker (the sample's
// gold outline) and no other title.
TEST_F(MenusGl, TheBrowsingListMarksTheChosenTitleOnly) {
    TIniFile ini;
    ASSERT_TRUE(ini.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/tutorials.ini"));
    LoadTutorials(ini, TutorialsFolder());
    ASSERT_GE(TutorialsList.size(), 3u);
    BuildTutorialsWindow(MainRender);
    TGUI_StringList* list = nullptr;
    for (TGUI_Object* o : TutorialsWindow->Children)
        if (auto* l = dynamic_cast<TGUI_StringList*>(o))
            list = l;
    ASSERT_NE(list, nullptr);
    SelectTutorialsItem(1); // the viewer shows that page, its list at the frame's side
    list->X = list->Y = 0;  // here: inside the small screen
    list->Draw(sceneIndex);
    const int32_t copy = Shot("tutorial_list.tga");
    // Each title is an item of three rows (a blank row, the title, a blank row).
    const auto band = [&](int32_t item) {
        const float top = list->Rows[static_cast<size_t>(3 * item)].TopY;
        const float bottom = list->Rows[static_cast<size_t>(3 * item + 3)].TopY;
        int gold = 0;
        for (int32_t y = static_cast<int32_t>(top) + list->VMargin; y < static_cast<int32_t>(bottom); ++y)
            for (int32_t x = 0; x < list->Width; ++x) {
                const uint32_t rgb = ReadRgb(*MainRender, copy, x, y);
                const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
                gold += r > 150 && g > 100 && r > b + 60 ? 1 : 0;
            }
        return gold;
    };
    ASSERT_LT(list->Rows[9].TopY, ScreenHeight);
    EXPECT_GT(band(1), 100) << "the chosen title is not marked";
    EXPECT_EQ(band(0), 0);
    EXPECT_EQ(band(2), 0);
}

TEST_F(MenusGl, TheCreditsScrollOverTheRightHalf) {
    TIniFile credits;
    ASSERT_TRUE(credits.Load(InterfacePath + "CreditsEng.txt"));
    BuildScenarioEndWindow(MainRender, credits, {UIFonts[25], UIFonts[26], UIFonts[31]});
    ASSERT_NE(CreditsList, nullptr);
    // Scrolled so that the first credits rows are on screen.
    CreditsList->SetScroll(static_cast<int32_t>(CreditsList->Rows[CreditsLeadRows].TopY) - 20);
    ScenarioEndWindow->Draw();
    const int32_t copy = Shot("credits.tga");
    EXPECT_EQ(Ink(copy, 0, 0, ScreenWidth / 2, ScreenHeight), 0);
    EXPECT_GT(Ink(copy, ScreenWidth / 2, 0, ScreenWidth, ScreenHeight), 100);
    // The heading is gold: some of its pixels are red and green but little blue.
    int gold = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = ScreenWidth / 2; x < ScreenWidth; ++x) {
            uint32_t c = ReadRgb(*MainRender, copy, x, y);
            if ((c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0x80 && (c & 0xFF) < 0x80)
                ++gold;
        }
    EXPECT_GT(gold, 10);
}

// A list's rows add their glyphs at full weight (source factor one): the interface font leaves the
// pane's colour between and around its letters, in English, German and Russian texts alike.
TEST_F(MenusGl, ListRowsShowLettersNotBoxesInEveryShippedLanguage) {
    const int32_t font = MainRender->Font_Load(InterfacePath + "Common\\Fonts\\Candara_15px_white.ini");
    ASSERT_GE(font, 0);
    TGUI_StringList list(MainRender, 8);
    // The rows draw with the sprite shaders, as the screens prepare them; they keep the list's own
    // blending (source factor one).
    for (const TGUI_ListRow& row : list.Rows)
        if (row.Sprite >= 0)
            UseInterfaceSpriteShaders(row.Sprite);
    list.X = 20;
    list.Y = 20;
    list.Width = 470;
    list.Height = 200;
    list.AddText(
        u"Take the road north to the old mill<br>\u00DCber die Br\u00FCcke, sagte das M\u00E4dchen<br>"
        u"\u041D\u0430\u0447\u0430\u0442\u044C \u0441\u0446\u0435\u043D\u0430\u0440\u0438\u0439",
        font, -1, TTextAlign::Left, 0, -1000);
    ASSERT_EQ(list.Count, 3);
    list.Draw(sceneIndex);
    const int32_t copy = Shot("string_list.tga");
    for (int32_t row = 0; row < list.Count; ++row) {
        const TGUI_ListRow& r = list.Rows[static_cast<size_t>(row)];
        const int32_t top = list.Y + static_cast<int32_t>(r.DrawY);
        int white = 0, pane = 0, total = 0;
        for (int32_t y = top; y < top + r.RowHeight; ++y)
            for (int32_t x = list.X; x < list.X + list.ContentMaxWidth - 4; ++x) {
                const uint32_t p = ReadRgb(*MainRender, copy, x, y);
                white += (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 ? 1 : 0;
                pane += (p & 0xFF) > 0xF0 && (p >> 16 & 0xFF) < 0x10 ? 1 : 0; // the blue pane
                ++total;
            }
        // Letters stand out, and most of the row's box keeps the pane's colour.
        EXPECT_GT(white * 50, total) << "row " << row;
        EXPECT_LT(white * 3, total) << "row " << row;
        EXPECT_GT(pane * 2, total) << "row " << row;
    }
}

} // namespace
