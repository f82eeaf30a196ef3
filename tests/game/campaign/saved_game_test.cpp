// Saved games: the round trip, the head, older heads, a scenario that gained buildings, a missing
// scenario, damaged saves and the writer's states.
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/saved_game_internal.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "tests/game/campaign/saved_game_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/campaign_sim/campaign_frame_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <thread>

namespace {

using SavedGameTest = CampaignSaveTest;

// Fields that loading recomputes (InitCampaignMap for a loaded campaign), cleared before comparing.
void ClearRecomputed(TSections& sections) {
    // Field armies and garrisons share the TMapArmy record, so one loop serves both; a section
    // that is absent is skipped.
    for (const char* name : {"GameArmy", "GameGarrison"})
        if (TSection* s = FindSection(sections, name))
            for (uint32_t r = 0; r < s->RecordCount; ++r) {
                TMapArmy& a = s->At<TMapArmy>(r);
                a.Stationary = 0;
                a.Speed = 0;
                a.SpeedFloat = 0;
                std::memset(a.Formation, 0, sizeof a.Formation);
            }
}

// Changes a value in several parts of the campaign, saves, wipes the state, loads and saves again.
// Comparing the two files bytewise catches a field that is written but not restored, even where no
// expectation names it.
TEST_F(SavedGameTest, SavedLoadedAndSavedAgainGivesTheSameSections) {
    NewCampaign();
    MapTime += 5 * TicksPerDay + 3 * TicksPerHour;
    // Slot 0 is a placeholder and does not count: three entries go with a BagCount of 2. The two
    // must be set together.
    ArmyBag(1) = {0, 7, 8};
    MapArmy(1).BagCount = 2;
    EventVariables[2] = 42;
    PointStates[2] = {1, 0};
    StoryEventState(1).FireCount = 3;
    GroupDiplomacy[1][2] = -5;
    BattlesToday = 2;
    const std::string first = dir.Folder() + "first.sav", second = dir.Folder() + "second.sav";
    ASSERT_TRUE(SaveNow(first));
    // With the state wiped, the values checked below can come only from the file.
    ResetCampaignState();
    ASSERT_TRUE(LoadNow(first));
    EXPECT_EQ(ArmyBag(1), (TIntArray{0, 7, 8}));
    EXPECT_EQ(EventVariables[2], 42);
    EXPECT_EQ(BattlesToday, 2);
    ASSERT_TRUE(SaveNow(second));
    TSections a = ReadSections(first), c = ReadSections(second);
    ClearRecomputed(a);
    ClearRecomputed(c);
    ASSERT_EQ(a.size(), c.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Name, c[i].Name);
        EXPECT_EQ(a[i].RecordCount, c[i].RecordCount) << a[i].Name;
        EXPECT_TRUE(a[i].Bytes == c[i].Bytes) << a[i].Name;
        // Finds the first differing byte and reports it by offset and record. With 616-byte
        // records, byte 1000 would be offset 384 of record 1. An empty section skips the loop, so
        // a record size of 0 is not divided by.
        for (size_t k = 0; k < a[i].Bytes.size() && k < c[i].Bytes.size(); ++k)
            if (a[i].Bytes[k] != c[i].Bytes[k]) {
                ADD_FAILURE() << a[i].Name << " " << k % a[i].RecordSize << " rec " << k / a[i].RecordSize
                              << " " << int(a[i].Bytes[k]) << " " << int(c[i].Bytes[k]);
                break;
            }
    }
    // The order is part of what is tested, and other tests erase sections by position: index 4 is
    // GameArmy and index 15 is GamePoint. Further sections may follow these sixteen.
    const char* order[] = {"GameHead",          "GameScenarioWide", "GameScenarioFolder", "GameBuilding",
                           "GameArmy",          "GameArmyUnits",    "GameArmyMove",       "GameArmyTarget",
                           "GameDiplomacy",     "GameArmyItems",    "GameGarrison",       "GameGarrisonUnits",
                           "GameGarrisonItems", "GameEvent",        "GameVariables",      "GamePoint"};
    ASSERT_GE(a.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(a[i].Name, order[i]);
}

// Checks the stored head and record ids directly in the file first, then that loading brings the
// settings back.
TEST_F(SavedGameTest, HeadHoldsIdsCaptionAndFlags) {
    NewCampaign();
    PersonalizationOn = true;
    Difficulty = 3;
    StartScenarioName = "Start_1";
    // Longer than the head's limit: 70 characters are cut to 63, so index 62 is the last one kept.
    const std::u16string caption(70, u'c');
    const std::string path = dir.Folder() + "head.sav";
    // The spaces around the hero name must be gone by the time it is loaded below.
    ASSERT_TRUE(SaveNow(path, caption, u"  Sir Knight  "));
    TSections s = ReadSections(path);
    ASSERT_EQ(s[0].Name, "GameHead");
    // Pins the size of the head record; a change to the layout of TGameHead that alters its size
    // shows up here.
    ASSERT_EQ(s[0].RecordSize, 616u);
    const TGameHead head = s[0].At<TGameHead>(0);
    EXPECT_EQ(head.Version, 4);
    EXPECT_EQ(head.CaptionLength, 63);
    EXPECT_EQ(head.Caption[62], u'c');
    EXPECT_EQ(head.PersonalizationOn, 1);
    EXPECT_EQ(head.Difficulty, 3);
    EXPECT_EQ(head.ScenarioName.Str(), "test");
    EXPECT_EQ(head.StartScenarioName.Str(), "Start_1");
    // Records are found by campaign index, so record 2 is the second building (id 502) and the
    // second defined army (id 302). Record 0 of GameArmy is MapArmy(0).
    EXPECT_EQ(Val(FindSection(s, "GameBuilding")->At<TBuildingState>(2).SaveValue), 502);
    EXPECT_EQ(Val(FindSection(s, "GameArmy")->At<TMapArmy>(2).SaveValue), 302);
    EXPECT_EQ(Val(FindSection(s, "GameEvent")->At<TStoryEventState>(1).EventId), 77);
    EXPECT_EQ(FindSection(s, "GameScenarioFolder")->Bytes.back(), '\n');

    // Set to values other than the saved ones, so that the checks after the load cannot pass on
    // leftovers.
    PersonalizationOn = false;
    Difficulty = 1;
    float speed = 0;
    std::u16string hero;
    ASSERT_TRUE(LoadSavedGame(path, speed, hero));
    EXPECT_EQ(hero, u"Sir Knight");
    EXPECT_EQ(speed, 1.5f);
    EXPECT_TRUE(PersonalizationOn);
    EXPECT_EQ(Difficulty, 3);
    EXPECT_EQ(StartScenarioName, "Start_1");
}

// Loads the same save under head versions 4 and 3. The older version opens healing where the
// building's definition has the healing setting, which here is building 2 and not building 1.
TEST_F(SavedGameTest, VersionThreeHeadOpensHealing) {
    NewCampaign();
    // Both are closed before saving, so an open one after the load was opened by the loader and
    // not by the stored record.
    BuildingState(1).HealingOpen = 0;
    BuildingState(2).HealingOpen = 0;
    const std::string path = dir.Folder() + "old.sav";
    ASSERT_TRUE(SaveNow(path));
    // Version 4 goes first and shows that the stored zeros are kept. The file is then rewritten
    // with nothing but the version changed, so the different result for 3 comes from the version
    // alone.
    for (int32_t version : {4, 3}) {
        TSections s = ReadSections(path);
        s[0].At<TGameHead>(0).Version = version;
        ASSERT_TRUE(WriteSections(path, s));
        ASSERT_TRUE(LoadNow(path));
        EXPECT_EQ(BuildingState(1).HealingOpen, 0) << version;
        EXPECT_EQ(BuildingState(2).HealingOpen, version == 3 ? 1 : 0);
    }
}

// The save holds two buildings while the scenario read at load has three. Saved records keep their
// values and the third building is set up from its definition.
TEST_F(SavedGameTest, ScenarioWithMoreBuildingsSetsUpTheNewOnes) {
    NewCampaign();
    MapArmy(1).Gold = 999;
    const std::string path = dir.Folder() + "grown.sav";
    ASSERT_TRUE(SaveNow(path));
    // A copy of the first building, so the tower brings the same garrison and garrison item, with
    // its own id and gold.
    TMapBuilding tower = b.Buildings[0];
    tower.UniqueId = 503;
    tower.Gold = 300;
    b.Buildings.push_back(tower);
    Save(b);
    LastScenarioName = "other"; // forces the scenario to be read again
    ASSERT_TRUE(LoadNow(path));
    EXPECT_EQ(BuildingCount, 3);
    EXPECT_EQ(GarrisonCount, 3);
    // Comes from the save; a campaign set up afresh would not have the 999 given before saving.
    EXPECT_EQ(Val(MapArmy(1).Gold), 999);
    // A negative index addresses a building's garrison: -3 is that of building 3. Its gold, units
    // and bag come from the definition, since the save has no record for it.
    EXPECT_EQ(Val(MapArmy(-3).Gold), 300);
    EXPECT_EQ(MapArmy(-3).UnitCount, 3);
    EXPECT_EQ(ArmyBag(-3), (TIntArray{0, 6}));
    // Three buildings plus the unused slot 0.
    EXPECT_EQ(ArmyBuildingRelations[0].size(), 4u);
}

// A missing scenario file and a missing save both give a plain false, from the check as well as
// from the load.
TEST_F(SavedGameTest, MissingScenarioFileGivesFalse) {
    NewCampaign();
    const std::string path = dir.Folder() + "lost.sav";
    ASSERT_TRUE(SaveNow(path));
    // Shows that the check succeeds while the file is there, so the later false is due to the
    // removal.
    EXPECT_TRUE(SavedGameScenarioExists(path));
    std::filesystem::remove(dir.Path() / "Test.ToV");
    // A scenario already in memory may not be read again, so its name is changed to make the
    // missing file matter.
    LastScenarioName = "other";
    EXPECT_FALSE(SavedGameScenarioExists(path));
    EXPECT_FALSE(LoadNow(path));
    EXPECT_FALSE(SavedGameScenarioExists(dir.Folder() + "none.sav"));
    EXPECT_FALSE(LoadNow(dir.Folder() + "none.sav"));
}

// Covers the folder and name rules for what a save may refer to, and the conversion between a
// stored pack folder and a real path in both directions.
TEST_F(SavedGameTest, PackFoldersAndNames) {
    struct Case {
        const char* text;
        bool folder, name;
    };
    // A pack folder is empty, a lone backslash, or relative components each ended by one
    // backslash. Parent steps, drives, leading separators and empty components fail. A name has no
    // separator: "Mods" is a name but, lacking the final backslash, not a folder.
    const Case cases[] = {
        {"", true, false},          {"\\", true, false},          {"Mods\\Tales\\", true, false},
        {"..\\", false, false},     {"Mods\\..\\", false, false}, {"C:\\", false, false},
        {"\\Mods\\", false, false}, {"Mods\\\\", false, false},   {"/etc/", false, false},
        {"Mods", false, true},      {"a/b", false, false},        {"..", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidPackFolder(c.text), c.folder) << c.text;
        EXPECT_EQ(PlainFileName(c.text), c.name) << c.text;
    }
    ProgramFolder = "/game/";
    // The program folder, the pack and "Scenarios\" are joined; the lone backslash instead stands
    // for ScenariosPath itself.
    EXPECT_EQ(ScenarioFolderOf("Mods\\Tales\\"), "/game/Mods\\Tales\\Scenarios\\");
    EXPECT_EQ(ScenarioFolderOf("\\"), ScenariosPath);
    ScenariosPath = "/game/Scenarios/";
    // The way back: a folder below the program folder loses that prefix and its "Scenarios" part,
    // with case ignored and slashes turned into backslashes. A folder already in pack form passes
    // through. One outside the program folder, or with a parent step in it, falls back to the lone
    // backslash.
    const std::pair<const char*, const char*> stored[] = {
        {"/game/Scenarios/", "\\"},         {"/GAME/mods/Tales/scenarios/", "mods\\Tales\\"},
        {"Mods\\Tales\\", "Mods\\Tales\\"}, {"/elsewhere/Scenarios/", "\\"},
        {"/game/../Scenarios/", "\\"},
    };
    for (const auto& [global, pack] : stored) {
        ScenarioPackFolder = global;
        EXPECT_EQ(SavePackFolder(), pack) << global;
    }
}

// Damaged saves: each edit is refused (false, nothing loaded) or clamped without reading out of bounds.
TEST_F(SavedGameTest, DamagedSavesAreRefusedOrClamped) {
    NewCampaign();
    ArmyBag(0) = {0, 4, 5};
    MapArmy(0).BagCount = 2;
    const std::string good = dir.Folder() + "good.sav", bad = dir.Folder() + "bad.sav";
    ASSERT_TRUE(SaveNow(good));
    // The check runs only after a load that was expected to succeed and may be left empty.
    struct Case {
        const char* what;
        std::function<void(TSections&)> edit;
        bool loads;
        std::function<void()> check;
    };
    // Looked up by the text in Case::what. Cases not listed here have their refusal text
    // unchecked, so renaming a case without its key quietly drops that check.
    const std::map<std::string, std::string> refusals = {
        {"army section name damaged", "the directory names an unknown section \"GameArm\""},
        {"army section without records", "the section \"GameArmy\" has no records"},
        {"garrison units short", "the garrison units do not match the number of garrisons"},
        {"negative time", "its game time lies outside the campaign's range"},
        {"without head", "its head names no valid scenario or scenario folder"},
    };
    // The written return type matters: without it the lambda would return a copy of the head, and
    // the edits would not reach the section.
    auto head = [](TSections& s) -> TGameHead& { return s[0].At<TGameHead>(0); };
    auto line = [](TSections& s, const std::string& text) {
        TSection* f = FindSection(s, "GameScenarioFolder");
        f->Bytes.assign(text.begin(), text.end());
        f->Bytes.push_back('\r');
        f->Bytes.push_back('\n');
        // The line is one record, so its size follows the text: "..\" with CR and LF makes 5
        // bytes.
        f->RecordSize = static_cast<uint32_t>(f->Bytes.size());
    };
    // Adds zeroed records and raises the count to match. The section itself stays consistent, so a
    // refusal comes from comparing counts between sections or with the scenario.
    auto grow = [](TSections& s, const char* name, uint32_t extra) {
        TSection* t = FindSection(s, name);
        t->Bytes.resize(t->Bytes.size() + extra * t->RecordSize);
        t->RecordCount += extra;
    };
    const Case cases[] = {
        {"folder ..", [&](TSections& s) { line(s, "..\\"); }, false, {}},
        {"folder absolute", [&](TSections& s) { line(s, "/etc\\"); }, false, {}},
        {"folder drive", [&](TSections& s) { line(s, "C:\\Games\\"); }, false, {}},
        {"folder empty component", [&](TSections& s) { line(s, "Mods\\\\"); }, false, {}},
        {"scenario name path", [&](TSections& s) { head(s).ScenarioName = "..\\test"; }, false, {}},
        {"start name path", [&](TSections& s) { head(s).StartScenarioName = "x/y"; }, false, {}},
        {"armies above definitions", [&](TSections& s) { grow(s, "GameArmy", 1); }, false, {}},
        {"garrisons above buildings", [&](TSections& s) { grow(s, "GameGarrison", 1); }, false, {}},
        {"buildings above definitions", [&](TSections& s) { grow(s, "GameBuilding", 1); }, false, {}},
        {"bag count past its section",
         [](TSections& s) { FindSection(s, "GameArmy")->At<TMapArmy>(0).BagCount = 1000000; }, true,
         [] {
             // Whatever count the save claims, the bag's array and BagCount must agree after
             // loading, slot 0 included.
             EXPECT_EQ(ArmyBag(0).size(), static_cast<size_t>(MapArmy(0).BagCount) + 1);
             EXPECT_LE(MapArmy(0).BagCount, 2 + 0); // the field armies' items follow in the section
         }},
        {"negative bag count",
         [](TSections& s) { FindSection(s, "GameArmy")->At<TMapArmy>(0).BagCount = -4; }, true,
         [] { EXPECT_EQ(Val(MapArmy(0).BagCount), 0); }},
        {"unknown unit type and item",
         [](TSections& s) {
             // Section records count from 0 and ArmyUnit slots from 1, so records 0 and 1 are
             // units 1 and 2 of army 0. An unknown type empties the unit, while an unknown item
             // clears that item slot alone.
             TSection* u = FindSection(s, "GameArmyUnits");
             u->At<TPersonage>(1).Index = 5000;
             u->At<TPersonage>(0).Item[3] = 100000;
         },
         true,
         [] {
             EXPECT_EQ(ArmyUnit(0, 2).Index, 0);
             EXPECT_EQ(ArmyUnit(0, 1).Item[3], 0);
         }},
        {"unknown bag item",
         [](TSections& s) { std::memset(FindSection(s, "GameArmyItems")->Bytes.data(), 0x7F, 4); }, true,
         [] {
             // The four bytes overwrite the first item id of the section, which was 4. The unknown
             // item is dropped and the next one moves up, leaving 5 in slot 1.
             EXPECT_EQ(ArmyBag(0), (TIntArray{0, 5}));
         }},
        {"hero name length", [&](TSections& s) { head(s).HeroNameLength = 60000; }, true, {}},
        // The armies count their unit slots: a unit section short of them is damaged, not missing.
        {"truncated units",
         [](TSections& s) {
             TSection* u = FindSection(s, "GameArmyUnits");
             // Count and bytes are shortened alike, so the section is whole in itself but holds
             // fewer units than the armies claim.
             u->RecordCount = 20;
             u->Bytes.resize(20 * u->RecordSize);
         },
         false,
         {}},
        {"unit section without records",
         [](TSections& s) {
             TSection* u = FindSection(s, "GameArmyUnits");
             u->RecordCount = 0;
             u->Bytes.clear();
         },
         false,
         {}},
        {"army section without records",
         [](TSections& s) {
             TSection* a = FindSection(s, "GameArmy");
             a->RecordCount = 0;
             a->Bytes.clear();
         },
         false,
         {}},
        {"army section name damaged",
         [](TSections& s) { FindSection(s, "GameArmy")->Name = "GameArm"; },
         false,
         {}},
        {"relation section name damaged",
         [](TSections& s) { FindSection(s, "GameArmyMove")->Name = "GameArmyMove\x01"; },
         false,
         {}},
        {"garrison units short", [&](TSections& s) { grow(s, "GameGarrisonUnits", 1); }, false, {}},
        {"negative time", [&](TSections& s) { head(s).MapTime = -TicksPerHour; }, false, {}},
        {"time at the end of its field",
         [&](TSections& s) { head(s).MapTime = std::numeric_limits<int64_t>::max(); },
         false,
         {}},
        {"out-of-range indices",
         [](TSections& s) {
             // Each of these fields points outside its table, as there are two buildings and two
             // defined armies. They are reset one by one and the rest of the save is kept.
             TMapArmy& a = FindSection(s, "GameArmy")->At<TMapArmy>(1);
             a.Building = 99;
             a.TargetKind = TArmyTargetKind::Army;
             a.TargetIndex = 40;
             a.Kind = 200;
             FindSection(s, "GameBuilding")->At<TBuildingState>(1).Owner = 77;
         },
         true,
         [] {
             EXPECT_EQ(Val(MapArmy(1).Building), 0);
             EXPECT_EQ(MapArmy(1).TargetKind, TArmyTargetKind::None);
             EXPECT_EQ(MapArmy(1).Kind, 0);
             EXPECT_EQ(Val(BuildingState(1).Owner), -1);
         }},
        {"without head", [](TSections& s) { s.erase(s.begin()); }, false, {}},
        {"without armies", [](TSections& s) { s.erase(s.begin() + 4); }, true,
         [] { EXPECT_EQ(MapArmyCount, 0); }},
        {"without points", [](TSections& s) { s.erase(s.begin() + 15); }, true,
         [] { EXPECT_EQ(PointStates.size(), 3u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read afresh from the good save, so an edit does not carry over into the next case.
        TSections s = ReadSections(good);
        c.edit(s);
        ASSERT_TRUE(WriteSections(bad, s));
        float speed = 0;
        std::u16string hero;
        const TSaveLoad load = LoadSavedGame(bad, speed, hero);
        EXPECT_EQ(load.Loaded(), c.loads) << load.Refusal;
        // A refusal says why, in the words the player's message and the log carry.
        if (const auto reason = refusals.find(c.what); reason != refusals.end()) {
            EXPECT_EQ(load.Refusal, reason->second);
        }
        EXPECT_LE(hero.size(), 63u);
        // Calling an empty std::function throws, so cases without a check are skipped here.
        if (c.loads && c.check)
            c.check();
        // Selects the refused cases by the first letter of their name, which fits the four
        // "folder" cases. A new refused case whose name starts with f gets this check too.
        if (!c.loads && c.what[0] == 'f') {
            EXPECT_FALSE(SavedGameScenarioExists(bad));
        }
        // Puts the campaign back before the next case and shows that a damaged load does not
        // prevent a good one afterwards.
        ASSERT_TRUE(LoadNow(good));
    }
}

// A save cut short or with a damaged block is refused, and the running campaign stays as it was (its
// time, armies and bags differ from the save's).
TEST_F(SavedGameTest, CutOrDamagedSaveIsRefusedAndTheCampaignStays) {
    NewCampaign();
    const std::string good = dir.Folder() + "good.sav", bad = dir.Folder() + "bad.sav";
    ASSERT_TRUE(SaveNow(good));
    // From here on the running campaign differs from its save, so a partly applied load would
    // change the digest.
    MapTime += 5 * TicksPerDay;
    MapArmy(1).Gold = 777;
    ArmyBag(0).push_back(5);
    MapArmy(0).BagCount += 1;
    const uint32_t running = CampaignDigest();
    const std::string bytes = [&] {
        std::ifstream in(good, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_GT(bytes.size(), 400u);
    struct Case {
        const char* what;
        std::string file;
    };
    std::string flipped = bytes;
    // XOR with a non-zero value always changes the byte. Two thirds into the file is far behind
    // the header.
    flipped[bytes.size() * 2 / 3] = static_cast<char>(flipped[bytes.size() * 2 / 3] ^ 0x5A);
    const Case cases[] = {
        {"cut to half", bytes.substr(0, bytes.size() / 2)},
        {"cut by one byte", bytes.substr(0, bytes.size() - 1)},
        {"damaged block", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is loaded.
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.file;
        EXPECT_FALSE(LoadNow(bad));
        EXPECT_EQ(CampaignDigest(), running);
    }
    ASSERT_TRUE(LoadNow(good)); // the whole save still loads
    // Proves that the digest reacts to the changes made above; without this the equal digests in
    // the loop would say little.
    EXPECT_NE(CampaignDigest(), running);
}

// Runs the same save for a normal and a tutorial scenario. The screen image and the event log are
// stored in both, the tutorial flags only in the second.
TEST_F(SavedGameTest, ImagesTutorialFlagsAndEventLogAreStored) {
    for (uint8_t tutorial : {0, 1}) {
        b.Header.IsTutorial = tutorial;
        NewCampaign();
        SavedGameView.TutorialFlags = [] { return std::vector<uint8_t>{1, 0, 1}; };
        SavedGameView.EventLogData = [] { return std::vector<uint8_t>{9, 8, 7, 6, 5}; };
        // Static, so that the hook below can reach it without a capture. It outlives a pass of the
        // loop and is therefore cleared.
        static std::vector<std::pair<size_t, bool>> restored;
        restored.clear();
        SavedGameView.SetTutorialFlag = [](size_t i, bool shown) { restored.emplace_back(i, shown); };
        // 4 by 3 pixels at 24 bits each make 36 bytes.
        const std::vector<uint8_t> pixels(4 * 3 * 3, 0x55);
        const TSaveImage screen{4, 3, 24, pixels.data()};
        const std::string path = dir.Folder() + "images.sav";
        ASSERT_TRUE(SaveGame(u"", path, u"", 1, &screen, nullptr));
        JoinSaveWriter();
        TSections s = ReadSections(path);
        ASSERT_NE(FindSection(s, "ImageScreen"), nullptr);
        EXPECT_EQ(FindSection(s, "ImageScreen")->Bytes, pixels);
        // No map image was passed, and the save leaves the section out instead of writing an empty
        // one.
        EXPECT_EQ(FindSection(s, "ImageMap"), nullptr);
        EXPECT_EQ(FindSection(s, "StatData")->Bytes, (std::vector<uint8_t>{9, 8, 7, 6, 5}));
        EXPECT_EQ(s.back().Name, "StatData");
        EXPECT_EQ(FindSection(s, "TutorialsData") != nullptr, tutorial == 1);
        ASSERT_TRUE(LoadNow(path));
        // Flags that are off are passed on as well: the bytes 1, 0, 1 become three calls, the
        // middle one with false.
        if (tutorial == 1)
            EXPECT_EQ(restored, (std::vector<std::pair<size_t, bool>>{{0, true}, {1, false}, {2, true}}));
        else
            EXPECT_TRUE(restored.empty());
    }
}

// NewCampaign is deliberately not called. The request must be turned down before the writer
// starts, so the state stays Idle and no file appears.
TEST_F(SavedGameTest, WithoutACampaignNothingIsSaved) {
    EXPECT_FALSE(SaveGame(u"none", dir.Folder() + "none.sav", u"", 1, nullptr, nullptr));
    EXPECT_EQ(SaveWriteState.load(), TSaveWriteState::Idle);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "none.sav"));
    EXPECT_FALSE(SaveGame(u"none", "", u"", 1, nullptr, nullptr));
}

// A save occupies the writer from SaveGame until its result is collected. Being finished on disk
// is not enough to admit the next one.
TEST_F(SavedGameTest, SecondSaveWhileWritingIsRefusedUntilReaped) {
    NewCampaign();
    const std::string path = dir.Folder() + "busy.sav";
    ASSERT_TRUE(SaveGame(u"one", path, u"", 1, nullptr, nullptr));
    EXPECT_NE(SaveWriteState.load(), TSaveWriteState::Idle);
    EXPECT_FALSE(SaveGame(u"two", path, u"", 1, nullptr, nullptr));
    // Waits for the writer thread itself, without collecting the result, to reach the state
    // between finished and reaped.
    while (SaveWriteState.load() != TSaveWriteState::Written)
        std::this_thread::yield();
    EXPECT_FALSE(SaveGame(u"three", path, u"", 1, nullptr, nullptr));
    // Collecting works once and brings the state back to Idle; a second call finds nothing and
    // returns false.
    EXPECT_TRUE(ReapSaveWriter());
    EXPECT_EQ(SaveWriteState.load(), TSaveWriteState::Idle);
    EXPECT_FALSE(ReapSaveWriter());
    EXPECT_TRUE(SaveNow(path));
    EXPECT_EQ(SaveWriteState.load(), TSaveWriteState::Idle);
}

// A save interrupted by a kill leaves its temporary file; the next save removes it (and the like ones
// of other saves), other files stay, a user's file of a like name too.
TEST_F(SavedGameTest, TheNextSaveRemovesTemporaryFilesOfInterruptedSaves) {
    NewCampaign();
    // The first two names end in ".vt-tmp-" and six letters or digits, and are removed whichever
    // save they belong to. The close match has four characters after the marker, and the other two
    // lack the marker, so they stay.
    const std::string stale = dir.Write("old.sav.vt-tmp-Ab12Z9", "half"),
                      other = dir.Write("slot2.sav.vt-tmp-000000", "half"),
                      notes = dir.Write("notes.tmp-1", "x"), close = dir.Write("game.sav.vt-tmp-Ab12", "x"),
                      users = dir.Write("notes.sav.tmp-Notes1", "mine");
    ASSERT_TRUE(SaveNow(dir.Folder() + "new.sav"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(notes));
    EXPECT_TRUE(std::filesystem::exists(close));
    EXPECT_TRUE(std::filesystem::exists(users));
    EXPECT_TRUE(std::filesystem::exists(dir.Folder() + "new.sav"));
}

// Held at namespace scope because the rename hook, a lambda without captures, needs the folder.
std::string heldSaveFolder;

// The first of two programs saving into one folder: its save is held after the file is written and
// before it takes its name, until the other program has saved and left the file "go".
TEST_F(SavedGameTest, SaveHeldOpenBySecondProgram) {
    // In a normal run there is no child argument and the test skips itself; it does its work only
    // when started by the test below.
    heldSaveFolder = ChildArgument();
    if (heldSaveFolder.empty())
        GTEST_SKIP() << "runs only as the child process of TwoProgramsSavingIntoOneFolderKeepBothSaves";
    NewCampaign();
    AtomicWriteBeforeRename = [](std::string_view) {
        // By now the temporary file is written but not yet renamed, which is the state the parent
        // wants to save into.
        SignalParentReady();
        // At most 12000 waits of 10 ms, about two minutes, so the child ends even if "go" does not
        // appear.
        for (int i = 0; i < 12000 && !std::filesystem::exists(heldSaveFolder + "go"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    const bool saved = SaveNow(heldSaveFolder + "first.sav");
    // Removed again right after the save, so that later saves in this process are not held up.
    AtomicWriteBeforeRename = nullptr;
    EXPECT_TRUE(saved);
}

// A save of another program under way is not taken for an interrupted one: both saves are whole and
// no temporary file is left.
TEST_F(SavedGameTest, TwoProgramsSavingIntoOneFolderKeepBothSaves) {
    NewCampaign();
    // A folder of its own, so that the listing below contains nothing but what the two programs
    // and this test put there.
    const TempDir saves;
    // The first argument has to match the name of the held test exactly, as it selects what the
    // child runs.
    ChildProcess first("SavedGameTest.SaveHeldOpenBySecondProgram", saves.Folder());
    ASSERT_TRUE(first.Started());
    // Without this wait the second save could run before the child's temporary file exists, and
    // its cleanup would have nothing to spare.
    ASSERT_TRUE(first.WaitReady(120000));
    // This save removes leftovers of interrupted saves while the child's file lies beside them,
    // and must leave that one alone.
    ASSERT_TRUE(SaveNow(saves.Folder() + "second.sav"));
    saves.Write("go", "");
    // Exit code 0 means that the child's own expectations held, including that its save succeeded.
    EXPECT_EQ(first.Wait(), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saves.Path()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first.sav", "go", "second.sav"}));
    for (const char* name : {"first.sav", "second.sav"}) {
        // Clears the result of the previous load, so each file has to supply the two armies
        // itself.
        ResetCampaignState();
        EXPECT_TRUE(LoadNow(saves.Folder() + name)) << name;
        EXPECT_EQ(MapArmyCount, 2) << name;
    }
}

// Tries two targets that cannot be written, a path below a plain file and a folder in the way,
// then shows that the next ordinary save works.
TEST_F(SavedGameTest, FailedWriteIsReportedAndTheOldFileStays) {
    NewCampaign();
    static std::vector<std::string> reported;
    reported.clear();
    SavedGameView.ReportSaveFailure = [](std::string_view name) { reported.emplace_back(name); };
    // dir.Write creates "plain" as a file; using it as a folder makes the write fail.
    const std::string blocked = dir.Write("plain", "x") + "/game.sav";
    EXPECT_FALSE(SaveNow(blocked));
    EXPECT_TRUE(LastSaveFailed());
    // Reported once, with the full path that was asked for.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], blocked);
    // A target that cannot be replaced keeps what it was.
    std::filesystem::create_directories(dir.Path() / "taken.sav" / "inside");
    EXPECT_FALSE(SaveNow(dir.Folder() + "taken.sav"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "taken.sav" / "inside"));
    // A failed write is collected like a successful one; otherwise the next save would be refused
    // as busy.
    EXPECT_EQ(SaveWriteState.load(), TSaveWriteState::Idle);
    EXPECT_TRUE(SaveNow(dir.Folder() + "fine.sav"));
    EXPECT_FALSE(LastSaveFailed());
}

// Values at the ends of their fields are held in the campaign's range when a save is loaded, and the
// loaded campaign then plays a day (armies walking and waiting, hourly and daily work) without an
// overflow or an error escaping the map's army loop.
TEST_F(SavedGameTest, ValuesAtTheEndsOfTheirFieldsAreHeldAndTheDayPlays) {
    NewCampaign();
    // Set before saving, so that the cases loaded from this file play their day with an army
    // waiting in the field.
    MapArmy(1).WaitsInField = 1;
    const std::string good = dir.Folder() + "good.sav", bad = dir.Folder() + "bad.sav";
    ASSERT_TRUE(SaveNow(good));
    constexpr int64_t Top64 = std::numeric_limits<int64_t>::max(),
                      Low64 = std::numeric_limits<int64_t>::min();
    constexpr int32_t Top32 = std::numeric_limits<int32_t>::max(),
                      Low32 = std::numeric_limits<int32_t>::min();
    // These helpers return references into the section, so the edits below change the bytes to be
    // written.
    auto army = [](TSections& s, uint32_t r) -> TMapArmy& {
        return FindSection(s, "GameArmy")->At<TMapArmy>(r);
    };
    auto building = [](TSections& s, uint32_t r) -> TBuildingState& {
        return FindSection(s, "GameBuilding")->At<TBuildingState>(r);
    };
    auto unit = [](TSections& s, uint32_t r) -> TPersonage& {
        return FindSection(s, "GameArmyUnits")->At<TPersonage>(r);
    };
    struct Case {
        const char* what;
        std::function<void(TSections&)> edit;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"AI profile 255", [&](TSections& s) { army(s, 1).AIProfile = 255; },
         [] { EXPECT_LT(MapArmy(1).AIProfile, MainAIOptions.size()); }},
        {"headings at the ends",
         [&](TSections& s) {
             army(s, 1).Heading = Top64;
             army(s, 1).ShownHeading = Low64;
         },
         [] {
             EXPECT_LE(std::llabs(MapArmy(1).Heading), 62832);
             EXPECT_LE(std::llabs(MapArmy(1).ShownHeading), 62832);
         }},
        {"speed at the top", [&](TSections& s) { army(s, 1).Speed = Top64; },
         [] { EXPECT_LE(MapArmy(1).Speed, 191250); }},
        {"position outside the map",
         [&](TSections& s) {
             // Comparisons with NaN are false, so it has no nearest limit and becomes 0, whereas
             // 1e30 is held at the map's size.
             army(s, 1).X = std::numeric_limits<float>::quiet_NaN();
             army(s, 1).Z = 1e30f;
         },
         [] {
             EXPECT_EQ(MapArmy(1).X, 0.0f);
             EXPECT_EQ(MapArmy(1).Z, static_cast<float>(MapInitData.MapSize));
         }},
        // Inside the largest map but off this one (N = 256): held on its last cell.
        {"position and cell past the map's own size",
         [&](TSections& s) {
             army(s, 1).X = 600.0f;
             army(s, 1).CellX = 600;
             army(s, 1).CellZ = 1024;
         },
         [] {
             // The expected values below depend on this size: 600 and 1024 both come down to 256.
             ASSERT_EQ(MapInitData.MapSize, 256);
             EXPECT_EQ(MapArmy(1).X, 256.0f);
             EXPECT_EQ(MapArmy(1).CellX, 256);
             EXPECT_EQ(MapArmy(1).CellZ, 256);
         }},
        {"gold at the ends",
         [&](TSections& s) {
             army(s, 0).Gold = Top32;
             army(s, 1).Gold = Low32;
         },
         [] {
             // Held at a thousand million either way, which leaves more than 1.1 thousand million
             // before a 32-bit value would overflow during the day played.
             EXPECT_EQ(Val(MapArmy(0).Gold), 1000000000);
             EXPECT_EQ(Val(MapArmy(1).Gold), -1000000000);
         }},
        {"stock entry at the bottom", [&](TSections& s) { building(s, 1).Stock[0] = Low32; },
         [] { EXPECT_EQ(BuildingState(1).Stock[0], 0); }},
        {"times at the bottom",
         [&](TSections& s) {
             building(s, 1).CaptureTime = Low64;
             building(s, 2).NextTaxTime = Low64;
             army(s, 1).DefeatTime = Low64;
             // The waiting end is not checked afterwards; the case asks that the day can be played
             // with it.
             army(s, 1).WaitUntil = Top64;
             // Record 0 of the unit section is ArmyUnit(0, 1). It gets wounds as well, so the odd
             // time belongs to a wounded unit.
             unit(s, 0).WoundTime = Low64;
             unit(s, 0).Wounds = 3;
         },
         [] {
             EXPECT_EQ(BuildingState(1).CaptureTime, 0);
             EXPECT_EQ(BuildingState(2).NextTaxTime, 0);
             EXPECT_EQ(MapArmy(1).DefeatTime, 0);
             EXPECT_EQ(ArmyUnit(0, 1).WoundTime, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSections s = ReadSections(good);
        c.edit(s);
        ASSERT_TRUE(WriteSections(bad, s));
        ASSERT_TRUE(LoadNow(bad));
        c.check();
        CampaignFrameDriver driver;
        int32_t days = 0;
        // Steps of a quarter of a game hour for one day. The callback counts completed days, which
        // shows that the run was not cut short.
        EXPECT_NO_THROW(driver.RunDays(1, TicksPerHour / 4, [&](int32_t) { ++days; }));
        EXPECT_EQ(days, 1);
        ASSERT_TRUE(LoadNow(good));
    }
}

// A save naming another scenario is checked against that scenario's file before anything changes: one
// with more armies than the other scenario defines is refused with the running campaign and its scenario
// as they were.
TEST_F(SavedGameTest, SaveThatDoesNotFitItsOtherScenarioIsRefusedBeforeAnythingChanges) {
    NewCampaign();
    const std::string path = dir.Folder() + "other.sav";
    ASSERT_TRUE(SaveNow(path));
    TSections s = ReadSections(path);
    s[0].At<TGameHead>(0).ScenarioName = "Small";
    ASSERT_TRUE(WriteSections(path, s));
    // A copy of the builder reduced to one army. The save holds two, so it cannot fit, although it
    // fits the running scenario.
    ScenarioBuilder small = b;
    small.Armies.resize(1);
    Save(small, "Small.ToV");
    const uint32_t running = CampaignDigest();
    const int32_t armies = MapArmyCount;
    EXPECT_FALSE(LoadNow(path));
    EXPECT_EQ(CampaignDigest(), running);
    EXPECT_EQ(MapArmyCount, armies);
    // Two field armies, two garrisons and one more for index 0 make five; a refused load must not
    // have resized the array.
    EXPECT_EQ(MapArmies.size(), static_cast<size_t>(MapArmyCount + GarrisonCount) + 1);
    EXPECT_EQ(LastScenarioName, "test");
    EXPECT_EQ(MapArmyDefs.Count, 2);
}

// Damaged copies of a compressed save: every byte of the container's header and of the directory's
// numbers set to other values, every number of the directory set whole to others (0, 1, one off, all
// bits), and bytes of the compressed blocks flipped. Each copy is refused with the running campaign
// untouched, or loads the world of the undamaged save (a byte that nothing reads, or a value held in
// range): none loads another world. The garrisons differ from the scenario's, so that one set up afresh
// is seen.
TEST_F(SavedGameTest, DamagedCompressedSaveIsRefusedOrLoadsTheSavedWorld) {
    NewCampaign();
    ArmyBag(1) = {0, 7, 8};
    MapArmy(1).BagCount = 2;
    // Garrisons follow the field armies in the same array, so the first one sits right after the
    // last army, at index 3 here.
    const int32_t garrison = MapArmyCount + 1;
    ASSERT_EQ(GarrisonCount, 2);
    MapArmy(garrison).Gold = 321;
    ArmyUnit(garrison, 1).Experience = 1234;
    MapTime += 2 * TicksPerDay;
    EventVariables[1] = 5;
    PointStates[1] = {1, 1};
    // The test is about compressed blocks, so it insists on the mode being in effect.
    ASSERT_EQ(SaveCloseMode, ClosePackedLevel1);
    const std::string good = dir.Folder() + "good.sav", running = dir.Folder() + "running.sav",
                      bad = dir.Folder() + "bad.sav";
    ASSERT_TRUE(SaveNow(good));
    // Loaded before the digest is taken, because loading recomputes some fields. The digest then
    // matches what a later load of the same file gives. The running campaign below is treated in
    // the same way.
    ASSERT_TRUE(LoadNow(good));
    const uint32_t saved = CampaignDigest();
    MapTime += 3 * TicksPerDay;
    MapArmy(1).Gold = 555;
    ASSERT_TRUE(SaveNow(running));
    ASSERT_TRUE(LoadNow(running));
    const uint32_t runningDigest = CampaignDigest();
    // If the two were equal, a wrongly accepted copy could not be told from a refused one.
    ASSERT_NE(runningDigest, saved);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(good, bytes));
    TDatHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    const size_t directoryEnd = sizeof(TDatHeader) + header.EntryCount * sizeof(TDatEntry);
    std::vector<std::string> accepted;
    // Changes one byte, loads the copy and compares digests. Deviations are collected as text
    // instead of failing at once, so one run names them all.
    auto attack = [&](size_t at, uint8_t value) {
        std::string copy = bytes;
        // The byte already has this value, so the copy would not be damaged.
        if (static_cast<uint8_t>(copy[at]) == value)
            return;
        copy[at] = static_cast<char>(value);
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << copy;
        if (!LoadNow(bad)) {
            if (CampaignDigest() != runningDigest)
                accepted.push_back("refused but changed: byte " + std::to_string(at));
            return;
        }
        if (CampaignDigest() != saved) {
            const size_t entry =
                at < sizeof(TDatHeader) ? SIZE_MAX : (at - sizeof(TDatHeader)) / sizeof(TDatEntry);
            const size_t field = at < sizeof(TDatHeader) ? at : (at - sizeof(TDatHeader)) % sizeof(TDatEntry);
            accepted.push_back("byte " + std::to_string(at) + " entry " +
                               (entry == SIZE_MAX ? std::string("header") : std::to_string(entry)) +
                               " field " + std::to_string(field) + " value " + std::to_string(value));
        }
        // A load that succeeded has replaced the running campaign, so it is brought back. After a
        // refusal it is still in place and needs no reload.
        ASSERT_TRUE(LoadNow(running));
    };
    // The header, and each entry's name length and the lowest and highest byte of each of its numbers (a
    // damaged letter of a name makes an unknown section, which the directory check refuses).
    for (size_t at = 0; at < directoryEnd; ++at) {
        // Header bytes get 100, a value outside the ranges skipped below, so none of them is left
        // out.
        const size_t field = at < sizeof(TDatHeader) ? 100 : (at - sizeof(TDatHeader)) % sizeof(TDatEntry);
        // Offsets 1 to 64 are the letters of the name. From 65 on come five 4-byte numbers, of
        // which the first and last byte are tried: offset 66 gives remainder 1 and is skipped, 68
        // gives 3 and is used.
        if ((field > 0 && field < 65) ||
            (field >= 65 && field < 85 && (field - 65) % 4 != 0 && (field - 65) % 4 != 3))
            continue;
        // The three values tried are zero, the lowest bit flipped and the highest bit flipped.
        const uint8_t original = static_cast<uint8_t>(bytes[at]);
        for (uint8_t value :
             {uint8_t{0}, static_cast<uint8_t>(original ^ 1), static_cast<uint8_t>(original ^ 0x80)})
            attack(at, value);
    }
    // Samples every 61st byte of the blocks with one bit flipped; each copy costs a load, so not
    // all bytes are tried.
    for (size_t at = directoryEnd; at < bytes.size(); at += 61)
        attack(at, static_cast<uint8_t>(bytes[at]) ^ 0x10);
    // Each number of each entry (data offset, stored size, record size and count) set whole.
    for (size_t entry = 0; entry < header.EntryCount; ++entry)
        for (size_t field = 65; field < 81; field += 4) {
            const size_t at = sizeof(TDatHeader) + entry * sizeof(TDatEntry) + field;
            uint32_t original = 0;
            // Copied bytewise because the number starts at an odd offset within the entry and need
            // not be aligned.
            std::memcpy(&original, bytes.data() + at, 4);
            // For an original of 0 the subtraction wraps to all bits set, which is well defined
            // for unsigned values and merely repeats the last entry.
            for (const uint32_t value : {0u, 1u, original - 1, original + 1, 0xFFFFFFFFu}) {
                if (value == original)
                    continue;
                std::string copy = bytes;
                std::memcpy(copy.data() + at, &value, 4);
                std::ofstream(bad, std::ios::binary | std::ios::trunc) << copy;
                const bool loaded = LoadNow(bad);
                // The expected digest depends on the outcome: the saved world after a load, the
                // running one after a refusal.
                if (CampaignDigest() != (loaded ? saved : runningDigest))
                    accepted.push_back(std::string(loaded ? "loaded another world" : "refused but changed") +
                                       ": entry " + std::to_string(entry) + " field " +
                                       std::to_string(field) + " value " + std::to_string(value));
                ASSERT_TRUE(LoadNow(running));
            }
        }
    EXPECT_TRUE(accepted.empty()) << ::testing::PrintToString(accepted);
}

// A save naming another scenario whose file fails to load once read past the sizes (a story event that
// counts more conditions than its file holds) is refused with nothing touched: the running scenario's
// tables, the campaign and the map scene (never cleared) stay. Once that scenario's file is sound, the
// map view releases the running game by the running scenario's tables, and the other scenario comes in.
TEST_F(SavedGameTest, SaveOfAnotherScenarioTouchesTheRunningGameOnlyOnceEverythingLoaded) {
    NewCampaign();
    const std::string path = dir.Folder() + "other.sav";
    ASSERT_TRUE(SaveNow(path));
    TSections s = ReadSections(path);
    s[0].At<TGameHead>(0).ScenarioName = "Other";
    ASSERT_TRUE(WriteSections(path, s));
    MapTime += 3 * TicksPerDay;
    MapArmy(1).Gold = 4321;
    // Static, so that the hooks need no capture. They note how many armies the active tables
    // define, which tells the two scenarios apart: 2 while the running one is active, 3 for the
    // other.
    static std::vector<std::string> calls;
    calls.clear();
    SavedGameView.ClearMapArmies = [] { calls.push_back("armies " + std::to_string(MapArmyDefs.Count)); };
    SavedGameView.ClearMapScene = [] { calls.push_back("scene " + std::to_string(MapArmyDefs.Count)); };
    SavedGameView.BuildMapScene = [] { calls.push_back("build " + std::to_string(MapArmyDefs.Count)); };
    // Taken before the attempts, since starting the campaign has already used the view.
    const int32_t resizes = static_cast<int32_t>(view->Resizes.size()), sessions = view->SessionStarts;
    const uint32_t running = CampaignDigest();
    const TLandscapeVertex corner = LandscapeAt(3, 4);

    ScenarioBuilder other = b;
    other.Armies.push_back(other.Armies[0]);
    other.Armies.back().UniqueId = 303;
    // With automatic counts off, the count of 5 is written as it stands although the event has no
    // such conditions.
    other.AutoCounts = false;
    other.Events[0].Start.ConditionCount = 5;
    Save(other, "Other.ToV");
    EXPECT_FALSE(LoadNow(path));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(CampaignDigest(), running);
    EXPECT_EQ(LastScenarioName, "test");
    EXPECT_EQ(MapArmyDefs.Count, 2);
    EXPECT_EQ(MapBuildings.Count, 2);
    EXPECT_EQ(StoryEventCount, 1);
    // Two variables and the unused slot 0.
    EXPECT_EQ(EventVariableNames.size(), 3u);
    EXPECT_EQ(std::memcmp(&LandscapeAt(3, 4), &corner, sizeof corner), 0);
    EXPECT_EQ(static_cast<int32_t>(view->Resizes.size()), resizes);
    EXPECT_EQ(view->SessionStarts, sessions);
    // Set after saving, so it proves that the running campaign is still there; the check at the
    // end expects it to be gone.
    EXPECT_EQ(Val(MapArmy(1).Gold), 4321);

    other.AutoCounts = true;
    Save(other, "Other.ToV");
    ASSERT_TRUE(LoadNow(path));
    // Clearing must run while the old tables are active, because the armies on the map were made
    // from them. Building the scene comes after the switch, with three definitions.
    EXPECT_EQ(calls, (std::vector<std::string>{"armies 2", "scene 2", "build 3"}));
    // The save says "Other"; the name is kept in lower case.
    EXPECT_EQ(LastScenarioName, "other");
    EXPECT_EQ(MapArmyDefs.Count, 3);
    EXPECT_TRUE(ScenarioChanged);
    EXPECT_EQ(view->SessionStarts, sessions + 1);
    ASSERT_EQ(static_cast<int32_t>(view->Resizes.size()), resizes + 1);
    EXPECT_EQ(view->Resizes.back().ArmyDefs, 3);
    EXPECT_NE(Val(MapArmy(1).Gold), 4321);
}

} // namespace
