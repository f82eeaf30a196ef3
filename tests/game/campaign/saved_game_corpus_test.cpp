// The saves of the saved-game fuzz corpus: written by SaveGame (plain blocks) over the fuzz target's
// campaign, with truncated and edited copies. Each is loaded here as the fuzz target loads it; with
// VELMORA_SAVED_GAME_CORPUS set to a folder, the files are also written there.
#include "engine/file_utils.h"
#include "tests/fuzz/saved_game_fixture.h"
#include "tests/game/campaign/saved_game_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Writes one complete save of the fuzz campaign, derives edited copies from it, and checks for
// each copy whether LoadSavedGame takes or refuses it. A table row carries the file name, the edit
// made to the raw sections and the expected outcome; the row without an edit loads the complete
// save itself. The campaign lives in globals that a load changes, so it is built again before each
// load. Two copies cut short bytewise follow the table. When an export folder is given, the cuts
// go there together with the rows that keep InCorpus set.
struct CorpusFile {
    std::string Name;
    std::function<void(TSections&)> Edit;
    bool Loads;
    bool InCorpus = true;
};

TEST(SavedGameCorpus, FuzzFixtureSavesLoadOrAreRefused) {
    TempDir dir;
    fuzz::BuildSavedGameFixture();
    // Slot 0 of a bag is a placeholder, so BagCount is one less than the array's size: four
    // entries here, three items.
    ArmyBag(0) = {0, 4, 5, 6};
    MapArmy(0).BagCount = 3;
    SaveCloseMode = ClosePlain;
    const std::string full = dir.Folder() + "full.sav";
    ASSERT_TRUE(SaveGame(u"Fuzz", full, u"Hero", 1, nullptr, nullptr));
    // The file is written in the background after SaveGame returns; LastSaveFailed and the file
    // itself mean something only once the writer has been joined.
    JoinSaveWriter();
    ASSERT_FALSE(LastSaveFailed());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(full, bytes));
    auto head = [](TSections& s) -> TGameHead& { return s[0].At<TGameHead>(0); };
    const std::vector<CorpusFile> files = {
        {"full.sav", {}, true},
        {"version3.sav", [&](TSections& s) { head(s).Version = 3; }, true},
        {"pack_parent.sav",
         [](TSections& s) {
             TSection* f = FindSection(s, "GameScenarioFolder");
             f->Bytes = {'.', '.', '\\', '\r', '\n'};
             // The section holds one text line as a single record, so the record size has to match
             // the five bytes of "..\", CR and LF. Otherwise the section would be inconsistent and
             // the folder check would not be what refuses it.
             f->RecordSize = 5;
         },
         false},
        {"other_scenario.sav", [&](TSections& s) { head(s).ScenarioName = "elsewhere"; }, false, false},
        {"armies_grown.sav",
         [](TSections& s) {
             TSection* a = FindSection(s, "GameArmy");
             // Bytes and count grow together, which keeps the section well formed: the refusal
             // then comes from having more armies than the scenario defines.
             a->Bytes.resize(a->Bytes.size() + 3 * a->RecordSize);
             a->RecordCount += 3;
         },
         false},
        {"bag_huge.sav",
         [](TSections& s) { FindSection(s, "GameArmy")->At<TMapArmy>(0).BagCount = 0x7FFFFFFF; }, true},
        {"unit_bad.sav",
         [](TSections& s) { FindSection(s, "GameGarrisonUnits")->At<TPersonage>(0).Index = -90; }, true},
        {"names_long.sav",
         [&](TSections& s) {
             head(s).HeroNameLength = 65535;
             head(s).CaptionLength = 65535;
         },
         true, false},
        {"no_points.sav", [](TSections& s) { s.erase(s.begin() + 15); }, true, false},
        // The armies count their unit slots: a unit section short of them is damaged.
        {"units_short.sav",
         [](TSections& s) {
             TSection* u = FindSection(s, "GameArmyUnits");
             u->RecordCount = 7;
             u->Bytes.resize(7 * u->RecordSize);
         },
         false},
        // Values at the ends of their fields: held in range when loaded, then played for a day.
        {"ai_profile.sav",
         [](TSections& s) {
             TMapArmy& a = FindSection(s, "GameArmy")->At<TMapArmy>(1);
             a.AIProfile = 255;
             a.WaitsInField = 1;
         },
         true},
        {"values_at_ends.sav",
         [](TSections& s) {
             TMapArmy& a = FindSection(s, "GameArmy")->At<TMapArmy>(1);
             a.Heading = INT64_MAX;
             a.ShownHeading = INT64_MIN;
             a.Speed = INT64_MAX;
             a.Gold = INT32_MIN;
             FindSection(s, "GameArmy")->At<TMapArmy>(0).Gold = INT32_MAX;
             TBuildingState& b = FindSection(s, "GameBuilding")->At<TBuildingState>(1);
             b.Stock[0] = INT32_MIN;
             b.CaptureTime = INT64_MIN;
         },
         true},
        {"time_negative.sav", [&](TSections& s) { head(s).MapTime = -1; }, false},
        {"name_damaged.sav", [](TSections& s) { FindSection(s, "GameArmyMove")->Name = "GameArmyMov"; },
         false},
        {"records_small.sav",
         [](TSections& s) {
             TSection* b = FindSection(s, "GameBuilding");
             TSection copy = *b;
             // Keeps the first 300 bytes of each record, as if written with a shorter layout:
             // record 2 moves from 2 * copy.RecordSize to offset 600. Such records still load.
             b->RecordSize = 300;
             b->Bytes.clear();
             for (uint32_t r = 0; r < copy.RecordCount; ++r)
                 b->Bytes.insert(b->Bytes.end(), copy.Bytes.begin() + r * copy.RecordSize,
                                 copy.Bytes.begin() + r * copy.RecordSize + 300);
         },
         true},
    };
    const char* out = std::getenv("VELMORA_SAVED_GAME_CORPUS");
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.Name);
        const std::string path = dir.Folder() + f.Name;
        if (f.Edit) {
            // Each edit starts from the complete save read afresh, so edits do not add up from row
            // to row.
            TSections s = ReadSections(full);
            f.Edit(s);
            ASSERT_TRUE(WriteSections(path, s));
        }
        fuzz::BuildSavedGameFixture();
        float speed = 0;
        std::u16string hero;
        const TSaveLoad load = LoadSavedGame(path, speed, hero);
        EXPECT_EQ(load.Loaded(), f.Loads) << load.Refusal;
        // Holds for the row with a stored name length of 65535 too: the length in the file is not
        // taken at its word.
        EXPECT_LE(hero.size(), 63u);
        if (out != nullptr && f.InCorpus) {
            std::string data;
            ASSERT_TRUE(ReadWholeFile(path, data));
            ASSERT_TRUE(WriteFileAtomic(std::string(out) + "/" + f.Name, data));
        }
    }
    // Both values must have the same type for the braced list to be deduced, hence size_t{200}.
    for (size_t cut : {bytes.size() / 2, size_t{200}}) {
        const std::string path = dir.Write("cut" + std::to_string(cut) + ".sav", bytes.substr(0, cut));
        fuzz::BuildSavedGameFixture();
        float speed = 0;
        std::u16string hero;
        // Cut inside the directory the file does not open; cut later, its sections are incomplete: refused
        // either way, the running campaign untouched.
        const int64_t time = MapTime;
        const int32_t armies = MapArmyCount;
        EXPECT_FALSE(LoadSavedGame(path, speed, hero));
        EXPECT_EQ(MapTime, time);
        EXPECT_EQ(MapArmyCount, armies);
        if (out != nullptr) {
            ASSERT_TRUE(WriteFileAtomic(std::string(out) + "/cut" + std::to_string(cut) + ".sav",
                                        bytes.substr(0, cut)));
        }
    }
    // This test has no fixture class with a TearDown, so the global campaign, scenario and fake
    // content are reset by hand for the tests that follow.
    ResetSavedGame();
    ResetCampaignState();
    ResetCampaignSetup();
    ResetScenarioModule();
    ResetFakeContent();
}

} // namespace
