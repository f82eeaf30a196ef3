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

int32_t landscapeStride = LandscapeRow;
std::unique_ptr<TLandscapeVertex[]> landscape;

size_t LandscapePoints() {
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
    TitleSlot = DescriptionSlot = GroupsSlot = GroupNamesSlot = CampaignTitleSlot = 0;
    for (int i = 0; i < 3; ++i)
        NextScenarioNameSlots[i] = 0;
}

void TMapStoryHeader::Clear() {
    Record() = TMapStory{};
    ClearLists();
}

TLandscapeVertex* LandscapeVertices() {
    if (!landscape)
        landscape = std::make_unique<TLandscapeVertex[]>(LandscapePoints());
    return landscape.get();
}

int32_t LandscapeStride() {
    return landscapeStride;
}

void SizeLandscape(int32_t n) {
    const int32_t row = std::clamp(n, 1, MaxMapSize) + 1;
    if (row == landscapeStride)
        return;
    std::unique_ptr<TLandscapeVertex[]> old = std::move(landscape);
    const int32_t oldRow = landscapeStride;
    landscapeStride = row;
    landscape = std::make_unique<TLandscapeVertex[]>(LandscapePoints());
    if (!old)
        return;
    const int32_t kept = std::min(row, oldRow);
    for (int32_t r = 0; r < kept; ++r)
        std::memcpy(static_cast<void*>(&landscape[static_cast<size_t>(r) * static_cast<size_t>(row)]),
                    &old[static_cast<size_t>(r) * static_cast<size_t>(oldRow)],
                    static_cast<size_t>(kept) * sizeof(TLandscapeVertex));
}

TLandscapeVertex& LandscapeAt(int32_t row, int32_t column) {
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
    for (int32_t i = 1; i <= MaxNpcUnits; ++i) {
        UnitTypes[-i] = TPersonage{};
        UnitTypeNames[-i] = TNamesLang{};
    }
    MapNpcUnitCount = 0;
    MinTerrainHeight = 0;
    MaxTerrainHeight = 0;
}

void ResetScenarioModule() {
    ClearScenarioTables();
    ScenarioListHeader.Clear();
    LastScenarioName.clear();
    ScenarioPackFolder.clear();
    ScenarioChanged = false;
    MapSizeClassChanged = false;
    ScenarioArmyCount = 0;
}
