/*
 * Reads scenario containers into the global campaign tables at three depths: the header for a
 * list, just the army and building counts, or the whole map. The full load empties the tables,
 * reads the sections in a fixed order, then the separate scenario texts, and finally normalises
 * the result. Sections are read through cursors kept in the container's directory, so repeated
 * reads of one section must follow its stored order. Bad data raises Refused, which the public
 * functions catch and turn into false; a failed full load also empties the tables again. The map
 * scene is told about new tables only after a successful load.
 */
#include "game/campaign/scenario_file.h"

#include "engine/file_utils.h"
#include "engine/text.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/scenario_internal.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"

#include <cstring>
#include <numbers>

using namespace scenario;

namespace scenario {

SectionInfo Section(TDatFile& file, std::string_view name) {
    SectionInfo info;
    if (!file.SelectEntry(name))
        return info;
    TDatEntry& entry = file.Directory[static_cast<size_t>(file.Selected)];
    info.Present = true;
    info.RecordSize = entry.RecordSize;
    info.Count = entry.RecordCount;
    if (info.Count == 0)
        return info;
    // The last record must be there whole: read one byte of it from its record number (index 0 reads
    // at the cursor, which is put at the start for that case), then put the cursor back.
    uint32_t cursor = entry.Cursor;
    uint8_t probe = 0;
    // Records of size zero with a count above zero are refused as well. For 5 records the probe
    // reads one byte of record number 4.
    bool whole = info.RecordSize > 0;
    if (whole) {
        if (info.Count == 1)
            entry.Cursor = 0;
        whole = file.ReadRecords(name, &probe, static_cast<int32_t>(info.Count - 1), 1, 1) == 1 &&
                info.Count - 1 <= static_cast<uint32_t>(INT32_MAX);
    }
    file.Directory[static_cast<size_t>(file.Selected)].Cursor = cursor;
    if (!whole)
        Refuse("section " + std::string(name) + " is shorter than its record count");
    return info;
}

// Each call takes the next text, so callers must ask in the stored order. For a wide source
// "MapNames" is read from "MapNamesWide".
std::u16string TextSource::Next(std::string_view plainSection) {
    if (wide_)
        return file_.ReadWide(std::string(plainSection) + "Wide");
    return NarrowToWide(file_.ReadString(plainSection));
}

} // namespace scenario

