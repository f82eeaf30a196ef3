// The save window drawn for real on the OpenGL device: the sample description and pictures of the run
// folder, three saves written by the campaign's writer, the load list drawn through the interface pass.
// The frame is saved as "save_window.tga" in the working folder for a person to look at.
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/menus/save_lists.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/game/menus/save_lists_fixture.h"
#include "tests/support/gl_interface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 1024;
constexpr uint32_t Background = 0x0000FFu;

class SaveWindowGl : public GlInterfaceTest, protected SaveFolderSetup {
protected:
    SaveWindowGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "save window gl") {}
    void SetUp() override {
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        Start();
    }
    void TearDown() override {
        Stop();
        GlInterfaceTest::TearDown();
    }

    // The "2D" scene with its GUI pass cleared to the background.
    T3D_RenderPass& StartGuiPass() {
        T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
        T3D_RenderPass& gui =
            *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, ScreenWidth, ScreenHeight));
        gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
        gui.SetDraw2D(true);
        return gui;
    }
};

TEST_F(SaveWindowGl, ThreeSavesFillTheTopThreeSlotsOfTheList) {
    T3D_RenderPass& gui = StartGuiPass();

    for (const char16_t* title : {u"Dawn", u"Noon", u"Dusk"}) {
        ASSERT_TRUE(AddNewSave(title, true, -1));
        JoinSaveWriter();
    }
    CreateSaveLoadWindow();
    ASSERT_NE(SaveLoadWindow, nullptr);
    ASSERT_EQ(PrivateSaves.size(), 3u);
    OpenSaveLoadWindow(TSaveListMode::LoadOwn);
    const TSaveListRegion r = SaveListRegion;
    ASSERT_GT(r.Height, 3 * 94 + 32);
    // The window's frame renders and presents its scene.
    SaveLoadWindow->Handler(GUI_STATE_ACTIVE, SaveLoadWindow);

    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    auto at = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };

    EXPECT_EQ(at(2, 2), Background);
    // A point of the slot picture left of its texts, in each of the three top slots, and the same point
    // of the fourth place, which is empty.
    const int32_t x = r.X + (r.Width - 802) / 2 + 12;
    std::vector<uint32_t> slots;
    for (int32_t i = 0; i < 4; ++i)
        slots.push_back(at(x, r.Y + 16 + i * 94 + 43));
    EXPECT_NE(slots[0], Background);
    EXPECT_EQ(slots[1], slots[0]);
    EXPECT_EQ(slots[2], slots[0]);
    EXPECT_NE(slots[3], slots[0]) << std::hex << slots[3];
    // The newest save is on top, and each slot button sits where the list puts it.
    EXPECT_EQ(PrivateSaves[2].Title, u"Dusk.sav"); // its file name, the title stored in the save
    EXPECT_EQ(SlotButton(PrivateSaves[2])->Y, r.Y + 16);
    EXPECT_EQ(SlotButton(PrivateSaves[0])->Y, r.Y + 16 + 2 * 94);

    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "save_window.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("save_window.tga"));
}

// The title typed into the new-save slot prints dark on the light slot, as the slots' own texts do.
TEST_F(SaveWindowGl, TheTitleOfANewSavePrintsDarkOnTheLightSlot) {
    T3D_RenderPass& gui = StartGuiPass();

    CreateSaveLoadWindow();
    ASSERT_NE(SaveLoadWindow, nullptr);
    // As the in-game menu's save button opens it.
    OpenSaveLoadWindow(TSaveListMode::Save);
    SetSaveNameText(NewSaveTitle());
    AddPlaceholderSave();
    ShowAllSaveSlots();
    OpenSaveLoadWindow(TSaveListMode::Save);
    ASSERT_EQ(PrivateSaves.size(), 1u);
    SaveWindowSelect(0);
    SetSaveNameText(u"Winter camp by the river");
    SaveLoadWindow->Handler(GUI_STATE_ACTIVE, SaveLoadWindow);

    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, ScreenWidth, ScreenHeight, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    const TGUI_Button* slot = SlotButton(PrivateSaves[0]);
    ASSERT_NE(slot, nullptr);
    int dark = 0, white = 0;
    for (int32_t y = slot->Y + 12; y < slot->Y + 36; ++y)
        for (int32_t x = slot->X + 30; x < slot->X + 400; ++x) {
            const uint32_t p = ReadRgb(*MainRender, copy, x, y);
            const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            dark += std::max({r, g, b}) < 0x60 ? 1 : 0;
            white += std::min({r, g, b}) > 0xF0 ? 1 : 0;
        }
    EXPECT_GT(dark, 30);
    EXPECT_EQ(white, 0);
    const win32::RECT rect{0, 0, ScreenWidth, ScreenHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, "save_window_new_title.tga", rect));
}

