// Loading saved games: the head and folder are checked first (a damaged one changes nothing), the
// scenario is loaded when another one is in memory, then every section is read into buffers of its own
// and checked against the scenario and the section before the campaign state is replaced.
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
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t ReadChunk = 1024;

// Up to limit records of a section, read in chunks so that a directory that claims more records than
// the section holds costs nothing. Missing sections give present false.
// Copies unit records into whole rosters (slot s of roster r from record r x 15 + s - 1).
void CopyUnits(const std::vector<TPersonage>& records, std::vector<TArmyRoster>& rosters) {
    for (size_t i = 0; i < records.size() && i / ArmySlots < rosters.size(); ++i)
        rosters[i / ArmySlots][i % ArmySlots] = records[i];
}

template <class T> std::vector<T> ReadAll(TDatFile& file, const char* name, size_t limit, bool& present) {
    std::vector<T> out;
    present = file.SelectEntry(name);
    if (!present)
        return out;
    file.Directory[static_cast<size_t>(file.Selected)].Cursor = 0;
    const size_t claimed = file.Directory[static_cast<size_t>(file.Selected)].RecordCount;
    limit = std::min(limit, claimed);
    if (file.Directory[static_cast<size_t>(file.Selected)].RecordSize == 0)
        return out;
    while (out.size() < limit) {
        const size_t want = std::min(ReadChunk, limit - out.size());
        const size_t at = out.size();
        out.resize(at + want);
        const int32_t got = file.ReadRecords(name, out.data() + at, 0, static_cast<int32_t>(want), sizeof(T));
        out.resize(at + static_cast<size_t>(std::max(got, 0)));
        if (static_cast<size_t>(got) < want)
            break;
    }
    return out;
}

// The stored record size of a section (0 when missing); sections of zero-size records hold nothing.
size_t StoredSize(TDatFile& file, const char* name) {
    if (!file.SelectEntry(name))
        return 0;
    return file.Directory[static_cast<size_t>(file.Selected)].RecordSize;
}

// The stored record count of a section (0 when missing).
size_t StoredCount(TDatFile& file, const char* name) {
    if (!file.SelectEntry(name))
        return 0;
    return file.Directory[static_cast<size_t>(file.Selected)].RecordCount;
}

bool ValidUnitIndex(int32_t type) {
    return type == 0 || (type >= 1 && type <= UnitTypeCount) || (type <= -1 && type >= -MapNpcUnitCount);
}

bool ValidItem(int32_t item) {
    return item >= 0 && item <= ItemCount;
}

// Unit types and items as the scenario reader checks them: a unit of an unknown type empties its slot,
// an unknown item its equipment slot.
void CheckRoster(TArmyRoster& roster) {
    for (TPersonage& unit : roster) {
        if (!ValidUnitIndex(unit.Index)) {
            unit = TPersonage{};
            continue;
        }
        for (int32_t& item : unit.Item)
            if (!ValidItem(item))
                item = 0;
    }
}

void CheckArmy(TMapArmy& army, int32_t armies, int32_t buildings) {
    army.UnitCount = std::min<uint8_t>(army.UnitCount, ArmySlots);
    army.AreaPointCount = std::min<uint8_t>(army.AreaPointCount, 4);
    army.PatrolPointCount = std::min<uint8_t>(army.PatrolPointCount, 4);
    if (army.Kind >= ArmyKindCount)
        army.Kind = 0;
    if (army.Building < 0 || army.Building > buildings)
        army.Building = 0;
    if (army.LinkedArmy < 0 || army.LinkedArmy > armies)
        army.LinkedArmy = 0;
    const int32_t target = army.TargetIndex;
    const bool targetOk = (army.TargetKind == 4 && target >= 1 && target <= buildings) ||
                          (army.TargetKind == 6 && target >= 0 && target <= armies) ||
                          (army.TargetKind == 7 && target >= 1 && target <= MapPoints.Count);
    if (!targetOk) {
        army.TargetKind = 0;
        army.TargetIndex = 0;
    }
    if (army.BagCount < 0)
        army.BagCount = 0;
}

void CheckBuilding(TBuildingState& state, int32_t armies) {
    if (state.Owner < -1 || state.Owner > armies)
        state.Owner = -1;
    for (THireSlot& slot : state.HireSlots)
        if (!ValidUnitIndex(slot.UnitType))
            slot.UnitType = 0;
}

