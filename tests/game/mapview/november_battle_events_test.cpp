// The sample scenario November_Battle's story events played through the real story event window with the
// run folder's window description and fonts: the opening's image page, the ferryman's three-page yes/no
// question with its answer and the gold it costs, and the chief's choice list with its answer and results.
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/campaign/target_choice.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_pages.h"
#include "game/mapview/event_results.h"
#include "game/mapview/event_window.h"
#include "game/mapview/map_screen.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/game/mapview/sample_scenario.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/screen_driver.h"
#include "tools/mkscenario/november_battle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The grid as the map frames' test builds it (flat walkable ground, water and cliffs blocked), so that the
// path grid filled here is the one that test expects.
class NovemberEvents : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        LoadSampleContent(false);
        ASSERT_TRUE(LoadSampleScenario());
        FlatSampleMapCells(TSampleCells::WaterCliffBlock);
        StartSampleCampaign(1);

        MainRender = Render;
        LoadFontSet(InterfacePath + "Common\\Fonts\\");
        ResetEventFlow();
        ResetEventOutcomes();
        ClearPresentationTasks();
        StoryCheckDue = false;
        CreateEventWindow();
        ASSERT_NE(EventWindow, nullptr);
        map = MakeWindow(WindowNames::Map);
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        DestroyEventWindow();
        ResetEventFlow();
        ResetEventOutcomes();
        ClearPresentationTasks();
        ResetMapScreen();
        GameClockProc = nullptr;
        MainRender = nullptr;
        MapHeld = false;
        StoryCheckDue = false;
        ReleaseContentTables();
        ResetCampaignState();
        GuiFixture::TearDown();
    }

    // The event forced (as the building window or the console does) during one map frame.
    void Force(int32_t event) {
        CurrentEvent = -event;
        OnHandler(map, [](int32_t) { StartStoryEvent(); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
    }
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
        RunFrame();
    }
    bool IsOpen() const { return !WindowStack.empty() && WindowStack.back() == EventWindow; }
    // Every row of the text list after the speaker's line, joined by spaces.
    std::u16string Body() const {
        std::u16string text;
        for (int32_t i = 0; i < EventTextList->Count; ++i) {
            const std::u16string& row = EventTextList->Texts[static_cast<size_t>(i)];
            if (!row.empty())
                text += (text.empty() ? u"" : u" ") + row;
        }
        return text;
    }
    bool Shows(std::u16string_view part) const { return Body().find(part) != std::u16string::npos; }
    std::vector<std::u16string> ChoiceRows() const {
        std::vector<std::u16string> rows;
        for (int32_t i = 0; i < EventChoiceList->Count; ++i)
            rows.push_back(EventChoiceList->Texts[static_cast<size_t>(i)]);
        return rows;
    }

    TGUI_Window* map = nullptr;
};

TEST_F(NovemberEvents, TheOpeningShowsTheCourtPictureWithItsMusic) {
    // The shell's music table with every track loaded.
    SoundEnabled = true;
    MusicTracks.assign(MusicTrackCount, TMusicTrack{});
    for (size_t i = 0; i < MusicTracks.size(); ++i)
        MusicTracks[i].Slot = 1000 + static_cast<int32_t>(i);
    CurrentTrackIndex = -1;
    Force(1);
    ASSERT_TRUE(IsOpen());
    ASSERT_EQ(EventPages.size(), 3u);
    EXPECT_EQ(CurrentPage, 0);
    EXPECT_TRUE(EventImageMode);
    EXPECT_EQ(EventImageName, "court");
    EXPECT_TRUE(Shows(u"bandits of the marsh road"));
    EXPECT_EQ(CurrentTrackIndex, 60);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_FALSE(EventImageMode);
    EXPECT_TRUE(Shows(u"will not let them keep the road"));
    EXPECT_EQ(EventMusicTrack, -1);
}

