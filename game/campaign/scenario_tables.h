// The static scenario tables that the scenario reader fills and the rest of the campaign reads: the
// header with its lists and texts, the landscape grid, the map contents, the story events and the texts.
// They are written only while a scenario loads.
#pragma once

#include "game/campaign/scenario_records.h"
#include "game/core/unit_types.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A fault of the campaign module (a table index out of range).
struct CampaignError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fixed table of the scenario: records 1..Count of at most Capacity; element 0 is not used.
template <class T, int32_t Cap> class TScenarioTable {
public:
    static constexpr int32_t Capacity = Cap;
    int32_t Count = 0;

    T& operator[](int32_t i) { return records_[Checked(i)]; }
    const T& operator[](int32_t i) const { return records_[Checked(i)]; }
    // Count records, all zero (default) values; Count is clamped to 0..Capacity.
    void Reset(int32_t count) {
        Count = count < 0 ? 0 : (count > Cap ? Cap : count);
        records_.assign(static_cast<size_t>(Count) + 1, T{});
    }
    void Clear() { Reset(0); }
    // Record 1, for block reads.
    T* First() { return records_.size() > 1 ? &records_[1] : nullptr; }

private:
    size_t Checked(int32_t i) const {
        if (i < 1 || i > Count)
            throw CampaignError("scenario table index " + std::to_string(i) + " outside 1.." +
                                std::to_string(Count));
        return static_cast<size_t>(i);
    }
    std::vector<T> records_{T{}};
};

// Title, text and subtitle of a building or an army definition.
struct TTextInfo {
    std::u16string Title;
    std::u16string Text;
    std::u16string Subtitle;
};

// The header with the lists and texts that the file stores beside it.
struct TMapStoryHeader : TMapStory {
    std::u16string Title;
    std::u16string Description;
    std::u16string CampaignTitle;
    std::vector<std::vector<int32_t>> Groups; // [0..G][0..G] when G is above 0
    std::vector<std::string> GroupNames;      // 0..G
    std::string NextScenarioNames[3];

    TMapStory& Record() { return *this; }
    const TMapStory& Record() const { return *this; }
    // Empties the lists and texts and zeroes their slots in the record.
    void ClearLists();
    void Clear();
};

struct TStoryChoice : TSelect {
    std::vector<TEventResult> Results;
};
struct TStoryEvent : TStoryEventStart {
    std::vector<TEventCondition> Conditions;
    std::vector<TStoryChoice> Choices;
};
struct TStoryEventText {
    std::u16string Title;
    std::u16string Text;
    std::vector<std::u16string> ChoiceLabels;
    std::vector<std::u16string> OutcomeTexts;
    std::vector<std::u16string> JournalTexts;
};
// The calculation slots of one event: the slot count and one slot number per condition (0 none).
struct TStoryEventCalkData {
    int32_t SlotCount = 0;
    std::vector<int32_t> Slots;
};

inline constexpr int32_t LandscapeRow = 1025;
inline constexpr int32_t MaxMapSize = 1024;
inline constexpr int32_t MinMapSize = 256;
inline constexpr int32_t MaxNpcUnits = 255;

extern TMapStoryHeader MapStoryHeader;
extern TMapStoryHeader ScenarioListHeader;
extern TMapInitData MapInitData;
extern std::vector<uint8_t> MapStoryImage;

// The landscape grid: LandscapeStride() x LandscapeStride() points, rows LandscapeStride() points
// apart (N + 1 for the scenario's N once read, LandscapeRow before and after ClearScenarioTables); zero
// where nothing was read.
// LandscapeAt throws CampaignError outside the grid.
TLandscapeVertex& LandscapeAt(int32_t row, int32_t column);
TLandscapeVertex* LandscapeVertices();
int32_t LandscapeStride();
// The grid for a map of N (clamped to 1..MaxMapSize): (N + 1) x (N + 1) points, those of the grid
// before that lie within it kept, the others zero.
void SizeLandscape(int32_t n);

