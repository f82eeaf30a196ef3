// The developer console: its commands run against a campaign built in code, and, in scripted frames
// through the window layer, the key, the slide and the command line.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"
#include "game/core/content_paths.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "game/shell/console.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/shell_services.h"
#include "gui/gui_console.h"
#include "gui/gui_edit.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/campaign_map_fake.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The console's fonts as the renderer loaded them from the run folder's interface.
int32_t boldFont = -1;
int32_t regularFont = -1;
// A journal shared by the stubbed services: each stub appends one text and the tests compare the
// whole vector, so the order and the number of the calls are checked as well.
std::vector<std::string> calls;

// The console loads its fonts and background from the run folder's interface into the renderer (on the
// recording device); the two fonts are then measured as fixed-width ones whose printed text reads back.
void LoadConsoleArt(T3D_Render& render) {
    // The order matters: the shader path and both font loads are built from InterfacePath, so it
    // has to be set before them, and the measures can be added only once Font_Load has returned
    // the handles they are keyed by.
    recorded_drawing::Attach(&render);
    MainRender = &render;
    InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface\\";
    ShadersPath = InterfacePath + "Shaders\\";
    boldFont = render.Font_Load(InterfacePath + "Console\\SanSerif_11px_Bold.ini");
    regularFont = render.Font_Load(InterfacePath + "Console\\SanSerif_11px.ini");
    recorded_drawing::AddFont(boldFont, 7, 0, 11);
    recorded_drawing::AddFont(regularFont, 6, 0, 11);
    GuiWidth = 800;
    GuiHeight = 600;
}

// Undoes LoadConsoleArt. Both teardowns call it after ResetConsole, and the handles go back to -1
// so that no later test compares against a font of an earlier renderer.
void UnloadConsoleArt() {
    recorded_drawing::Uninstall();
    MainRender = nullptr;
    InterfacePath.clear();
    ShadersPath.clear();
    boldFont = regularFont = -1;
}

// The log's lines as the texts of their pieces, joined; the lines up to the cursor.
std::vector<std::u16string> Log() {
    std::vector<std::u16string> lines;
    // LineCursor is the index of the current line, so it is included. The second bound keeps a
    // cursor beyond the stored lines from reading past them, and a negative cursor gives an empty
    // log.
    for (int32_t i = 0; i <= LogPane->LineCursor && i < static_cast<int32_t>(LogPane->Lines.size()); ++i) {
        std::u16string text;
        for (const auto& piece : LogPane->Lines[static_cast<size_t>(i)])
            text += piece.Text;
        lines.push_back(text);
    }
    return lines;
}
// An empty result has two meanings: the log has no lines, or its current line holds no text. The
// eventrun test relies on the second.
std::u16string LastLine() {
    const auto lines = Log();
    return lines.empty() ? u"" : lines.back();
}
// Gives the pieces themselves, for tests that look at font and colour, which Log() drops by
// joining the texts. The cursor must be on a stored line, and the reference should be used before
// the next command writes to the log.
const TGUI_ConsoleHelper::TLine& CurrentLine() {
    return LogPane->Lines[static_cast<size_t>(LogPane->LineCursor)];
}

// ---- Commands against a campaign built in code ----