namespace {

// Reads count records of the table's size from the section's cursor: stored records of another size
// give their first bytes and leave the rest of each slot as it was (zero).
template <class T> void ReadTable(TDatFile& file, std::string_view name, T* destination, uint32_t count) {
    if (count > 0)
        file.ReadRecords(name, destination, 0, static_cast<int32_t>(count), sizeof(T));
}

template <class Table> void ReadMapTable(TDatFile& file, std::string_view name, Table& table) {
    SectionInfo info = Section(file, name);
    // Checked before Reset, so a count from the file can neither outgrow the table nor overflow
    // the conversion to int32_t.
    if (info.Count > static_cast<uint32_t>(Table::Capacity))
        Refuse(std::string(name) + " holds more records than the table's capacity");
    table.Reset(info.Present ? static_cast<int32_t>(info.Count) : 0);
    ReadTable(file, name, table.First(), static_cast<uint32_t>(table.Count));
}

// The groups matrix: G + 1 rows of G + 1 values, row 0 first, each read as one stored record.
void ReadGroups(TDatFile& file, TMapStoryHeader& header) {
    const int32_t g = header.GroupCount;
    if (g <= 0)
        return;
    // Groups count from 1 and index 0 has a row and column too: 3 groups give 4 rows of 4 values,
    // read as records of 16 bytes.
    header.Groups.assign(static_cast<size_t>(g) + 1, std::vector<int32_t>(static_cast<size_t>(g) + 1, 0));
    for (std::vector<int32_t>& row : header.Groups)
        file.ReadRecords("MapGroup", row.data(), 0, 1, static_cast<int32_t>(row.size() * sizeof(int32_t)));
    // Only sized here. ReadScenarioHeader reads one text per element, so this size decides how
    // many names are taken from MapNames.
    header.GroupNames.assign(static_cast<size_t>(g) + 1, std::string());
}

// A hero class whose hero entry names no unit type cannot be played.
void ApplyHeroClassAvailability(TMapStory& header) {
    // Only switches classes off; one that the file already marks as unavailable stays that way.
    for (int c = 0; c < HeroClassCount; ++c)
        if (header.HeroClassSetup[c].Units[0].UnitType == 0)
            header.HeroClassAvailable[c] = 0;
}

// Reads the header record; false when the stored record is larger than ours.
bool ReadHeaderRecord(TDatFile& file, TMapStoryHeader& header) {
    SectionInfo info = Section(file, "MapStory");
    // A smaller stored record is accepted, and the fields beyond its end keep what they held
    // before.
    if (info.RecordSize > sizeof(TMapStory))
        return false;
    file.ReadRecords("MapStory", &header.Record(), 0, 1, sizeof(TMapStory));
    // The lists are not part of the stored record. ReadGroups returns early when there are no
    // groups, so without this the groups of the previous scenario would remain.
    header.ClearLists();
    return true;
}

void ReadLandscape(TDatFile& file) {
    const int32_t n = MapInitData.MapSize;
    // Must come before the grid is sized, since memory grows with the square: size 1024 already
    // means 1025 * 1025 = 1050625 points.
    if (n < MinMapSize || n > MaxMapSize)
        Refuse("map size " + std::to_string(n) + " outside 256..1024");
    // The grid holds the map's (N + 1) x (N + 1) points, rows N + 1 points apart, also when the file
    // has no landscape (all zero then).
    SizeLandscape(n);
    SectionInfo info = Section(file, "MapLandscape");
    if (!info.Present)
        return;
    TLandscapeVertex* grid = LandscapeVertices();
    const int32_t points = n + 1;
    // Matching record sizes allow the whole grid to be read in one call.
    if (info.RecordSize == sizeof(TLandscapeVertex)) {
        file.ReadRecords("MapLandscape", grid, 0, points * points, sizeof(TLandscapeVertex));
        return;
    }
    // Row by row; the grid is already zero for stored points of another size.
    for (int32_t r = 0; r < points; ++r)
        file.ReadRecords("MapLandscape", &LandscapeAt(r, 0), 0, points, sizeof(TLandscapeVertex));
}

// A negative yaw gets one turn added.
template <class Table> void RaiseNegativeYaws(Table& table) {
    // One turn only: -0.5 becomes about 5.783, while a yaw below minus one full turn stays
    // negative. The sum is made in long double and rounded to float once.
    for (int32_t i = 1; i <= table.Count; ++i)
        if (table[i].Yaw < 0)
            table[i].Yaw = static_cast<float>(table[i].Yaw + 2 * std::numbers::pi_v<long double>);
}

void ReadMapContents(TDatFile& file) {
    ReadMapTable(file, "MapTree", MapTrees);
    ReadMapTable(file, "MapBuilding", MapBuildings);
    RaiseNegativeYaws(MapBuildings);
    ReadMapTable(file, "MapObject", MapObjects);
    RaiseNegativeYaws(MapObjects);
    ReadMapTable(file, "MapArmy", MapArmyDefs);
    ReadMapTable(file, "MapPoint", MapPoints);
    // The text tables get the same counts as the records, so that a text and its record share an
    // index; the texts themselves are read later.
    MapBuildingTexts.Reset(MapBuildings.Count);
    MapArmyTexts.Reset(MapArmyDefs.Count);
    MapPointTexts.Reset(MapPoints.Count);
}

// Checks that count more records are left in a story sub-section and takes them.
void TakeRecords(int64_t& left, int32_t count, const char* what) {
    if (count < 0 || count > left)
        Refuse(std::string(what) + " count " + std::to_string(count) + " negative or past its section");
    left -= count;
}

void ReadStoryEvents(TDatFile& file) {
    SectionInfo events = Section(file, "MapStoryEvent");
    if (!events.Present)
        return;
    // Events are numbered from 1 up to and including the count, so the limit keeps the loop
    // counters below from overflowing.
    if (events.Count > static_cast<uint32_t>(INT32_MAX - 1))
        Refuse("too many story events");
    StoryEventCount = static_cast<int32_t>(events.Count);
    StoryEventStarts.assign(static_cast<size_t>(StoryEventCount) + 1, TStoryEvent{});
    // Only the TStoryEventStart part of an event is stored in this section; its condition and
    // choice lists are filled from the other sections below.
    for (int32_t i = 1; i <= StoryEventCount; ++i)
        file.ReadRecords("MapStoryEvent", static_cast<TStoryEventStart*>(&StoryEventStarts[i]), 0, 1,
                         sizeof(TStoryEventStart));
    // An absent section leaves zero here, so an event that claims records from it is refused.
    int64_t conditionsLeft = Section(file, "MapStoryRequire").Count;
    int64_t choicesLeft = Section(file, "MapStorySelect").Count;
    int64_t resultsLeft = Section(file, "MapStoryResult").Count;
    // Conditions, choices and results lie in three flat sections without event numbers. Walking
    // events, and choices within them, in order is what gives each record to its owner.
    for (int32_t i = 1; i <= StoryEventCount; ++i) {
        TStoryEvent& e = StoryEventStarts[static_cast<size_t>(i)];
        TakeRecords(conditionsLeft, e.ConditionCount, "condition");
        e.Conditions.assign(static_cast<size_t>(e.ConditionCount), TEventCondition{});
        ReadTable(file, "MapStoryRequire", e.Conditions.data(), static_cast<uint32_t>(e.ConditionCount));
        TakeRecords(choicesLeft, e.ChoiceCount, "choice");
        e.Choices.assign(static_cast<size_t>(e.ChoiceCount), TStoryChoice{});
        for (TStoryChoice& c : e.Choices)
            file.ReadRecords("MapStorySelect", static_cast<TSelect*>(&c), 0, 1, sizeof(TSelect));
        for (TStoryChoice& c : e.Choices) {
            TakeRecords(resultsLeft, c.ResultCount, "result");
            c.Results.assign(static_cast<size_t>(c.ResultCount), TEventResult{});
            ReadTable(file, "MapStoryResult", c.Results.data(), static_cast<uint32_t>(c.ResultCount));
        }
    }
}

// Distance conditions that compare (Less .. NotEqual) or ask for the building (Inside) get calculation
// slots; those testing the same army (V8) share one.
void BuildCalculationSlots() {
    StoryEventCalkData.assign(static_cast<size_t>(StoryEventCount) + 1, TStoryEventCalkData{});
    for (int32_t i = 1; i <= StoryEventCount; ++i) {
        const TStoryEvent& e = StoryEventStarts[static_cast<size_t>(i)];
        TStoryEventCalkData& calk = StoryEventCalkData[static_cast<size_t>(i)];
        // Slot 0 means that the condition needs no calculation; real slots count from 1.
        calk.Slots.assign(e.Conditions.size(), 0);
        for (size_t j = 0; j < e.Conditions.size(); ++j) {
            const TEventCondition& c = e.Conditions[j];
            const uint8_t cmp = c.B4;
            const auto test = static_cast<TCompareCode>(cmp);
            if (ConditionKind(c) != TEventConditionKind::Distance || cmp >= 128 ||
                !(test <= TCompareCode::NotEqual || test == TCompareCode::Inside))
                continue;
            int32_t slot = 0;
            // Looks only at earlier conditions of the same event, so slots are never shared
            // between events.
            for (size_t k = 0; k < j && slot == 0; ++k)
                if (calk.Slots[k] != 0 && e.Conditions[k].V8 == c.V8)
                    slot = calk.Slots[k];
            // Qualifying conditions with V8 of 5, 7 and 5 get slots 1, 2 and 1, and SlotCount ends
            // at 2.
            calk.Slots[j] = slot != 0 ? slot : ++calk.SlotCount;
        }
    }
}

void ReadSoundsAndVariables(TDatFile& file) {
    SectionInfo sounds = Section(file, "MapSounds");
    if (sounds.Present && sounds.Count > 0) {
        MapSounds.assign(sounds.Count, TMapSound{});
        ReadTable(file, "MapSounds", MapSounds.data(), sounds.Count);
    }
    SectionInfo vars = Section(file, "MapStoryEventVar");
    if (!vars.Present)
        return;
    // Element 0 is an empty placeholder, so names are found by 1-based variable number.
    EventVariableNames.assign(1, std::u16string());
    TDatEntry& entry = file.Directory[static_cast<size_t>(file.Selected)];
    // The section is read as one run of bytes whatever its record size; 64 bits keep the product
    // from overflowing.
    const uint64_t length = static_cast<uint64_t>(entry.RecordSize) * entry.RecordCount;
    // Every name takes at least one byte: stop when the cursor does not move (the data ended early).
    while (file.SelectEntry("MapStoryEventVar")) {
        TDatEntry& e = file.Directory[static_cast<size_t>(file.Selected)];
        const uint32_t before = e.Cursor;
        if (before >= length)
            break;
        std::string name = file.ReadString("MapStoryEventVar");
        if (file.Directory[static_cast<size_t>(file.Selected)].Cursor == before)
            break;
        ++EventVariableCount;
        EventVariableNames.push_back(NarrowToWide(name));
    }
}

// Everything after the header checks, in the file's order.
void LoadSections(TDatFile& file, int32_t previousClass) {
    if (!ReadHeaderRecord(file, MapStoryHeader))
        Refuse("header record larger than 832 bytes");
    // The picture is a single record kept as raw bytes, so its length is the record size and
    // further records are ignored.
    if (SectionInfo image = Section(file, "MapStoryImage"); image.Present && image.Count > 0) {
        MapStoryImage.assign(image.RecordSize, 0);
        file.ReadRecords("MapStoryImage", MapStoryImage.data(), 0, 1, static_cast<int32_t>(image.RecordSize));
    }
    // previousClass is -1 when no scenario was loaded before, which makes an ordinary size class
    // count as changed.
    MapSizeClassChanged = MapStoryHeader.MapSizeClass != previousClass;
    ApplyHeroClassAvailability(MapStoryHeader);
    ReadGroups(file, MapStoryHeader);
    // The result is not used; the call is made for its check, which refuses a section shorter than
    // its count.
    Section(file, "MapInit");
    file.ReadRecords("MapInit", &MapInitData, 0, 1, sizeof(TMapInitData));
    ReadLandscape(file);
    ReadMapContents(file);
    ReadStoryEvents(file);
    BuildCalculationSlots();
    ReadSoundsAndVariables(file);
    ReadNpcPersonages(file);
    bool wide = false;
    // Whether the file has wide texts is settled here and passed on to ReadRecordTexts, so these
    // two calls cannot be swapped.
    ReadHeaderTexts(file, wide);
    ReadRecordTexts(file, wide);
}

// Emptying LastScenarioName also means that the next successful load of a named scenario counts as
// changed, even if it is the same one as before.
void FailLoad() {
    ClearScenarioTables();
    LastScenarioName.clear();
    ScenarioPackFolder.clear();
    ScenarioChanged = false;
}

} // namespace