// The bags of armies first..first + count - 1 from the section, in order; each bag holds only the items
// the section still has, unknown items dropped. BagCount follows.
void ReadBags(TDatFile& file, const char* name, std::vector<TMapArmy>& armies, std::vector<TIntArray>& bags,
              size_t first, size_t count) {
    const bool present = StoredSize(file, name) > 0;
    if (present)
        file.Directory[static_cast<size_t>(file.Selected)].Cursor = 0;
    for (size_t a = first; a < first + count; ++a) {
        TIntArray bag{0};
        int32_t wanted = armies[a].BagCount;
        while (present && wanted > 0) {
            int32_t item = 0;
            if (file.ReadRecords(name, &item, 0, 1, 4) != 1)
                break;
            --wanted;
            if (item > 0 && ValidItem(item))
                bag.push_back(item);
        }
        armies[a].BagCount = static_cast<int32_t>(bag.size()) - 1;
        bags[a] = std::move(bag);
    }
}

// Rows of a square or rectangular table stored one after another.
template <class T>
void ReadRows(const std::vector<T>& flat, size_t storedWidth, std::vector<std::vector<T>>& rows,
              size_t width) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < width && c < storedWidth; ++c) {
            const size_t i = r * storedWidth + c;
            if (i < flat.size())
                rows[r][c] = flat[i];
        }
}

bool ReadHead(TDatFile& file, TGameHead& head, std::string& pack) {
    head = TGameHead{};
    if (StoredSize(file, "GameHead") > 0)
        file.ReadRecords("GameHead", &head, 0, 1, sizeof head);
    pack = file.ReadLine("GameScenarioFolder");
    return ValidPackFolder(pack) && pack.size() <= 64 && PlainFileName(head.ScenarioName.Str()) &&
           (head.StartScenarioName.Empty() || PlainFileName(head.StartScenarioName.Str()));
}

std::u16string StoredWide(const char16_t* chars, uint16_t length) {
    return std::u16string(chars, std::min<size_t>(length, SaveTextMax));
}

void SetClockFields() {
    MapMinutes = static_cast<int32_t>(MapTime / TicksPerMinute);
    MapHour = static_cast<int32_t>((MapTime / TicksPerHour) % 24);
    DayPeriod = DayPeriodOfHour(MapHour);
}

void RestoreHead(const TGameHead& head, float& speedFactor, std::u16string& heroName) {
    StartScenarioName = head.StartScenarioName.Str();
    SavedGameVersion = head.Version;
    MapTime = head.MapTime;
    MapStartMinutes = head.MapStartMinutes != 0 ? head.MapStartMinutes : MapStoryHeader.StartMinutes;
    HeroClass = head.HeroClass;
    MapRandomBase = head.MapRandomBase;
    BattlesToday = head.BattlesToday;
    const int32_t options = SavedGameView.OptionsDifficulty();
    Difficulty = head.Difficulty >= 1 && head.Difficulty <= 4 ? head.Difficulty
                 : options >= 1 && options <= 4               ? options
                                                              : 2;
    PersonalizationOn = head.PersonalizationOn != 0;
    std::copy(std::begin(head.HourlyGoldSamples), std::end(head.HourlyGoldSamples),
              HourlyGoldSamples.begin());
    SavedGameView.SetMapViewState(head.MapView);
    speedFactor = head.SpeedFactor;
    heroName = TrimWide(StoredWide(head.HeroName, head.HeroNameLength));
    SetClockFields();
}

// Everything a save holds beyond its head, read and checked before the campaign state changes.
struct TLoadedTables {
    int32_t Armies = 0, StoredGarrisons = 0, StoredBuildings = 0;
    std::vector<TMapArmy> MapArmies;
    std::vector<TArmyRoster> Units;
    std::vector<TIntArray> Bags;
    std::vector<std::vector<TArmyRelation>> Relations;
    std::vector<std::vector<TBuildingRelation>> BuildingRelations;
    std::vector<std::vector<int32_t>> Diplomacy;
    std::vector<TBuildingState> Buildings;
    std::vector<TStoryEventState> Events;
    std::vector<std::array<uint8_t, 2>> Points;
    std::vector<int32_t> Variables;
};

