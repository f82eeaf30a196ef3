// Costs and prices: hiring, maintenance, healing, trade and the gold factor. Money is gold in 32 bits;
// healing and price fractions are fixed-point values x 10000 in 64 bits, rounded half to even where the
// steps say so.
#include "game/core/army_access.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_rules_internal.h"
#include "game/core/unit_types.h"

#include <cmath>

using namespace unit_rules;

namespace {

// Stands for a factor of 1, so a percentage enters this scale multiplied by 100.
constexpr int64_t Fixed = 10000;

int32_t ToGold(int64_t value) {
    return Saturate32(value);
}

// The gold factor f of the price factor, single precision.
float GoldFactor(const TCampaignServices& campaign) {
    std::array<int32_t, 24> samples = campaign.HourlyGoldSamples();
    // A 64-bit sum cannot overflow from 24 32-bit samples.
    int64_t sum = 0;
    for (int32_t s : samples)
        sum += s;
    float average = static_cast<float>(sum) / 24.0f;
    int32_t base = campaign.GoldBase();
    // Keeps the division below away from zero and negative bases.
    if (base <= 0)
        base = 10000;
    // Cuts the ratio down to steps of 0.2, so small changes in gold leave prices alone: an average
    // of 13000 on a base of 10000 gives 1.2.
    float e = std::trunc(5.0f * average / static_cast<float>(base)) / 5.0f;
    float e2 = e * e;
    // Grows with e but stays below 120, and is 0 when e is 0. For e = 1.2 it is about 60.6, which
    // a GoldCorrection of 50 turns into 0.303.
    float f = e2 / (e2 / 120.0f + 1.0f / 85.0f);
    return f * static_cast<float>(campaign.DifficultyPrices().GoldCorrection) / 10000.0f;
}

// GetItemPrice divides by this value, so a zero setting becomes 1, meaning no reduction.
int32_t SellIncorrectItem(const TCampaignServices& campaign) {
    int32_t b = campaign.DifficultyPrices().SellIncorrectItem;
    return b == 0 ? 1 : b;
}

// The building's percentage for an item type, x 100 (10000 = full price).
int64_t PercentFor(const TItems& item, const TBuildingTrade& trade) {
    int32_t t = item.MainType;
    auto type = static_cast<TItemType>(t);
    // These types have a zero percentage, yet GetItemPrice still asks 1 gold for any of them with
    // a positive cost.
    if (t == Ord(TItemType::Spectral) || t >= Ord(TItemType::Head))
        return 0;
    // Relies on the numeric order of TItemType: every remaining type up to Arrow counts as a
    // weapon.
    if (t <= Ord(TItemType::Arrow))
        return trade.WeaponPercent * 100;
    switch (type) {
    case TItemType::Shield:
    case TItemType::Helm:
    case TItemType::Armor:
    case TItemType::Clothes:
        return trade.ArmorPercent * 100;
    case TItemType::Potion:
        return trade.PotionPercent * 100;
    case TItemType::Horse:
    case TItemType::HorseItem:
        return trade.HorsePercent * 100;
    // Full price, whatever percentages the building has.
    case TItemType::Item:
        return Fixed;
    default:
        return trade.OtherPercent * 100;
    }
}

bool Traded(const TBuildingTrade& trade, TTradeFlag flag) {
    return trade.Flags[Ord(flag)] != 0;
}

// The ten flags whose every set one adds 1000 to a trophy's price weight.
constexpr TTradeFlag TrophyFlags[] = {
    TTradeFlag::MeleeWeapons, TTradeFlag::Bows,        TTradeFlag::Staves,     TTradeFlag::Shields,
    TTradeFlag::HeavyArmor,   TTradeFlag::MediumArmor, TTradeFlag::LightArmor, TTradeFlag::Clothes,
    TTradeFlag::Amulets,      TTradeFlag::Rings};

bool IsTrophy(int32_t itemNumber, const TItems& item, const TCampaignServices& campaign) {
    if (item.MainType != Ord(TItemType::Item))
        return false;
    // Zero entries are skipped. The list holds item references, so each is converted by ItemIndex
    // before it is compared with an item number.
    for (int32_t trophy : campaign.BattleTrophies())
        if (trophy != 0 && ItemIndex(trophy) == itemNumber)
            return true;
    return false;
}

int64_t RoundFixed(long double value) {
    return RoundToInt64(value);
}

} // namespace