// Fills ScenarioListHeader and not MapStoryHeader, so browsing a list does not replace the header
// of the loaded map. On failure the list header is left cleared.
bool ReadScenarioHeader(std::string_view path) {
    ScenarioListHeader.ClearLists();
    TDatFile file;
    file.Init();
    if (!file.Open(path)) {
        ScenarioListHeader.Clear();
        return false;
    }
    bool ok = false;
    try {
        ok = ReadHeaderRecord(file, ScenarioListHeader);
        if (ok) {
            ReadGroups(file, ScenarioListHeader);
            TMapStoryHeader& h = ScenarioListHeader;
            // MapNames is one sequence: title, description, group names from index 0, then the
            // campaign texts. Leaving out or adding a read would shift every text after it.
            h.Title = NarrowToWide(file.ReadString("MapNames"));
            h.Description = NarrowToWide(file.ReadString("MapNames"));
            for (std::string& name : h.GroupNames)
                name = file.ReadString("MapNames");
            if (h.IsCampaign) {
                h.CampaignTitle = NarrowToWide(file.ReadString("MapNames"));
                for (int i = 0; i < 3; ++i)
                    if (h.BranchEventRefs[i] > 0)
                        h.NextScenarioNames[i] = file.ReadString("MapNames");
            }
            ApplyHeroClassAvailability(h);
            SectionInfo armies = Section(file, "MapArmy");
            ScenarioArmyCount = static_cast<int32_t>(std::min<uint32_t>(armies.Count, INT32_MAX));
        } else if (CampaignView.InterfaceRunning()) {
            // The box appears only for a header record that is too large; a Refused error fails
            // without a message.
            CampaignView.ShowMessageBox(std::string(path) + "\n" + OldScenarioHeaderText, ScenarioBoxCaption);
        }
    } catch (const Refused&) {
        ok = false;
    }
    file.Done();
    if (!ok) {
        ScenarioListHeader.Clear();
        return false;
    }
    ReadScenarioTexts(CampaignView.FindLocalizedFile(path), true);
    return true;
}

