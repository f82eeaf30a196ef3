/*
 * Fills the shops' stock and drives the daily restock. A restock goes over the buildings in
 * passes: at the start the fixed items are laid in, then stocked items with Unique 4 are counted
 * and random items removed, and last the shops are refilled and the hire slots restocked. Filling
 * takes candidates in order of a partly random weight and keeps those that pass the building's
 * rules on alignment, kind, number and price. The sign of a stock entry separates fixed items
 * (negative) from random ones (positive), and the passes rely on it.
 */
#include "game/campaign/building_shops.h"

#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

std::vector<int32_t> ShopItemCounts;

namespace {

// The order matters: the first four values index TradeLimits and TradePriceRanges, and CatNone is
// also the size of the per-category counts.
enum TStockCategory : int { CatWeapons, CatArmour, CatOther, CatPotions, CatHorses, CatNone };
constexpr int32_t UniqueCounted = 4;

const TItems* ItemOf(int32_t item) {
    return item >= 1 && item <= ItemCount ? Items.Find(item) : nullptr;
}

// The comparisons depend on the order of TItemType, so a type inserted there can change category
// here without any error.
TStockCategory CategoryOf(uint8_t mainType) {
    using enum TItemType;
    const auto type = static_cast<TItemType>(mainType);
    if (type <= Lance || (type >= Sling && type <= Arrow))
        return CatWeapons;
    if (type >= Shield && type <= Clothes)
        return CatArmour;
    if (type == Potion)
        return CatPotions;
    if (type == Horse || type == HorseItem)
        return CatHorses;
    if (type == Amulet || type == Ring || type == Scroll || type == SpellBook)
        return CatOther;
    return CatNone;
}

// The offset of the building definition's byte that says whether items of this kind are traded; 0 none.
int32_t TradeFlagOffset(const TItems& item) {
    using enum TItemType;
    const auto t = static_cast<TItemType>(item.MainType);
    if (t <= Lance)
        return 303;
    if (t == Bow || t == Arbalet || t == Arrow)
        return 304;
    if (t == Gun || t == Canon)
        return 306;
    if (t >= Staff && t <= Book)
        return 305;
    switch (t) {
    case Shield:
        return 310;
    case Helm: {
        // Helmets and body armour share flags: a helmet one step above Clothes and a body armour
        // of LightArmor both give 309.
        constexpr int32_t helms[] = {311, 309, 308, 307}; // Clothes .. HeavyArmor
        const int32_t n = item.SubType - Ord(THelmKind::Clothes);
        return n >= 0 && n < 4 ? helms[n] : 0;
    }
    case Armor: {
        constexpr int32_t armour[] = {309, 308, 307}; // LightArmor .. HeavyArmor
        const int32_t n = item.SubType - Ord(TBodyArmorKind::LightArmor);
        return n >= 0 && n < 3 ? armour[n] : 0;
    }
    case Clothes:
        return item.SubType == Ord(TArmourKind::Dress) || item.SubType == Ord(TArmourKind::Robe) ? 311 : 0;
    case Amulet:
        return 312;
    case Ring:
        return 313;
    case Potion:
        return item.dHit > 0 || item.dWound > 0 ? 316 : 317;
    case Scroll:
        return 314;
    case SpellBook:
        return 315;
    case Horse:
        return 396;
    case HorseItem:
        return 397;
    default:
        return 0;
    }
}

// Turns the offset into an array index: 316 reads TradeFlags[13] and 397 reads HorseTradeFlags[1].
// Offset 0 gives 0, so an item without a flag counts as not traded.
uint8_t TradeFlag(const TMapBuilding& d, const TItems& item) {
    const int32_t offset = TradeFlagOffset(item);
    if (offset >= 303 && offset <= 317)
        return d.TradeFlags[offset - 303];
    if (offset == 396 || offset == 397)
        return d.HorseTradeFlags[offset - 396];
    return 0;
}

bool AlignmentTraded(const TMapBuilding& d, uint8_t alignment) {
    // The two extreme alignments need a one-sided building: with all three flags set it trades
    // good, neutral and evil items, but neither MaxGood nor MaxEvil ones.
    const bool good = d.TradeAlignments[0] != 0, neutral = d.TradeAlignments[1] != 0,
               evil = d.TradeAlignments[2] != 0;
    switch (static_cast<TAlignment>(alignment)) {
    case TAlignment::Neutral:
        return neutral;
    case TAlignment::Good:
        return good;
    case TAlignment::Evil:
        return evil;
    case TAlignment::MaxGood:
        return good && !evil;
    case TAlignment::MaxEvil:
        return evil && !good;
    default:
        return false;
    }
}

int32_t CategoryLimit(const TMapBuilding& d, TStockCategory c) {
    return c == CatHorses ? d.HorseItemCount : d.TradeLimits[c];
}

bool CostInRange(const TMapBuilding& d, TStockCategory c, int32_t cost) {
    if (c == CatHorses)
        return cost >= d.HorsePriceRange[0] && cost <= d.HorsePriceRange[1];
    // The array holds four lowest prices and then the four highest, so armour (1) is checked
    // against elements 1 and 5, both ends included.
    return cost >= d.TradePriceRanges[c] && cost <= d.TradePriceRanges[c + 4];
}

// An item beyond the vector, as before the first restock, counts as 0.
int32_t CountOf(int32_t item) {
    return item >= 0 && static_cast<size_t>(item) < ShopItemCounts.size()
               ? ShopItemCounts[static_cast<size_t>(item)]
               : 0;
}

struct TCandidate {
    int32_t Item;
    int64_t Weight;
};

// Lists the items in the order in which FillShopStock tries them. Cheap items tend to come first,
// but the draw can reverse this: cost 100 with draw 500 weighs 600, while cost 50 with draw 560
// weighs 610 and comes later.
std::vector<TCandidate> WeighCandidates() {
    // A weight is a draw below MaxItemCost plus |Cost|: both below 2^31, so the sum fits 32 bits unsigned.
    std::vector<uint32_t> weights;
    std::vector<int32_t> items;
    weights.reserve(static_cast<size_t>(ItemCount) * 2);
    items.reserve(static_cast<size_t>(ItemCount) * 2);
    for (int32_t i = 1; i <= ItemCount; ++i) {
        const TItems& item = Items[i];
        // Potions get two entries with separate draws, so random filling can stock the same potion
        // twice.
        const int copies = static_cast<TItemType>(item.MainType) == TItemType::Potion ? 2 : 1;
        for (int n = 0; n < copies; ++n) {
            const auto draw = static_cast<uint32_t>(std::max(0, MapRandomInt(MaxItemCost)));
            uint32_t w = draw + static_cast<uint32_t>(std::llabs(static_cast<int64_t>(item.Cost)));
            // Weight 0 makes FillShopStock pass over the item. The test comes after the draw, so a
            // barred item still uses up its random value and the draws of later items do not
            // shift.
            if (item.Unique == UniqueCounted && CountOf(i) == 0)
                w = 0;
            weights.push_back(w);
            items.push_back(i);
        }
    }
    // Selection sort, lightest first; the first found wins a tie. Each position takes the least weight
    // of the rest (a plain minimum, which the compiler vectorises) at its first occurrence.
    const size_t count = weights.size();
    // The swaps make this sort unstable, and the order of ties can show in the stock: 5a, 5b, 3
    // becomes 3, 5b, 5a. A stable library sort would put 5a before 5b.
    for (size_t j = 0; j + 1 < count; ++j) {
        uint32_t least = weights[j];
        for (size_t k = j + 1; k < count; ++k)
            least = std::min(least, weights[k]);
        size_t lightest = j;
        while (weights[lightest] != least)
            ++lightest;
        std::swap(weights[j], weights[lightest]);
        std::swap(items[j], items[lightest]);
    }
    std::vector<TCandidate> list(count);
    for (size_t j = 0; j < count; ++j)
        list[j] = {items[j], weights[j]};
    return list;
}

bool Offered(const TMapBuilding& d, int32_t index, const int32_t (&counts)[CatNone]) {
    const TItems& item = Items[index];
    const TStockCategory c = CategoryOf(item.MainType);
    // CatNone must be turned away first, since it would index past the end of counts.
    if (c == CatNone || !AlignmentTraded(d, item.Alignment) || TradeFlag(d, item) == 0)
        return false;
    if (counts[c] >= CategoryLimit(d, c) || !CostInRange(d, c, item.Cost))
        return false;
    // An item with Unique 4 is offered only once it has been counted in some shop, for example as
    // a fixed item.
    return item.Unique != UniqueCounted || CountOf(index) > 0;
}

// The item of a stock entry (fixed or random); an entry without a magnitude (the lowest value) is none.
int32_t StockItem(int32_t entry) {
    // The lowest value is tested first because std::abs cannot represent its magnitude.
    return entry == std::numeric_limits<int32_t>::min() ? 0 : std::abs(entry);
}

int32_t StockCost(int32_t entry) {
    const TItems* item = entry > 0 ? ItemOf(entry) : nullptr;
    return item != nullptr ? item->Cost : 0;
}

} // namespace