class ConsoleCommandTest : public ::testing::Test {
protected:
    // Builds from the bottom up: the world and empty services first, then the recording device,
    // the renderer on it, the fonts in that renderer, and InitConsole last, since the console's
    // labels are made with those fonts.
    void SetUp() override {
        CurrentLanguage = 0;
        InstallFakeCampaignMap();
        BuildMovementWorld(2, 1);
        ResetShellServices();
        ResetConsole();
        calls.clear();
        // Has to come before the renderer is created and given its device, so that the device is
        // the recording one.
        d3d9::InstallRecordingBackend();
        render = T3D_Render::Create();
        // Only the address is used, as a window handle that is not null. Being static, the
        // variable outlives SetUp, so the address stays valid as long as the renderer holds it.
        static int deviceWindow;
        render->InitDevice(reinterpret_cast<win32::HWND>(&deviceWindow), 800, 600, false, 1, 0,
                           d3d9::D3DFMT_D24S8);
        LoadConsoleArt(*render);
        // In this state, with no menu window open, CheckScenarioAccess lets commands reach the
        // campaign; in the Finished state it would refuse them.
        LoadingState = TLoadingState::Reaped;
        ShellServices.UpdateHeroPanel = [] { calls.push_back("hero panel"); };
        ShellServices.SetPendingStoryEvent = [](int32_t e) {
            calls.push_back("pending " + std::to_string(e));
        };
        StoryCheckDue = false;
        InitConsole();
        // Drops whatever the stubs recorded during InitConsole, so that a test sees only the calls
        // its own commands cause.
        calls.clear();
        Difficulty = 2;
    }
    // Takes things down in the reverse direction: the console and its art go while the renderer
    // still exists, then the renderer, then the recording backend under it. The event tables are
    // globals that tests fill, so they are emptied here for the next one.
    void TearDown() override {
        ResetLoadingThread();
        ResetConsole();
        UnloadConsoleArt();
        render->Destroy();
        d3d9::UninstallRecordingBackend();
        ResetShellServices();
        ResetMovementWorld();
        StoryCheckDue = false;
        Difficulty = 2;
        EventVariableCount = 0;
        EventVariables.clear();
        EventVariableNames.clear();
        StoryEventCount = 0;
        StoryEventStarts.clear();
        StoryEventTexts.clear();
    }
    T3D_Render* render = nullptr;
    // Fills the event variables as the console numbers them, from 1. Entry 0 is a filler that the
    // count leaves out: three variables give a count of 3 and vectors of 4 entries.
    void Variables(std::vector<std::pair<std::u16string, int32_t>> vars) {
        EventVariableCount = static_cast<int32_t>(vars.size());
        EventVariableNames.assign(1, u"");
        EventVariables.assign(1, 0);
        for (auto& [name, value] : vars) {
            EventVariableNames.push_back(name);
            EventVariables.push_back(value);
        }
    }
};

TEST_F(ConsoleCommandTest, InitBuildsTheConsoleOnce) {
    EXPECT_EQ(ConsoleState.load(), ConsoleHidden);
    EXPECT_FALSE(IsConsoleVisible());
    // The help tests depend on this count: 19 names make one row of fifteen and one of four, and
    // the extra commands registered there are numbered from 20.
    ASSERT_EQ(ConsoleCommands.size(), 19u);
    EXPECT_EQ(ConsoleCommands.front().Name, "clear");
    EXPECT_EQ(ConsoleCommands.back().Name, "setlevel");
    EXPECT_EQ(LogPane->X, 212);
    EXPECT_EQ(ObjectPane->X, 610);
    EXPECT_EQ(LogPane->Width, 376);
    // A hidden pane waits just above the screen. The log's Y of -127 is minus its collapsed height
    // of 127, and the slide brings both panes down to 0.
    EXPECT_EQ(StatsPane->Y, -150);
    EXPECT_EQ(LogPane->Y, -127);
    EXPECT_EQ(ConsoleLine->Width, 376);
    EXPECT_EQ(ConsoleLine->Align, TTextAlign::Left);
    EXPECT_FALSE(ConsoleLine->AutoDraw);
    EXPECT_FALSE(ConsoleLine->RevertOnLoss);
    const int32_t version = ConsoleSprites().VersionLabel;
    ASSERT_NE(recorded_drawing::Sprite(version), nullptr);
    EXPECT_EQ(recorded_drawing::Text(version), u"v.1.3 #rus");
    EXPECT_EQ(recorded_drawing::Font(version), boldFont);
    // If both loads gave the same handle, the checks for the bold font could not tell the two
    // fonts apart.
    EXPECT_NE(boldFont, regularFont);
}

TEST_F(ConsoleCommandTest, ClrAndQuestionMarkAreClearAndHelp) {
    // Without arguments this only writes its help, which gives the log something to lose when it
    // is cleared.
    ExecuteConsoleCommand(u"addgold");
    ExecuteConsoleCommand(u"  Clr ");
    // The echo of the command is gone too: the confirmation is the only line left. Case and the
    // surrounding spaces of the typed name made no difference.
    EXPECT_EQ(Log(), (std::vector<std::u16string>{u"Console cleared."}));
    ExecuteConsoleCommand(u"?");
    const auto lines = Log();
    ASSERT_EQ(lines.size(), 7u);
    // The echo shows the full name, so the alias is replaced before the line is written.
    EXPECT_EQ(lines[1], u"console> help ");
    EXPECT_EQ(lines[3], u"Wellcome to developers console!");
    EXPECT_EQ(lines[4], u"Registered commands:");
    EXPECT_EQ(lines[5].substr(0, 16), u"  clear  help  i");
    EXPECT_EQ(lines[6], u"  eventapplyresult  varscan  varset  setlevel") << "a break before the 16th";
}

// Does nothing, because the test needs only the names in the list.
void NoCommand(const std::string&) {}

