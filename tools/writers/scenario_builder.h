// Writes scenario files (".ToV" GBDF containers) from records held in code, for the scenario tests, the
// fuzz corpus and the sample scenario generator. Any section can be left out, given another stored
// record size or replaced by raw bytes; texts are written 8-bit, wide, or both.
#pragma once

#include "game/campaign/scenario_records.h"
#include "game/core/personage.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ScenarioBuilder {
public:
    struct Choice {
        TSelect Select;
        std::vector<TEventResult> Results;
    };
    struct Event {
        TStoryEventStart Start;
        std::vector<TEventCondition> Conditions;
        std::vector<Choice> Choices;
    };
    enum class TextKind {
        Plain, // 8-bit texts in the plain sections
        Wide,  // wide texts in the "Wide" twins, the plain sections written as markers
    };

    explicit ScenarioBuilder(int32_t mapSize = 256);

    // The map size N and a flat landscape of (N + 1) x (N + 1) points, row by row.
    void SetMapSize(int32_t n);
    TLandscapeVertex& Vertex(int32_t row, int32_t column);

    TMapStory Header;
    TMapInitData Init;
    std::vector<std::vector<int32_t>> Groups; // G + 1 rows of G + 1 values
    std::vector<TLandscapeVertex> Landscape;
    std::vector<TMapTree> Trees;
    std::vector<TMapBuilding> Buildings;
    std::vector<TMapObject> Objects;
    std::vector<TMapArmyDef> Armies;
    std::vector<TMapPoint> Points;
    std::vector<Event> Events;
    std::vector<TMapSound> Sounds;
    std::vector<std::string> Variables;
    std::vector<TPersonage> Npcs;
    std::vector<std::string> NpcBonusLines; // one per NPC (missing lines are empty)
    bool WriteImage = false;

    // The counts inside the event and choice records are set from the vectors unless this is false.
    bool AutoCounts = true;

    // Texts, each list in the order the reader takes them.
    TextKind Texts = TextKind::Plain;
    std::vector<std::u16string> Names; // title, description, group names, campaign title, next names
    std::vector<std::u16string> BuildingTexts;
    std::vector<std::u16string> PointTexts;
    std::vector<std::u16string> ArmyTexts;
    std::vector<std::u16string> EventTexts;
    std::vector<std::u16string> NpcTexts;

    // Sections left out, stored record sizes other than the records' own, raw sections added last.
    std::set<std::string> Omit;
    std::map<std::string, uint32_t> RecordSizes;
    std::map<std::string, std::vector<uint8_t>> RawSections;

    // Writes the file; level 0 stores plain blocks (for fuzzing), 1..9 bzip2 blocks. False when the file
    // could not be written.
    bool Write(const std::string& path, int level = 1) const;
};

// A zeroed personage record with a base type, an id and a name.
TPersonage MakeNpcRecord(int32_t baseType, int32_t uid, const std::string& name);
