// The map HUD and overlay: edge fading, the projection test, name plates, the overlay's draw list, the
// day dial, the time and date texts, the hero panel, the resource hint, the saving spinner and the
// ambient loops.
#include "game/mapview/map_hud.h"

#include "engine/render_settings.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"
#include "game/core/content_module.h"
#include "game/core/personage.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "gui/gui_label.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "tests/support/interface_texts.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Recorded text is one pixel wide per character in this font, which is how the tests choose a
// plate's width by the length of its title.
constexpr int32_t PlateFontIndex = 5;

// Works on the HUD's global state, so the same resets run before and after a test; neither the
// order of the tests nor a failed one should change what the next test sees.
class MapHudTest : public testing::Test {
protected:
    void SetUp() override {
        // The recording renderer has to be in place before a font can be added to it, and TearDown
        // removes it last.
        recorded_drawing::Install();
        recorded_drawing::AddFont(PlateFontIndex, 1, 0, 12);
        ResetMapHud();
        ResetMapCameraInput();
        ResetCampaignState();
        ResetScenarioModule();
        // An even size with the whole-number centre (933, 525), from which the pixel positions in
        // the overlay test are counted.
        GuiWidth = 1866;
        GuiHeight = 1050;
        MapTime = 0;
        MapStartMinutes = 0;
        // With identity matrices a map coordinate is already a view coordinate: x = 0 falls in the
        // middle of the screen and x = 0.5 at three quarters of its width.
        MapCameraView = MapCameraSecond = MapCameraProjection = MatIdentity();
        static const char* const months[12] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
        // The names are plain ASCII, so widening them char by char into UTF-16 is exact.
        for (size_t k = 0; k < 12; ++k)
            MonthNames[k] = std::u16string(months[k], months[k] + std::char_traits<char>::length(months[k]));
        // Each text the panels read is its own key, so a row shows which text it took.
        for (std::string_view key : {"Companions", "MapTreasure", "MapCosts", "MapGold", "MapCastles",
                                     "MapPersonages", "MapMercenaries", "MapFollowers", "MiniMapScrollTitle"})
            interface_texts::Set("Texts", key, std::u16string(key.begin(), key.end()));
        // The font slot is shared by the whole process, so its old value is kept here and put back
        // by TearDown.
        savedPlateFont = UIFonts[25];
        UIFonts[25] = PlateFontIndex;
    }
    void TearDown() override {
        UIFonts[25] = savedPlateFont;
        TextsIni.Clear();
        CoatIcons.clear();
        ResetMapHud();
        ResetMapCameraInput();
        ResetCampaignState();
        ResetScenarioModule();
        for (std::u16string& m : MonthNames)
            m.clear();
        recorded_drawing::Uninstall();
    }

    // Map time counts 10000 units to the minute: minute 61 is 610000. The 64-bit parameter keeps
    // the product from overflowing for late dates.
    static void SetMinutes(int64_t minutes) { MapTime = minutes * 10000; }

    int32_t savedPlateFont = -1;
};

// A "MAP" scene on the recording device holding one scene mesh per building, as the scenario load leaves
// it: the plates float over buildings whose model stands there.
// The map's scene (after the recording renderer's own scene 0) with a scene mesh for each building.
class ShownBuildings {
public:
    // Buildings are numbered from 1, hence one list more than there are buildings, with list 0
    // left empty. The scene number goes into the global MapScene, where the drawing code finds it.
    explicit ShownBuildings(int32_t buildings) {
        MapScene = MainRender->Scene_Add("MAP");
        const int32_t mesh = MainRender->Mesh_Add(3, "Keep", 0);
        MapSceneObjectLists.BuildingSceneMeshes.assign(static_cast<size_t>(buildings) + 1, {});
        for (int32_t b = 1; b <= buildings; ++b)
            MapSceneObjectLists.BuildingSceneMeshes[static_cast<size_t>(b)] = {
                MainRender->Scene_Get(MapScene)->AddMesh(mesh, "Building")};
    }
    // Undoes the globals the constructor filled, so the scene lasts exactly as long as the object;
    // a test has to keep it in a named variable until its last update.
    ~ShownBuildings() {
        ResetMapScene();
        MapScene = -1;
    }
};

