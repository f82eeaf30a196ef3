// Loading saved games: the head and folder are checked first (a damaged one changes nothing), the
// scenario is read when another one is in memory (the running one set aside meanwhile), then every
// section is read into buffers of its own and checked against the scenario and the section before the
// running game's map and campaign state are replaced.
#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t ReadChunk = 1024;

// The latest campaign time a save may hold: a thousand million minutes (some 1,900 years), so that every
// time the campaign derives from it (minutes, hours, days, waits) stays far inside its field.
constexpr int64_t MaxSavedTime = int64_t{1000000000} * TicksPerMinute;
// A heading turns at most once either way (radians x 10,000).
constexpr int64_t HeadingLimit = 62832;
// The fastest army: 3 x 2.5 cells at the largest speed percentage (x 10,000).
constexpr int64_t MaxArmySpeed = 30000 * 25 / 10 * 255 / 100;
// Gold an army or a unit value may hold after loading; the daily sums stay within 32 bits.
constexpr int32_t GoldLimit = 1000000000;

// The sections a save may hold. A name outside the list is a damaged directory entry.
constexpr std::array<std::string_view, 20> KnownSections = {
    "GameHead",      "GameScenarioWide",  "GameScenarioFolder", "GameBuilding",  "GameArmy",
    "GameArmyUnits", "GameArmyMove",      "GameArmyTarget",     "GameDiplomacy", "GameArmyItems",
    "GameGarrison",  "GameGarrisonUnits", "GameGarrisonItems",  "GameEvent",     "GameVariables",
    "GamePoint",     "ImageScreen",       "ImageMap",           "TutorialsData", "StatData"};
// Sections that a save of a set-up campaign holds with at least one record whenever it holds them (the
// tables with their element 0, the texts, the pictures and the logs): an entry of one of them without
// records is damaged. Only the items and the garrisons may have no records; every section, these too, is
// written with its record size, so an entry of record size 0 is damaged whatever its name.
constexpr std::array<std::string_view, 4> SectionsMaybeEmpty = {"GameArmyItems", "GameGarrison",
                                                                "GameGarrisonUnits", "GameGarrisonItems"};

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

int64_t ClampTime(int64_t time) {
    return std::clamp<int64_t>(time, 0, MaxSavedTime);
}

// The last cell index of the loaded scenario's map: a map of N has cells 0..N.
int32_t LastMapCell() {
    return std::clamp(MapInitData.MapSize, 1, MapCellRow - 1);
}

float ClampPosition(float value) {
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0f, static_cast<float>(LastMapCell()));
}

// Unit types and items as the scenario reader checks them: a unit of an unknown type empties its slot,
// an unknown item its equipment slot. Times and amounts that the hourly and daily work count with are
// held inside the campaign's range.
void CheckRoster(TArmyRoster& roster) {
    for (TPersonage& unit : roster) {
        if (!ValidUnitIndex(unit.Index)) {
            unit = TPersonage{};
            continue;
        }
        for (int32_t& item : unit.Item)
            if (!ValidItem(item))
                item = 0;
        unit.WoundTime = ClampTime(unit.WoundTime);
        unit.Experience = std::clamp(unit.Experience, 0, GoldLimit);
        unit.Cost = std::clamp(unit.Cost, 0, GoldLimit);
    }
}

void CheckArmy(TMapArmy& army, int32_t armies, int32_t buildings) {
    if (army.AIProfile >= MainAIOptions.size())
        army.AIProfile = 0;
    army.Heading = std::clamp(army.Heading, -HeadingLimit, HeadingLimit);
    army.ShownHeading = std::clamp(army.ShownHeading, -HeadingLimit, HeadingLimit);
    army.Speed = std::clamp<int64_t>(army.Speed, 0, MaxArmySpeed);
    army.X = ClampPosition(army.X);
    army.Z = ClampPosition(army.Z);
    if (!std::isfinite(army.Y))
        army.Y = 0;
    army.CellX = static_cast<uint16_t>(std::min<int32_t>(army.CellX, LastMapCell()));
    army.CellZ = static_cast<uint16_t>(std::min<int32_t>(army.CellZ, LastMapCell()));
    army.Gold = std::clamp(army.Gold, -GoldLimit, GoldLimit);
    army.DefeatTime = ClampTime(army.DefeatTime);
    army.WaitUntil = std::clamp<int64_t>(army.WaitUntil, 0, 2 * MaxSavedTime);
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
    const bool targetOk =
        (army.TargetKind == TArmyTargetKind::Building && target >= 1 && target <= buildings) ||
        (army.TargetKind == TArmyTargetKind::Army && target >= 0 && target <= armies) ||
        (army.TargetKind == TArmyTargetKind::MapPoint && target >= 1 && target <= MapPoints.Count);
    if (!targetOk) {
        army.TargetKind = TArmyTargetKind::None;
        army.TargetIndex = 0;
    }
    if (army.BagCount < 0)
        army.BagCount = 0;
}

