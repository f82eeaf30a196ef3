// The journal window driven through the real window layer over a fake map window, with the sample
// window description of the run folder: opening lands on the Main tab and takes the minimap, the tab
// keys press one at a time, the closing keys give the map and the minimap back.
#include "engine/support_folders.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/game_texts.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/mini_map_icons.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/quest_list_widgets.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/gui_check_box.h"
#include "gui/window_names.h"
#include "render/render_glue.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// These tests open the journal from a map window, feed it keys, clicks and wheel turns frame by
// frame, and then read the globals it changes: JournalTab, MapHeld, MiniMap, QuestList and
// EventStructures. JournalScreen sets up the paths, texts and both windows, its Open helper brings
// the journal to the top of the window stack, and the derived fixtures add a small quest list or a
// map size. Because that state is global, the fixtures put it back in TearDown, and a new test
// that changes more of it must do the same.
struct TRect {
    int32_t X, Y, Width, Height;
    bool MapMode;
    bool operator==(const TRect&) const = default;
};

// Packs the minimap's place and mode into one value, so a single comparison covers all five
// fields. MapMode is false while the journal holds the minimap and true once the map has it back.
TRect MiniMapRect() {
    return {MiniMap.X, MiniMap.Y, MiniMap.Width, MiniMap.Height, MiniMap.MapMode};
}

class JournalScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        MainRender = Render;
        // The folders must be set before the fonts are loaded and the journal is built below,
        // since both come from the run folder.
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        WindowsPath = InterfacePath + "Windows\\";
        ShadersPath = InterfacePath + "Shaders\\";
        // Real font metrics: the rows and the scenario name take the heights of their texts.
        LoadFontSet(InterfacePath + "Common\\Fonts\\");
        TextsIni.Clear();
        // The texts go in before CreateJournalWindow, which takes the day letter and the stage
        // template from them while it builds the window.
        TextsIni.LoadFromText("[Texts]\nTitleJournal_Eng=Journal\nGettingQuest_Eng=%% ago\nDayChar_Eng=d\n");
        StoryEventCount = 0;
        EventStructures.clear();
        MapHeld = false;
        ResetMiniMap();
        CreateJournalWindow();
        ASSERT_NE(JournalWindow, nullptr);
        // The map screen's window, whose top right corner holds the minimap's scroll.
        mapScreen = std::make_unique<TGUI_GraphicWindow>(Render, "Map_Screen_Layout");
        // The closing test works out the minimap's place from this width, so changing it changes
        // the 910 expected there.
        mapScreen->Width = 1220;
        MapWindow = mapScreen.get();
        map = MakeWindow(WindowNames::Map);
        OpenRoot(map);
        RunFrame();
    }
    // The journal goes first, while the renderer still exists. MapWindow is cleared before
    // mapScreen is freed, so the global never points at a destroyed window.
    void TearDown() override {
        ResetJournalWindow();
        MapWindow = nullptr;
        mapScreen.reset();
        ResetMiniMap();
        UIFonts.fill(-1);
        ResetGameTexts();
        EventStructures.clear();
        MapHeld = false;
        TextsIni.Clear();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }
    // The map's journal button clicked.
    void Open() {
        // The handler stays on the map window for one frame only. Left in place, it would press
        // the journal button again whenever the map's handler ran.
        OnHandler(map, [](int32_t) { JournalButtonClick(); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
        // A failed ASSERT in a helper leaves only the helper, so the calling test still runs on
        // after it.
        ASSERT_EQ(WindowStack.back(), JournalWindow);
    }
    // A frame runs while the key is down and another after it is up, so the journal sees both
    // states and JournalKeyHeld is clear again before the next tap.
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
    }
    TGUI_Window* map = nullptr;
    std::unique_ptr<TGUI_GraphicWindow> mapScreen;
};

TEST_F(JournalScreen, BuildingTheJournalSetsTheDayLetterAndTheStageTemplate) {
    // Creating the window is enough for these values, which come from DayChar_Eng and
    // GettingQuest_Eng in the fixture's texts. The tab is still All because nothing has opened the
    // journal yet.
    EXPECT_EQ(DayChar, u"d");
    EXPECT_EQ(JournalStageTemplate, u"%% ago");
    EXPECT_EQ(JournalTab, TJournalTab::All);
}