TEST_F(NovemberEvents, TheFerrymanAsksOverThreePagesAndYesCostsTenCrowns) {
    Force(6);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(CurrentEvent, 6);
    ASSERT_EQ(EventPages.size(), 3u);
    EXPECT_TRUE(Shows(u"A ferryman waits at the ford."));
    EXPECT_EQ(EventButtonMode, TEventButtons::NextClose);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_TRUE(Shows(u"Can you take us across?"));
    Tap(SDL_SCANCODE_ESCAPE); // Next, not No, before the last page
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_TRUE(Shows(u"He names his price: ten crowns. Pay it?"));
    EXPECT_EQ(EventButtonMode, TEventButtons::YesNo);
    EXPECT_EQ(StoryEventState(6).FireCount, 0);

    Tap(SDL_SCANCODE_SPACE); // Yes
    EXPECT_EQ(StoryEventState(6).FireCount, 1);
    EXPECT_EQ(StoryEventState(6).LastChoice, 0);
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(ReplyPending);
    EXPECT_TRUE(Shows(u"He ferries you over for ten crowns."));
    EXPECT_EQ(EventButtonMode, TEventButtons::NextClose);
    // The ten crowns paid stand in the lost row, gold first.
    EXPECT_TRUE(EventResultsShown);
    EXPECT_EQ(tEventCollect.GoldLost, 10);
    const std::vector<TEventResultPlace> places = EventResultPlaces(Render->Width);
    // Paid, the ferryman also joins as a companion: his item in the received row, the gold in the lost row.
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].Row, 0);
    EXPECT_EQ(places[0].What, sample::Ferryman);
    EXPECT_EQ(places[0].Y, 100);
    EXPECT_EQ(places[1].Row, 1);
    EXPECT_EQ(places[1].Count, 10);
    EXPECT_EQ(places[1].Y, 220);
    EXPECT_EQ(EventWindow->GetValue("c_2.Visible"), 1);

    // The answer read, the close chains to the next due event: the opening, due since the start.
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(ReplyPending);
    EXPECT_EQ(LastEvent, 6);
    EXPECT_EQ(CurrentEvent, 1);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(EventImageMode);
}

TEST_F(NovemberEvents, NoToTheFerrymanWadesThroughTheFord) {
    Force(6);
    ASSERT_TRUE(IsOpen());
    Tap(SDL_SCANCODE_SPACE);
    Tap(SDL_SCANCODE_SPACE);
    ASSERT_EQ(EventButtonMode, TEventButtons::YesNo);
    Tap(SDL_SCANCODE_ESCAPE); // No
    EXPECT_EQ(StoryEventState(6).LastChoice, 1);
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(Shows(u"You wade through the cold ford."));
    // No lays out no results.
    EXPECT_FALSE(EventResultsShown);
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(LastEvent, 6);
    EXPECT_EQ(CurrentEvent, 1);
}

TEST_F(NovemberEvents, TheChiefsChoiceListTakesTheTollAndShowsTheAnswer) {
    Force(4);
    ASSERT_TRUE(IsOpen());
    ASSERT_EQ(EventPages.size(), 2u);
    // The chief speaks with his own name and figure, though no contact army leads the meeting.
    EXPECT_TRUE(EventPages[0].HasModel);
    EXPECT_LT(EventPages[0].UnitType, 0);
    EXPECT_EQ(EventTextList->Texts[0], u"Gorm the Chief");
    EXPECT_TRUE(Shows(u"Pay the toll,"));
    EXPECT_FALSE(EventChoiceList->Visible);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_TRUE(Shows(u"Gorm blocks the road."));
    ASSERT_TRUE(EventChoiceList->Visible);
    const std::vector<std::u16string> rows = ChoiceRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], u"Share the road");
    EXPECT_EQ(rows.back(), u"Draw swords");
    EXPECT_EQ(EventChoiceList->SelectedKey, 0);

    // The first own choice: share the road, the chief takes forty crowns.
    EventChoiceList->SetSelected(static_cast<int32_t>(rows.size()) - 2);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(StoryEventState(4).LastChoice, 0);
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(Shows(u"Gorm laughs and takes a toll."));
    EXPECT_EQ(tEventCollect.GoldLost, 40);
    EXPECT_TRUE(EventResultsShown);
    ASSERT_EQ(EventResultPlaces(Render->Width).size(), 1u);
    EXPECT_EQ(EventWindow->GetValue("c_2.Visible"), 1);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(LastEvent, 4);
    EXPECT_NE(CurrentEvent, 4);
}

// The truce on day 25 is spoken by the chief, with his name and figure.
TEST_F(NovemberEvents, TheTruceIsSpokenByTheChief) {
    Force(7);
    ASSERT_TRUE(IsOpen());
    ASSERT_FALSE(EventPages.empty());
    EXPECT_TRUE(EventPages[0].HasModel);
    EXPECT_LT(EventPages[0].UnitType, 0);
    EXPECT_EQ(EventTextList->Texts[0], u"Gorm the Chief");
}