// Reads counts without touching the loaded tables. If the file does not open or a section is
// refused, armies and buildings keep the caller's values; if only a limit is exceeded they are set
// although the result is false.
bool ReadScenarioSizes(std::string_view path, int32_t& armies, int32_t& buildings) {
    TDatFile file;
    file.Init();
    if (!file.Open(path)) {
        file.Done();
        return false;
    }
    bool ok = false;
    try {
        const SectionInfo header = Section(file, "MapStory");
        const SectionInfo armyTable = Section(file, "MapArmy");
        const SectionInfo buildingTable = Section(file, "MapBuilding");
        ok = header.RecordSize <= sizeof(TMapStory) &&
             armyTable.Count <= static_cast<uint32_t>(decltype(MapArmyDefs)::Capacity) &&
             buildingTable.Count <= static_cast<uint32_t>(decltype(MapBuildings)::Capacity);
        armies = static_cast<int32_t>(armyTable.Present ? armyTable.Count : 0);
        buildings = static_cast<int32_t>(buildingTable.Present ? buildingTable.Count : 0);
    } catch (const Refused&) {
        ok = false;
    }
    file.Done();
    return ok;
}

bool ReadScenarioMap(std::string_view path) {
    // The class and name have to be taken before ClearScenarioTables wipes the previous scenario.
    // An empty title counts as no previous scenario.
    const int32_t previousClass = MapStoryHeader.Title.empty() ? -1 : MapStoryHeader.MapSizeClass;
    const std::string previousName = LastScenarioName;
    // Lower case and without the folder, so the comparison below ignores both letter case and
    // location.
    const std::string name = LowerCaseText(ExtractBareName(path));
    ClearScenarioTables();
    TDatFile file;
    file.Init();
    if (!file.Open(path)) {
        file.Done();
        FailLoad();
        return false;
    }
    try {
        LoadSections(file, previousClass);
        file.Done();
        // Runs once the container is closed but before NormaliseScenario, which therefore works on
        // the final texts. A refusal in either still undoes the whole load.
        ReadScenarioTexts(CampaignView.FindLocalizedFile(path), false);
        NormaliseScenario();
    } catch (const Refused&) {
        file.Done();
        FailLoad();
        return false;
    }
    // These globals are set only after everything has succeeded; each failure path goes through
    // FailLoad instead.
    ScenarioChanged = name != previousName;
    LastScenarioName = name;
    ScenarioPackFolder = ExtractFolderPart(path);
    return true;
}

// Takes the counts from the tables as they are now, so it belongs after a successful
// ReadScenarioMap.
void AnnounceScenarioMap() {
    CampaignView.ResizeMapSceneObjectLists(
        {MapTrees.Count, MapBuildings.Count, MapObjects.Count, MapArmyDefs.Count, MapPoints.Count});
    CampaignView.LogSessionStart();
}

// On failure the tables are already empty, but the scene lists are not resized and no session
// start is logged.
bool LoadScenarioMap(std::string_view path) {
    if (!ReadScenarioMap(path))
        return false;
    AnnounceScenarioMap();
    return true;
}
