// Writing saved games: the head, the sections in their fixed order, and the writer thread that closes the
// in-memory container into the file (through a temporary file renamed over the old one).
#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/saved_game_internal.h"
#include "game/campaign/scenario_tables.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

// A save moves this from Idle to Writing in SaveGame, to Written in SaveWriterThreadProc and back
// to Idle in ReapSaveWriter. Until that last step SaveGame refuses every new save, so something
// must keep calling ReapSaveWriter.
std::atomic<TSaveWriteState> SaveWriteState{TSaveWriteState::Idle};
std::string StartScenarioName;
int32_t Difficulty = 2;
uint8_t SaveCloseMode = ClosePackedLevel1;

namespace {

TMapViewSaveState NoViewState() {
    return {};
}
void NoViewStateSet(const TMapViewSaveState&) {}
std::vector<uint8_t> NoBytes() {
    return {};
}
void NoTutorialFlag(size_t, bool) {}
int32_t NoDifficulty() {
    return 0;
}
void Nothing() {}
bool Playable() {
    return true;
}

// The entries are positional, so they must stay in the field order of TSavedGameView. With them a
// save works without any interface: empty view state, no tutorial flags and no event log.
constexpr TSavedGameView DefaultView = {
    NoViewState, NoViewStateSet, NoBytes, NoBytes, NoTutorialFlag, NoDifficulty,    Nothing,
    Nothing,     Nothing,        Nothing, Nothing, Nothing,        ShowSaveFailure, Playable};

// The writer: the container and file name it owns from the hand-over until state 3.
TDatFile writerFile;
std::string writerFileName;
std::thread writerThread;
std::mutex writerMutex; // guards writerThread
// Set by the writer before it announces Written; ReapSaveWriter copies it to lastFailed, which is
// what callers get to see.
std::atomic<bool> writeFailed{false};
bool lastFailed = false;

// A writer still running when the program ends is waited for, so the file is complete.
struct TWriterJoin {
    // writerJoin is declared after the thread, its mutex, the file and the file name, so it is
    // destroyed before them and the running writer never loses its data. A std::thread destroyed
    // while still joinable would end the program.
    ~TWriterJoin() {
        std::lock_guard<std::mutex> lock(writerMutex);
        if (writerThread.joinable())
            writerThread.join();
    }
} writerJoin;

// Cuts the text at SaveTextMax units and adds no terminator; length alone tells where it ends.
void StoreWide(std::u16string_view text, char16_t* chars, uint16_t& length) {
    const size_t n = std::min(text.size(), SaveTextMax);
    std::copy_n(text.data(), n, chars);
    length = static_cast<uint16_t>(n);
}

// The caller must keep from + count within the table. An empty range still makes the call, so that
// the name and record size are passed on even without records.
template <class T>
void Write(TDatFile& file, const char* name, const std::vector<T>& table, size_t from, size_t count) {
    if (count > 0)
        file.WriteRecords(name, table.data() + from, static_cast<int32_t>(count), sizeof(T));
    else
        file.WriteRecords(name, nullptr, 0, sizeof(T));
}

// Passes the units as one flat run, so the rows of ArmyUnits must lie back to back: count rows
// give count * ArmySlots records.
void WriteRosters(TDatFile& file, const char* name, size_t from, size_t count) {
    if (count > 0)
        file.WriteRecords(name, ArmyUnits[from].data(), static_cast<int32_t>(count * ArmySlots),
                          sizeof(TPersonage));
    else
        file.WriteRecords(name, nullptr, 0, sizeof(TPersonage));
}

void WriteImage(TDatFile& file, const char* name, const TSaveImage* image) {
    if (image == nullptr || image->Pixels == nullptr || image->Width <= 0 || image->Height <= 0 ||
        image->BitsPerPixel < 8)
        return;
    // The whole picture is one record, computed in 64 bits because the product can exceed the
    // int32_t record size. For example 640 x 480 at 24 bits gives 640 * 480 * 3 = 921600 bytes.
    // The check for at least 8 bits above keeps the bytes per pixel from being zero.
    const int64_t size = static_cast<int64_t>(image->Width) * image->Height * (image->BitsPerPixel / 8);
    if (size > INT32_MAX)
        return;
    file.WriteRecords(name, image->Pixels, 1, static_cast<int32_t>(size));
}

TGameHead MakeHead(std::u16string_view caption, std::u16string_view heroName, float speedFactor) {
    TGameHead head;
    head.Version = SaveVersion;
    head.InitValue = MapInitData.SavedHeadValue;
    head.MapTime = MapTime;
    head.MapStartMinutes = MapStartMinutes;
    head.HeroClass = HeroClass;
    head.Gold = MapArmy(PlayerArmyIndex).Gold;
    head.UnitCount = MapArmy(PlayerArmyIndex).UnitCount;
    head.MapView = SavedGameView.GetMapViewState();
    head.SpeedFactor = speedFactor;
    head.ScenarioName = LastScenarioName;
    StoreWide(caption, head.Caption, head.CaptionLength);
    StoreWide(heroName, head.HeroName, head.HeroNameLength);
    head.MapRandomBase = MapRandomBase;
    head.HeaderValue776 = MapStoryHeader.SavedHeadValue;
    head.BattlesToday = BattlesToday;
    head.StartScenarioName = StartScenarioName;
    head.Difficulty = Difficulty;
    std::copy(HourlyGoldSamples.begin(), HourlyGoldSamples.end(), head.HourlyGoldSamples);
    head.PersonalizationOn = PersonalizationOn ? 1 : 0;
    return head;
}

// The ids that loading matches the records by.
void StampIds() {
    // Must run before BuildSections, since SaveValue goes out as part of the raw records. State
    // and map tables share 1-based indexes, and the loop stops at the shorter of the two.
    for (int32_t b = 1; b <= BuildingCount && b <= MapBuildings.Count; ++b)
        BuildingState(b).SaveValue = MapBuildings[b].UniqueId;
    for (int32_t a = 1; a <= MapArmyCount && a <= MapArmyDefs.Count; ++a)
        MapArmy(a).SaveValue = MapArmyDefs[a].UniqueId;
    for (int32_t e = 1; e <= StoryEventCount; ++e)
        StoryEventState(e).EventId = StoryEventStarts[static_cast<size_t>(e)].EventId;
}

// Writes the bags of armies first to last one after another with nothing marking where one ends;
// the split can only come from the BagCount of each army.
void WriteBags(TDatFile& file, const char* name, int32_t first, int32_t last) {
    file.WriteRecords(name, nullptr, 0, 4);
    for (int32_t a = first; a <= last; ++a) {
        const TIntArray& bag = ArmyBag(a);
        // Element 0 of a bag is not stored, hence the minus one. A BagCount of 5 with a bag of 4
        // elements writes 3 items. The signed 64-bit cast makes an empty bag give -1, which is
        // skipped, instead of a huge unsigned number.
        const int32_t count = std::min<int64_t>(MapArmy(a).BagCount, static_cast<int64_t>(bag.size()) - 1);
        if (count > 0)
            file.WriteRecords(name, bag.data() + 1, count, 4);
    }
}

void BuildSections(TDatFile& file, const TGameHead& head, const TSaveImage* screenshot,
                   const TSaveImage* mapPicture) {
    // Armies and garrisons share MapArmies: armies take indexes 0 to MapArmyCount, garrisons
    // follow from index field. With 3 armies and 2 garrisons, field is 4, the armies are 0 to 3
    // and the garrisons 4 and 5.
    const size_t field = static_cast<size_t>(MapArmyCount) + 1;
    file.WriteRecords("GameHead", &head, 1, sizeof head);
    file.WriteWide("GameScenarioWide", MapStoryHeader.Title);
    file.WriteLine("GameScenarioFolder", SavePackFolder());
    Write(file, "GameBuilding", BuildingStates, 0, static_cast<size_t>(BuildingCount) + 1);
    Write(file, "GameArmy", MapArmies, 0, field);
    WriteRosters(file, "GameArmyUnits", 0, field);
    file.WriteRecords("GameArmyMove", nullptr, 0, sizeof(TArmyRelation));
    // Row by row, index 0 included: 3 armies give 4 rows of 4 records.
    for (size_t a = 0; a < field; ++a)
        Write(file, "GameArmyMove", RelationMatrix[a], 0, field);
    file.WriteRecords("GameArmyTarget", nullptr, 0, sizeof(TBuildingRelation));
    for (size_t a = 0; a < field; ++a)
        Write(file, "GameArmyTarget", ArmyBuildingRelations[a], 0, static_cast<size_t>(BuildingCount) + 1);
    file.WriteRecords("GameDiplomacy", nullptr, 0, 4);
    for (const auto& row : GroupDiplomacy)
        Write(file, "GameDiplomacy", row, 0, row.size());
    WriteBags(file, "GameArmyItems", 0, MapArmyCount);
    Write(file, "GameGarrison", MapArmies, field, static_cast<size_t>(GarrisonCount));
    WriteRosters(file, "GameGarrisonUnits", field, static_cast<size_t>(GarrisonCount));
    WriteBags(file, "GameGarrisonItems", MapArmyCount + 1, MapArmyCount + GarrisonCount);
    Write(file, "GameEvent", StoryEventStates, 0, static_cast<size_t>(StoryEventCount) + 1);
    Write(file, "GameVariables", EventVariables, 0, EventVariables.size());
    Write(file, "GamePoint", PointStates, 0, PointStates.size());
    WriteImage(file, "ImageScreen", screenshot);
    WriteImage(file, "ImageMap", mapPicture);
    if (MapStoryHeader.IsTutorial != 0) {
        const std::vector<uint8_t> flags = SavedGameView.TutorialFlags();
        if (!flags.empty())
            file.WriteRecords("TutorialsData", flags.data(), 1, static_cast<int32_t>(flags.size()));
    }
    // The event log is copied here, on the calling thread; the writer only writes.
    const std::vector<uint8_t> log = SavedGameView.EventLogData();
    if (!log.empty())
        file.WriteRecords("StatData", log.data(), 1, static_cast<int32_t>(log.size()));
}

} // namespace

