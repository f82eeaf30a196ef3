// A campaign army made into a battle side, and the battles between computer armies.
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/battle_inputs_campaign.h"

#include "game/battle/battle_start.h"
#include "game/battle/battle_state.h"
#include "game/battle/battle_unit.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"

#include <cstring>
#include <memory>

namespace {

// The main type of the item a slot or bag entry refers to; 0 for none or an unknown item.
uint8_t MainTypeOf(int32_t reference) {
    const int32_t i = ItemIndex(reference);
    return i >= 1 && i <= ItemCount ? Items[i].MainType : 0;
}

// Army numbers above MapArmyCount stand for garrisons, and the rest is the building number: with
// 50 map armies, army 53 is the garrison of building 3.
bool IsGarrison(int32_t army) {
    return army > MapArmyCount;
}

// The current difficulty's row (1..4).
const TDifficultyRow& DifficultyRow(int32_t difficulty) {
    // Clamps to the nearest row: 0 reads row 1 and 7 reads row 4.
    const int32_t d = difficulty < 1 ? 1 : (difficulty > 4 ? 4 : difficulty);
    return DifficultyOptions[static_cast<size_t>(d)];
}

void SetExperience(int32_t army, TBattleArmy& s) {
    if (army == PlayerArmyIndex) {
        const TDifficultyRow& row = DifficultyRow(CampaignDifficulty());
        // Two percentages multiply: a map value of 150 and a difficulty value of 80 give a factor
        // of 1.2.
        s.ExpFactorHero = static_cast<float>(static_cast<long double>(MapStoryHeader.HeroBattlePercent) /
                                             100 * row.HeroExperiencePercent / 100);
        s.ExpAddHero = row.HeroExperienceAddition;
        s.LevelCapBase = MapStoryHeader.HeroSideSetting1;
        s.LevelCapOther = MapStoryHeader.HeroSideSetting2;
        s.ExpFactorOther = 1.0f;
        s.ExpAddOther = 0;
        return;
    }
    s.ExpFactorHero = 1.0f;
    s.ExpAddHero = 0;
    s.ExpAddOther = 0;
    if (IsGarrison(army)) {
        const int32_t b = army - MapArmyCount;
        // A building number past the table gives 0 percent, so the side's ExpFactorOther is 0.
        const uint8_t percent = b <= MapBuildings.Count ? MapBuildings[b].GarrisonBattlePercent : 0;
        s.ExpFactorOther = static_cast<float>(static_cast<long double>(percent) / 100);
        s.LevelCapBase = 25;
        s.LevelCapOther = 25;
    } else {
        // Field armies set no level caps here; these keep the zeros from PrepareBattleSide, which
        // must clear the side before this call.
        const uint8_t percent = army <= MapArmyDefs.Count ? MapArmyDefs[army].BattlePercent : 0;
        s.ExpFactorOther = static_cast<float>(static_cast<long double>(percent) / 100);
    }
}

// The stance list: the stance bonuses of groups 1..8 and 14..21 that the unit has and can use.
void RebuildStances(TPersonage& r) {
    r.StanceListCount = 0;
    std::memset(r.StanceList, 0, 5);
    const uint8_t weapon = MainTypeOf(r.Item[0]);
    const bool bow = weapon == Ord(TItemType::Bow);
    const bool arbalet = weapon == Ord(TItemType::Arbalet);
    const int32_t shieldItem = ItemIndex(r.Item[1]);
    // HasShield and HasPolearm are read here and below, so PrepareBattleUnit must set both before
    // it calls this.
    const bool coverShield = r.HasShield != 0 && shieldItem >= 1 && shieldItem <= ItemCount &&
                             static_cast<TShieldKind>(Items[shieldItem].SubType) == TShieldKind::BigShield;
    auto append = [&r](uint8_t bonus) {
        // The list takes six stances at most. Later ones are dropped, so the order of groups and
        // entries decides which stay.
        if (r.StanceListCount < 6)
            r.StanceList[r.StanceListCount++] = bonus;
    };
    for (int32_t group = 1; group <= BonusGroupMax; ++group) {
        if (group > 8 && group < 14)
            continue;
        for (int32_t e = 1; e <= BonusGroupCounts[group]; ++e) {
            const TBonusTTX& entry = Bonuses[group][e];
            if (!entry.Active || entry.Kind > 207 || !r.BonusSet.Has(entry.Kind))
                continue;
            using B = TBonusType;
            uint8_t bonus = entry.Kind;
            // In groups 14 and up the general aimed shot is stored as the form that fits the
            // weapon: pAimedShot with a bow, pPiercingShot otherwise. The branches below drop
            // stances whose weapon or shield is missing.
            if (group >= 14 && bonus == Ord(B::tAimedShot))
                bonus = bow ? Ord(B::pAimedShot) : Ord(B::pPiercingShot);
            else if (bonus == Ord(B::pCounterSpear) && r.HasPolearm == 0)
                continue;
            else if (bonus == Ord(B::pAimedShot) && !bow)
                continue;
            else if (bonus == Ord(B::pPiercingShot) && !arbalet)
                continue;
            else if (bonus == Ord(B::pCover) && !coverShield)
                continue;
            else if (bonus == Ord(B::pDefense) && r.HasShield == 0)
                continue;
            append(bonus);
        }
    }
}

} // namespace