// The opening's pledge is each hero's own, in the English text file as in the scenario's own texts: the
// knight gives a knight's word, the mystic calls the dead to witness, the baroness gives a lady's word with
// her barony behind her.
TEST(NovemberOpening, EachHeroPledgesInWordsOfTheirOwn) {
    LoadSampleContent(false);
    struct Pledge {
        int32_t HeroClass;
        std::u16string Words;
    };
    const Pledge pledges[] = {{hcKnight, u"A knight's word on it."},
                              {hcMystic, u"The dead bear witness."},
                              {hcBaroness, u"A lady's word on it. The barony stands behind you."}};
    const auto lookup = CampaignView.FindLocalizedFile;
    for (const bool textFile : {true, false}) {
        CampaignView.FindLocalizedFile = textFile ? lookup : +[](std::string_view) { return std::string(); };
        ASSERT_TRUE(LoadSampleScenario());
        ASSERT_GE(StoryEventTexts.size(), 2u);
        const std::u16string opening = StoryEventTexts[1].Text;
        for (const Pledge& p : pledges) {
            HeroClass = p.HeroClass;
            const std::u16string text = ApplyDialogueMarkup(opening, false);
            const std::string shown = WideToNarrow(text);
            EXPECT_NE(text.find(u"will not let them keep the road. " + p.Words), std::u16string::npos)
                << "hero class " << p.HeroClass << (textFile ? ", text file: " : ", scenario: ") << shown;
            for (const Pledge& other : pledges)
                if (other.HeroClass != p.HeroClass) {
                    EXPECT_EQ(text.find(other.Words.substr(0, 12)), std::u16string::npos)
                        << "hero class " << p.HeroClass << " says " << WideToNarrow(other.Words);
                }
        }
    }
    CampaignView.FindLocalizedFile = lookup;
    ReleaseContentTables();
    ResetCampaignState();
}

// The map screen's frame runs in the map window; the due opening story stops the hero on his way to the
// town; once the story is read the map runs again and the hero walks on when he is sent again.
TEST_F(NovemberEvents, AfterTheStoryTheMapRunsAgainAndTheHeroWalksOnWhenSent) {
    GameClockProc = [](bool) -> uint32_t { return GuiFixture::Now; };
    // The map frame measures its elapsed time on the game clock's tick source: the test's clock drives it,
    // so that the frames' 33 ms pass however fast the build runs them.
    struct TicksFromTheTestClock {
        TicksFromTheTestClock() : previous(SetTickSource([]() -> uint32_t { return GuiFixture::Now; })) {}
        ~TicksFromTheTestClock() { SetTickSource(previous); }
        TickSource previous;
    } ticks;
    ResetMapScreen();
    EnterMapScreen();
    MapPaused = false;
    MapSpeedFactor = 4;
    MapSpeedStep = 200000;
    const int32_t town = 1;
    auto sendToTown = [&] {
        HeroTargetBuilding = town;
        HeroTargetCell = {static_cast<uint16_t>(MapBuildings[town].CellX),
                          static_cast<uint16_t>(MapBuildings[town].CellZ)};
        return PlanArmyRoute(PlayerArmyIndex);
    };
    ASSERT_TRUE(sendToTown());
    OnHandler(map, [](int32_t code) {
        if (code == GUI_STATE_ACTIVE)
            MapScreenFrame();
    });
    auto frames = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            GuiFixture::Now += 33;
            RunFrame();
        }
    };
    // The opening is due at once: it opens over the map, stops the hero and holds the map.
    frames(3);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(CurrentEvent, 1);
    EXPECT_TRUE(MapHeld);
    EXPECT_LE(ArmyTracker(PlayerArmyIndex).KeyPointCount, 1) << "the hero's route is cut where he stands";
    // Space through every page; the map comes back on top.
    for (int32_t i = 0; i < 20 && IsOpen(); ++i) {
        GuiFixture::Now += 33;
        Tap(SDL_SCANCODE_SPACE);
    }
    ASSERT_FALSE(IsOpen());
    EXPECT_FALSE(MapHeld);
    const int64_t time = MapTime;
    frames(30);
    EXPECT_GT(MapTime, time) << "the campaign clock runs again";
    // Sent again, the hero walks on towards the town.
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    const float x0 = hero.X, z0 = hero.Z;
    ASSERT_TRUE(sendToTown());
    frames(30);
    EXPECT_TRUE(hero.X != x0 || hero.Z != z0);
    OnHandler(map, nullptr);
}

} // namespace