TSavedGameView SavedGameView = DefaultView;

// The start file is recognised by its extension alone, in any letter case, because its loss only
// prevents a restart and deserves a milder text.
std::string SaveFailureText(std::string_view fileName) {
    const std::string path = ResolvePath(fileName);
    if (ExtractExtUpper(ExtractNamePart(fileName)) == "STARTSCENARIO")
        return "The scenario's start file could not be written: " + path +
               "\nThe game goes on; restarting the scenario from the menu is not possible.";
    return "The game could not be saved: " + path;
}

void ShowSaveFailure(std::string_view fileName) {
    if (CampaignView.InterfaceRunning())
        CampaignView.ShowMessageBox(SaveFailureText(fileName), "Save");
}

// The pack folder to store. The scenario reader leaves the scenario's full folder in ScenarioPackFolder:
// the default scenario folder becomes "\", a "Scenarios\" folder below the program folder the part
// between the two; a global that is already a pack folder is kept; anything else counts as the default.
std::string SavePackFolder() {
    // Makes upper case and backslashes for comparing only; the folder that is returned keeps its
    // own letter case.
    auto norm = [](std::string_view s) {
        std::string t = UpperCaseText(s);
        std::replace(t.begin(), t.end(), '/', '\\');
        return t;
    };
    const std::string folder = norm(ScenarioPackFolder);
    if (!folder.empty() && folder == norm(ScenariosPath))
        return "\\";
    const std::string program = norm(ProgramFolder);
    const std::string tail = "SCENARIOS\\";
    // The strict size test keeps the subtractions from wrapping and leaves at least one character
    // between program folder and tail.
    if (!program.empty() && folder.size() > program.size() + tail.size() &&
        folder.compare(0, program.size(), program) == 0 &&
        folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0) {
        std::string pack =
            ScenarioPackFolder.substr(program.size(), folder.size() - program.size() - tail.size());
        std::replace(pack.begin(), pack.end(), '/', '\\');
        if (ValidPackFolder(pack) && pack.size() <= 64)
            return pack;
    }
    if (ValidPackFolder(ScenarioPackFolder) && ScenarioPackFolder.size() <= 64)
        return ScenarioPackFolder;
    return "\\";
}