TEST_F(JournalScreen, QuestTitlesAreCutToTheRowWidthInTheTitleFont) {
    // 200 wide letters cannot fit in 300 pixels, so a cut must happen. The two width checks below
    // pin it from both sides: the result fits, and one more W would not.
    const std::u16string longTitle(200, u'W');
    const int32_t width = 300;
    const std::u16string cut = QuestRowTitle(longTitle, width);
    ASSERT_LT(cut.size(), longTitle.size());
    ASSERT_FALSE(cut.empty());
    EXPECT_LE(QuestTitleWidth(cut), width);
    EXPECT_GT(QuestTitleWidth(cut + u"W"), width) << "one letter more would not fit";
    EXPECT_EQ(QuestRowTitle(u"Short # note", width), u"Short") << "a note after '#' is never shown";
    EXPECT_GT(QuestTitleHeight(cut), 0);
}

TEST_F(JournalScreen, OpeningOnTheDoneTabShowsMainAndTakesTheMinimap) {
    // Both values start away from what opening should give, so the checks below fail if opening
    // leaves them alone.
    JournalTab = TJournalTab::Done;
    CursorKind = TCursorKind::Hostile;
    Open();
    EXPECT_EQ(JournalTab, TJournalTab::Main);
    EXPECT_TRUE(MapHeld);
    EXPECT_EQ(CursorKind, TCursorKind::Normal) << "the plain pointer";
    const TGUI_GraphicWindow& w = *JournalWindow;
    // The expected place is read from the window description, not written as numbers, so a moved
    // s_Map does not break the test.
    EXPECT_EQ(MiniMapRect(), (TRect{w.GetValue("s_Map.X"), w.GetValue("s_Map.Y"), w.GetValue("s_Map.Width"),
                                    w.GetValue("s_Map.Height"), false}));
    // No quest yet: an empty list and the bar at 0.
    EXPECT_EQ(QuestList.Count, 0);
    // A journal without a scroll bar counts as standing at 0, so the check holds whether or not
    // the bar exists.
    EXPECT_FLOAT_EQ(JournalState.ScrollBar != nullptr ? JournalState.ScrollBar->Position : 0.0f, 0.0f);
}

TEST_F(JournalScreen, FunctionKeysPickTheTabsOneKeyAtATime) {
    Open();
    Tap(SDL_SCANCODE_F3);
    EXPECT_EQ(JournalTab, TJournalTab::Done);
    Tap(SDL_SCANCODE_F4);
    EXPECT_EQ(JournalTab, TJournalTab::All);
    Tap(SDL_SCANCODE_F2);
    EXPECT_EQ(JournalTab, TJournalTab::Other);

    // F3 is left down on purpose while F1 is pressed and released. The F1 tap at the end, after F3
    // is up, does change the tab, which shows that the held key was what blocked it.
    KeyDown(SDL_SCANCODE_F3);
    RunFrame();
    EXPECT_EQ(JournalTab, TJournalTab::Done);
    EXPECT_TRUE(JournalKeyHeld);
    KeyDown(SDL_SCANCODE_F1);
    RunFrame();
    KeyUp(SDL_SCANCODE_F1);
    RunFrame();
    EXPECT_EQ(JournalTab, TJournalTab::Done) << "F1 is ignored while F3 is held";
    KeyUp(SDL_SCANCODE_F3);
    RunFrame();
    EXPECT_FALSE(JournalKeyHeld);
    Tap(SDL_SCANCODE_F1);
    EXPECT_EQ(JournalTab, TJournalTab::Main);
}

TEST_F(JournalScreen, EveryClosingKeyGivesTheMapAndTheMinimapBack) {
    // The journal is opened again for the next key within the same test, so a close must also
    // leave the map in a state from which it can reopen.
    for (SDL_Scancode key :
         {SDL_SCANCODE_M, SDL_SCANCODE_J, SDL_SCANCODE_Q, SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE}) {
        Open();
        ASSERT_FALSE(MiniMap.MapMode);
        Tap(key);
        RunFrame();
        EXPECT_NE(WindowStack.back(), JournalWindow) << SDL_GetScancodeName(key);
        EXPECT_FALSE(MapHeld) << SDL_GetScancodeName(key);
        // Back at the map window's top right corner: 1220 - 320 + 10 across, 37 down.
        EXPECT_EQ(MiniMapRect(), (TRect{910, 37, 300, 300, true})) << SDL_GetScancodeName(key);
    }
}

TEST_F(JournalScreen, NumericPadKeysZoomTheJournalMapByHalfSteps) {
    SetMiniMapRect(0, 0, 512, false, 512);
    Open();
    const SDL_Scancode plus = SDL_SCANCODE_KP_PLUS, minus = SDL_SCANCODE_KP_MINUS;
    // From 1.0 the steps are 0.5 up to a top of 3.5. The repeated plus at 3.5 changes nothing, and
    // the minus after it gives 3.0 at once, so presses beyond the limit are not stored up.
    const std::pair<SDL_Scancode, float> steps[] = {{plus, 1.5f}, {plus, 2.0f}, {plus, 2.5f}, {plus, 3.0f},
                                                    {plus, 3.5f}, {plus, 3.5f}, {minus, 3.0f}};
    for (const auto& [key, zoom] : steps) {
        Tap(key);
        EXPECT_FLOAT_EQ(MiniMap.Zoom, zoom);
    }
    ResetMiniMap();
}