void PrepareBattleUnit(const TPersonage& unit, TPersonage& r) {
    // The result may be the unit itself, which is then readied in place without a copy.
    if (&r != &unit)
        r = unit;
    CopyParamBlock(r, TParamBlock::Natural, TParamBlock::Current);
    // Keeps the bonuses and, on the next line, the Health the unit enters battle with, separate
    // from the values in use.
    r.NaturalBonuses = r.BonusSet;
    r.HealthAtStart = r.CurHits;
    r.Mounted = r.BonusSet.Has(Ord(TBonusType::bLance)) ? 1 : 0;
    r.LanceCharges = r.LanceChargeCount;
    r.ExtraActionUsed = 0;
    r.HasShield = MainTypeOf(r.Item[1]) == Ord(TItemType::Shield) ? 1 : 0;
    const uint8_t weapon = MainTypeOf(r.Item[0]);
    r.HasPolearm = weapon == Ord(TItemType::Pitchfork) || weapon == Ord(TItemType::Spear) ||
                           weapon == Ord(TItemType::Pike)
                       ? 1
                       : 0;
    r.CurMana = r.Stat[4];
    r.ActionsPerTurn = 1;
    r.ActionsLeft = 1;
    r.WoundedInBattle = 0;
    r.RageLevel = 0;
    RebuildStances(r);
    r.BeltCount = 0;
    std::memset(r.Belt, 0, sizeof(r.Belt));
    // Belt entries hold slot - 8, so slots 9 and 10 become 1 and 2, without gaps. A potion in slot
    // 10 alone gives Belt[0] = 2 and BeltCount 1.
    for (int32_t slot = 9; slot <= 10; ++slot)
        if (MainTypeOf(r.Item[slot - 1]) == Ord(TItemType::Potion))
            r.Belt[r.BeltCount++] = static_cast<int16_t>(slot - 8);
}

void PrepareBattleSide(int32_t army, bool second, TBattleArmy& s) {
    std::memset(static_cast<void*>(&s), 0, sizeof(s));
    s.Owner = army;
    // A zeroed side would read as having won already (SideResult 0): a new side is still fighting.
    s.SideResult = srFighting;
    SetExperience(army, s);
    const TMapArmy& a = MapArmy(army);
    // Maps campaign slots to battle slots; 0 means the unit does not fight. The formation below
    // needs it because it names campaign slots.
    int32_t battleSlotOf[ArmySlots + 1] = {};
    for (int32_t i = 1; i <= a.UnitCount && i <= ArmySlots; ++i) {
        // Slot 1 is the leader and fights even with unpaid wages, but not with Health of 1 or
        // less.
        const TPersonage& u = ArmyUnit(army, i);
        if (u.CurHits <= 1 || (i != 1 && u.Debt != 0))
            continue;
        // Battle slots are numbered without gaps. If campaign slot 2 is unfit, slots 1 and 3
        // become battle slots 1 and 2, and SourceSlot(2) = 3 leads the write-back to the right
        // unit.
        const int32_t n = ++s.AliveCount;
        PrepareBattleUnit(u, s.Unit(n));
        s.SourceSlot(n) = i;
        s.LivingSlot(n) = n;
        battleSlotOf[i] = n;
    }
    s.StartCount = s.AliveCount;
    s.UnitCount = s.AliveCount;
    for (int32_t line = 1; line <= 3; ++line) {
        for (int32_t place = 1; place <= 6; ++place) {
            const int32_t c = a.Formation[(line - 1) * 6 + (place - 1)];
            if (c < 1 || c > ArmySlots || battleSlotOf[c] == 0)
                continue;
            const int32_t n = battleSlotOf[c];
            s.FormationSlot(line, place) = n;
            TPersonage& u = s.Unit(n);
            u.FormationRow = second ? line : -line;
            u.FormationPlace = place;
            // Only pikes in the first line start the battle ready.
            u.PikeReady = WeaponKind(u) == Ord(TBonusType::bPike) && line == 1 ? 1 : 0;
        }
    }
    if (IsGarrison(army)) {
        const TBuildingState& b = BuildingState(army - MapArmyCount);
        s.WallValue = b.WallValue;
        s.FortValue = b.FortValue;
        s.FireValue = b.FireValue;
    }
    // The player's army uses row 4 at any difficulty; other armies follow the current one.
    const TDifficultyRow& row = DifficultyRow(army == PlayerArmyIndex ? 4 : CampaignDifficulty());
    s.BattleKillTarget = row.BattleKillTarget;
    s.BattleCureTarget = row.BattleCureTarget;
    s.BattleAction = row.BattleAction;
}

uint8_t FightComputerBattle(int32_t attacker, int32_t defender) {
    auto sides = std::make_unique<TBattleArmy[]>(2);
    PrepareBattleSide(attacker, false, sides[0]);
    PrepareBattleSide(defender, true, sides[1]);
    auto state = std::make_unique<TBattleState>();
    ResetBattleState(*state);
    // The arena kind is None, with no place features, because the battle is run by the computer
    // alone.
    StartBattle(*state, sides[0], sides[1], TArenaKind::None, 0, bmComputer,
                CampaignBattleInputs(sides[0], sides[1]));
    // Settling writes units, gold and trophies back, so both campaign armies have already changed
    // when this returns.
    return AI_GetBattleResult(*state, false);
}