void FillShopStock(int32_t building, int32_t* stock) {
    const TMapBuilding& d = MapBuildings[building];
    const std::vector<TCandidate> candidates = WeighCandidates();
    int32_t counts[CatNone] = {};
    // Fixed items use up their category's limit before random ones are added: with a limit of 5
    // and two fixed weapons, at most three more weapons go in. Positive entries are not counted
    // here, so RestockBuildings clears them beforehand.
    for (int32_t s = 0; s < BuildingStockSlots; ++s)
        if (const TItems* fixed = stock[s] < 0 ? ItemOf(StockItem(stock[s])) : nullptr) {
            const TStockCategory c = CategoryOf(fixed->MainType);
            if (c != CatNone)
                ++counts[c];
        }
    // The slot only moves forward, as nothing empties a slot during the loop.
    int32_t slot = 0;
    for (const TCandidate& candidate : candidates) {
        if (candidate.Weight < 1 || !Offered(d, candidate.Item, counts))
            continue;
        while (slot < BuildingStockSlots && stock[slot] != 0)
            ++slot;
        if (slot >= BuildingStockSlots)
            return;
        stock[slot] = candidate.Item;
        ++counts[CategoryOf(Items[candidate.Item].MainType)];
    }
}

// Takes a stock entry of either sign. Alignment, price and limits play no part, so a nonzero
// result does not mean that FillShopStock would offer the item.
uint8_t ShopTradesItem(int32_t building, int32_t item) {
    const TItems* it = ItemOf(StockItem(item));
    return it != nullptr ? TradeFlag(MapBuildings[building], *it) : 0;
}