// True means the save was handed over, not that the file exists; the outcome arrives through
// ReapSaveWriter and LastSaveFailed.
bool SaveGame(std::u16string_view caption, std::string_view fileName, std::u16string_view heroName,
              float speedFactor, const TSaveImage* screenshot, const TSaveImage* mapPicture) {
    if (fileName.empty())
        return false;
    TSaveWriteState idle = TSaveWriteState::Idle;
    // Claims the writer in one atomic step, so of two simultaneous calls only one goes on. A
    // finished save that has not been reaped also makes this fail.
    if (!SaveWriteState.compare_exchange_strong(idle, TSaveWriteState::Writing))
        return false;
    std::lock_guard<std::mutex> lock(writerMutex);
    // ReapSaveWriter sets Idle before it joins, so an old thread may still be here. It has to be
    // joined before its file and name are reused, and assigning to a joinable std::thread would
    // end the program.
    if (writerThread.joinable())
        writerThread.join();
    writerFileName = std::string(fileName);
    writerFile.Done();
    writerFile.Init();
    try {
        StampIds();
        // All game state is gathered on the calling thread, so the game may change it as soon as
        // SaveGame returns.
        BuildSections(writerFile, MakeHead(caption, heroName, speedFactor), screenshot, mapPicture);
    } catch (const CampaignError&) {
        // No campaign to save (its tables are not set up): nothing is written.
        writerFile.Done();
        SaveWriteState = TSaveWriteState::Idle;
        return false;
    }
    // Has to come before the thread starts, or it could wipe out the result of a quick writer.
    writeFailed = false;
    try {
        writerThread = std::thread(SaveWriterThreadProc);
    } catch (const std::system_error&) {
        // Without a thread the file is written right here. The state still ends as Written, and
        // the reaper simply finds nothing to join.
        SaveWriterThreadProc();
    }
    return true;
}

