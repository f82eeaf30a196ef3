// The HUD's hint frames: a control entered by the pointer shows its "MapButton" hint, the resource and time
// hints are composed as line blocks on the shared hint, and a hint refreshed while shown stays shown.
#include "engine/game_clock.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/shell/hint_frames.h"
#include "game/shell/shared_resources.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_texts.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

namespace {

class MapHudHints : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        hint_fixture::Install();
        // The game clock, which the hints read, runs with the frames (hint_fixture::Uninstall restores it).
        SetTickSource([] { return GuiFixture::Now; });
        CreateHintSlots(12);
        ResetMapHud();
        ResetMapCameraInput();
        interface_texts::Set("Hints", "MapButton2", u"Journal");
        interface_texts::Set("Hints", "MapButton7", u"Pause");
    }
    void TearDown() override {
        ResetMapHud();
        ResetMapCameraInput();
        hint_fixture::Uninstall();
        GuiFixture::TearDown();
    }
    static const THint& Hint() { return HintSlots[0]; }
    // The texts and alignments of the hint's blocks.
    static std::vector<std::u16string> Texts() {
        std::vector<std::u16string> texts;
        for (const THintLine& line : Hint().Lines)
            if (line.Text != nullptr)
                for (int32_t i = 0; i < line.Text->Count; ++i)
                    texts.push_back(line.Text->Texts[static_cast<size_t>(i)]);
        return texts;
    }
    static TTextAlign FirstAlign() {
        for (const THintLine& line : Hint().Lines)
            if (line.Text != nullptr && line.Text->Count > 0)
                return line.Text->Rows[0].Align;
        return TTextAlign::None;
    }
};

TEST_F(MapHudHints, APointerOnAHudButtonShowsItsHint) {
    TGUI_Window* window = MakeWindow(WindowNames::Map);
    TGUI_Object* journal = AddWidget(window, 0, 100, 100, 40, 40);
    TGUI_Object* pause = AddWidget(window, 0, 200, 100, 40, 40);
    MapInterfacePanels.Journal = journal;
    MapInterfacePanels.Pause = nullptr;
    MapInterfacePanels.Menu = pause; // the menu button's number is 3, which has no text here
    WireMapHudControls();
    window->Handler = [](int32_t code, TGUI_Window* w) {
        if (code == GUI_STATE_ACTIVE) {
            w->Draw();
            RunHintCycle();
        }
    };
    OpenRoot(window);

    MoveTo(110, 110);
    RunFrame();
    EXPECT_EQ(Hint().Owner, journal);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Journal"});
    Now += 16;
    RunFrame();
    EXPECT_EQ(Hint().State, HintShown);

    // A button whose text is missing shows nothing.
    interface_texts::Set("Hints", "MapButton3", u"");
    MoveTo(210, 110);
    RunFrame();
    EXPECT_EQ(Hint().Owner, pause);
    EXPECT_TRUE(Texts().empty());
    EXPECT_NE(Hint().State, HintShown);
}

TEST_F(MapHudHints, LinesBecomeBlocksLeftAlignedOrOneCentredWithTheMinimumWidth) {
    TGUI_Window* window = MakeWindow(WindowNames::Map);
    TGUI_Object* panel = AddWidget(window, 0, 0, 0, 300, 40);
    ShowMapHintLines(panel, {u"Gold 250", u"Castles 2", u"Personages 4/12"}, 0);
    EXPECT_EQ(Hint().Owner, panel);
    EXPECT_EQ(Hint().HideFlags, HintHideOffOwner);
    EXPECT_EQ(Hint().ShowFlags, HintShowOnOwner);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Gold 250", u"Castles 2", u"Personages 4/12"}));
    EXPECT_EQ(FirstAlign(), TTextAlign::Left);

    ShowMapHintLines(panel, {u"9:05 1 March"}, 80);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"9:05 1 March"});
    EXPECT_EQ(FirstAlign(), TTextAlign::Centre);
    EXPECT_GE(Hint().Width, 80);
}