// Finds the trade flag an item falls under. The output is written only when the result is true, so
// callers must test the result before using it.
bool ItemTradeFlag(int32_t itemReference, uint8_t& flag) {
    const TItems* item = ItemOf(itemReference);
    if (item == nullptr)
        return false;
    auto set = [&flag](TTradeFlag f) {
        flag = Ord(f);
        return true;
    };
    int32_t t = item->MainType;
    int32_t sub = item->SubType;
    if (t >= Ord(TItemType::Sword) && t <= Ord(TItemType::Lance))
        return set(TTradeFlag::MeleeWeapons);
    switch (static_cast<TItemType>(t)) {
    case TItemType::Bow:
    case TItemType::Arbalet:
    case TItemType::Arrow:
        return set(TTradeFlag::Bows);
    case TItemType::Staff:
    case TItemType::Wand:
    case TItemType::Book:
        return set(TTradeFlag::Staves);
    case TItemType::Gun:
    case TItemType::Canon:
        return set(TTradeFlag::Guns);
    case TItemType::Shield:
        return set(TTradeFlag::Shields);
    case TItemType::Helm:
        // A helmet of sub-type n shares the flag of armour n - 1; the smallest ones that of clothes.
        if (sub == Ord(THelmKind::Clothes))
            return set(TTradeFlag::Clothes);
        if (sub == Ord(THelmKind::LightArmor))
            return set(TTradeFlag::LightArmor);
        if (sub == Ord(THelmKind::MediumArmor))
            return set(TTradeFlag::MediumArmor);
        if (sub == Ord(THelmKind::HeavyArmor))
            return set(TTradeFlag::HeavyArmor);
        return false;
    case TItemType::Armor:
        if (sub == Ord(TBodyArmorKind::LightArmor))
            return set(TTradeFlag::LightArmor);
        if (sub == Ord(TBodyArmorKind::MediumArmor))
            return set(TTradeFlag::MediumArmor);
        if (sub == Ord(TBodyArmorKind::HeavyArmor))
            return set(TTradeFlag::HeavyArmor);
        return false;
    case TItemType::Clothes:
        // Other sub-types of clothes have no flag.
        return sub == Ord(TArmourKind::Dress) || sub == Ord(TArmourKind::Robe) ? set(TTradeFlag::Clothes)
                                                                               : false;
    case TItemType::Amulet:
        return set(TTradeFlag::Amulets);
    case TItemType::Ring:
        return set(TTradeFlag::Rings);
    case TItemType::Scroll:
        return set(TTradeFlag::Scrolls);
    case TItemType::SpellBook:
        return set(TTradeFlag::SpellBooks);
    case TItemType::Potion:
        // A potion that restores hits or wounds counts as healing, even if it has other effects.
        return set(item->dHit > 0 || item->dWound > 0 ? TTradeFlag::HealingPotions
                                                      : TTradeFlag::OtherPotions);
    case TItemType::Horse:
        return set(TTradeFlag::Horses);
    case TItemType::HorseItem:
        return set(TTradeFlag::HorseItems);
    default:
        return false;
    }
}

// Mode 0 lowers the price by the gold factor and any other mode raises it: with f = 0.303, a price
// of 1000 becomes 697 or 1303. Without campaign services the price is returned unchanged.
int32_t GetPriceFactor(int32_t mode, int32_t price) {
    const TCampaignServices* campaign = CampaignServices();
    if (campaign == nullptr)
        return price;
    float f = GoldFactor(*campaign);
    float changed = (mode == 0 ? 1.0f - f : 1.0f + f) * static_cast<float>(price);
    return ToGold(RoundToInt64(changed));
}

// Scales the unit type's cost by category rate, relation and the leader's bonus in turn. Each
// integer division drops the fraction, so reordering the steps can change the result. Cost 500 at
// a rate of 110 gives 550, relation 5 makes it 412, and a tFeudal value of 5 makes it 350. An
// offer that cannot be resolved costs 0.
int32_t GetHireCost(int32_t building, int32_t slot, int32_t army) {
    const TCampaignServices* campaign = CampaignServices();
    THireOffer offer;
    if (campaign == nullptr || !campaign->BuildingHireSlot(building, slot, offer))
        return 0;
    const TPersonage* type = UnitTypes.Find(offer.UnitType);
    if (type == nullptr || offer.UnitType == 0)
        return 0;
    TUnitCostRates rates = campaign->UnitCostRates();
    int64_t c = type->Cost;
    switch (offer.Category) {
    case THireCategory::Recruit:
        c = c * rates.RecruitHiring / 100;
        break;
    case THireCategory::Mercenary:
        c = c * rates.MercenaryHiring / 100;
        break;
    case THireCategory::Leader:
        c = c * rates.LeaderHiring / 100;
        break;
    default:
        return 0;
    }
    int32_t r = campaign->GetRelation(army, -building, 0);
    // A relation of 5 leaves 75 percent, 20 makes the hire free, and a negative relation raises
    // the cost.
    c = c * (20 - r) / 20;
    if (const TPersonage* leader = army_access::Leader(army);
        leader != nullptr && Has(*leader, TBonusType::tFeudal))
        c = c * (100 - 3 * static_cast<int64_t>(ValueOf(TBonusType::tFeudal))) / 100;
    return ToGold(c);
}