TEST_F(ConsoleCommandTest, HelpBreaksBeforeThe32ndNameToo) {
    // Fourteen more names bring the list to 33. Rows then hold names 1 to 15, 16 to 31, and 32 to
    // 33, so the last row starts with extra32. The spaces and the capital letter are there to show
    // that registering trims and lowers a name.
    for (int i = 20; i <= 33; ++i)
        RegisterConsoleCommand("  Extra" + std::to_string(i) + " ", NoCommand);
    EXPECT_EQ(ConsoleCommands.back().Name, "extra33");
    ExecuteConsoleCommand(u"help");
    const auto lines = Log();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 1], u"  extra32  extra33");
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 20), u"  eventapplyresult  ");
}

TEST_F(ConsoleCommandTest, AnUnknownCommandWritesTheUsageLine) {
    // The doubled space, the trailing space and the capitals all disappear from the echo, which
    // shows the line as the parser reads it.
    ExecuteConsoleCommand(u"Fly  Away ");
    const auto lines = Log();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], u"console> fly away");
    EXPECT_EQ(lines[2], u"Unknown command: fly");
    EXPECT_EQ(lines[3], u"  Use ? or help for detailed information about console commands.");
    // A line is a list of pieces with their own font and colour. This one has five, so that part
    // of the sentence can be bold while the rest is not.
    const auto& usage = CurrentLine();
    ASSERT_EQ(usage.size(), 5u);
    EXPECT_EQ(usage[1].Font, boldFont);
    EXPECT_EQ(usage[0].Colour, ConsoleGrey);
    EXPECT_EQ(LogPane->Lines[2][1].Colour, ConsoleRed);
}

TEST_F(ConsoleCommandTest, HelpOfACommandInsteadOfItsEffect) {
    struct Case {
        std::u16string Line;
        std::u16string Description;
    };
    // Help is written in two situations: when a required argument is missing, and when the
    // argument is "help" or "?". In both, the description and the syntax are the last two lines.
    for (const Case& c : {Case{u"addgold", u"  Description: добавить золота"},
                          Case{u"addgold help", u"  Description: добавить золота"},
                          Case{u"setlevel ?", u"  Description: установить значение уровня сложности"},
                          Case{u"eventinfo", u"  Description: показать информацию по событию"}}) {
        ExecuteConsoleCommand(c.Line);
        const auto lines = Log();
        EXPECT_EQ(lines[lines.size() - 2], c.Description);
        EXPECT_EQ(lines.back().substr(0, 9), u"  Syntax:");
    }
    // Neither the army's gold nor the level has moved, so asking for help never ran the command
    // itself.
    EXPECT_EQ(MapArmy(0).Gold, 0);
    EXPECT_EQ(Difficulty, 2);
}

TEST_F(ConsoleCommandTest, AddGoldStaysWithin32Bits) {
    struct Case {
        int32_t Army, Before;
        std::u16string Line;
        int32_t After;
    };
    // The arguments are the amount and then the army, which is army 0 when left out. 10 - 500
    // stops at 0, and 2147483600 + 1000 stops at 2147483647 instead of wrapping. In "7x0" the
    // letter is skipped and the digits read as 70, so 5 becomes 75.
    for (const Case& c : {Case{0, 10, u"addgold 100", 110}, Case{0, 10, u"addgold -500", 0},
                          Case{0, 2147483600, u"addgold 1000", 2147483647}, Case{1, 5, u"addgold 0 1", 5},
                          Case{1, 5, u"addgold 7x0 1", 75}, Case{2, 9, u"addgold 1 2", 10}}) {
        MapArmy(c.Army).Gold = c.Before;
        ExecuteConsoleCommand(c.Line);
        EXPECT_EQ(MapArmy(c.Army).Gold, c.After) << WideToNarrow(c.Line);
    }
}

