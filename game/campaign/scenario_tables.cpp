/*
 * Holds the global tables of the loaded scenario and moves them as one set: clear, take out, put
 * back. TakeScenarioTables moves the globals into a hold and then clears them, and
 * PutScenarioTables clears first and moves a hold back in, so both lean on ClearScenarioTables for
 * a known empty state. The landscape is private here: a pointer and its row length that must
 * change together, with the memory allocated at first use. NPC records live in the shared unit
 * tables at negative indexes and are copied, not moved.
 */
#include "game/campaign/scenario_tables.h"

#include "game/core/unit_types.h"

#include <algorithm>
#include <cstring>
#include <memory>

TMapStoryHeader MapStoryHeader;
TMapStoryHeader ScenarioListHeader;
TMapInitData MapInitData;
std::vector<uint8_t> MapStoryImage;

TScenarioTable<TMapTree, 65535> MapTrees;
TScenarioTable<TMapBuilding, 1500> MapBuildings;
TScenarioTable<TTextInfo, 1500> MapBuildingTexts;
TScenarioTable<TMapObject, 3000> MapObjects;
TScenarioTable<TMapArmyDef, 250> MapArmyDefs;
TScenarioTable<TTextInfo, 250> MapArmyTexts;
TScenarioTable<TMapPoint, 250> MapPoints;
TScenarioTable<std::string, 250> MapPointTexts;

int32_t StoryEventCount = 0;
std::vector<TStoryEvent> StoryEventStarts;
std::vector<TStoryEventText> StoryEventTexts;
std::vector<TStoryEventCalkData> StoryEventCalkData;

int32_t EventVariableCount = 0;
std::vector<std::u16string> EventVariableNames;
std::vector<int32_t> EventVariables;

std::vector<TMapSound> MapSounds;
int32_t MapNpcUnitCount = 0;

std::string LastScenarioName;
std::string ScenarioPackFolder;
bool ScenarioChanged = false;
bool MapSizeClassChanged = false;
float MinTerrainHeight = 0;
float MaxTerrainHeight = 0;
int32_t ScenarioArmyCount = 0;

namespace {

// Points per row of the grid and also its number of rows. It is valid even while the pointer below
// is null, because it sets the size of the next allocation.
int32_t landscapeStride = LandscapeRow;
std::unique_ptr<TLandscapeVertex[]> landscape;

size_t LandscapePoints() {
    // Each factor is widened before the multiplication. The default row of 1025 gives 1025 * 1025
    // = 1050625 points.
    return static_cast<size_t>(landscapeStride) * static_cast<size_t>(landscapeStride);
}

} // namespace

void TMapStoryHeader::ClearLists() {
    Title.clear();
    Description.clear();
    CampaignTitle.clear();
    Groups.clear();
    GroupNames.clear();
    for (std::string& n : NextScenarioNames)
        n.clear();
    // The slots are zeroed with the lists, so the record does not refer to texts that are gone.
    // Other fields of the record, such as GroupCount, stay as they are.
    TitleSlot = DescriptionSlot = GroupsSlot = GroupNamesSlot = CampaignTitleSlot = 0;
    for (int i = 0; i < 3; ++i)
        NextScenarioNameSlots[i] = 0;
}

void TMapStoryHeader::Clear() {
    // Assigns only the base record part. The strings and vectors of the derived header survive
    // this line, which is why ClearLists follows.
    Record() = TMapStory{};
    ClearLists();
}

TLandscapeVertex* LandscapeVertices() {
    // Allocated on demand at the current stride; make_unique with an array value-initializes it,
    // so unread points are zero. The pointer stays good until the grid is resized to another row
    // length, cleared, taken or put.
    if (!landscape)
        landscape = std::make_unique<TLandscapeVertex[]>(LandscapePoints());
    return landscape.get();
}

int32_t LandscapeStride() {
    return landscapeStride;
}

