// The battle screens' rules that need no window: the scene file of an arena by time of day, the tag text,
// the progress bar, the ambience, the marker kinds, the head point's projection, and the turn step and fast
// battle on the battle rules and the battle AI.
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_view.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_rules.h"
#include "game/battle/visual_timeline.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/campaign/campaign_state.h"
#include "game/core/content_module.h"
#include "game/core/game_texts.h"
#include "game/menus/options.h"
#include "game/shell/game_start.h"
#include "platform/win32/code_page.h"
#include "platform/win32/message_box.h"
#include "programs/battle_sides/battle_sides.h"
#include "tests/game/battle/battle_start_fixture.h"
#include "tests/support/interface_texts.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

constexpr int64_t Minute = 10000;

TEST(ArenaScenePathTest, PicksTheTimeOfDayVariantWhenItsFileExists) {
    TempDir dir;
    ResetSupportFolders();
    ArenasPath = dir.Folder() + "Arenas\\";
    for (const char* file :
         {"Plain/PlainTown_Day.kvs", "Castle/Castle_Dawn.kvs", "Castle/Castle_Twilight.kvs",
          "Castle/Castle_Night.kvs", "Tent/Tent_Day.kvs", "Tent/Tent_Night.kvs"})
        dir.Write("Arenas/" + std::string(file), "[Scene]\n");
    InvalidatePathCache();
    struct Case {
        const char* name;
        int64_t time;
        bool removeDay;
        std::string expected;
    };
    const Case cases[] = {
        {"PlainTown", 720 * Minute, false, "Plain\\PlainTown_Day.kvs"},
        {"PlainTown", 720 * Minute, true, "Plain\\PlainTown.kvs"},
        {"Castle", 375 * Minute, false, "Castle\\Castle_Dawn.kvs"},
        {"Castle", 374 * Minute, false, "Castle\\Castle_Twilight.kvs"},
        {"Castle", 1439 * Minute, false, "Castle\\Castle_Night.kvs"},
        // A later day keeps the minute of the day.
        {"Castle", (3 * 1440 + 375) * Minute, false, "Castle\\Castle_Dawn.kvs"},
        {"Tent", 600 * Minute, false, "Tent\\Tent_Day.kvs"},
        // A variant without its file falls back to the plain name (no Castle_Day file).
        {"Castle", 720 * Minute, false, "Castle\\Castle.kvs"},
        // A negative time has no suffix, even where a night file exists.
        {"Tent", -60 * Minute, false, "Tent\\Tent.kvs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.time));
        if (c.removeDay) {
            std::filesystem::remove(dir.Path() / "Arenas/Plain/PlainTown_Day.kvs");
            InvalidatePathCache();
        }
        EXPECT_EQ(ArenaScenePath(c.name, c.time), ArenasPath + c.expected);
    }
    ResetSupportFolders();
    InvalidatePathCache();
}

// A battle at night on the map is fought on a night arena: every sample arena of the field has its
// night, nightfall and twilight scenes beside its daylight one, each darker than the day.
TEST(ArenaScenePathTest, TheSampleArenasHaveTheirDarkHours) {
    ArenasPath = std::string(VELMORA_RUN_FOLDER) + "/Arenas/";
    InvalidatePathCache();
    const struct {
        int64_t minute;
        const char* suffix;
    } hours[] = {{60, "_Night"}, {1400, "_Night"}, {1300, "_Nightfall"}, {300, "_Twilight"}};
    for (const char* name : {"Plain", "PlainTown", "PlainVillage", "PlainWild", "Castle"})
        for (const auto& hour : hours) {
            const std::string path = ArenaScenePath(name, hour.minute * Minute);
            const std::string ending = std::string(name) + hour.suffix + ".kvs";
            EXPECT_EQ(path.substr(path.size() - std::min(path.size(), ending.size())), ending)
                << name << " at minute " << hour.minute;
            TIniFile night;
            TIniFile day;
            ASSERT_TRUE(night.Load(path)) << path;
            ASSERT_TRUE(day.Load(ArenaScenePath(name, 720 * Minute))) << name;
            night.SelectSection("Scene");
            day.SelectSection("Scene");
            EXPECT_LT(night.ReadInteger("Ambient", -1, 0), day.ReadInteger("Ambient", -1, 0)) << path;
            EXPECT_LT(night.ReadInteger("SunPower", -1, 0), day.ReadInteger("SunPower", -1, 0)) << path;
        }
    ResetSupportFolders();
    InvalidatePathCache();
}

TEST(BattleTagTextTest, FeatureWordsThenTheLakeIslandAndCollision) {
    struct Case {
        uint16_t features;
        const char* arena;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Lake", "island -collision"},
        // The search is case-sensitive: the feature word does not count as the lake's word.
        {pfIsland, "Lake", "Island island -collision"},
        {pfRoad | pfMill, "Plain", "Road Mill -collision"},
        {0, "Plain", "-collision"},
        {0xFFFF, "Castle",
         "Road Town Castle Village Mill House Tavern Ruins RuinC RuinT Church Bridge Kogg Galere Island "
         "Forest "
         "-collision"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleTagText(c.features, c.arena), c.expected) << c.features << " " << c.arena;
}

TEST(BattleBarWidthTest, ScalesByBytesUpTo254) {
    struct Case {
        int64_t loaded;
        int64_t expected;
        int32_t width;
    };
    const Case cases[] = {
        {0, 1000, 0},
        {-5, 1000, 0},
        {500, 1000, 127},
        {1000, 1000, 254},
        {5000, 1000, 254},
        // Halves round to even.
        {1, 508, 0},
        {3, 508, 2},
        // A divisor of 0 or less draws no bar.
        {100, 0, 0},
        {100, -1, 0},
        // Byte counts beyond 32 bits.
        {3000000000LL, 6000000000LL, 127},
        {INT32_MAX, 1, 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleBarWidth(c.loaded, c.expected), c.width) << c.loaded << " / " << c.expected;
}

TEST(ArenaAmbienceTest, EntryByArenaAndDayPart) {
    struct Case {
        const char* arena;
        int64_t minute;
        int32_t entry;
    };
    const Case cases[] = {
        {"PlainWild", 420, 86}, {"PlainWild", 405, 87}, {"Plain", 1209, 86}, {"PlainTown", 1210, 87},
        {"Castle", 720, 80},    {"Castle", 0, 81},      {"Tower", 720, 93},  {"Ruins", 100, 90},
        {"Forest", 600, 82},    {"PineForest", 5, 83},  {"Swamp", 800, 91},  {"Lake", 1300, 85},
        {"Tent", 720, 0},       {"", 720, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArenaAmbience(c.arena, c.minute * Minute), c.entry) << c.arena << " " << c.minute;
}

TEST(MarkerKindTest, ActionCodesGiveKindsAndTextures) {
    using K = TFieldMarkerKind;
    for (uint8_t code : {acMelee, acFightGroup, acFightLong, acShoot, acShootSlow, acAbilityEnemy,
                         acAbilityFriend, acEnemyInstantly})
        EXPECT_EQ(MarkerKindOfCode(code), K::ActiveUnit) << int(code);
    for (uint8_t code : {acDefense, acCursed, acDie})
        EXPECT_EQ(MarkerKindOfCode(code), K::Enemy) << int(code);
    EXPECT_EQ(MarkerKindOfCode(acBlessed), K::Friend);
    for (uint8_t code : {0, 1, 2, 3, 16, 28, 30, 255})
        EXPECT_EQ(MarkerKindOfCode(code), K::None) << int(code);
    EXPECT_EQ(MarkerTexture(K::Enemy, true, false), "Selections\\Enemy_Aimed");
    EXPECT_EQ(MarkerTexture(K::Enemy, false, true), "Selections\\Enemy_can_be_Aimed-darken");
    EXPECT_EQ(MarkerTexture(K::ActiveUnit, false, false), "Selections\\Unit_Active");
    EXPECT_EQ(MarkerTexture(K::Friend, true, true), "Selections\\Friend_Aimed-darken");
    EXPECT_EQ(MarkerTexture(K::None, true, false), "");
}

TEST(HeadPointTest, PointsBehindTheCameraOrOnItsPlaneGetNoBar) {
    // A camera at the origin looking along +z: identity view, a projection that keeps w = z.
    SceneInfo.CameraMatrix = MatIdentity();
    SceneInfo.ViewMatrix = MatIdentity();
    // Depth from near 1 to far 100, w = z.
    TMatrix4 projection{};
    projection.m[0][0] = 1.0f;
    projection.m[1][1] = 1.0f;
    projection.m[2][2] = 100.0f / 99.0f;
    projection.m[2][3] = -100.0f / 99.0f;
    projection.m[3][2] = 1.0f;
    SceneInfo.ProjectionMatrix = projection;
    int32_t x = 0;
    int32_t y = 0;
    // In front: the screen's middle, shifted by the bar's offsets.
    ASSERT_TRUE(ProjectHeadPoint({0.0f, 0.0f, 4.0f}, 800, 600, x, y));
    EXPECT_EQ(x, 400 - 32);
    EXPECT_EQ(y, 300 - 4);
    EXPECT_FALSE(ProjectHeadPoint({0.0f, 0.0f, -4.0f}, 800, 600, x, y));
    EXPECT_FALSE(ProjectHeadPoint({1.0f, 1.0f, 0.0f}, 800, 600, x, y));
    EXPECT_FALSE(ProjectHeadPoint({1.0f, 1.0f, 1e-9f}, 800, 600, x, y));
    ResetArenaModule();
}

// The bar stands higher over a unit on horseback (the battle's Mounted flag, whatever the type's horse
// field says); the coat beside it is a field army's or, for a garrison, its building's.
TEST(HealthBarPlacement, HeightFollowsMountedAndTheCoatTheOwnersKind) {
    TPersonage rider{};
    rider.Mounted = 1;
    rider.Horse = 0;
    TPersonage walker{};
    walker.Mounted = 0;
    walker.Horse = 1;
    EXPECT_FLOAT_EQ(HealthBarHeight(rider), 2.7f);
    EXPECT_FLOAT_EQ(HealthBarHeight(walker), 1.8f);

    const auto savedArmies = MapArmies;
    const auto savedStates = BuildingStates;
    const auto savedCoats = CoatIcons;
    const int32_t savedCount = MapArmyCount;
    // Field armies 0..2, then the garrisons of buildings 1 and 2 (armies 3 and 4).
    MapArmyCount = 2;
    MapArmies.assign(5, TMapArmy{});
    MapArmies[1].Coat = 1;
    MapArmies[3].Coat = 1; // a garrison army's own coat is not the one shown
    BuildingStates.assign(3, TBuildingState{});
    BuildingStates[1].Coat = 2;
    CoatIcons.assign(3, TCoatIcon{});
    for (int32_t c = 1; c <= 2; ++c) {
        CoatIcons[static_cast<size_t>(c)].Medium = 10 + c;
        CoatIcons[static_cast<size_t>(c)].Source = 20 + c;
    }
    struct Case {
        int32_t Owner, Picture;
    } const cases[] = {{0, -1}, {1, 11}, {2, -1}, {3, 22}, {4, -1}, {9, -1}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(OwnerCoatPicture(c.Owner), c.Picture) << c.Owner;
    MapArmies = savedArmies;
    BuildingStates = savedStates;
    CoatIcons = savedCoats;
    MapArmyCount = savedCount;
}

// ---- The turn step and the fast battle on the rules and the battle AI ----

// A knight of the player's side and the computer's orc, two cells apart and without a step to walk: the
// AI finds neither a blow nor a way to the enemy, so a unit waits the first time and passes after that.
class TurnStepTest : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        ResetBattleView();
        ResetBattleModule();
        InstallGameOptions();
        CascadeBattleOption = 0;
        b.Place(1, 1, -1, 3).Name.Assign("Knight");
        b.Place(2, 1, 1, 3).Name.Assign("Orc");
        b.State().Unit(1, 1).BattleInitiative = 9;
        for (int32_t side = 1; side <= 2; ++side)
            b.State().Unit(side, 1).ActionsPerTurn = b.State().Unit(side, 1).ActionsLeft = 1;
        Restart();
    }
    void Restart() {
        StartBattle(BattleState, Side(1, 0), Side(2, 3), TArenaKind::Plain, 0, bmPlayerSide1,
                    CampaignBattleInputs(Side(1, 0), Side(2, 3)));
        BattleTurnState = TBattleTurnState::Idle;
        OrderArmy = OrderUnit = 0;
        ClearTurnQueue();
    }
    void TearDown() override {
        ResetBattleView();
        ResetBattleModule();
        BattleStartTest::TearDown();
    }
};

// The knight acts first. The screen waits only for a proposal with something to choose: the computer's
// action, a paralysed unit's pass and the pass of a unit with nothing left to do are carried out at once.
TEST_F(TurnStepTest, OnlyAProposalWithSomethingToChooseWaitsForThePlayer) {
    struct Case {
        const char* name;
        void (*arrange)(TPersonage& knight, TPersonage& orc);
        TBattleTurnState stateAfter;
        int32_t orderArmy;
        uint8_t codeDone;
        int32_t actionsLeft;
    };
    const Case cases[] = {
        {"computer", [](TPersonage&, TPersonage&) { BattleState.Army(1).PlayerControlled = 0; },
         TBattleTurnState::Idle, 0, acWait, 1},
        {"player's paralysed unit",
         [](TPersonage& knight, TPersonage&) {
             knight.BonusSet.Include(Ord(TBonusType::eParalysation));
             knight.ActiveBonuses.Include(Ord(TBonusType::eParalysation));
         },
         TBattleTurnState::Idle, 0, acPass, 0},
        // Both have waited this turn; the knight's turn comes again first.
        {"player with nothing to do",
         [](TPersonage& knight, TPersonage& orc) { knight.Waited = orc.Waited = 1; }, TBattleTurnState::Idle,
         0, acPass, 0},
        {"player to choose", [](TPersonage&, TPersonage&) {}, TBattleTurnState::AwaitsOrder, 1, acWait, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(BattleState.Army(1).PlayerControlled, 1);
        c.arrange(BattleState.Unit(1, 1), BattleState.Unit(2, 1));
        BattleTurnStep();
        EXPECT_EQ(BattleTurnState, c.stateAfter);
        EXPECT_EQ(OrderArmy, c.orderArmy);
        EXPECT_EQ(CurrentAction.Code, c.codeDone);
        EXPECT_EQ(CurrentAction.Army, 1);
        EXPECT_EQ(BattleState.Unit(1, 1).ActionsLeft, c.actionsLeft)
            << "only a pass ends the knight's action";
        // The screen's turn queue was built again for the next actor.
        EXPECT_FALSE(TurnQueue.empty());
    }
}

TEST_F(TurnStepTest, WaitingForThePlayerOnlyAdvancesMotion) {
    BattleTurnStep();
    ASSERT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    ClearTurnQueue();
    for (int frame = 0; frame < 5; ++frame)
        BattleTurnStep();
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    EXPECT_TRUE(TurnQueue.empty()) << "the turn queue is not built again while the player chooses";
    EXPECT_EQ(BattleState.Army(1).Unit(1).ActionsLeft, 1);
    EXPECT_EQ(BattleState.Army(1).Unit(1).Waited, 0) << "the proposed wait is not carried out";
}

// The run stops an actor that acts fifty times in a row as frozen; here the guard meets a knight with
// sixty actions in a turn and nothing to do with them but pass.
TEST_F(TurnStepTest, FastBattleStoppedByTheFreezeGuardEndsUndecidedAndIsReported) {
    TPersonage& knight = BattleState.Unit(1, 1);
    knight.ActionsPerTurn = knight.ActionsLeft = 60;
    BattleTurnState = TBattleTurnState::AwaitsOrder;
    RunFastBattle();
    EXPECT_EQ(FastBattleEnd, 1);
    EXPECT_EQ(BattleState.BattleOver, 1);
    EXPECT_EQ(BattleState.CurTurn, 0) << "stopped in the first turn";
    EXPECT_EQ(BattleState.VisualCount, 0);
    EXPECT_EQ(BattleState.FastBattleDone, 1);
    EXPECT_EQ(BattleState.Army(1).PlayerControlled, 0);
    EXPECT_EQ(BattleState.Army(1).SideResult, srFighting);
    EXPECT_EQ(BattleState.Army(2).SideResult, srFighting);
    ASSERT_EQ(ReportsSeen().size(), 1u);
    EXPECT_EQ(ReportsSeen()[0].Text.rfind("Battle AI test battle freeze.", 0), 0u);
    // The turn state is left as it was.
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
}

// The boxes shown to the player while it lives, in wide text.
class PlayerBoxes {
public:
    PlayerBoxes() {
        Seen.clear();
        previous = win32::SetMessageBoxProc([](const std::string& text, const std::string&, uint32_t) {
            Seen.push_back(win32::Utf8ToWide(win32::NarrowToUtf8(text))); // as the box shows it
        });
    }
    ~PlayerBoxes() { win32::SetMessageBoxProc(previous); }
    PlayerBoxes(const PlayerBoxes&) = delete;
    PlayerBoxes& operator=(const PlayerBoxes&) = delete;
    static inline std::vector<std::u16string> Seen;

private:
    win32::MessageBoxProc previous = nullptr;
};

// The shown battle has the fast battle's guard: the same knight, his side played by the computer so that
// the screen carries his steps out frame after frame, is stopped at the fiftieth step in a row, and the
// battle ends undecided in its first turn. The player is told in the game's words, not with the fast
// battle's test report.
TEST_F(TurnStepTest, ShownBattleStopsAnActorThatActsFiftyTimesInARow) {
    const PlayerBoxes boxes;
    static int32_t now = 1000;
    const TGameClockProc previous = GameClockProc;
    GameClockProc = [](bool) { return static_cast<uint32_t>(now += 40); };
    BattleState.Army(1).PlayerControlled = 0;
    TPersonage& knight = BattleState.Unit(1, 1);
    knight.ActionsPerTurn = knight.ActionsLeft = 60;
    for (int frame = 0; frame < 2000 && BattleState.BattleOver == 0; ++frame)
        BattleTurnStep();
    GameClockProc = previous;
    EXPECT_EQ(BattleState.BattleOver, 1);
    EXPECT_EQ(BattleState.CurTurn, 0) << "stopped in the first turn";
    EXPECT_EQ(BattleState.VisualCount, 0);
    EXPECT_EQ(BattleState.Army(1).SideResult, srFighting);
    EXPECT_EQ(BattleState.Army(2).SideResult, srFighting);
    EXPECT_TRUE(ReportsSeen().empty()) << ReportsSeen()[0].Text;
    EXPECT_EQ(PlayerBoxes::Seen, std::vector<std::u16string>{u"BattleFrozen"});
}

// The sentence a frozen shown battle ends with is the game's own, in English and in Russian, and reaches
// the box whole in the language's code page.
TEST_F(TurnStepTest, AFrozenShownBattleIsExplainedInTheInterfaceLanguage) {
    ASSERT_TRUE(interface_texts::UseSampleTexts());
    static int32_t now = 1000;
    const TGameClockProc previous = GameClockProc;
    GameClockProc = [](bool) { return static_cast<uint32_t>(now += 40); };
    struct Case {
        const char* language;
        int codePage;
        char16_t first;
        char16_t last;
    };
    const Case cases[] = {{"eng", 1252, u' ', u'~'}, {"rus", 1251, u'\u0410', u'\u044f'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageKeys(c.language);
        win32::SetCodePage(c.codePage);
        const PlayerBoxes boxes;
        Restart();
        BattleState.Army(1).PlayerControlled = 0;
        TPersonage& knight = BattleState.Unit(1, 1);
        knight.ActionsPerTurn = knight.ActionsLeft = 60;
        for (int frame = 0; frame < 2000 && BattleState.BattleOver == 0; ++frame)
            BattleTurnStep();
        EXPECT_EQ(BattleState.BattleOver, 1);
        ASSERT_EQ(PlayerBoxes::Seen.size(), 1u);
        const std::u16string& text = PlayerBoxes::Seen[0];
        EXPECT_NE(text, u"BattleFrozen") << "the sample texts have the sentence";
        EXPECT_EQ(text.find(u'?'), std::u16string::npos) << "a letter the code page lost";
        const auto letters = std::count_if(text.begin(), text.end(), [&c](char16_t ch) {
            return ch >= c.first && ch <= c.last && ch != u' ' && ch != u'.';
        });
        EXPECT_GT(letters, 10) << "a sentence in the language's letters";
        EXPECT_TRUE(ReportsSeen().empty());
    }
    GameClockProc = previous;
    win32::ResetCodePage();
    ResetGameTexts();
    TextsIni.Clear();
}

// An animation of the actor that never ends keeps it chosen and waiting: after a minute of battle time the
// battle ends undecided with the same report, not before, and a clock that jumps (a long frame, a pause)
// counts for no more than a second a frame.
TEST_F(TurnStepTest, ShownBattleStopsWaitingForAnActorWhoseAnimationNeverEnds) {
    const PlayerBoxes boxes;
    static int32_t now = 1000;
    static int32_t step = 500;
    const TGameClockProc previous = GameClockProc;
    GameClockProc = [](bool) { return static_cast<uint32_t>(now); };
    BattleState.Army(1).PlayerControlled = 0;
    ASSERT_TRUE(QueueVisualEvent(BattleState, TVisualStep{1, 1, now, 0x70000000, acMelee, 0}));
    const auto frame = [] {
        now += step;
        BattleTurnStep();
    };
    for (int i = 0; i < 110; ++i) // 55 s
        frame();
    EXPECT_EQ(BattleState.BattleOver, 0) << "stopped before a minute had passed";
    EXPECT_TRUE(ReportsSeen().empty());
    step = 600000; // one frame ten minutes later counts for a second
    frame();
    EXPECT_EQ(BattleState.BattleOver, 0) << "a jump of the clock taken for the minute";
    step = 500;
    for (int i = 0; i < 20 && BattleState.BattleOver == 0; ++i)
        frame();
    GameClockProc = previous;
    EXPECT_EQ(BattleState.BattleOver, 1);
    EXPECT_EQ(BattleState.VisualCount, 0);
    EXPECT_EQ(BattleState.CurTurn, 0);
    EXPECT_TRUE(ReportsSeen().empty());
    EXPECT_EQ(PlayerBoxes::Seen, std::vector<std::u16string>{u"BattleFrozen"});
}

class FastBattleTest : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        ResetBattleView();
        ResetBattleModule();
        InstallBattleSideContent();
    }
    void TearDown() override {
        ClearBattleContent();
        ResetBattleView();
        ResetBattleModule();
        BattleStartTest::TearDown();
    }
};

TEST_F(FastBattleTest, FightsASeededBattleToItsEndInOneCall) {
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(7, {6, true});
    StartBattle(BattleState, setup->Side1, setup->Side2, setup->Arena, 0, bmPlayerSide1, setup->Inputs);
    ASSERT_EQ(BattleState.BattleOver, 0);
    BattleTurnState = TBattleTurnState::AwaitsOrder;
    RunFastBattle();
    EXPECT_EQ(FastBattleEnd, 0);
    EXPECT_EQ(BattleState.BattleOver, 1);
    EXPECT_EQ(BattleState.VisualCount, 0);
    EXPECT_TRUE(ReportsSeen().empty());
    // The end: a side without living units, a side that left the field, or the last turn reached.
    const bool wipedOut = BattleState.Army(1).AliveCount == 0 || BattleState.Army(2).AliveCount == 0;
    const bool left =
        BattleState.Army(1).SideResult != srFighting || BattleState.Army(2).SideResult != srFighting;
    EXPECT_TRUE(wipedOut || left || BattleState.CurTurn >= BattleState.Rules.BattleEndTurn)
        << "turn " << BattleState.CurTurn << ", living " << BattleState.Army(1).AliveCount << " and "
        << BattleState.Army(2).AliveCount;
}

} // namespace