// A main quest with two sub-quests, built into the open journal's list as the rebuild does.
class JournalRows : public JournalScreen {
protected:
    void BuildQuests() {
        // Slot 0 is an empty record, so quests count from 1 and a ParentQuest of 0 can stand for
        // no parent.
        EventStructures.assign(1, TEventStructure{});
        auto quest = [](TQuestKind kind, int32_t parent, bool marks) {
            TEventStructure q;
            // The size before the push is the slot the record lands in, which gives 1 for the
            // parent and 2 and 3 for its sub-quests.
            q.EventIndex = static_cast<int32_t>(EventStructures.size());
            q.Title = u"Quest";
            q.StageText = u"Go north";
            q.QuestKind = kind;
            q.ParentQuest = parent;
            q.Occurrences = 1;
            q.HasMarks = marks;
            EventStructures.push_back(q);
            return q.EventIndex;
        };
        const int32_t parent = quest(TQuestKind::Main, 0, true);
        quest(TQuestKind::Other, parent, true);
        quest(TQuestKind::Other, parent, false);
        // Runs once all three records are in place, as the links between parent and sub-quests are
        // complete only then.
        MarkQuestParents();
        ClearQuestList(QuestList);
        // Four entries for three quests: rows are numbered from 1, so entry 0 stays unused.
        QuestList.RowEvent.assign(EventStructures.size(), 0);
        QuestList.Rows.assign(EventStructures.size(), TQuestRow{});
        AddQuestRow(QuestList, parent);
        AddSubQuestRows(QuestList, parent);
        SendQuestRowBoxesBack(QuestList);
        UpdateQuestRows(QuestList, -1);
        // After Open the tab is Main. The sub-quests are of kind Other, yet they still show
        // beneath their main parent once it is unfolded.
        ApplyQuestFilter(QuestList, JournalTab);
        SetQuestTreeLines(QuestList);
        RunFrame();
    }
};

TEST_F(JournalRows, RowsAreWidgetsOfTheJournalNamedByRowNumber) {
    Open();
    BuildQuests();
    ASSERT_EQ(QuestList.Count, 3);
    for (int32_t n = 1; n <= 3; ++n)
        for (const char* stem : {"TitleQuest[", "lTimeQuest[", "cbTrack[", "cbExpand[", "objExpand["}) {
            const std::string name = stem + std::to_string(n) + "]";
            EXPECT_NE(JournalWindow->FindObject(name), nullptr) << name;
        }
    // The sub-quests sit out of sight while their parent is folded.
    EXPECT_EQ(QuestList.Rows[2].Height, 0);
    EXPECT_EQ(QuestList.Rows[3].Height, 0);

    // A rebuild takes the old widgets out of the window and keeps no stale names.
    ClearQuestList(QuestList);
    EXPECT_EQ(JournalWindow->FindObject("TitleQuest[1]"), nullptr);
}

TEST_F(JournalRows, ClickingTheExpandAreaOpensTheQuestAndItsSubQuests) {
    Open();
    BuildQuests();
    const TGUI_Object* area = QuestList.Rows[1].ExpandArea;
    ASSERT_NE(area, nullptr);
    const int x = area->X + 100, y = area->Y + 10;
    // Press and release fall in separate frames, and one more frame passes before the new row
    // heights are read.
    Press(1, x, y);
    RunFrame();
    Release(1, x, y);
    RunFrame();
    RunFrame();
    EXPECT_TRUE(QuestList.Rows[1].ExpandChecked);
    EXPECT_TRUE(EventStructures[1].Expanded);
    ASSERT_NE(QuestList.Rows[1].ExpandBox, nullptr);
    EXPECT_TRUE(QuestList.Rows[1].ExpandBox->Ticked);
    // Open now: both sub-quests take their stage height, the last one with the group end.
    const TQuestRow& first = QuestList.Rows[2];
    const TQuestRow& last = QuestList.Rows[3];
    EXPECT_GT(first.Height, 0);
    // Both sub-quests have the same title and stage text, so their heights can differ only by the
    // group end added to the last one.
    EXPECT_EQ(last.Height, first.Height + QuestGroupEnd);
    EXPECT_EQ(first.Y, QuestList.Rows[1].Y + QuestList.Rows[1].Height);
    // The first sub-quest has marks: its track box shows now that the parent is open.
    EXPECT_TRUE(first.TrackShown);
    EXPECT_FALSE(last.TrackShown);
}