// The alpha falls in proportion to the distance from the nearest edge once that is less than the
// margin. At x = 10 with margin 20, 150 becomes 75; at y = 5 it is 37.5, rounded to 38. Outside
// the screen it is 0, not negative.
TEST_F(MapHudTest, EdgeFadeAlphaFadesWithinTheMarginsOfTheGuiSpace) {
    struct Case {
        int32_t Base, X, Mx, My, Y, Want;
    };
    // The cases with base 300 fix the order of the steps: the result is cut to 255 after the fade,
    // since 300 * 40 / 80 gives 150, where cutting first would give about 127. The last case lies
    // halfway into both margins and still gives 75, so the two fades are not multiplied.
    const Case cases[] = {
        {150, 10, 20, 20, 500, 75},  {150, 500, 20, 20, 500, 150}, {150, 1856, 20, 20, 500, 75},
        {150, 500, 20, 20, 5, 38},   {150, 500, 20, 20, 1045, 38}, {300, 500, 80, 60, 500, 255},
        {300, 40, 80, 60, 500, 150}, {150, -5, 20, 20, 500, 0},    {100, 0, 80, 60, 0, 0},
        {150, 10, 20, 20, 1040, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdgeFadeAlpha(c.Base, c.X, c.Mx, c.My, c.Y), c.Want) << c.X << "," << c.Y;
}

// Points exactly on a border count as outside, on the depth axis as well as across and down the
// screen.
TEST_F(MapHudTest, OnlyPointsStrictlyInsideTheViewAreProjected) {
    struct Case {
        float X, Y, Z;
        bool Inside;
    };
    const Case cases[] = {{0, 0, 0, true},   {0.5f, -0.5f, 0.2f, true}, {1, 0, 0, false},
                          {0, -1, 0, false}, {0, 0, -1, false},         {0, 0, 1, false}};
    float sx = 0, sy = 0;
    for (const Case& c : cases)
        EXPECT_EQ(ProjectMapPoint(MatIdentity(), c.X, c.Y, c.Z, sx, sy), c.Inside) << c.X << c.Y << c.Z;
    ASSERT_TRUE(ProjectMapPoint(MatIdentity(), 0.5f, -0.5f, 0, sx, sy));
    // The results are fractions of the screen, with y running downwards: x = 0.5 gives (1 + 0.5) /
    // 2 = 0.75, and y = -0.5 gives (1 + 0.5) / 2 = 0.75 as well.
    EXPECT_FLOAT_EQ(sx, 0.75f);
    EXPECT_FLOAT_EQ(sy, 0.75f);
}

TEST_F(MapHudTest, NamePlatesTakeTheirBackgroundByTheNamesWidth) {
    // Pairs on either side of each limit: up to 92 takes background 1, up to 134 background 2, up
    // to 176 background 3, and anything wider background 4.
    const int32_t widths[] = {92, 93, 134, 135, 176, 177};
    const int32_t titles[] = {1, 2, 2, 3, 3, 4};
    // Seven buildings but six titles: the seventh keeps an empty name. The plate list has eight
    // entries because entry 0 belongs to no building.
    MapBuildings.Reset(7);
    MapBuildingTexts.Reset(7);
    for (int32_t k = 0; k < 6; ++k) {
        MapBuildingTexts[k + 1].Title = std::u16string(static_cast<size_t>(widths[k]), u'a');
        MapBuildings[k + 1].Scale = 2;
    }
    BuildNamePlates();
    ASSERT_EQ(NamePlates.size(), 8u);
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(NamePlates[static_cast<size_t>(k + 1)].Width, widths[k]);
        EXPECT_EQ(NamePlates[static_cast<size_t>(k + 1)].Background, titles[k]) << widths[k];
        EXPECT_FLOAT_EQ(NamePlates[static_cast<size_t>(k + 1)].Height, 0)
            << "no model: the plate at its foot";
    }
    EXPECT_EQ(NamePlates[7].Width, 0) << "a building without a name shows no plate";
    const int32_t text = NamePlates[1].TextSprite;
    ASSERT_NE(recorded_drawing::Sprite(text), nullptr);
    EXPECT_EQ(recorded_drawing::Font(text), PlateFontIndex);
    EXPECT_EQ(recorded_drawing::Color(text), 0xFF000000u)
        << "the name prints black, not in the font's own colour";
    // The handle is noted before a second build, which must fill the same sprite again instead of
    // adding another one.
    const int32_t sprite = NamePlates[1].TextSprite;
    BuildNamePlates();
    EXPECT_EQ(NamePlates[1].TextSprite, sprite) << "text sprites are made once and reused";
}