TEST_F(ConsoleCommandTest, NumbersOutsideTheTablesAreRefusedWithOneRedLine) {
    // Sets the upper end of the valid unit types, so that type 4 is the first one outside and type
    // 2 passes on to the army check.
    UnitTypeCount = 3;
    struct Case {
        std::u16string Line;
        std::u16string Refusal;
    };
    for (const Case& c : {Case{u"addgold 5 4", u"  Army 4 does not exist."},
                          Case{u"addgold 5 -1", u"  Army -1 does not exist."},
                          Case{u"addexp 10 0 16", u"  Slot 16 is outside 1..15."},
                          Case{u"addexp 10 9", u"  Army 9 does not exist."},
                          Case{u"armyinfo 99", u"  Army 99 does not exist."},
                          Case{u"addpers 4", u"  Unit type 4 is outside 1..3."},
                          Case{u"addpers 2 12", u"  Army 12 does not exist."}}) {
        const size_t before = Log().size();
        ExecuteConsoleCommand(c.Line);
        const auto lines = Log();
        // Exactly two new lines also means that a refused command does not write "Done." after its
        // refusal.
        ASSERT_EQ(lines.size(), before + 2) << "the echo and the refusal";
        EXPECT_EQ(lines.back(), c.Refusal);
        EXPECT_EQ(CurrentLine().front().Colour, ConsoleRed);
    }
    EXPECT_EQ(MapArmy(0).Gold, 0);
    // The count is a global, so the value set for this test is taken back here.
    UnitTypeCount = 0;
}

// The experience goes to every unit of the army, each reaching the level-ups its experience pays for; the
// flag of a waiting level-up is cleared where none waits.
TEST_F(ConsoleCommandTest, AddExpGivesExperienceAndTheLevelUpsItReaches) {
    InstallCampaignServices();
    RulesWorld world;
    const int32_t type = world.AddType([](TPersonage& t) { t.StartExpirience = 300; });
    MapArmy(0).UnitCount = 2;
    for (int slot : {1, 2}) {
        ArmyUnit(0, slot) = world.NewUnit(type);
        // Both flags start raised, so the test can see that the first unit's flag is actively
        // cleared and not merely left alone.
        ArmyUnit(0, slot).LevelUpFlag = 1;
    }
    ArmyUnit(0, 1).Name = "Hero";
    ArmyUnit(0, 2).Name = "Archer";
    const int32_t need = ArmyUnit(0, 1).NextLevelExp, level = ArmyUnit(0, 1).CurLevel;
    // Keeps the numbers below meaningful: with a need of 120 or less the first unit would gain a
    // level too, and the second could not start 100 short of its level with a sensible amount.
    ASSERT_GT(need, 200);
    ArmyUnit(0, 2).Experience = need - 100; // 120 more passes the next level by 20
    // With no army and no slot given, the experience goes to every unit of army 0. The second unit
    // reaches need + 20, pays for one level and keeps 20.
    ExecuteConsoleCommand(u"addexp 120");
    EXPECT_EQ(ArmyUnit(0, 1).Experience, 120);
    EXPECT_EQ(ArmyUnit(0, 1).CurLevel, level);
    EXPECT_EQ(ArmyUnit(0, 1).LevelUpFlag, 0) << "no level-up waiting";
    EXPECT_EQ(ArmyUnit(0, 2).Experience, 20);
    EXPECT_EQ(ArmyUnit(0, 2).CurLevel, level + 1);
    EXPECT_EQ(ArmyUnit(0, 2).LevelUpFlag, 1) << "a level-up waiting";
    const auto lines = Log();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], u"  Army[PLAYER_ARMY].Pers[Hero].Exp +120");
    EXPECT_EQ(lines[lines.size() - 2], u"  Army[PLAYER_ARMY].Pers[Archer].Exp +120");
    EXPECT_EQ(lines.back(), u"Done.");
    // The arguments are amount, army and slot. Only slot 2 is named, so the first unit stays at
    // 120 and the second goes from 20 to 50.
    ExecuteConsoleCommand(u"addexp 30 0 2");
    EXPECT_EQ(ArmyUnit(0, 1).Experience, 120);
    EXPECT_EQ(ArmyUnit(0, 2).Experience, 50);
    // A negative amount takes nothing away: both units keep their experience, and the command
    // still ends with "Done.".
    ExecuteConsoleCommand(u"addexp -5");
    EXPECT_EQ(ArmyUnit(0, 1).Experience, 120);
    EXPECT_EQ(ArmyUnit(0, 2).Experience, 50);
    EXPECT_EQ(LastLine(), u"Done.");
    SetCampaignServices(nullptr);
}

TEST_F(ConsoleCommandTest, VarScanListsEveryVariable) {
    Variables({{u"Gate", 1}, {u"Ворота", -4}, {u"Bell", 0}});
    ExecuteConsoleCommand(u"varscan");
    const auto lines = Log();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::u16string>(lines.end() - 4, lines.end()),
              (std::vector<std::u16string>{u"  EventsVar[1] \"Gate\" = 1", u"  EventsVar[2] \"Ворота\" = -4",
                                           u"  EventsVar[3] \"Bell\" = 0", u"Done."}));
    // The end of the range is cut to the last variable: 2 to 9 becomes 2 to 3, two lines between
    // the echo and "Done.".
    ExecuteConsoleCommand(u"varscan 2 9");
    EXPECT_EQ(Log().size(), lines.size() + 4) << "the echo, 2..3 and Done.";
    // A start of 0 is raised to 1, since entry 0 of the table is the filler and not a variable.
    ExecuteConsoleCommand(u"varscan 0 1");
    EXPECT_EQ(Log()[Log().size() - 2], u"  EventsVar[1] \"Gate\" = 1");
}