// In Russian, the sample texts' captions of the tabs and the buttons stand inside their buttons, and the
// delete button reads in the language too.
TEST_F(SaveWindowGl, TheRussianCaptionsStayOnTheirButtons) {
    ASSERT_TRUE(TextsIni.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/Texts.ini"));
    ASSERT_TRUE(TextsIni.SelectSection("Texts"));
    SetLanguageKeys("RUS");
    CreateSaveLoadWindow();
    ASSERT_NE(SaveLoadWindow, nullptr);
    const auto* remove = dynamic_cast<const TGUI_Label*>(SaveLoadWindow->FindObject("c_D"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->Text, u"\u0423\u0434\u0430\u043B\u0438\u0442\u044C");
    auto inside = [](const char* caption, const char* button) {
        SCOPED_TRACE(caption);
        const auto* label = dynamic_cast<const TGUI_Label*>(SaveLoadWindow->FindObject(caption));
        const TGUI_Object* under = SaveLoadWindow->FindObject(button);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(under, nullptr);
        ASSERT_FALSE(label->Text.empty());
        ASSERT_EQ(label->Align, TTextAlign::Centre);
        EXPECT_GE(label->X - label->Width / 2, under->X + 4) << label->Width << " on " << under->Width;
        EXPECT_LE(label->X + label->Width / 2, under->X + under->Width - 4)
            << label->Width << " on " << under->Width;
    };
    OpenSaveLoadWindow(TSaveListMode::LoadOwn);
    for (auto [caption, button] :
         {std::pair{"c_Private", "b_Private"}, std::pair{"c_Auto", "b_Auto"}, std::pair{"c_Yes", "b_Yes"},
          std::pair{"c_D", "b_D"}, std::pair{"c_No", "b_No"}})
        inside(caption, button);
    OpenSaveLoadWindow(TSaveListMode::Save);
    inside("c_Yes", "b_Yes");
    TextsIni.Clear();
    ResetGameTexts();
}

// The load window's title stands whole above the list tabs, in English and in Russian, whose wider tab
// caption reached under the title: no tab covers any part of the title's text.
TEST_F(SaveWindowGl, TheLoadTitleStandsClearOfTheTabs) {
    ASSERT_TRUE(TextsIni.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/Texts.ini"));
    ASSERT_TRUE(TextsIni.SelectSection("Texts"));
    for (const char* language : {"ENG", "RUS"}) {
        SCOPED_TRACE(language);
        SetLanguageKeys(language);
        SaveListMode = TSaveListMode::Hidden; // as at the program's start: the first opening sets the title
        CreateSaveLoadWindow();
        ASSERT_NE(SaveLoadWindow, nullptr);
        OpenSaveLoadWindow(TSaveListMode::LoadOwn);
        const auto* title = dynamic_cast<const TGUI_Label*>(SaveLoadWindow->FindObject("c_Title"));
        ASSERT_NE(title, nullptr);
        ASSERT_FALSE(title->Text.empty());
        ASSERT_EQ(title->Align, TTextAlign::Centre);
        ASSERT_GT(title->Height, 0);
        const int32_t left = title->X - title->Width / 2, right = title->X + title->Width / 2;
        for (const char* name : {"b_Private", "b_Auto"}) {
            const TGUI_Object* tab = SaveLoadWindow->FindObject(name);
            ASSERT_NE(tab, nullptr);
            ASSERT_TRUE(tab->Visible) << name;
            const bool apart = right <= tab->X || left >= tab->X + tab->Width ||
                               title->Y + title->Height <= tab->Y || title->Y >= tab->Y + tab->Height;
            EXPECT_TRUE(apart) << name << " at " << tab->X << "," << tab->Y << " " << tab->Width << "x"
                               << tab->Height << "; the title at " << left << "," << title->Y << " "
                               << title->Width << "x" << title->Height;
        }
        DestroySaveLoadWindow();
    }
    TextsIni.Clear();
    ResetGameTexts();
}

} // namespace
