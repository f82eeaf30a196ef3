/*
 * Advances the campaign frame by frame and reduces its global tables to one checksum. RunDays
 * repeats RunFrame, whose result marks the frames that complete a day. CampaignDigest reads the
 * global state and blanks fields only in copies, so taking a digest between frames does not
 * disturb the run.
 */
#include "tools/campaign_sim/campaign_frame_driver.h"

#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_army_loop.h"

#include <vector>

bool CampaignFrameDriver::RunFrame(int64_t delta) {
    ++frames_;
    ReapSaveWriter();
    TMapArmyLoopOptions options;
    options.StandInPlanner = StandInPlanner;
    options.HeroFightsAsComputer = HeroFightsAsComputer;
    return RunMapCampaignStep(delta, options);
}

void CampaignFrameDriver::RunDays(int32_t days, int64_t delta, const std::function<void(int32_t)>& onDay) {
    // The day number moves on only when a frame reports the daily work, so zero or negative days
    // run no frame at all.
    for (int32_t day = 1; day <= days;)
        if (RunFrame(delta)) {
            onDay(day);
            ++day;
        }
}

namespace {

void Add(uint32_t& crc, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        crc = UpdateCRC32(p[i], crc);
}

// Hashes the elements' raw bytes, so T must hold its data inline; nested tables are therefore
// passed row by row.
template <class T> void AddTable(uint32_t& crc, const std::vector<T>& table) {
    if (!table.empty())
        Add(crc, table.data(), table.size() * sizeof(T));
}

} // namespace

uint32_t CampaignDigest() {
    uint32_t crc = 0xFFFFFFFFu;
    // Loading plans every field army's route anew, which turns it and refills its step budget, and rates
    // every unit's strength again (wounds taken since the last rating change it): those fields are left
    // out so that a loaded campaign matches the one saved.
    std::vector<TMapArmy> armies = MapArmies;
    for (TMapArmy& m : armies) {
        m.Heading = 0;
        m.ShownHeading = 0;
        m.StepBudget = 0;
        m.Strength = 0;
    }
    // The CRC depends on the order of these calls: moving one changes the digest of an unchanged
    // campaign.
    AddTable(crc, armies);
    std::vector<TArmyRoster> units = ArmyUnits;
    for (TArmyRoster& roster : units)
        for (TPersonage& unit : roster) {
            unit.Strength = 0;
            unit.StrengthWithItems = 0;
        }
    AddTable(crc, units);
    for (const TIntArray& bag : ArmyItems)
        AddTable(crc, bag);
    AddTable(crc, BuildingStates);
    for (const auto& row : RelationMatrix)
        AddTable(crc, row);
    for (const auto& row : ArmyBuildingRelations)
        AddTable(crc, row);
    for (const auto& row : GroupDiplomacy)
        AddTable(crc, row);
    AddTable(crc, PointStates);
    AddTable(crc, StoryEventStates);
    AddTable(crc, EventVariables);
    // Widening to 64 bits makes each value count as eight bytes, whatever its declared type.
    const int64_t clock[] = {MapTime, MapRandomBase, MapStartMinutes, BattlesToday};
    Add(crc, clock, sizeof clock);
    // sizeof covers the samples only while the container stores them inline.
    Add(crc, HourlyGoldSamples.data(), sizeof HourlyGoldSamples);
    return ~crc;
}