TEST_F(ConsoleCommandTest, VarSetAndSetLevelOutsideTheirRangesOnlyWriteDone) {
    Variables({{u"Gate", 1}});
    struct Case {
        std::u16string Line;
        std::u16string Echo;
        int32_t Gate, Level;
        std::vector<std::string> Calls;
    };
    // The cases build on each other, so their order matters: Gate goes 1, 5, 0 and the level stays
    // 2 until the last case. A missing value in "varset 1" counts as 0. The result is written on
    // the same line as the echo, and a number out of range leaves the echo bare.
    for (const Case& c : {
             Case{u"varset 0 5", u"console> varset 0 5", 1, 2, {}},
             Case{u"varset 2 5", u"console> varset 2 5", 1, 2, {}},
             Case{u"varset 1 5", u"console> varset 1 5  EventsVar[1] \"Gate\" = 5", 5, 2, {}},
             Case{u"varset 1", u"console> varset 1  EventsVar[1] \"Gate\" = 0", 0, 2, {}},
             Case{u"setlevel 5", u"console> setlevel 5", 0, 2, {}},
             Case{u"setlevel 0", u"console> setlevel 0", 0, 2, {}},
             Case{u"setlevel 3", u"console> setlevel 3  DifficultLevel  = 3", 0, 3, {"hero panel"}},
         }) {
        calls.clear();
        ExecuteConsoleCommand(c.Line);
        const auto lines = Log();
        EXPECT_EQ(lines[lines.size() - 2], c.Echo);
        EXPECT_EQ(lines.back(), u"Done.");
        EXPECT_EQ(EventVariables[1], c.Gate);
        EXPECT_EQ(Difficulty, c.Level);
        // Only a level that was really set refreshes the hero panel; the refused levels 5 and 0
        // call nothing.
        EXPECT_EQ(calls, c.Calls);
    }
}

TEST_F(ConsoleCommandTest, EventRunForcesTheEventsOfThatId) {
    StoryEventCount = 3;
    // Four entries for three events, because events are numbered from 1 and entry 0 is a filler.
    // Events 1 and 3 share an id and event 2 does not, so the command has to pass over it and go
    // on.
    StoryEventStarts.assign(4, TStoryEvent{});
    StoryEventTexts.assign(4, TStoryEventText{});
    StoryEventStarts[1].EventId = 7;
    StoryEventStarts[3].EventId = 7;
    StoryEventTexts[3].Title = u"Мост";
    ExecuteConsoleCommand(u"eventrun 7");
    // A forced event is handed over as its negated index, not its id: event 3 with id 7 arrives as
    // -3. Every match is sent, in table order.
    EXPECT_EQ(calls, (std::vector<std::string>{"pending -1", "pending -3"}));
    EXPECT_TRUE(StoryCheckDue) << "the map looks for the forced event";
    const auto lines = Log();
    EXPECT_EQ(std::vector<std::u16string>(lines.end() - 3, lines.end()),
              (std::vector<std::u16string>{u"  Events[1] \"\" activated", u"  Events[3] \"Мост\" activated",
                                           u"Done."}));
    calls.clear();
    StoryCheckDue = false;
    ExecuteConsoleCommand(u"eventrun 8");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(StoryCheckDue) << "no event of that id: nothing to look for";
    // No "Done." is written when nothing matched, so the current line is an empty one.
    EXPECT_EQ(LastLine(), u"");
}