void SizeLandscape(int32_t n) {
    // A map of N cells has N + 1 points per side: 256 gives 257, while 0 is raised to 1 and gives
    // 2, and 5000 is cut to 1024 and gives 1025.
    const int32_t row = std::clamp(n, 1, MaxMapSize) + 1;
    // An equal row length keeps the grid and its contents, and allocates nothing if there was no
    // grid yet.
    if (row == landscapeStride)
        return;
    std::unique_ptr<TLandscapeVertex[]> old = std::move(landscape);
    const int32_t oldRow = landscapeStride;
    landscapeStride = row;
    landscape = std::make_unique<TLandscapeVertex[]>(LandscapePoints());
    if (!old)
        return;
    // Rows start at different offsets in the two grids, so each is copied by itself. Going from
    // 257 to 513 points, old row 1 starts at index 257 and new row 1 at 513; 257 points of each of
    // 257 rows are kept and the rest stays zero.
    const int32_t kept = std::min(row, oldRow);
    for (int32_t r = 0; r < kept; ++r)
        std::memcpy(static_cast<void*>(&landscape[static_cast<size_t>(r) * static_cast<size_t>(row)]),
                    &old[static_cast<size_t>(r) * static_cast<size_t>(oldRow)],
                    static_cast<size_t>(kept) * sizeof(TLandscapeVertex));
}

TLandscapeVertex& LandscapeAt(int32_t row, int32_t column) {
    // Checked before LandscapeVertices is called, so a bad index throws without allocating the
    // grid.
    if (row < 0 || row >= landscapeStride || column < 0 || column >= landscapeStride)
        throw CampaignError("landscape point " + std::to_string(row) + ", " + std::to_string(column) +
                            " outside the grid");
    return LandscapeVertices()[static_cast<size_t>(row) * static_cast<size_t>(landscapeStride) +
                               static_cast<size_t>(column)];
}

void ClearScenarioTables() {
    MapStoryHeader.Clear();
    MapInitData = TMapInitData{};
    MapStoryImage.clear();
    // The landscape is given back: the next scenario's read sizes it for its own N.
    landscape.reset();
    // Reset together with the pointer; otherwise the next first use would allocate at the size of
    // the former scenario.
    landscapeStride = LandscapeRow;
    MapTrees.Clear();
    MapBuildings.Clear();
    MapBuildingTexts.Clear();
    MapObjects.Clear();
    MapArmyDefs.Clear();
    MapArmyTexts.Clear();
    MapPoints.Clear();
    MapPointTexts.Clear();
    StoryEventCount = 0;
    StoryEventStarts.clear();
    StoryEventTexts.clear();
    StoryEventCalkData.clear();
    EventVariableCount = 0;
    EventVariableNames.clear();
    EventVariables.clear();
    MapSounds.clear();
    // NPC number i sits at index -i of both unit tables. All MaxNpcUnits places are reset,
    // whatever MapNpcUnitCount says, and other indexes are not touched.
    for (int32_t i = 1; i <= MaxNpcUnits; ++i) {
        UnitTypes[-i] = TPersonage{};
        UnitTypeNames[-i] = TNamesLang{};
    }
    MapNpcUnitCount = 0;
    MinTerrainHeight = 0;
    MaxTerrainHeight = 0;
}