extern TScenarioTable<TMapTree, 65535> MapTrees;
extern TScenarioTable<TMapBuilding, 1500> MapBuildings;
extern TScenarioTable<TTextInfo, 1500> MapBuildingTexts;
extern TScenarioTable<TMapObject, 3000> MapObjects;
extern TScenarioTable<TMapArmyDef, 250> MapArmyDefs;
extern TScenarioTable<TTextInfo, 250> MapArmyTexts;
extern TScenarioTable<TMapPoint, 250> MapPoints;
extern TScenarioTable<std::string, 250> MapPointTexts;

// Story events 1..StoryEventCount (element 0 not used).
extern int32_t StoryEventCount;
extern std::vector<TStoryEvent> StoryEventStarts;
extern std::vector<TStoryEventText> StoryEventTexts; // empty, or StoryEventCount + 1
extern std::vector<TStoryEventCalkData> StoryEventCalkData;

// Story variables 1..EventVariableCount (element 0 not used).
extern int32_t EventVariableCount;
extern std::vector<std::u16string> EventVariableNames;
extern std::vector<int32_t> EventVariables;

extern std::vector<TMapSound> MapSounds;
// The scenario's NPCs, UnitTypes -1..-MapNpcUnitCount.
extern int32_t MapNpcUnitCount;

// Lower-case bare name and folder (with its last backslash) of the scenario last loaded.
extern std::string LastScenarioName;
extern std::string ScenarioPackFolder;
extern bool ScenarioChanged;
extern bool MapSizeClassChanged;
extern float MinTerrainHeight;
extern float MaxTerrainHeight;
// Number of "MapArmy" records of the file whose header was read last.
extern int32_t ScenarioArmyCount;

// Everything LoadScenarioMap fills, held apart from the globals: a loaded game's scenario set aside
// while another one is read, to be put back when that load is refused.
struct TScenarioTablesHold {
    TMapStoryHeader Header;
    TMapInitData Init;
    std::vector<uint8_t> Image;
    std::unique_ptr<TLandscapeVertex[]> Landscape;
    int32_t LandscapeStride = LandscapeRow;
    TScenarioTable<TMapTree, 65535> Trees;
    TScenarioTable<TMapBuilding, 1500> Buildings;
    TScenarioTable<TTextInfo, 1500> BuildingTexts;
    TScenarioTable<TMapObject, 3000> Objects;
    TScenarioTable<TMapArmyDef, 250> ArmyDefs;
    TScenarioTable<TTextInfo, 250> ArmyTexts;
    TScenarioTable<TMapPoint, 250> Points;
    TScenarioTable<std::string, 250> PointTexts;
    int32_t EventCount = 0;
    std::vector<TStoryEvent> EventStarts;
    std::vector<TStoryEventText> EventTexts;
    std::vector<TStoryEventCalkData> EventCalkData;
    int32_t VariableCount = 0;
    std::vector<std::u16string> VariableNames;
    std::vector<int32_t> Variables;
    std::vector<TMapSound> Sounds;
    std::vector<TPersonage> Npcs;     // UnitTypes -1..-MaxNpcUnits
    std::vector<TNamesLang> NpcNames; // UnitTypeNames -1..-MaxNpcUnits
    int32_t NpcCount = 0;
    std::string ScenarioName, PackFolder;
    bool Changed = false, SizeClassChanged = false;
    float MinHeight = 0, MaxHeight = 0;
};
// Moves the scenario tables out of the globals, which are left as ClearScenarioTables leaves them (the
// names and flags kept).
TScenarioTablesHold TakeScenarioTables();
// Moves held tables back into the globals, replacing what they hold.
void PutScenarioTables(TScenarioTablesHold&& held);

// Empties every table that LoadScenarioMap fills (the NPC half of the unit types included); the landscape
// grid is zeroed.
void ClearScenarioTables();
// Everything back to the start state, the landscape grid freed.
void ResetScenarioModule();