TEST_F(ConsoleCommandTest, ArmyInfoListsTheUnits) {
    MapArmyTexts[2].Title = u"Wolves";
    MapArmy(2).UnitCount = 2;
    MapArmy(2).Active = 0;
    // 0 is a real winner here, army 0, which is shown as PLAYER_ARMY. An army without a winner has
    // -1, as the last part of the test shows.
    MapArmy(2).DefeatedBy = 0;
    TPersonage& a = ArmyUnit(2, 1);
    a.Name = "Wolf";
    a.CurHits = 12;
    a.Stat[0] = 20; // the maximum of hits
    // Differs from the maximum of hits on purpose: if the wrong entry of Stat were printed, 33
    // would show up in the expected line.
    a.Stat[1] = 33; // the initiative
    a.Wounds = 2;
    a.Debt = 0;
    a.FormationRow = 3;
    a.FormationPlace = 1;
    TPersonage& b = ArmyUnit(2, 2);
    b.Name = "Cub";
    b.CurHits = 5;
    b.Stat[0] = 6;
    b.Stat[1] = 9;
    b.Wounds = 0;
    b.Debt = 4;
    // Wounds and debt are printed only when they are not 0, so the first unit shows "(2)" and no
    // debt, and the second shows the debt and no wounds. The position is row and place.
    ExecuteConsoleCommand(u"armyinfo 2");
    const auto lines = Log();
    EXPECT_EQ(
        std::vector<std::u16string>(lines.end() - 3, lines.end()),
        (std::vector<std::u16string>{u"Wolves inactive, winner PLAYER_ARMY",
                                     u"#1 Wolf hit: 12/20(2) pos: 3.1", u"#2 Cub hit: 5/6 debt:4 pos: 0.0"}));
    MapArmy(1).DefeatedBy = 2;
    // With no units the heading is the whole answer, which is why the last line can be compared
    // directly.
    MapArmy(1).UnitCount = 0;
    MapArmyTexts[1].Title = u"Guard";
    ExecuteConsoleCommand(u"armyinfo 1");
    EXPECT_EQ(LastLine(), u"Guard, winner Wolves");
    MapArmy(0).DefeatedBy = -1; // no winner
    ExecuteConsoleCommand(u"armyinfo 0");
    EXPECT_EQ(LastLine(), u"PLAYER_ARMY");
}

TEST_F(ConsoleCommandTest, AccessNeedsTheLoadingThreadDoneAndNoMenuWindow) {
    struct Case {
        TLoadingState Loading;
        const char* Window;
        int32_t State;
        bool Open;
        bool Access;
    };
    // The loading thread must be reaped, and an open menu or loading window blocks access whether
    // it is active or covered. The map does not block. A window marked as not open, or one in the
    // closed state, does not block either.
    for (const Case& c :
         {Case{TLoadingState::Finished, nullptr, 0, false, false},
          Case{TLoadingState::Reaped, nullptr, 0, false, true},
          Case{TLoadingState::Reaped, WindowNames::Map, GUI_STATE_ACTIVE, true, true},
          Case{TLoadingState::Reaped, WindowNames::MainMenu, GUI_STATE_ACTIVE, true, false},
          Case{TLoadingState::Reaped, WindowNames::Transfer, GUI_STATE_COVERED, true, false},
          Case{TLoadingState::Reaped, WindowNames::ScenarioEnd, GUI_STATE_COVERED, false, true},
          Case{TLoadingState::Reaped, WindowNames::BattleLoading, GUI_STATE_CLOSED, true, true},
          Case{TLoadingState::Reaped, WindowNames::Loading, GUI_STATE_ACTIVE, true, false},
          Case{TLoadingState::Reaped, WindowNames::ScenarioLoading, GUI_STATE_COVERED, true, false}}) {
        LoadingState = c.Loading;
        ResetWindowStack();
        TGUI_Window* window = nullptr;
        if (c.Window != nullptr) {
            window = new TGUI_Window(nullptr, c.Window);
            window->State = c.State;
            window->IsOpen = c.Open;
            WindowStack.push_back(window);
        }
        const size_t before = Log().size();
        EXPECT_EQ(CheckScenarioAccess(), c.Access)
            << (c.Window ? c.Window : "none") << " " << static_cast<int32_t>(c.Loading);
        // The check reports the refusal itself, in exactly one line, so its callers need not write
        // one.
        if (!c.Access) {
            EXPECT_EQ(Log().size(), before + 1);
            EXPECT_EQ(LastLine(), u"Error: нет доступа к активному игровому сценарию!");
            EXPECT_EQ(CurrentLine()[1].Colour, ConsoleRed);
        }
        // The stack is emptied before the window is deleted, so that it never holds a pointer to a
        // freed window.
        ResetWindowStack();
        delete window;
    }
}