// The resource hint's amounts stand in the blocks' captions beside the gold icon; titles and summaries are
// dimmed; an earner's block is indented, and the others keep the hint text's own margin, clear of the
// frame's left edge.
TEST_F(MapHudHints, ResourceBlocksCarryTheirAmountsBesideTheGoldIcon) {
    TGUI_Window* window = MakeWindow(WindowNames::Map);
    TGUI_Object* panel = AddWidget(window, 0, 0, 0, 300, 40);
    const int32_t savedGold = SharedSprites.Gold;
    SharedSprites.Gold = Render->Sprite_Add(16, 16);
    ShowResourceHintRows(panel, {{u"MapTreasure", u"", true, 0, 3},
                                 {u"Castle", u"40  +20", false, 0, 0},
                                 {u"Farm", u"+8", false, 10, 0},
                                 {u"MapCastles 1", u"", true, 0, 3}});
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"MapTreasure", u"Castle", u"Farm", u"MapCastles 1"}));
    std::vector<std::u16string> captions;
    std::vector<uint32_t> colours;
    std::vector<int32_t> indents;
    for (const THintLine& line : Hint().Lines) {
        if (line.Text == nullptr || line.Text->Count == 0)
            continue;
        colours.push_back(line.Text->Rows[0].Color >> 24);
        indents.push_back(line.Text->HMargin);
        captions.push_back(line.Caption != nullptr ? line.Caption->GetText() : u"");
        EXPECT_EQ(line.SecondPicture, line.Caption != nullptr ? SharedSprites.Gold : 0);
    }
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"", u"40  +20", u"+8", u""}));
    EXPECT_EQ(colours, (std::vector<uint32_t>{100, 200, 200, 100}));
    // 6: the margin every hint text list starts with (hint_frames.cpp).
    EXPECT_EQ(indents, (std::vector<int32_t>{6, 6, 10, 6}));
    Render->Sprite_Delete(SharedSprites.Gold);
    SharedSprites.Gold = savedGold;
}

TEST_F(MapHudHints, ARefreshedTimeHintStaysShown) {
    TGUI_Window* window = MakeWindow(WindowNames::Map);
    TGUI_Object* time = AddWidget(window, 0, 0, 0, 100, 40);
    ShowMapHintLines(time, {u"9:05 1 March"}, 80);
    EXPECT_NE(Hint().State, HintShown);
    HintSlots[0].State = HintShown;
    ShowMapHintLines(time, {u"9:06 1 March"}, 80);
    EXPECT_EQ(Hint().State, HintShown);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"9:06 1 March"});
    // Another sender starts over.
    TGUI_Object* other = AddWidget(window, 0, 200, 0, 100, 40);
    ShowMapHintLines(other, {u"Gold 250"}, 0);
    EXPECT_NE(Hint().State, HintShown);
}

// The pointer resting on the time panel: entered, then hovered in every frame, the hint is shown from the
// next frame on and keeps showing while the minutes run on.
TEST_F(MapHudHints, TheTimeHintShowsWhileThePointerRestsOnThePanel) {
    TGUI_Window* window = MakeWindow(WindowNames::Map);
    TGUI_Object* time = AddWidget(window, 0, 0, 400, 200, 60);
    time->OnEnter = ShowTimePanelHint;
    time->OnHover = UpdateTimePanelHint;
    window->Handler = [](int32_t code, TGUI_Window* w) {
        if (code == GUI_STATE_ACTIVE) {
            w->Draw();
            RunHintCycle();
        }
    };
    OpenRoot(window);
    MoveTo(50, 420);
    for (int i = 0; i < 3; ++i) {
        Now += 16;
        RunFrame();
    }
    EXPECT_EQ(Hint().Owner, time);
    EXPECT_EQ(Hint().State, HintShown);
    ASSERT_EQ(Texts().size(), 1u);
    Now += 16;
    RunFrame();
    EXPECT_EQ(Hint().State, HintShown);
    MoveTo(50, 100);
    Now += 16;
    RunFrame();
    EXPECT_NE(Hint().State, HintShown);
}

} // namespace
