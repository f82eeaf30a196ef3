// Defaults and corrections applied after a scenario and its texts are read, and the range checks of unit
// types and items in the scenario's entries.
#include "engine/records.h"
#include "game/campaign/scenario_internal.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

#include <cmath>
#include <numbers>

namespace scenario {

namespace {

// Turns the scenario tables, once filled, into values the game can use. NormaliseScenario drives
// it: header defaults first, then points, buildings, army definitions and hero classes, then event
// results, text flags and the height band. It edits the static tables in place and returns
// nothing; an out-of-range entry is zeroed or reset, not reported. The checks depend on the NPC
// count, the building titles and the event texts, so those must be in place before it runs.
constexpr long double Pi = std::numbers::pi_v<long double>;

// Clamps instead of letting the narrowing cast change the value: 40000.0 becomes 32767.
int16_t RoundToCell(float v) {
    int64_t r = RoundToInt64(v);
    return static_cast<int16_t>(r < INT16_MIN ? INT16_MIN : (r > INT16_MAX ? INT16_MAX : r));
}

// Fields of packed records are set by value (never bound to references: they may be misaligned).
void ApplyHeaderDefaults(TMapStory& h) {
    // Zero means "not set" in all of these fields, so a file cannot ask for an actual 0 percent.
    if (h.HeroBattlePercent == 0)
        h.HeroBattlePercent = 100;
    if (h.FieldArmyXpGain == 0)
        h.FieldArmyXpGain = 100;
    if (h.GarrisonXpGain == 0)
        h.GarrisonXpGain = 100;
    if (h.HeroGarrisonXpGain == 0)
        h.HeroGarrisonXpGain = 100;
    if (h.HeroSideSetting1 == 0)
        h.HeroSideSetting1 = 24;
    if (h.HeroSideSetting2 == 0)
        h.HeroSideSetting2 = 24;
    if (h.MaxArmySupport == 0)
        h.MaxArmySupport = 12;
    if (h.PriceDivisor == 0)
        h.PriceDivisor = 10000;
}

// A unit type names a unit-type template, a unit pool or one of the scenario's NPCs.
bool ValidUnitType(int32_t type, int32_t typeCount) {
    // The lower bound follows the loaded NPC count: with 3 NPCs, -3 passes and -4 fails.
    return type == 0 || (type >= 1 && type <= typeCount) || (type >= 250 && type <= 258) ||
           (type <= -1 && type >= -MapNpcUnitCount);
}

// Unit entries and start items of a hero class, an army definition or a garrison.
template <class Record> void CheckEntries(Record& r, int32_t typeCount, int32_t itemCount) {
    // Only the type is cleared; the count and the other fields keep their values, since type 0
    // alone marks an entry empty.
    for (int k = 0; k < EntryUnitCount; ++k)
        if (!ValidUnitType(r.Units[k].UnitType, typeCount))
            r.Units[k].UnitType = 0;
    for (int k = 0; k < EntryItemCount; ++k)
        if (r.Items[k] < 0 || r.Items[k] > itemCount)
            r.Items[k] = 0;
}

// Yaw to a whole number of degrees below 360, the remainder keeping the dividend's sign.
float WholeDegrees(float yaw) {
    // 7.0 radians is about 401.07 degrees, rounds to 401 and leaves 41, stored as about 0.716
    // radians.
    int64_t degrees = RoundToInt64(static_cast<long double>(yaw) * 180 / Pi) % 360;
    return static_cast<float>(static_cast<long double>(degrees) * Pi / 180);
}

void CorrectBuilding(TMapBuilding& b, const TTextInfo& text, int32_t typeCount, int32_t itemCount) {
    b.Yaw = WholeDegrees(b.Yaw);
    b.CellX = RoundToCell(b.X);
    b.CellZ = RoundToCell(b.Z);
    if (b.Kind > bkChurch)
        b.InfluenceRadius = 0;
    b.Coat = b.NewCoat;
    // One item number above the item count empties the whole shop, unlike garrison items, which
    // are cleared one by one. The slots are unsigned, so no test for negatives is needed.
    bool foreign = false;
    for (int k = 0; k < ShopItemCount; ++k)
        foreign = foreign || b.ShopItems[k] > itemCount;
    if (foreign)
        for (int k = 0; k < ShopItemCount; ++k)
            b.ShopItems[k] = 0;
    // A support value of 8 or more discards income and influence with it; 7 is kept.
    if (b.SupportGiven >= 8) {
        b.SupportGiven = 0;
        b.Income = 0;
        b.InfluenceRadius = 0;
    }
    if (b.ServiceFlags[1] != 0 && b.GarrisonLimit == 0)
        b.GarrisonLimit = 6;
    // Town is kind 0, so a kind left at zero also reads as a town. Only a service flag or setting
    // that is not zero keeps it one.
    if (b.Kind == bkTown) {
        bool any = b.ServiceSettings[0] != 0 || b.ServiceSettings[1] != 0;
        for (uint8_t f : b.ServiceFlags)
            any = any || f != 0;
        if (!any)
            b.Kind = bkNone;
    }
    if (b.GarrisonBattlePercent == 0)
        b.GarrisonBattlePercent = 100;
    // Pointers are allowed here despite the packing because single bytes cannot be misaligned. The
    // fifth percent is stored apart from the other four.
    uint8_t* percents[5] = {&b.PricePercents[0], &b.PricePercents[1], &b.PricePercents[2],
                            &b.PricePercents[3], &b.FifthPricePercent};
    bool allFifty = true;
    for (uint8_t* p : percents) {
        // Zeros are filled before the test for fifty, so 50, 50, 50, 50, 0 ends as 50, 50, 50, 50,
        // 100, while five fifties all become 100.
        if (*p == 0)
            *p = 100;
        allFifty = allFifty && *p == 50;
    }
    if (allFifty)
        for (uint8_t* p : percents)
            *p = 100;
    // A building without a title belongs to nobody, whatever owner the file stored.
    if (text.Title.empty()) {
        b.Owner = -1;
        b.OwnerGroup = -1;
        for (uint8_t& c : b.OwnedByHeroClass)
            c = 0;
    }
    for (int k = 0; k < EntryUnitCount; ++k)
        if (!ValidUnitType(b.Garrison[k].UnitType, typeCount))
            b.Garrison[k].UnitType = 0;
    for (int k = 0; k < EntryItemCount; ++k)
        if (b.GarrisonItems[k] < 0 || b.GarrisonItems[k] > itemCount)
            b.GarrisonItems[k] = 0;
    for (THireSlotDef& slot : b.HireSlotDefs)
        if (!ValidUnitType(slot.UnitType, typeCount))
            slot.UnitType = 0;
}

void CorrectArmyDef(TMapArmyDef& a, int32_t typeCount, int32_t itemCount) {
    if (a.Byte12 == 0)
        a.Byte12 = 8;
    if (a.SpeedPercent == 0)
        a.SpeedPercent = 100;
    a.Coat = a.NewCoat;
    if (a.BattlePercent == 0)
        a.BattlePercent = 100;
    CheckEntries(a, typeCount, itemCount);
}

// Item results get 1 in byte 3 when it is 0; unit results get 1 in byte 3 and 3 in byte 4.
void CorrectResults() {
    for (int32_t i = 1; i <= StoryEventCount; ++i)
        for (TStoryChoice& c : StoryEventStarts[static_cast<size_t>(i)].Choices)
            for (TEventResult& r : c.Results) {
                if (r.Kind == rkItems && r.B3 == 0)
                    r.B3 = 1;
                // Byte 4 is overwritten even if it was set, but only when byte 3 is 0: 0 and 5
                // become 1 and 3, while 2 and 0 stay.
                if (r.Kind == rkUnits && r.B3 == 0) {
                    r.B3 = 1;
                    r.B4 = 3;
                }
            }
}

void SetHasText() {
    for (int32_t i = 1; i <= StoryEventCount; ++i) {
        TStoryEvent& e = StoryEventStarts[static_cast<size_t>(i)];
        e.HasText = 0;
        // With no texts loaded the flag stays 0, and the empty table is not indexed.
        if (StoryEventTexts.empty())
            continue;
        const TStoryEventText& t = StoryEventTexts[static_cast<size_t>(i)];
        bool has = !t.Text.empty();
        if (e.ChoiceMode != TChoiceMode::Plain) {
            // A shared outcome uses the first text only, so later ones do not count here.
            if (e.SharedOutcomeText != 0)
                has = has || (!t.OutcomeTexts.empty() && !t.OutcomeTexts[0].empty());
            else
                for (const std::u16string& o : t.OutcomeTexts)
                    has = has || !o.empty();
        }
        e.HasText = has ? 1 : 0;
    }
}

// The height band of the map: every point's coarse height plus its fine height / 100, widened by 0.5 each
// way.
void ComputeHeightBand() {
    // MapSize is the highest grid index, so size 256 covers 257 points each way. The cap keeps
    // columns inside a row.
    const int32_t n = std::min(MapInitData.MapSize, LandscapeStride() - 1);
    const size_t stride = static_cast<size_t>(LandscapeStride());
    const TLandscapeVertex* grid = LandscapeVertices();
    // Stored heights cannot reach 1000, so the first point replaces low. High starts at 0, so the
    // upper bound is at least 0.5 even on a map wholly below zero.
    float low = 1000.0f, high = 0.0f;
    for (int32_t r = 0; r <= n; ++r) {
        const TLandscapeVertex* row = grid + static_cast<size_t>(r) * stride;
        for (int32_t c = 0; c <= n; ++c) {
            // A HeightAdd of 12 with a Height of -50 gives 11.5.
            const float h = static_cast<float>(row[c].HeightAdd) + static_cast<float>(row[c].Height) / 100.0f;
            low = std::min(low, h);
            high = std::max(high, h);
        }
    }
    MinTerrainHeight = low - 0.5f;
    MaxTerrainHeight = high + 0.5f;
}

} // namespace

void NormaliseScenario() {
    // Unit types and items must already be loaded: with a count of 0, every ordinary unit type and
    // item would be cleared.
    const int32_t typeCount = UnitTypeCount;
    const int32_t itemCount = ItemCount;
    ApplyHeaderDefaults(MapStoryHeader);
    for (int32_t p = 1; p <= MapPoints.Count; ++p) {
        MapPoints[p].CellX = RoundToCell(MapPoints[p].X);
        MapPoints[p].CellZ = RoundToCell(MapPoints[p].Z);
    }
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        CorrectBuilding(MapBuildings[b], MapBuildingTexts[b], typeCount, itemCount);
    for (int32_t a = 1; a <= MapArmyDefs.Count; ++a)
        CorrectArmyDef(MapArmyDefs[a], typeCount, itemCount);
    // Must precede the loop below, which reads the hero's type after this check may have zeroed
    // it.
    for (THeroClassSetup& setup : MapStoryHeader.HeroClassSetup)
        CheckEntries(setup, typeCount, itemCount);
    // A hero entry zeroed by the checks leaves its class unplayable.
    for (int c = 0; c < HeroClassCount; ++c)
        if (MapStoryHeader.HeroClassSetup[c].Units[0].UnitType == 0)
            MapStoryHeader.HeroClassAvailable[c] = 0;
    CorrectResults();
    SetHasText();
    ComputeHeightBand();
}

} // namespace scenario