TEST_F(ConsoleCommandTest, MapInfoAndExpand) {
    MapStoryHeader.Title = u"Долина";
    MapStoryHeader.MapSizeClass = 3;
    MapInitData.MapSize = 1000; // the map's own size, whatever its class
    StartScenarioName = "Valley";
    ExecuteConsoleCommand(u"mapinfo");
    const auto lines = Log();
    // Counts back from the end of the log, where the nine lines before the end begin with the
    // name. The line between the difficulty and the armies is not compared.
    EXPECT_EQ(
        std::vector<std::u16string>(lines.end() - 9, lines.end() - 5),
        (std::vector<std::u16string>{u"  Name: Долина", u"  File: Valley",
                                     u"  Size: 1000x1000 (size class 3: 1024x1024)", u"  Difficulty: 2"}));
    EXPECT_EQ(lines[lines.size() - 4], u"  Armies: 0...2");
    ExecuteConsoleCommand(u"expand");
    EXPECT_EQ(LogPane->Height, 300);
    // The command line follows the log's lower edge at a distance of 11, so changing the height
    // has to move it as well.
    EXPECT_EQ(ConsoleLine->Y, LogPane->Y + 300 + 11);
    EXPECT_EQ(LastLine(), u"console> expand Console expanded.");
    ExecuteConsoleCommand(u"collapse");
    EXPECT_EQ(LogPane->Height, 127);
    // These are globals of the scenario that the fixture's own TearDown does not name, so the test
    // puts them back.
    MapStoryHeader.Title.clear();
    MapStoryHeader.MapSizeClass = 0;
    MapInitData.MapSize = 0;
    StartScenarioName.clear();
}

// ---- Scripted frames through the window layer ----

uint32_t ScreenTicks() {
    // Feeds the game clock from the fixture's scripted time, so a slide advances only as far as
    // FrameAt says.
    return GuiFixture::Now;
}

class ConsoleScreenTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // Set before the clock is reset, so that the clock starts from the scripted time. The
        // earlier source is kept for TearDown.
        previousTick = SetTickSource(ScreenTicks);
        ResetGameClock();
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        ResetShellServices();
        LoadingState = TLoadingState::Reaped;
        ResetConsole();
        LoadConsoleArt(*Render);
        // The console lives in the scene of the window it shows in.
        recorded_drawing::AddScenes(3);
        InitConsole();
        Processor->OnAfterFrame = DrawDebugOverlay;
    }
    void TearDown() override {
        // Show() puts the one ConsoleLine among the children of each window. It is taken out
        // before ResetConsole, so no surviving window is left pointing at it. Windows that have
        // already gone are skipped.
        for (TGUI_Window* w : shown)
            if (IsAlive(w))
                w->Children.clear();
        ResetLoadingThread();
        ResetConsole();
        UnloadConsoleArt();
        ResetShellServices();
        ResetMovementWorld();
        SetTickSource(previousTick);
        ResetGameClock();
        GuiFixture::TearDown();
    }
    // Opens a window with the command line as its child, so that the window layer can give it
    // focus and keys. The scene number is the one the draw texts are later compared with.
    TGUI_Window* Show(const std::string& name) {
        TGUI_Window* window = MakeWindow(name);
        window->Children.push_back(ConsoleLine);
        window->Scene = 3;
        OpenRoot(window);
        shown.push_back(window);
        return window;
    }
    void FrameAt(uint32_t t) {
        Now = t;
        RunFrame();
    }
    // The press and the release get a frame each at the same time, so a whole keystroke uses none
    // of the slide, and the next press counts as a new one.
    void PressConsoleKey(uint32_t t) {
        KeyDown(SDL_SCANCODE_GRAVE);
        FrameAt(t);
        KeyUp(SDL_SCANCODE_GRAVE);
        FrameAt(t);
    }

    TickSource previousTick = nullptr;
    std::vector<TGUI_Window*> shown;
};