TScenarioTablesHold TakeScenarioTables() {
    TScenarioTablesHold h;
    h.Header = std::move(MapStoryHeader);
    h.Init = MapInitData;
    h.Image = std::move(MapStoryImage);
    h.Landscape = std::move(landscape);
    // The stride travels with the grid, since the points cannot be addressed without it.
    h.LandscapeStride = landscapeStride;
    h.Trees = std::move(MapTrees);
    h.Buildings = std::move(MapBuildings);
    h.BuildingTexts = std::move(MapBuildingTexts);
    h.Objects = std::move(MapObjects);
    h.ArmyDefs = std::move(MapArmyDefs);
    h.ArmyTexts = std::move(MapArmyTexts);
    h.Points = std::move(MapPoints);
    h.PointTexts = std::move(MapPointTexts);
    h.EventCount = StoryEventCount;
    h.EventStarts = std::move(StoryEventStarts);
    h.EventTexts = std::move(StoryEventTexts);
    h.EventCalkData = std::move(StoryEventCalkData);
    h.VariableCount = EventVariableCount;
    h.VariableNames = std::move(EventVariableNames);
    h.Variables = std::move(EventVariables);
    h.Sounds = std::move(MapSounds);
    // Stored in order from -1 downwards, so element 0 of the hold is unit -1 and element 4 is unit
    // -5.
    for (int32_t i = 1; i <= MaxNpcUnits; ++i) {
        h.Npcs.push_back(UnitTypes[-i]);
        h.NpcNames.push_back(UnitTypeNames[-i]);
    }
    h.NpcCount = MapNpcUnitCount;
    // Copied rather than moved, because the clear below leaves names and flags alone and the
    // globals are to keep them.
    h.ScenarioName = LastScenarioName;
    h.PackFolder = ScenarioPackFolder;
    h.Changed = ScenarioChanged;
    h.SizeClassChanged = MapSizeClassChanged;
    h.MinHeight = MinTerrainHeight;
    h.MaxHeight = MaxTerrainHeight;
    // Needed after the moves: a moved-from table still has its old Count although its records are
    // gone, and an index up to that Count would pass the range check.
    ClearScenarioTables();
    return h;
}

void PutScenarioTables(TScenarioTablesHold&& h) {
    // Clearing first also empties NPC places that the hold does not fill.
    ClearScenarioTables();
    MapStoryHeader = std::move(h.Header);
    MapInitData = h.Init;
    MapStoryImage = std::move(h.Image);
    landscape = std::move(h.Landscape);
    landscapeStride = h.LandscapeStride;
    MapTrees = std::move(h.Trees);
    MapBuildings = std::move(h.Buildings);
    MapBuildingTexts = std::move(h.BuildingTexts);
    MapObjects = std::move(h.Objects);
    MapArmyDefs = std::move(h.ArmyDefs);
    MapArmyTexts = std::move(h.ArmyTexts);
    MapPoints = std::move(h.Points);
    MapPointTexts = std::move(h.PointTexts);
    StoryEventCount = h.EventCount;
    StoryEventStarts = std::move(h.EventStarts);
    StoryEventTexts = std::move(h.EventTexts);
    StoryEventCalkData = std::move(h.EventCalkData);
    EventVariableCount = h.VariableCount;
    EventVariableNames = std::move(h.VariableNames);
    EventVariables = std::move(h.Variables);
    MapSounds = std::move(h.Sounds);
    // The size test lets a default-constructed hold, with no NPC records, pass through. NpcNames
    // must be as long as Npcs, as only the latter is tested.
    for (int32_t i = 1; i <= MaxNpcUnits && static_cast<size_t>(i) <= h.Npcs.size(); ++i) {
        UnitTypes[-i] = h.Npcs[static_cast<size_t>(i) - 1];
        UnitTypeNames[-i] = h.NpcNames[static_cast<size_t>(i) - 1];
    }
    MapNpcUnitCount = h.NpcCount;
    LastScenarioName = std::move(h.ScenarioName);
    ScenarioPackFolder = std::move(h.PackFolder);
    ScenarioChanged = h.Changed;
    MapSizeClassChanged = h.SizeClassChanged;
    MinTerrainHeight = h.MinHeight;
    MaxTerrainHeight = h.MaxHeight;
}

void ResetScenarioModule() {
    // Covers the tables and the landscape; the lines below reset what it leaves alone, namely the
    // list header, the names, the flags and the army count.
    ClearScenarioTables();
    ScenarioListHeader.Clear();
    LastScenarioName.clear();
    ScenarioPackFolder.clear();
    ScenarioChanged = false;
    MapSizeClassChanged = false;
    ScenarioArmyCount = 0;
}
