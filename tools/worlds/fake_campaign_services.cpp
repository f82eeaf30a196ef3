/*
 * Answers the unit rules' campaign questions from plain data that a test fills in. Constructing a
 * fake installs a table of procedures, each of which forwards to the fake that a file-wide pointer
 * names. Lookups for an unknown army or building give null, zero, false or an empty value and do
 * not create an entry. Random helpers draw from the engine's shared generator, so the same seed
 * and the same order of calls repeat the same results. Destroying the fake puts the former table
 * and pointer back.
 */
#include "tools/worlds/fake_campaign_services.h"

#include "engine/game_clock.h"

#include <cmath>

namespace {

// The fake that currently answers; null while none exists. The procedures use it without a check,
// so they may run only while a fake is alive.
FakeCampaignServices* campaign = nullptr;

} // namespace

FakeCampaignServices::FakeCampaignServices()
    : procedures_{
          .PersonalizationOptions = []() -> const TPersonalizationOptions& {
              // The pointer is read when the procedure is called, not when the table is built, so
              // with nested fakes even the outer fake's table reaches the inner one.
              return campaign->PersonalizationOptions();
          },
          .PersonalizationOn = []() -> bool { return campaign->PersonalizationOn(); },
          .PersonalizationLevel = []() -> uint8_t { return campaign->PersonalizationLevel(); },
          .UnitFeatures = []() -> const std::vector<TUnitFeature>& { return campaign->UnitFeatures(); },
          .FeatureGroup = [](int32_t group) -> const std::vector<int32_t>& {
              return campaign->FeatureGroup(group);
          },
          .PersonalNames = [](TNameClass nameClass, uint8_t sex) -> const std::vector<std::u16string>& {
              return campaign->PersonalNames(nameClass, sex);
          },
          .MapRandomInt = [](int32_t n) -> int32_t { return campaign->MapRandomInt(n); },
          .RandomSpread = [](int32_t n) -> int32_t { return campaign->RandomSpread(n); },
          .ReseedRandom = [](int32_t a, int32_t b, int32_t c) -> void { campaign->ReseedRandom(a, b, c); },
          .ArmyUnit = [](int32_t army, int32_t slot) -> TPersonage* {
              return campaign->ArmyUnit(army, slot);
          },
          .ArmyUnitCount = [](int32_t army) -> int32_t { return campaign->ArmyUnitCount(army); },
          .ArmyItems = [](int32_t army) -> std::vector<int32_t>* { return campaign->ArmyItems(army); },
          .ArmyItemCount = [](int32_t army) -> int32_t* { return campaign->ArmyItemCount(army); },
          .PlayerArmyIndex = []() -> int32_t { return campaign->PlayerArmyIndex(); },
          .IsFieldArmy = [](int32_t army) -> bool { return campaign->IsFieldArmy(army); },
          .ScenarioArmyDefCount = []() -> int32_t { return campaign->ScenarioArmyDefCount(); },
          .ArmyLocalizedName = [](int32_t army) -> std::u16string {
              return campaign->ArmyLocalizedName(army);
          },
          .SetArmyUnitCount = [](int32_t army, int32_t count) -> void {
              campaign->SetArmyUnitCount(army, count);
          },
          .ArmyFormation = [](int32_t army) -> int32_t* { return campaign->ArmyFormation(army); },
          .ArmyFormationMode = [](int32_t army) -> uint8_t* { return campaign->ArmyFormationMode(army); },
          .ArmyGold = [](int32_t army) -> int32_t* { return campaign->ArmyGold(army); },
          .UpdateArmySummary = [](int32_t army) -> void { campaign->UpdateArmySummary(army); },
          .RecalcArmySupport = [](int32_t army, int32_t secondArmy) -> void {
              campaign->RecalcArmySupport(army, secondArmy);
          },
          .UpdateArmyModel = [](int32_t army) -> void { campaign->UpdateArmyModel(army); },
          .BuildingHireSlot = [](int32_t building, int32_t slot, THireOffer& offer) -> bool {
              return campaign->BuildingHireSlot(building, slot, offer);
          },
          .BuildingTrade = [](int32_t building, TBuildingTrade& trade) -> bool {
              return campaign->BuildingTrade(building, trade);
          },
          .GetRelation = [](int32_t army, int32_t other, int32_t flag) -> int32_t {
              return campaign->GetRelation(army, other, flag);
          },
          .MapTime = []() -> int64_t { return campaign->MapTime(); },
          .DayPeriod = []() -> uint8_t { return campaign->DayPeriod(); },
          .ScenarioStartMinutes = []() -> int32_t { return campaign->ScenarioStartMinutes(); },
          .HourlyGoldSamples = []() -> std::array<int32_t, 24> { return campaign->HourlyGoldSamples(); },
          .GoldBase = []() -> int32_t { return campaign->GoldBase(); },
          .DifficultyPrices = []() -> TDifficultyPrices { return campaign->DifficultyPrices(); },
          .UnitCostRates = []() -> TUnitCostRates { return campaign->UnitCostRates(); },
          .UnitHealRates = []() -> TUnitHealRates { return campaign->UnitHealRates(); },
          .BattleTrophies = []() -> std::array<int32_t, 3> { return campaign->BattleTrophies(); },
          .MapRandomCurrency = []() -> int64_t { return campaign->MapRandomCurrency(); },
          .ReseedFromMapTime = [](int32_t a, int32_t b, int32_t c) -> void {
              campaign->ReseedFromMapTime(a, b, c);
          },
          .EncounterQueue = []() -> std::vector<int32_t>* { return campaign->EncounterQueue(); },
      },
      previous_(SetCampaignServices(&procedures_)), previousFake_(campaign) {
    // The initializers above have already installed the table and saved the former pointer.
    // Setting it earlier would make the fake remember itself as its own predecessor.
    campaign = this;
}