void CheckBuilding(TBuildingState& state, int32_t armies) {
    if (state.Owner < -1 || state.Owner > armies)
        state.Owner = -1;
    for (THireSlot& slot : state.HireSlots) {
        if (!ValidUnitIndex(slot.UnitType))
            slot.UnitType = 0;
        slot.Available = std::max<int16_t>(slot.Available, 0);
    }
    // A stock entry names an item, fixed (negative) or random (positive).
    for (int32_t& entry : state.Stock)
        if (entry < -ItemCount || entry > ItemCount)
            entry = 0;
    state.NextTaxTime = ClampTime(state.NextTaxTime);
    state.CaptureTime = ClampTime(state.CaptureTime);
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

// The directory as the save wrote it: every entry a section of the list, every section but the
// items and garrisons holding records, and the sections that follow the armies and garrisons sized by them
// (15 unit slots each, a square of army relations, a row of building relations per army). A section missing
// as a whole is read as none; one whose entry is damaged makes the save unreadable.
bool SectionsWhole(TDatFile& file) {
    for (size_t i = 0; i < file.Directory.size(); ++i) {
        const TDatEntry& entry = file.Directory[i];
        const std::string name = entry.Name.Str();
        if (std::find(KnownSections.begin(), KnownSections.end(), name) == KnownSections.end())
            return false;
        const bool maybeEmpty =
            std::find(SectionsMaybeEmpty.begin(), SectionsMaybeEmpty.end(), name) != SectionsMaybeEmpty.end();
        if (entry.RecordSize == 0 || (!maybeEmpty && entry.RecordCount == 0))
            return false;
        // An empty section holds no bytes: bytes behind a count of 0 are records whose count was lost.
        if (entry.RecordCount == 0) {
            const std::vector<uint8_t>* bytes = file.EntryBytes(i);
            if (bytes == nullptr || !bytes->empty())
                return false;
        }
    }
    auto present = [&](const char* name) { return file.SelectEntry(name); };
    if (present("GameArmy")) {
        const uint64_t armies = StoredCount(file, "GameArmy");
        if (!present("GameArmyUnits") || StoredCount(file, "GameArmyUnits") != armies * ArmySlots ||
            !present("GameArmyMove") || StoredCount(file, "GameArmyMove") != armies * armies)
            return false;
        if (present("GameBuilding") && present("GameArmyTarget") &&
            StoredCount(file, "GameArmyTarget") != armies * StoredCount(file, "GameBuilding"))
            return false;
    }
    if (present("GameGarrison") &&
        StoredCount(file, "GameGarrisonUnits") != uint64_t{StoredCount(file, "GameGarrison")} * ArmySlots)
        return false;
    return true;
}

// The container as the writer lays it out: the directory right after the header, then the entries'
// stored bytes one after another in the directory's order, up to the end of the file. A damaged entry
// count, data offset or stored size breaks the chain (a lowered count would drop the last sections).
bool DirectoryChainsTheFile(const TDatFile& file) {
    if (file.Header.DirectoryOffset != sizeof(TDatHeader))
        return false;
    uint64_t at = sizeof(TDatHeader) + uint64_t{file.Header.EntryCount} * sizeof(TDatEntry);
    for (const TDatEntry& entry : file.Directory) {
        if (entry.DataOffset != at)
            return false;
        at += entry.StoredSize;
    }
    return at == static_cast<uint64_t>(file.FileSize());
}

// An item section present without records while the armies it follows carry items has lost its count.
bool ItemsKept(TDatFile& file, const char* name, const std::vector<TMapArmy>& armies) {
    if (!file.SelectEntry(name) || (StoredSize(file, name) > 0 && StoredCount(file, name) > 0))
        return true;
    return std::none_of(armies.begin(), armies.end(), [](const TMapArmy& a) { return a.BagCount > 0; });
}

// The head's values that the campaign counts with: a time outside 0..MaxSavedTime refuses the save.
bool HeadValuesValid(const TGameHead& head) {
    return head.MapTime >= 0 && head.MapTime <= MaxSavedTime;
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
    BattlesToday = std::max(head.BattlesToday, 0);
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

// The scenario's table sizes that a save must fit.
struct TScenarioSizes {
    int32_t Armies = 0, Buildings = 0;
};

// False when a stored count runs past the scenario's definitions.
bool CountsFit(TDatFile& file, const TScenarioSizes& sizes) {
    return StoredCount(file, "GameArmy") <= static_cast<size_t>(sizes.Armies) + 1 &&
           StoredCount(file, "GameGarrison") <= static_cast<size_t>(sizes.Buildings) &&
           StoredCount(file, "GameBuilding") <= static_cast<size_t>(sizes.Buildings) + 1;
}

// False when a stored count runs past the scenario's definitions.
bool ReadTables(TDatFile& file, TLoadedTables& t) {
    bool present = false, unitsPresent = false, movePresent = false;
    const size_t armyRecords = StoredCount(file, "GameArmy");
    if (armyRecords > static_cast<size_t>(MapArmyDefs.Count) + 1)
        return false;
    std::vector<TMapArmy> field = ReadAll<TMapArmy>(file, "GameArmy", armyRecords, present);
    if (!ItemsKept(file, "GameArmyItems", field))
        return false;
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
    if (!ItemsKept(file, "GameGarrisonItems", garrisons))
        return false;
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

// The screens' check of the other scenario, in place of the running one: its chained events are listed
// for the check and the running game's list is put back after it (the campaign set-up lists them anew).
bool OtherScenarioPlayable() {
    std::vector<TIntArray> running = std::move(DependentEvents);
    BuildDependentEvents();
    const bool playable = SavedGameView.ScenarioPlayable();
    DependentEvents = std::move(running);
    return playable;
}

// A save of another scenario: that scenario is read while the running game's is set aside, the save's
// tables are read against it and the screens check that they can show it. Only when all of that has
// passed does the running game's map go and the other scenario take its place; a refusal puts the running
// scenario back, and nothing has changed.
bool ReadOtherScenario(TDatFile& file, const std::string& scenarioPath, TLoadedTables& tables) {
    TScenarioTablesHold running = TakeScenarioTables();
    const int32_t runningClass = running.Header.Title.empty() ? -1 : running.Header.MapSizeClass;
    if (!ReadScenarioMap(scenarioPath) || !ReadTables(file, tables) || !OtherScenarioPlayable()) {
        PutScenarioTables(std::move(running));
        return false;
    }
    MapSizeClassChanged = MapStoryHeader.MapSizeClass != runningClass;
    TScenarioTablesHold other = TakeScenarioTables();
    PutScenarioTables(std::move(running));
    // The map view releases the running game's armies and scene by the tables they were built from.
    SavedGameView.ClearMapArmies();
    SavedGameView.ClearMapScene();
    PutScenarioTables(std::move(other));
    AnnounceScenarioMap();
    SavedGameView.BuildMapScene();
    return true;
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
    // A cut or damaged container, a damaged directory or a time outside the campaign's range is refused
    // before anything changes.
    if (!ReadHead(file, head, pack) || !DirectoryChainsTheFile(file) || !file.EntriesIntact() ||
        !SectionsWhole(file) || !HeadValuesValid(head))
        return false;
    const std::string name = head.ScenarioName.Str();
    const bool otherScenario = LowerCaseText(name) != LastScenarioName;
    const std::string scenarioPath = ScenarioFolderOf(pack) + name + ".ToV";
    // The save must fit the scenario it names: the other scenario's sizes are read from its file first.
    TScenarioSizes sizes{MapArmyDefs.Count, MapBuildings.Count};
    if (otherScenario && !ReadScenarioSizes(scenarioPath, sizes.Armies, sizes.Buildings))
        return false;
    if (!CountsFit(file, sizes))
        return false;
    TLoadedTables tables;
    if (otherScenario) {
        if (!ReadOtherScenario(file, scenarioPath, tables))
            return false;
    } else {
        if (!ReadTables(file, tables))
            return false;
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
    InitPathGrid();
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