TEST_F(JournalRows, TheTrackBoxOfTheParentCarriesItsSubQuests) {
    Open();
    BuildQuests();
    // The parent is unfolded by a direct call, as this test is about the track box and not about
    // the mouse.
    QuestExpandClick(QuestList, 1, true);
    RunFrame();
    TGUI_CheckBox* track = QuestList.Rows[1].TrackBox;
    ASSERT_NE(track, nullptr);
    track->Click();
    // The click must reach the quest records as well as the sub-quest's own tick box. Quest 3 has
    // no marks and is not checked here.
    EXPECT_TRUE(EventStructures[1].Tracked);
    EXPECT_TRUE(EventStructures[2].Tracked);
    ASSERT_NE(QuestList.Rows[2].TrackBox, nullptr);
    EXPECT_TRUE(QuestList.Rows[2].TrackBox->Ticked);
}

TEST_F(JournalRows, AScenarioNameOfTwoRowsIsCentredOnTheCaption) {
    Open();
    TGUI_StringList* names = JournalMapNameList();
    ASSERT_NE(names, nullptr);
    ShowScenarioName(u"One");
    // Kept now, because the next ShowScenarioName moves the same list.
    const int32_t oneRow = names->Y;
    const int32_t oneHeight = names->ContentHeight();
    ShowScenarioName(u"One\r\nTwo");
    const int32_t twoHeight = names->ContentHeight();
    EXPECT_GT(twoHeight, oneHeight);
    const int32_t y = JournalWindow->GetValue("c_MapName.Y");
    // The list rises by half of what its content exceeds 29, which keeps its middle in place: a
    // height of 29 leaves it at y, and 49 would put it at y - 10.
    EXPECT_EQ(names->Y, y - (twoHeight - 29) / 2);
    EXPECT_EQ(oneRow, y - (oneHeight - 29) / 2);
}

// The journal map with the real minimap rectangle: the wheel zooms around the pointer, a drag moves the
// view against the pointer once zoomed in.
class JournalMap : public JournalScreen {
protected:
    void SetUp() override {
        JournalScreen::SetUp();
        // The map size must be in place before the minimap's extent is reset, and it goes back to
        // 0 in TearDown.
        MapInitData.MapSize = 1024;
        ResetMiniMapExtent();
    }
    void TearDown() override {
        JournalScreen::TearDown();
        ResetMiniMap();
        MapInitData.MapSize = 0;
    }
};

TEST_F(JournalMap, TheWheelZoomsAroundThePointerAndADragMovesTheView) {
    Open();
    ASSERT_FALSE(MiniMap.MapMode);
    // The pointer stands a quarter of the way across and down, so the point under it is the origin
    // plus a quarter of the view. If the view shrank from 900 to 600, the origin would have to
    // grow by 225 - 150 = 75 to keep that point still.
    const int32_t x = MiniMap.X + MiniMap.Width / 4, y = MiniMap.Y + MiniMap.Height / 4;
    // The texture point under the pointer before zooming.
    const double u = MiniMap.OriginX + MiniMap.View * 0.25;
    MoveTo(x, y);
    RunFrame();
    Wheel(1, x, y);
    RunFrame();
    EXPECT_FLOAT_EQ(MiniMap.Zoom, 1.5f);
    EXPECT_NEAR(MiniMap.OriginX + MiniMap.View * 0.25, u, 2.0) << "the point under the pointer stays";
    Wheel(-1, x, y);
    RunFrame();
    EXPECT_FLOAT_EQ(MiniMap.Zoom, 1.0f);

    // Two wheel notches make two half steps, from 1.0 to 2.0, which leaves the view room to move
    // when dragged.
    Wheel(2, x, y);
    RunFrame();
    ASSERT_FLOAT_EQ(MiniMap.Zoom, 2.0f);
    const int32_t ox = MiniMap.OriginX, oy = MiniMap.OriginY;
    Press(1, x, y);
    RunFrame();
    MoveTo(x + 40, y + 20);
    RunFrame();
    Release(1, x + 40, y + 20);
    RunFrame();
    EXPECT_LT(MiniMap.OriginX, ox) << "dragged right: the view moves left";
    EXPECT_LT(MiniMap.OriginY, oy);
    EXPECT_EQ(MiniMap.DragX, -1) << "the release ends the drag";
}

} // namespace