void SortShopStock(int32_t building) {
    // The entries move within the building's stored stock, so a fixed item may end up in another
    // slot than the one ShopItems gave it.
    int32_t* stock = BuildingState(building).Stock;
    for (int32_t s = 0; s + 1 < BuildingStockSlots; ++s) {
        int32_t dearest = s;
        for (int32_t t = s + 1; t < BuildingStockSlots; ++t)
            if (StockCost(stock[t]) > StockCost(stock[dearest]))
                dearest = t;
        std::swap(stock[s], stock[dearest]);
    }
}

void RestockBuildings(bool atStart) {
    if (atStart)
        for (int32_t b = 1; b <= BuildingCount; ++b) {
            TBuildingState& s = BuildingState(b);
            std::fill(std::begin(s.Stock), std::end(s.Stock), 0);
            const TMapBuilding& d = MapBuildings[b];
            if (d.ServiceFlags[ServiceShop] == 0)
                continue;
            // The negative sign marks the entry as fixed and keeps it through later restocks,
            // which clear only positive entries.
            for (int j = 0; j < ShopItemCount; ++j)
                if (d.ShopItems[j] != 0)
                    s.Stock[j] = -static_cast<int32_t>(static_cast<int16_t>(d.ShopItems[j]));
        }
    // Growing the vector keeps the counts of earlier restocks and adds zeros for new items.
    ShopItemCounts.resize(static_cast<size_t>(ItemCount) + 1, 0);
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        if (MapBuildings[b].ServiceFlags[ServiceShop] == 0)
            continue;
        for (int32_t& entry : BuildingState(b).Stock) {
            // Counting comes before clearing, so a random item still in stock is counted too. It
            // is finished for all shops before the first refill, so the refills work from the same
            // counts.
            const TItems* item = entry != 0 ? ItemOf(StockItem(entry)) : nullptr;
            if (item != nullptr && item->Unique == UniqueCounted)
                ++ShopItemCounts[static_cast<size_t>(StockItem(entry))];
            if (entry > 0)
                entry = 0;
        }
    }
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        // Each building gets its own seed, so its draws do not depend on how many the buildings
        // before it used.
        ReseedFromMapTime(b, 0, 0);
        const TMapBuilding& d = MapBuildings[b];
        if (d.ServiceFlags[ServiceShop] != 0)
            FillShopStock(b, BuildingState(b).Stock);
        if (d.ServiceFlags[ServiceHireSlots] != 0)
            RestockHireSlots(b);
    }
}

void ResetBuildingShops() {
    ShopItemCounts.clear();
}