// Recruits count only when the caller asks for them; mercenaries and leaders are charged either
// way.
int32_t GetUnitMaintenance(const TPersonage& unit, bool includeRecruits) {
    const TCampaignServices* campaign = CampaignServices();
    if (campaign == nullptr)
        return 0;
    TUnitCostRates rates = campaign->UnitCostRates();
    int64_t cost = unit.Cost;
    switch (unit.HireCategory) {
    case THireCategory::Recruit:
    case THireCategory::CarriedRecruit:
        return includeRecruits ? ToGold(cost * rates.RecruitMaintenance / 100) : 0;
    case THireCategory::Mercenary:
        return ToGold(cost * rates.MercenaryMaintenance / 100);
    case THireCategory::Leader:
        return ToGold(cost * rates.LeaderMaintenance / 100);
    default: // companions and a unit taken over in a transfer cost nothing
        return 0;
    }
}

// Prices a unit's healing and, for a nonzero action, also carries it out when the army can pay: 1
// cures wounds, 2 restores hits, 3 does both. The price is returned even when nothing was done, so
// the return value does not show whether healing took place.
int32_t GetHealingCost(int32_t army, int32_t slot, int32_t action) {
    const TCampaignServices* campaign = CampaignServices();
    TPersonage* unit = army_access::Unit(army, slot);
    if (campaign == nullptr || unit == nullptr || unit->Index == 0)
        return 0;
    TPersonage& u = *unit;
    int32_t fullHits = u.Stat[0];
    if (u.CurHits == 0 || (u.CurHits == fullHits && u.Wounds == 0))
        return 0;
    TUnitHealRates heal = campaign->UnitHealRates();
    const TPersonage* type = UnitTypes.Find(u.Index);
    // The level of the unit's type picks the rate, with the unit's own level as a substitute when
    // the type is not found.
    int32_t typeLevel = type != nullptr ? type->Level : u.Level;
    int64_t r = Has(u, TBonusType::pNoble) ? heal.NobleHealing
                : typeLevel > 2            ? heal.RecruitHealing
                                           : heal.PeasantHealing;
    r *= Fixed;
    // Level 3 plus CurLevel 2 at 10 percent per level multiplies the rate by 1.5.
    r = RoundFixed(static_cast<long double>(r) *
                   (static_cast<long double>(static_cast<int64_t>(u.Level) + u.CurLevel) *
                        heal.UnitLevelPercent / 100.0L +
                    1.0L));
    int64_t w = 0;
    // One wound short of the limit has its own percentage. Below that the share is proportional,
    // and at or past the limit only an ImportantNPC is charged for wounds.
    if (static_cast<int64_t>(u.Wounds) + 1 == u.WoundLimit) {
        w = RoundFixed(static_cast<long double>(heal.HeavyWoundsPercent) * r / 100.0L);
    } else if (u.Wounds < u.WoundLimit || u.ImportantNPC != 0) {
        if (u.WoundLimit == 0)
            return 0; // the division fails: nothing was priced yet
        w = RoundFixed(static_cast<long double>(u.Wounds) * r / u.WoundLimit);
    }
    if (fullHits == 0)
        return 0;
    // The shares for lost hits and wounds are added, then halved. With r = 200000, 15 of 60 hits
    // gives 150000; one wound of a limit of 4 adds 50000, so w becomes 100000.
    long double missing = 1.0L - static_cast<long double>(u.CurHits) / fullHits;
    w = RoundFixed(missing * r + w);
    w = RoundFixed(w / 2.0L);
    int32_t cost = 0;
    // MinHealingCost is added on top and is not a lower bound: w = 100000 at 100 percent with a
    // minimum of 5 costs 15 gold.
    if (w > 0)
        cost = ToGold(RoundFixed((static_cast<long double>(heal.HealingCostPercent) * w / 100.0L +
                                  heal.MinHealingCost * 10000.0L) /
                                 10000.0L));
    // Done before the gold check, so the amount compared, charged and returned is the same.
    if (army == campaign->PlayerArmyIndex() && cost > 0)
        cost = GetPriceFactor(1, cost);
    int32_t* gold = campaign->ArmyGold(army);
    if (action != 0 && gold != nullptr && *gold >= cost) {
        if (action == 1 || action == 3) {
            u.Wounds = 0;
            TItemList displaced;
            // Recalculation can displace equipment; the list is passed to the army's bag so those
            // items are not lost.
            RecalcUnit(u, RecalcKeep, -1, displaced);
            army_access::AppendToBag(army, displaced);
        }
        // Comes after RecalcUnit so that hits are filled to the recalculated maximum.
        if (action == 2 || action == 3)
            u.CurHits = u.Stat[0];
        *gold -= cost;
    }
    return cost;
}

