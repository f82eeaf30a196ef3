// The scenario's own personages (NPCs): whole personage records written into UnitTypes -1..-count.
#include "engine/text.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/scenario_internal.h"
#include "game/campaign/scenario_tables.h"

#include <cstring>

namespace scenario {

namespace {

// Byte offsets in the personage record.
constexpr size_t BaseTypeAt = 4;
constexpr size_t NameAt = 16;
constexpr size_t NameCapacity = 40;
constexpr size_t WideNameAt = 78;
constexpr size_t LevelUpAt = 321;
constexpr size_t BonusAt = 388;
constexpr size_t BonusAddAt = 396;
constexpr size_t WoundLimitAt = 560;
constexpr size_t MainActionAt = 632;
constexpr size_t ModelHandlesAt = 936; // ModelHandle, then ModelHandle2

int32_t ReadInt(const uint8_t* record, size_t at) {
    int32_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
void WriteInt(uint8_t* record, size_t at, int32_t v) {
    std::memcpy(record + at, &v, sizeof v);
}

// Takes eight words as Bonus 1..8 and eight more as BonusAdd 1..8.
void ApplyBonusLine(uint8_t* record, std::string line) {
    if (line.empty())
        return;
    line += ",";
    for (int k = 1; k <= 16; ++k) {
        int32_t bonus = CampaignContent.BonusTypeFromName(GetDelimitedField(line, k, ','));
        record[(k <= 8 ? BonusAt + static_cast<size_t>(k - 1) : BonusAddAt + static_cast<size_t>(k - 9))] =
            static_cast<uint8_t>(bonus >= 0 && bonus <= 255 ? bonus : 0);
    }
}

// Attack code of a personage by its LevelUp value: 0 melee, 1 ranged, others magic.
uint8_t MainActionFor(uint8_t levelUp) {
    return levelUp == 0 ? 4 : (levelUp == 1 ? 13 : 16);
}

} // namespace

std::string PersonageName(const uint8_t* record) {
    size_t length = std::min<size_t>(record[NameAt], NameCapacity);
    return std::string(reinterpret_cast<const char*>(record + NameAt + 1), length);
}

void SetPersonageName(uint8_t* record, std::string_view name) {
    size_t length = std::min(name.size(), NameCapacity);
    std::memset(record + NameAt + 1, 0, NameCapacity);
    std::memcpy(record + NameAt + 1, name.data(), length);
    record[NameAt] = static_cast<uint8_t>(length);
}

void SetPersonageWideName(uint8_t* record, std::u16string_view name) {
    size_t length = std::min(name.size(), NameCapacity);
    std::memset(record + WideNameAt + 2, 0, NameCapacity * 2);
    std::memcpy(record + WideNameAt + 2, name.data(), length * 2);
    uint16_t stored = static_cast<uint16_t>(length);
    std::memcpy(record + WideNameAt, &stored, 2);
}

void ReadNpcPersonages(TDatFile& file) {
    SectionInfo info = Section(file, "MapNpcPeople");
    if (info.Count > static_cast<uint32_t>(MaxNpcUnits))
        Refuse("more than 255 NPCs");
    MapNpcUnitCount = info.Present ? static_cast<int32_t>(info.Count) : 0;
    const int32_t typeCount = CampaignContent.UnitTypeCount();
    std::vector<uint8_t> buffer(PersonageRecordSize);
    for (int32_t i = 1; i <= MapNpcUnitCount; ++i) {
        std::fill(buffer.begin(), buffer.end(), 0);
        file.ReadRecords("MapNpcPeople", buffer.data(), 0, 1, PersonageRecordSize);
        uint8_t* record = buffer.data();
        // The NPC shares the models of its base unit type; a base type outside the table counts as none.
        const int32_t base = ReadInt(record, BaseTypeAt);
        const uint8_t* baseRecord =
            base >= 1 && base <= typeCount ? CampaignContent.UnitTypeRecord(base) : nullptr;
        if (baseRecord != nullptr) {
            std::memcpy(record + ModelHandlesAt, baseRecord + ModelHandlesAt, 8);
        } else {
            WriteInt(record, ModelHandlesAt, -1);
            WriteInt(record, ModelHandlesAt + 4, -1);
        }
        if (ReadInt(record, WoundLimitAt) == 0)
            WriteInt(record, WoundLimitAt, 4);
        record[MainActionAt] = MainActionFor(record[LevelUpAt]);
        ApplyBonusLine(record, file.ReadLine("MapNpcPeopleBonus"));
        if (uint8_t* target = CampaignContent.UnitTypeRecord(-i))
            std::memcpy(target, record, PersonageRecordSize);
    }
}

} // namespace scenario