// Nested fakes must go in reverse order of creation. With A and then B, destroying B makes A
// answer again; destroying A first would leave B to restore a pointer to a dead A.
FakeCampaignServices::~FakeCampaignServices() {
    SetCampaignServices(previous_);
    campaign = previousFake_;
}

// The result is a reference, so the empty list must outlive the call, hence static. Groups 1 to 3
// are valid; 0 and 4 both give the empty list.
const std::vector<int32_t>& FakeCampaignServices::FeatureGroup(int32_t group) {
    static const std::vector<int32_t> empty;
    return group >= 1 && group <= 3 ? Groups[static_cast<size_t>(group)] : empty;
}

const std::vector<std::u16string>& FakeCampaignServices::PersonalNames(TNameClass nameClass, uint8_t sex) {
    // A find instead of the index operator keeps a question about missing names from adding an
    // entry to the test's data.
    auto found = Names.find({nameClass, sex});
    return found == Names.end() ? none_ : found->second;
}

// The call is counted even when n is zero or negative, though the generator is then left alone and
// the answer is 0.
int32_t FakeCampaignServices::MapRandomInt(int32_t n) {
    ++Draws;
    return n <= 0 ? 0 : RandomInt(n);
}

int32_t FakeCampaignServices::RandomSpread(int32_t n) {
    // The first draw is stored so that it surely comes first; in a single expression C++ leaves
    // the order of the two calls open, and the sign could flip. Draws of 5 and 2 give 3. Each
    // spread adds 2 to Draws.
    int32_t a = MapRandomInt(n);
    return a - MapRandomInt(n);
}

void FakeCampaignServices::ReseedRandom(int32_t a, int32_t b, int32_t c) {
    // The three numbers take separate decimal places: 1, 2, 3 gives 10000 + 200 + 3 = 10203.
    // Values of b or c from 100 up run into the next place, so different triples can then share a
    // seed.
    SetRandomSeed(static_cast<uint32_t>(a * 10000 + b * 100 + c));
}

// Slots count from 1 and the array from 0, so slot 15 is the last element. UnitCount is not
// consulted: a slot above it still gives a pointer, to whatever unit data the test left there.
TPersonage* FakeCampaignServices::ArmyUnit(int32_t army, int32_t slot) {
    auto found = Armies.find(army);
    if (found == Armies.end() || slot < 1 || slot > 15)
        return nullptr;
    return &found->second.Units[static_cast<size_t>(slot - 1)];
}

int32_t FakeCampaignServices::ArmyUnitCount(int32_t army) {
    auto found = Armies.find(army);
    return found == Armies.end() ? 0 : found->second.UnitCount;
}