TEST_F(ConsoleScreenTest, TheKeyOpensThePanesIn200MsAndIgnoresAPressInTheSlide) {
    Show(WindowNames::Map);
    FrameAt(1000);
    EXPECT_EQ(ConsoleState.load(), ConsoleHidden);
    PressConsoleKey(1000);
    EXPECT_EQ(ConsoleState.load(), ConsoleOpening);
    EXPECT_TRUE(IsConsoleVisible());
    struct Step {
        uint32_t Time;
        bool Press;
        uint8_t State;
        int32_t PaneY, LogY;
    };
    // The slide starts at 1000 and moves each pane evenly from its hidden Y to 0. Halfway, at
    // 1100, -150 gives -75 and -127 gives -63.5, rounded to -64; at 1150 a quarter is left, -38
    // and -32. At 1200 the panes have arrived, but the state changes only when more than 200 ms
    // have passed, at 1201.
    for (const Step& s : {Step{1100, false, ConsoleOpening, -75, -64},
                          Step{1150, true, ConsoleOpening, -38, -32}, Step{1200, false, ConsoleOpening, 0, 0},
                          Step{1201, false, ConsoleOpen, 0, 0}, Step{1400, false, ConsoleOpen, 0, 0}}) {
        if (s.Press)
            PressConsoleKey(s.Time);
        else
            FrameAt(s.Time);
        EXPECT_EQ(ConsoleState.load(), s.State) << s.Time;
        EXPECT_EQ(StatsPane->Y, s.PaneY) << s.Time;
        EXPECT_EQ(ObjectPane->Y, s.PaneY) << s.Time;
        EXPECT_EQ(LogPane->Y, s.LogY) << s.Time;
    }
    EXPECT_TRUE(ConsoleLine->IsFocused()) << "the command line has the keyboard once open";
    const auto& draws = recorded_drawing::Draws();
    // Matches the full text of a recorded draw, so scene, position and alpha must all agree, not
    // just the sprite.
    const auto drawn = [&](int32_t sprite, const char* place) {
        const std::string draw = "scene 3 sprite " + std::to_string(sprite) + " at " + place + " alpha 210";
        return std::find(draws.begin(), draws.end(), draw) != draws.end();
    };
    const TConsoleSprites& sprites = ConsoleSprites();
    EXPECT_TRUE(drawn(sprites.Backgrounds[0], "(0, -10)")) << "the stats pane's background";
    // The background starts 10 to the left of and above its pane: the log at (212, 0) gives (202,
    // -10). The command line's background lies at 138, the log's height of 127 plus the distance
    // of 11.
    EXPECT_TRUE(drawn(sprites.Backgrounds[2], "(202, -10)")) << "the log's background";
    EXPECT_TRUE(drawn(sprites.Backgrounds[3], "(202, 138)")) << "the command line's background";

    PressConsoleKey(2000);
    EXPECT_EQ(ConsoleState.load(), ConsoleClosing);
    FrameAt(2100);
    EXPECT_EQ(StatsPane->Y, -75);
    // The command line disappears as soon as the closing slide is under way, not at its end.
    EXPECT_FALSE(ConsoleLine->Visible);
    FrameAt(2201);
    EXPECT_EQ(ConsoleState.load(), ConsoleHidden);
    EXPECT_EQ(StatsPane->Y, -150);
    EXPECT_FALSE(IsConsoleVisible());
}

TEST_F(ConsoleScreenTest, AddGoldTypedOverTheMainMenuWritesTheAccessError) {
    Show(WindowNames::MainMenu);
    FrameAt(1000);
    PressConsoleKey(1000);
    // 300 ms after the key, past the slide, so the console is open and the command line has the
    // focus that the typing needs.
    FrameAt(1300);
    ASSERT_EQ(ConsoleState.load(), ConsoleOpen);
    MapArmy(0).Gold = 5;
    Type("addgold 100");
    FrameAt(1310);
    EXPECT_EQ(ConsoleLine->Text, u"addgold 100");
    KeyDown(SDL_SCANCODE_RETURN);
    FrameAt(1320);
    KeyUp(SDL_SCANCODE_RETURN);
    FrameAt(1330);
    const auto lines = Log();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], u"console> addgold 100");
    EXPECT_EQ(lines.back(), u"Error: нет доступа к активному игровому сценарию!");
    // The command was echoed and then refused, so the 5 set before typing is untouched.
    EXPECT_EQ(MapArmy(0).Gold, 5);
    EXPECT_TRUE(ConsoleLine->Text.empty());
    EXPECT_TRUE(ConsoleLine->IsFocused()) << "the line takes the keyboard again";
}

TEST_F(ConsoleScreenTest, ObjectPaneNamesTheHoveredWidget) {
    TGUI_Window* window = Show(WindowNames::Map);
    AddWidget(window, 7, 300, 300, 40, 20);
    PressConsoleKey(1000);
    FrameAt(1300);
    // The point (310, 305) lies inside the widget, which covers 40 by 20 from (300, 300). The pane
    // is read after one more frame at the new position.
    MoveTo(310, 305);
    FrameAt(1310);
    std::vector<std::u16string> lines;
    // Read directly, since Log() looks only at the log pane and stops at that pane's cursor.
    for (const auto& line : ObjectPane->Lines) {
        std::u16string text;
        for (const auto& piece : line)
            text += piece.Text;
        lines.push_back(text);
    }
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], u"Object = 1");
    EXPECT_EQ(lines[2], u"Object.Enable = Yes");
    EXPECT_EQ(lines[5], u"X=300,Y=300,sX=40,sY=20");
}

} // namespace