TEST_F(MapHudTest, TheOverlayDrawsPlatesCoatsAndTheArmiesInside) {
    // The sprite numbers encode size and coat, so a recorded draw names both: 302 is the medium
    // picture of coat 2, 101 the small one of coat 1.
    CoatIcons.resize(4);
    for (int32_t k = 0; k < 4; ++k) {
        CoatIcons[static_cast<size_t>(k)].Small = 100 + k;
        CoatIcons[static_cast<size_t>(k)].Large = 200 + k;
        CoatIcons[static_cast<size_t>(k)].Medium = 300 + k;
        // Pictures whose size the overlay does not read.
        for (int32_t size = 100; size <= 300; size += 100)
            recorded_drawing::AddSprite(size + k, 0, 0);
    }
    MapBuildings.Reset(2);
    MapBuildingTexts.Reset(2);
    BuildingCount = 2;
    BuildingStates.assign(3, TBuildingState{});
    MapBuildingTexts[1].Title = u"Keep";
    MapBuildingTexts[2].Title = u"Cave";
    MapBuildings[1].Kind = bkCastle;
    MapBuildings[2].Kind = bkAltar;
    // Projected, this is (0.5 + 1) / 2 * 1866 = 1399.5, rounded to 1400; the four-pixel name then
    // starts at 1398.
    MapBuildings[2].X = 0.5f; // three quarters across
    // Both buildings carry a coat, yet the expected draws hold one owner's coat, the castle's: the
    // altar shows its name alone.
    BuildingStates[1].Coat = BuildingStates[2].Coat = 2;
    MapArmyCount = 2;
    MapArmies.assign(3, TMapArmy{});
    ArmyUnits.assign(3, TArmyRoster{});
    // The render records must exist before the loop below writes to them; three of them cover the
    // armies 1 and 2 and the unused place 0.
    SetMapArmyRenderCount(3);
    for (int32_t a = 1; a <= 2; ++a) {
        MapArmies[static_cast<size_t>(a)].Active = 1;
        MapArmies[static_cast<size_t>(a)].Building = 1;
        MapArmies[static_cast<size_t>(a)].Coat = a;
        MapArmyRenders[static_cast<size_t>(a)].Anim.SceneMesh = 1; // its figure is loaded
    }
    const ShownBuildings shown(2);
    BuildNamePlates();
    ASSERT_EQ(NamePlates[1].Armies, (std::vector<int32_t>{1, 2}));
    // Drops whatever was recorded while the plates were built, so the list holds the draws of one
    // update.
    recorded_drawing::ClearDraws();
    UpdateMapScene();
    // The name starts at 933 - 4 / 2 = 931. The owner's coat starts at 893 and ends at 893 + 26 =
    // 919, 12 short of the name. The coats of the two armies inside stand in a row below, 28
    // pixels apart. The comparison is of the whole list, so the drawing order counts too.
    const int32_t text1 = NamePlates[1].TextSprite, text2 = NamePlates[2].TextSprite;
    // Keep: centre (933, 525 - 20), text 4 wide; Cave: x = 1400.
    const std::vector<std::string> want = {
        "scene 1 sprite " + std::to_string(text1) + " at (931, 509) alpha 255",
        // The owner's 26-pixel coat ends 12 pixels before the name (931): the large one covered its start.
        "scene 1 sprite 302 at (893, 508) alpha 150",
        "scene 1 sprite 101 at (907, 535) alpha 150",
        "scene 1 sprite 102 at (935, 535) alpha 150",
        "scene 1 sprite " + std::to_string(text2) + " at (1398, 509) alpha 255",
    };
    EXPECT_EQ(recorded_drawing::Draws(), want);

    MapArmies[2].Building = 0; // walked out: its coat leaves the plate and shows over the army
    MapArmies[2].Y = -5;
    recorded_drawing::ClearDraws();
    UpdateMapScene();
    // The plate's army list is renewed by the scene update itself; BuildNamePlates has not run
    // again since the army left.
    EXPECT_EQ(NamePlates[1].Armies, std::vector<int32_t>{1});
    // The army's own coat is drawn ahead of the plates, so it is the first draw of the frame, and
    // it starts 12 pixels left of the screen's centre.
    EXPECT_EQ(recorded_drawing::Draws().front(), "scene 1 sprite 102 at (921, 498) alpha 150");
}