// Must not lock writerMutex: joiners hold it while they wait for this thread, and SaveGame holds
// it when calling this directly, so locking would deadlock.
void SaveWriterThreadProc() {
    // Temporary files of saves interrupted before (the program killed mid-write) go first.
    RemoveStaleTemporaries(ExtractFolderPart(writerFileName));
    const bool ok = writerFile.Close(SaveCloseMode, writerFileName);
    writerFile.Done();
    writeFailed = !ok;
    // Comes last, because Written tells the reaper that the file and writeFailed are final.
    SaveWriteState = TSaveWriteState::Written;
}

// Never waits for a save in progress. It returns true once for each finished save, whether that
// succeeded or failed.
bool ReapSaveWriter() {
    TSaveWriteState written = TSaveWriteState::Written;
    if (!SaveWriteState.compare_exchange_strong(written, TSaveWriteState::Idle))
        return false;
    // The name is copied under the lock and reported after it is released, so a handler that
    // starts another save does not block on writerMutex.
    std::string failedName;
    {
        std::lock_guard<std::mutex> lock(writerMutex);
        if (writerThread.joinable())
            writerThread.join();
        lastFailed = writeFailed;
        if (lastFailed)
            failedName = writerFileName;
    }
    if (!failedName.empty())
        SavedGameView.ReportSaveFailure(failedName);
    return true;
}

void JoinSaveWriter() {
    {
        // The lock ends with this block because ReapSaveWriter takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(writerMutex);
        if (writerThread.joinable())
            writerThread.join();
    }
    ReapSaveWriter();
}

// Speaks of the last reaped save; one that is still being written does not show here yet.
bool LastSaveFailed() {
    return lastFailed;
}

void ResetSavedGame() {
    // Comes first so that the writer is finished before its file is reset, and a pending failure
    // still reaches the current view rather than the default one.
    JoinSaveWriter();
    SaveWriteState = TSaveWriteState::Idle;
    StartScenarioName.clear();
    Difficulty = 2;
    SaveCloseMode = ClosePackedLevel1;
    SavedGameView = DefaultView;
    lastFailed = false;
    writeFailed = false;
    writerFile.Done();
    writerFile.Init();
    writerFileName.clear();
}