// Mode 1 prices a sale by the army to the building, any other mode a purchase. The price is built
// as a fraction of the item's cost and turned into gold only near the end. It is 0 if the
// services, the item or the building's trade data cannot be found.
int32_t GetItemPrice(int32_t mode, int32_t itemReference, int32_t army, int32_t building) {
    const TCampaignServices* campaign = CampaignServices();
    const TItems* item = ItemOf(itemReference);
    TBuildingTrade trade;
    if (campaign == nullptr || item == nullptr || !campaign->BuildingTrade(building, trade))
        return 0;
    int32_t itemNumber = ItemIndex(itemReference);
    int32_t r = campaign->GetRelation(army, -building, 0);
    long double p = static_cast<long double>(PercentFor(*item, trade));
    p = (20 - r) * p / 20.0L;
    int64_t fixed = 0;
    if (mode == 1) {
        fixed = RoundFixed(p);
        // Fractions above full price are flattened by a square root: 14400 becomes 12000.
        if (fixed > Fixed)
            fixed = RoundFixed(std::sqrt(static_cast<long double>(fixed) / Fixed) * Fixed);
        // The test avoids a zero divisor at a relation of 26. At relation 0 a fraction of 10000
        // becomes 7000.
        if (26 - r != 0)
            fixed = RoundFixed(fixed * 0.7L / ((26 - r) / 26.0L));
        int32_t b = SellIncorrectItem(*campaign);
        uint8_t flag = 0;
        // Goods of a kind the building does not trade are divided by b; items without a flag are
        // left alone.
        if (ItemTradeFlag(itemReference, flag) && trade.Flags[flag] == 0)
            fixed = RoundFixed(static_cast<long double>(fixed) / b);
        // The more of the ten kinds a building trades, the closer a trophy comes to its whole
        // fraction. With fixed = 7000, b = 4 and five flags set, 1750 + 5250 x 0.5 gives 4375; all
        // ten flags give back 7000.
        if (IsTrophy(itemNumber, *item, *campaign)) {
            int64_t weight = 0;
            for (TTradeFlag f : TrophyFlags)
                if (Traded(trade, f))
                    weight += 1000;
            fixed = RoundFixed((static_cast<long double>(fixed) / b * 10000.0L +
                                static_cast<long double>(fixed) * (b - 1) / b * weight) /
                               10000.0L);
        }
    } else {
        fixed = RoundFixed(p);
    }
    if (const TPersonage* leader = army_access::Leader(army);
        leader != nullptr && Has(*leader, TBonusType::tMerchant)) {
        // A value of 10 raises a sale by a tenth and lowers a purchase by a tenth.
        long double v = ValueOf(TBonusType::tMerchant) / 100.0L;
        fixed = RoundFixed(fixed * (mode == 1 ? 1.0L + v : 1.0L - v));
    }
    uint8_t period = campaign->DayPeriod();
    // In these periods both directions turn against the army: sales are divided by 1.1 and
    // purchases multiplied by it.
    if (period >= 5 && period <= 7)
        fixed = mode == 1 ? RoundFixed(fixed / 11000.0L * 10000.0L) : RoundFixed(fixed * 1.1L);
    int32_t price = ToGold(RoundFixed(static_cast<long double>(item->Cost) * fixed / 10000.0L));
    // The mode is flipped because GetPriceFactor lowers for 0 and raises otherwise, so the
    // player's gold reduces what sales bring in and makes purchases dearer.
    if (army == campaign->PlayerArmyIndex())
        price = GetPriceFactor(mode == 1 ? 0 : 1, price);
    // An item with a positive cost is never free, even after a zero percentage; a cost of 0 may
    // stay at 0.
    if (item->Cost > 0 && price < 1)
        price = 1;
    return price;
}

// Returns a plain multiplier: a tAlchemy value of 15 gives 1.15, and an army without a leader or
// the bonus gets the neutral 1.
float GetArmyBonusFactor(int32_t army) {
    const TPersonage* leader = army_access::Leader(army);
    if (leader == nullptr || !Has(*leader, TBonusType::tAlchemy))
        return 1.0f;
    return 1.0f + static_cast<float>(ValueOf(TBonusType::tAlchemy)) / 100.0f;
}