// The angle is half a turn plus one full turn per 1440 minutes, and it is not wrapped: noon gives
// 2 pi and the next midnight 3 pi, not pi.
TEST_F(MapHudTest, TheDayDialTurnsOnceADayAndHalfATurnAtMidnightOfDayZero) {
    EXPECT_FLOAT_EQ(DayDialAngle(0), std::numbers::pi_v<float>);
    EXPECT_NEAR(DayDialAngle(1440LL * 10000 / 2), std::numbers::pi_v<float> * 2, 1e-5);
    EXPECT_NEAR(DayDialAngle(1440LL * 10000), std::numbers::pi_v<float> * 3, 1e-5);
}

TEST_F(MapHudTest, ClockAndDateTexts) {
    struct Case {
        int64_t Minutes;
        const char16_t* Clock;
        const char16_t* Hint;
        const char16_t* Named;
    };
    // The calendar has twelve months of 30 days. Day 31, counted from 0, is therefore 2 February,
    // day 330 is 1 December, and day 360 starts again at 1 January. The named form puts the
    // canonical hour in place of the clock; Matins gives way to Lauds at 3:00 sharp.
    const Case cases[] = {
        {0, u"0:00", u"0:00 1 January", u"Matins 1 January"},
        {2 * 60 + 59, u"2:59", u"2:59 1 January", u"Matins 1 January"},
        {3 * 60, u"3:00", u"3:00 1 January", u"Lauds 1 January"},
        {23 * 60 + 40, u"23:40", u"23:40 1 January", u"Compline 1 January"},
        {1440 * 31 + 9 * 60 + 5, u"9:05", u"9:05 2 February", u"Terce 2 February"},
        {1440 * 330, u"0:00", u"0:00 1 December", u"Matins 1 December"},
        {1440 * 359, u"0:00", u"0:00 30 December", u"Matins 30 December"},
        {1440 * 360, u"0:00", u"0:00 1 January", u"Matins 1 January"},
    };
    for (const Case& c : cases) {
        SetMinutes(c.Minutes);
        EXPECT_EQ(FormatMapClockText(), c.Clock) << c.Minutes;
        EXPECT_EQ(FormatMapTimeHint(false), c.Hint) << c.Minutes;
        EXPECT_EQ(FormatMapTimeHint(true), c.Named) << c.Minutes;
    }
    // 29999 / 10000 is 2.9999, which cutting off would show as minute 2.
    MapTime = 29999; // rounds to 3 minutes
    EXPECT_EQ(FormatMapClockText(), u"0:03");
    MapTime = 0;
    // Day 45 is the sixteenth day of the second month. The start's extra 600 minutes do not move
    // the clock, which still reads 0:00: the start time counts for the date, while the clock
    // follows MapTime alone.
    MapStartMinutes = 1440 * 45 + 600; // the scenario starts on day 45
    EXPECT_EQ(FormatMapTimeHint(false), u"0:00 16 February");
}

TEST_F(MapHudTest, TimeLabelsRefreshOnlyWhenTheMinuteOrTheDayChanges) {
    TGUI_Label time(nullptr), date(nullptr);
    MapInterfacePanels.Time = &time;
    MapInterfacePanels.Date = &date;
    SetMinutes(61);
    UpdateMapTimeLabels();
    EXPECT_EQ(time.GetText(), u"1:01");
    EXPECT_EQ(date.GetText(), u"1 January");
    // Marker texts that no refresh would produce: as long as one stands, the label has not been
    // written again.
    time.SetText(u"x");
    date.SetText(u"y");
    UpdateMapTimeLabels();
    EXPECT_EQ(time.GetText(), u"x") << "same minute: not refreshed";
    // Makes the next update write both labels although neither the minute nor the day has changed.
    ForceMapTimeLabels();
    UpdateMapTimeLabels();
    EXPECT_EQ(time.GetText(), u"1:01");
    EXPECT_EQ(date.GetText(), u"1 January");
}

TEST_F(MapHudTest, AmbientLoopsSwitchAt0646And2010) {
    struct Case {
        int64_t Minutes;
        int32_t Phase;
    };
    // Phase 1 runs from 6:46 up to and including 20:09, and phase 2 covers the rest, across
    // midnight. Both switches are tested on the minute before and the minute itself.
    const Case cases[] = {{6 * 60 + 45, 2}, {6 * 60 + 46, 1}, {20 * 60 + 9, 1}, {20 * 60 + 10, 2}, {0, 2}};
    for (const Case& c : cases) {
        SetMinutes(c.Minutes);
        EXPECT_EQ(UpdateMapAmbientSounds(true), c.Phase) << c.Minutes;
    }
}