// False when a stored count runs past the scenario's definitions.
bool ReadTables(TDatFile& file, TLoadedTables& t) {
    bool present = false, unitsPresent = false, movePresent = false;
    const size_t armyRecords = StoredCount(file, "GameArmy");
    if (armyRecords > static_cast<size_t>(MapArmyDefs.Count) + 1)
        return false;
    std::vector<TMapArmy> field = ReadAll<TMapArmy>(file, "GameArmy", armyRecords, present);
    const size_t garrisonRecords = StoredCount(file, "GameGarrison");
    if (garrisonRecords > static_cast<size_t>(MapBuildings.Count))
        return false;
    const size_t buildingRecords = StoredCount(file, "GameBuilding");
    if (buildingRecords > static_cast<size_t>(MapBuildings.Count) + 1)
        return false;

    std::vector<TArmyRoster> fieldUnits(std::max<size_t>(field.size(), 1));
    const std::vector<TPersonage> unitRecords =
        ReadAll<TPersonage>(file, "GameArmyUnits", fieldUnits.size() * ArmySlots, unitsPresent);
    CopyUnits(unitRecords, fieldUnits);
    const std::vector<TArmyRelation> moves = ReadAll<TArmyRelation>(
        file, "GameArmyMove", std::max<size_t>(field.size(), 1) * std::max<size_t>(field.size(), 1),
        movePresent);
    if (field.empty() || !unitsPresent || !movePresent)
        field.resize(1);
    t.Armies = static_cast<int32_t>(field.size()) - 1;
    fieldUnits.resize(field.size());

    std::vector<TMapArmy> garrisons = ReadAll<TMapArmy>(file, "GameGarrison", garrisonRecords, present);
    t.StoredGarrisons = static_cast<int32_t>(garrisons.size());
    std::vector<TArmyRoster> garrisonUnits(garrisons.size());
    const std::vector<TPersonage> garrisonRecordsRead =
        ReadAll<TPersonage>(file, "GameGarrisonUnits", garrisons.size() * ArmySlots, present);
    CopyUnits(garrisonRecordsRead, garrisonUnits);
    std::vector<TBuildingState> buildings =
        ReadAll<TBuildingState>(file, "GameBuilding", buildingRecords, present);
    if (buildings.empty())
        buildings.resize(1);
    t.StoredBuildings = static_cast<int32_t>(buildings.size()) - 1;

    // The tables as the campaign holds them: garrisons and buildings as many as the scenario defines.
    const int32_t buildingCount = MapBuildings.Count;
    const size_t fieldCount = field.size();
    t.MapArmies = std::move(field);
    t.MapArmies.insert(t.MapArmies.end(), garrisons.begin(), garrisons.end());
    t.MapArmies.resize(fieldCount + static_cast<size_t>(buildingCount));
    t.Units = std::move(fieldUnits);
    t.Units.insert(t.Units.end(), garrisonUnits.begin(), garrisonUnits.end());
    t.Units.resize(t.MapArmies.size());
    for (size_t a = 0; a < t.MapArmies.size(); ++a) {
        CheckArmy(t.MapArmies[a], t.Armies, buildingCount);
        CheckRoster(t.Units[a]);
    }
    for (size_t g = fieldCount + static_cast<size_t>(t.StoredGarrisons); g < t.MapArmies.size(); ++g)
        t.MapArmies[g].BagCount = 0;
    t.Bags.assign(t.MapArmies.size(), TIntArray{0});
    ReadBags(file, "GameArmyItems", t.MapArmies, t.Bags, 0, fieldCount);
    ReadBags(file, "GameGarrisonItems", t.MapArmies, t.Bags, fieldCount,
             static_cast<size_t>(t.StoredGarrisons));

    t.Relations.assign(fieldCount, std::vector<TArmyRelation>(fieldCount));
    ReadRows(moves, fieldCount, t.Relations, fieldCount);
    buildings.resize(static_cast<size_t>(buildingCount) + 1);
    for (TBuildingState& s : buildings)
        CheckBuilding(s, t.Armies);
    t.Buildings = std::move(buildings);
    const size_t storedWidth = static_cast<size_t>(t.StoredBuildings) + 1;
    const std::vector<TBuildingRelation> targets =
        ReadAll<TBuildingRelation>(file, "GameArmyTarget", fieldCount * storedWidth, present);
    t.BuildingRelations.assign(fieldCount,
                               std::vector<TBuildingRelation>(static_cast<size_t>(buildingCount) + 1));
    ReadRows(targets, storedWidth, t.BuildingRelations, static_cast<size_t>(buildingCount) + 1);

    const size_t groups = static_cast<size_t>(MapStoryHeader.GroupCount) + 1;
    const std::vector<int32_t> diplomacy = ReadAll<int32_t>(file, "GameDiplomacy", groups * groups, present);
    t.Diplomacy.assign(groups, std::vector<int32_t>(groups, 0));
    ReadRows(diplomacy, groups, t.Diplomacy, groups);

    t.Events =
        ReadAll<TStoryEventState>(file, "GameEvent", static_cast<size_t>(StoryEventCount) + 1, present);
    if (!t.Events.empty())
        t.Events.erase(t.Events.begin());
    for (TStoryEventState& e : t.Events)
        e.LastChoice = std::max(e.LastChoice, -1);
    t.Points.assign(static_cast<size_t>(MapPoints.Count) + 1, std::array<uint8_t, 2>{});
    const auto points = ReadAll<std::array<uint8_t, 2>>(file, "GamePoint", t.Points.size(), present);
    std::copy(points.begin(), points.end(), t.Points.begin());
    t.Variables.assign(static_cast<size_t>(EventVariableCount) + 1, 0);
    const auto variables = ReadAll<int32_t>(file, "GameVariables", t.Variables.size(), present);
    std::copy(variables.begin(), variables.end(), t.Variables.begin());
    return true;
}