// The list includes the unused entry at index 0, and changes made through the pointer go straight
// into the army's bag.
std::vector<int32_t>* FakeCampaignServices::ArmyItems(int32_t army) {
    auto found = Armies.find(army);
    return found == Armies.end() ? nullptr : &found->second.Items;
}

// The count is stored apart from the list, so code that adds or removes an item has to update
// both.
int32_t* FakeCampaignServices::ArmyItemCount(int32_t army) {
    auto found = Armies.find(army);
    return found == Armies.end() ? nullptr : &found->second.ItemCount;
}

// Creates the army if it does not exist yet. Items 7 and 9 are stored as 0, 7, 9 with a count of
// 2, since real items start at index 1.
void FakeCampaignServices::SetBag(int32_t army, const std::vector<int32_t>& items) {
    Army& a = Armies[army];
    a.Items.assign(1, 0);
    a.Items.insert(a.Items.end(), items.begin(), items.end());
    a.ItemCount = static_cast<int32_t>(items.size());
}

std::vector<int32_t> FakeCampaignServices::BagOf(int32_t army) {
    Army& a = Armies[army];
    // Skips index 0 and takes ItemCount entries, so anything in the list beyond the count is left
    // out. The list must hold at least ItemCount + 1 entries.
    return std::vector<int32_t>(a.Items.begin() + 1, a.Items.begin() + 1 + a.ItemCount);
}

bool FakeCampaignServices::IsFieldArmy(int32_t army) {
    auto found = Armies.find(army);
    return found != Armies.end() && found->second.Field;
}

std::u16string FakeCampaignServices::ArmyLocalizedName(int32_t army) {
    auto found = Armies.find(army);
    return found == Armies.end() ? std::u16string() : found->second.Name;
}

// Changes the number only: units above a lowered count keep their data, and an unknown army is
// ignored.
void FakeCampaignServices::SetArmyUnitCount(int32_t army, int32_t count) {
    auto found = Armies.find(army);
    if (found != Armies.end())
        found->second.UnitCount = count;
}

// Points at the first of FormationCells numbers; the caller must keep within that length.
int32_t* FakeCampaignServices::ArmyFormation(int32_t army) {
    auto found = Armies.find(army);
    return found == Armies.end() ? nullptr : found->second.Formation.data();
}

uint8_t* FakeCampaignServices::ArmyFormationMode(int32_t army) {
    auto found = Armies.find(army);
    return found == Armies.end() ? nullptr : &found->second.FormationMode;
}

int32_t* FakeCampaignServices::ArmyGold(int32_t army) {
    auto found = Armies.find(army);
    return found == Armies.end() ? nullptr : &found->second.Gold;
}

bool FakeCampaignServices::BuildingHireSlot(int32_t building, int32_t slot, THireOffer& offer) {
    // Slots 1 to 9 index the array directly. On false the caller's offer is left as it was.
    auto found = Buildings.find(building);
    if (found == Buildings.end() || slot < 1 || slot > 9)
        return false;
    offer = found->second.Slots[static_cast<size_t>(slot)];
    return true;
}

bool FakeCampaignServices::BuildingTrade(int32_t building, TBuildingTrade& trade) {
    auto found = Buildings.find(building);
    if (found == Buildings.end())
        return false;
    trade = found->second.Trade;
    return true;
}

int32_t FakeCampaignServices::GetRelation(int32_t army, int32_t other, int32_t) {
    // The pair is ordered: a relation stored for (1, 2) does not answer for (2, 1). The third
    // argument has no effect here.
    auto found = Relations.find({army, other});
    return found == Relations.end() ? 0 : found->second;
}

int64_t FakeCampaignServices::MapRandomCurrency() {
    // The result is fixed-point with four decimals, so a draw of 0.25 becomes 2500. It bypasses
    // MapRandomInt and does not count in Draws.
    return static_cast<int64_t>(std::lround(RandomFloat() * 10000.0f));
}

void FakeCampaignServices::ReseedFromMapTime(int32_t a, int32_t b, int32_t c) {
    // Whole-number division gives one seed to each stretch of 3,600,000 time units. A Time of
    // 7,500,000 gives 750, then 2; with BaseSeed 0 and arguments 1, 2, 3 the seed is 20000 + 123 =
    // 20123.
    int64_t spans = Time / 10000 / 360;
    SetRandomSeed(static_cast<uint32_t>(spans * 10000 + BaseSeed + a * 100 + b * 10 + c));
}