TEST_F(MapHudTest, TheSpinnerStepsOncePer150MsHoweverFastTheFrames) {
    // The call at time 0 gives the frame to compare against. The loop then makes 200 calls up to
    // 1000 ms, of which 1000 / 150 = 6 whole intervals may change the frame.
    int32_t steps = 0, last = AdvanceSavingSpinner(0);
    for (int32_t now = 5; now <= 1000; now += 5) {
        const int32_t frame = AdvanceSavingSpinner(now);
        steps += frame != last ? 1 : 0;
        last = frame;
    }
    EXPECT_EQ(steps, 6);
}

TEST_F(MapHudTest, ResourceHintRowsWithAndWithoutTheTreasury) {
    // The hero's army is entry 0 and is not included in the count, so a count of 0 still leaves it
    // to report on.
    MapArmyCount = 0;
    MapArmies.assign(1, TMapArmy{});
    MapArmies[0].Gold = 250;
    MapArmies[0].CastleCount = 1;
    MapArmies[0].Support = 12;
    MapArmies[0].ClassCounts[0] = 5;
    MapArmies[0].ClassCounts[1] = 2;
    MapArmies[0].ClassCounts[2] = 3;
    MapBuildings.Reset(4);
    MapBuildingTexts.Reset(4);
    BuildingStates.assign(5, TBuildingState{});
    // The part from the # on is dropped when the castle heads its treasury row, and kept in the
    // plain income list. The mill, which has no treasury row of its own, keeps its full title in
    // both.
    MapBuildingTexts[1].Title = u"Castle #the keep";
    MapBuildingTexts[2].Title = u"Farm";
    MapBuildingTexts[3].Title = u"Town";
    MapBuildingTexts[4].Title = u"Mill #old";
    MapBuildings[1].Income = 20;
    MapBuildings[2].Income = 8;
    MapBuildings[2].Kind = bkFarm;
    MapBuildings[3].Income = 30; // not the hero's
    MapBuildings[4].Income = 5;
    MapBuildings[4].Kind = bkTavern;
    BuildingStates[1].Owner = BuildingStates[2].Owner = BuildingStates[4].Owner = 0;
    BuildingStates[1].StoredGold = 40;
    BuildingStates[2].InfluenceSource = 1; // the farm pays into the castle; the mill into nothing
    // The share of income is set to 50 percent in every row, so the result does not depend on
    // which difficulty is selected.
    const auto savedDifficulties = DifficultyOptions;
    for (TDifficultyRow& row : DifficultyOptions)
        row.HeroIncome = 50;
    using R = TResourceHintRow;
    // The fields are the text, the amount shown beside it, whether the row is dimmed, its indent,
    // and one more number the rows must match.
    const R gold{u"MapGold 250", u"", false, 0, 3};
    std::vector<R> summary = {{u"MapCastles 1", u"", true, 0, 3},
                              {u"MapPersonages 5/12", u"", true, 0, 0},
                              {u"MapMercenaries 2", u"", true, 0, 3},
                              {u"MapFollowers 3", u"", true, 0, 3}};
    // Puts the middle rows between the gold row and the summary. It captures by reference, so the
    // change made to the summary further down shows in later calls.
    const auto with = [&](std::vector<R> middle) {
        std::vector<R> rows{gold};
        rows.insert(rows.end(), middle.begin(), middle.end());
        rows.insert(rows.end(), summary.begin(), summary.end());
        return rows;
    };
    // Without the treasury the hero gets half of each income: 20 gives 10, 8 gives 4, and 5 gives
    // 2, the fraction being lost. The town, whose owner was not set to the hero, has no row.
    EXPECT_EQ(ResourceHintRows(), with({{u"Castle #the keep", u"+10", false, 0, 0},
                                        {u"Farm", u"+4", false, 0, 0},
                                        {u"Mill #old", u"+2", false, 0, 0}}));

    // The treasury economy: the earners stand indented under the building they pay into.
    MapStoryHeader.EconomyPreRun = 1;
    // Here the incomes appear in full, not halved. The castle shows its stored 40 before its own
    // 20, the farm follows it indented by 10 because its source is building 1, and the mill stays
    // at the margin.
    EXPECT_EQ(ResourceHintRows(), with({{u"MapTreasure", u"", true, 0, 3},
                                        {u"Castle", u"40  +20", false, 0, 0},
                                        {u"Farm", u"+8", false, 10, 0},
                                        {u"Mill #old", u"+5", false, 0, 0}}));

    // A mercenary pays his maintenance; a recruit beyond the army's support pays the recruits' upkeep.
    MapStoryHeader.EconomyPreRun = 0;
    DifficultyOptions = savedDifficulties;
    // With no buildings left there are no income rows, so the middle part consists of costs alone.
    MapBuildings.Reset(0);
    // The support of one covers Ann, the first recruit; Bob is beyond it and pays 10 percent of
    // his 200, which is 20. Bram pays 10 percent of 70, which is 7, whatever the support.
    MapArmies[0].Support = 1;
    MapArmies[0].UnitCount = 4;
    ArmyUnits.assign(1, TArmyRoster{});
    ArmyUnits[0][0].Index = 1; // the hero
    ArmyUnits[0][0].HireCategory = THireCategory::TransferTaken;
    for (int32_t q : {1, 2}) {
        ArmyUnits[0][q].Index = 9;
        ArmyUnits[0][q].HireCategory = THireCategory::Recruit;
        ArmyUnits[0][q].Cost = 200;
        ArmyUnits[0][q].NameWide = q == 1 ? u"Ann" : u"Bob";
        ArmyUnits[0][q].ShortNameWide = u"Recruit";
    }
    ArmyUnits[0][3].Index = 9;
    ArmyUnits[0][3].HireCategory = THireCategory::Mercenary;
    ArmyUnits[0][3].NameWide = u"Bram";
    ArmyUnits[0][3].ShortNameWide = u"Pikeman";
    // The rates are global, so they are saved here and put back as soon as the rows have been
    // computed, as are the campaign services; the comparison comes after both.
    const TUnitCostOptions savedRates = UnitCostOptions;
    UnitCostOptions.RecruitMaintenance = 10;
    UnitCostOptions.MercenaryMaintenance = 10;
    ArmyUnits[0][3].Cost = 70; // the mercenary's maintenance: a tenth of his cost
    InstallCampaignServices();
    const std::vector<R> rows = ResourceHintRows();
    SetCampaignServices(nullptr);
    UnitCostOptions = savedRates;
    summary[1].Text = u"MapPersonages 5/1"; // the support of one
    EXPECT_EQ(rows, with({{u"MapCosts", u"", true, 0, 3},
                          {u"Bob (Recruit)", u"-20", false, 0, 0},
                          {u"Bram (Pikeman)", u"-7", false, 0, 0}}));
}