void ApplyTables(TLoadedTables& t) {
    for (TPF_Tracker& tracker : ArmyPathTrackers)
        tracker.Done();
    ArmyPathTrackers.clear();
    MapArmyCount = t.Armies;
    GarrisonCount = MapBuildings.Count;
    BuildingCount = MapBuildings.Count;
    MapArmies = std::move(t.MapArmies);
    ArmyUnits = std::move(t.Units);
    ArmyItems = std::move(t.Bags);
    RelationMatrix = std::move(t.Relations);
    ArmyBuildingRelations = std::move(t.BuildingRelations);
    GroupDiplomacy = std::move(t.Diplomacy);
    BuildingStates = std::move(t.Buildings);
    SavedEventStates = std::move(t.Events);
    PointStates = std::move(t.Points);
    EventVariables = std::move(t.Variables);
    CampaignView.SetMapArmyRenderCount(MapArmyCount + 1);
    for (int32_t b = t.StoredBuildings + 1; b <= BuildingCount; ++b)
        InitBuildingState(b);
}

// The shown flags, one byte per tutorial in one record; at most 65,536 are taken.
void RestoreTutorials(TDatFile& file) {
    try {
        const size_t size = StoredSize(file, "TutorialsData");
        if (size == 0 || StoredCount(file, "TutorialsData") == 0)
            return;
        std::vector<uint8_t> flags(std::min<size_t>(size, 1u << 16));
        file.Directory[static_cast<size_t>(file.Selected)].Cursor = 0;
        if (file.ReadRecords("TutorialsData", flags.data(), 0, 1, static_cast<int32_t>(flags.size())) != 1)
            return;
        for (size_t i = 0; i < flags.size(); ++i)
            SavedGameView.SetTutorialFlag(i, flags[i] != 0);
    } catch (const std::exception&) {
    }
}

} // namespace

bool PlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("\\/:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool ValidPackFolder(std::string_view folder) {
    if (folder.empty() || folder == "\\")
        return true;
    if (folder.back() != '\\' || folder.find_first_of("/:") != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start < folder.size()) {
        const size_t end = folder.find('\\', start);
        if (!PlainFileName(folder.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

std::string ScenarioFolderOf(std::string_view packFolder) {
    if (packFolder.empty() || packFolder == "\\")
        return ScenariosPath;
    return ProgramFolder + std::string(packFolder) + "Scenarios\\";
}

bool SavedGameScenarioExists(std::string_view fileName) {
    TDatFile file;
    file.Init();
    if (!file.Open(fileName))
        return false;
    TGameHead head;
    std::string pack;
    const bool valid = ReadHead(file, head, pack);
    file.Done();
    return valid && IsFilePresent(ScenarioFolderOf(pack) + head.ScenarioName.Str() + ".ToV");
}

bool LoadSavedGame(std::string_view fileName, float& speedFactor, std::u16string& heroName) {
    ReapSaveWriter();
    TDatFile file;
    file.Init();
    if (!file.Open(fileName))
        return false;
    TGameHead head;
    std::string pack;
    // A cut or damaged container is refused before anything changes.
    if (!ReadHead(file, head, pack) || !file.EntriesIntact())
        return false;
    const std::string name = head.ScenarioName.Str();
    const bool otherScenario = LowerCaseText(name) != LastScenarioName;
    if (otherScenario) {
        SavedGameView.ClearMapArmies();
        SavedGameView.ClearMapScene();
        if (!LoadScenarioMap(ScenarioFolderOf(pack) + name + ".ToV"))
            return false;
        SavedGameView.BuildMapScene();
    }
    TLoadedTables tables;
    if (!ReadTables(file, tables))
        return false;
    if (!otherScenario) {
        SavedGameView.ClearMapArmies();
        ScenarioChanged = false;
        MapSizeClassChanged = false;
    }
    ScenarioPackFolder = pack;
    RestoreHead(head, speedFactor, heroName);
    ApplyTables(tables);
    RestoreTutorials(file);
    file.Done();

    if (ScenarioChanged)
        SavedGameView.CreateMapObjects();
    SavedGameView.InitPathGrid();
    InitCampaignMap(true, 0);
    if (ScenarioChanged)
        SavedGameView.CreateArmyObjects();
    else
        for (int32_t a = 0; a <= MapArmyCount; ++a)
            CampaignView.UpdateArmyModel(a);
    SavedGameView.SelectMainPass();
    ScheduleClockEvents();
    return true;
}