TEST_F(MapHudTest, HeroPanelCountersShowTheHeroArmy) {
    TGUI_Label gold(nullptr), income(nullptr), units(nullptr), units2(nullptr);
    MapInterfacePanels.Gold = &gold;
    MapInterfacePanels.Income = &income;
    MapInterfacePanels.Units = &units;
    MapInterfacePanels.Units2 = &units2;
    MapArmies.assign(1, TMapArmy{});
    ArmyUnits.assign(1, TArmyRoster{});
    ArmyUnits[0][0].Index = 1;
    // The places between the hero and this unit are empty, so the units have to be counted by
    // filled places, not up to the first gap.
    ArmyUnits[0][4].Index = 7;
    MapArmies[0].Gold = 1234;
    MapArmies[0].Income = 15;
    MapArmies[0].Support = 10;
    MapArmies[0].ClassCounts[0] = 2;
    MapArmies[0].ClassCounts[1] = 1;
    MapArmies[0].ClassCounts[2] = 1;
    // Also recounts the army's units from the roster: UnitCount was not set here and must come out
    // as 2. The first counter sets class count 0 against the support, and the second adds the
    // other two classes, 1 + 1.
    UpdateHeroPanel();
    EXPECT_EQ(gold.GetText(), u"1234");
    EXPECT_EQ(income.GetText(), u"+15");
    EXPECT_EQ(units.GetText(), u"2/10");
    EXPECT_EQ(units2.GetText(), u"2");
    EXPECT_EQ(MapArmies[0].UnitCount, 2);
    MapArmies[0].Income = 0;
    UpdateHeroPanel();
    // A plus sign goes before a positive income but not before zero.
    EXPECT_EQ(income.GetText(), u"0");
}

} // namespace
