/*
 * Moves the campaign time forward and starts the work that falls due. AdvanceMapClock adds the
 * step, derives minutes, hour and day period from MapTime, clears the armies' per-step marks, then
 * runs the hourly and the daily work if their marks are reached. ScheduleClockEvents sets both
 * marks from MapTime. The random helpers share one generator, so a reseed changes the draws that
 * follow it.
 */
#include "game/campaign/campaign_clock.h"

#include "engine/game_clock.h"
#include "engine/records.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"

#include <cstdlib>

int64_t MapTime = 0;
int32_t MapMinutes = 0;
int32_t MapHour = 0;
uint8_t DayPeriod = 0;
int64_t NextHourMark = 0;
int64_t NextDayMark = 0;
int64_t LastClockDelta = 0;
int32_t MapRandomBase = 0;
int32_t MapStartMinutes = 0;
std::array<int32_t, 24> HourlyGoldSamples{};
int32_t BattlesToday = 0;

namespace {

// Fifteen game minutes.
constexpr int64_t HitchDelta = 150000;

// Round(MapTime / 10,000): the current minute, halves to even.
int64_t RoundedMinute() {
    return RoundToInt64(static_cast<long double>(MapTime) / TicksPerMinute);
}

int64_t StartOfNextHour() {
    // 10:30 is minute 630, so the mark becomes minute 660, which is 11:00.
    return (RoundedMinute() / 60 + 1) * 60 * TicksPerMinute;
}

// Index of the hourly gold sample of an hour: 09:00 is 0, 08:00 is 23 (any hour is taken modulo 24).
size_t GoldSampleIndex(int32_t hour) {
    // The second modulo brings negative hours into range: -1 becomes 23, which gives index 14.
    hour = (hour % 24 + 24) % 24;
    return static_cast<size_t>(hour >= 9 ? hour - 9 : hour + 15);
}

void HourlyWork() {
    NextHourMark = StartOfNextHour();
    HourlyUnitRecovery();
    ApplyBuildingInfluence();
    HourlyGoldSamples[GoldSampleIndex(MapHour)] = MapArmies.empty() ? 0 : MapArmy(PlayerArmyIndex).Gold;
    RecalcArmySupport(0, -1);
}

void DailyWork() {
    ScheduleClockEvents();
    RestockBuildings(false);
    DailyEconomy(true);
    BattlesToday = 0;
}

} // namespace

uint8_t DayPeriodOfHour(int32_t hour) {
    // Hour 5 gives 23 / 3 = 7 and hour 6 gives 0.
    return static_cast<uint8_t>(((hour + 24 - 6) % 24) / 3);
}

bool AdvanceMapClock(int64_t& delta) {
    if (delta == 0)
        return false;
    // An overlong step is replaced by the one before it; without a positive earlier step it is
    // taken in full.
    if (LastClockDelta > 0 && delta > HitchDelta)
        delta = LastClockDelta;
    MapTime += delta;
    LastClockDelta = delta;
    MapMinutes = static_cast<int32_t>(MapTime / TicksPerMinute);
    MapHour = static_cast<int32_t>((MapTime / TicksPerHour) % 24);
    DayPeriod = DayPeriodOfHour(MapHour);
    ContactArmy = 0;
    for (int32_t a = 0; a <= MapArmyCount && static_cast<size_t>(a) < MapArmies.size(); ++a)
        MapArmies[static_cast<size_t>(a)].EnteredBuilding = 0;
    // A step past several hour marks still runs the hourly work once. It has to follow the update
    // of MapHour, which picks the gold sample.
    if (MapTime > NextHourMark)
        HourlyWork();
    if (MapTime >= NextDayMark) {
        DailyWork();
        return true;
    }
    return false;
}

void ScheduleClockEvents() {
    // 5,400,000 ticks are nine hours. At 08:00 on day 0 the minute is 480 + 1440 - 540 = 1380,
    // which gives 09:00 on day 0; at 09:00 it is 1440, which gives 09:00 on day 1.
    const int64_t minute =
        RoundToInt64(static_cast<long double>(MapTime + TicksPerDay - 5400000) / TicksPerMinute);
    NextDayMark = ((minute / 1440) * 1440 + 540) * TicksPerMinute;
    NextHourMark = StartOfNextHour();
}

uint8_t GetDaytimeSceneIndex(uint8_t base, int64_t time) {
    const int64_t h = (time / TicksPerHour) % 24;
    // This offset stays for the hours 21 to 23 and 0 to 5.
    int offset = 7;
    if (h >= 6 && h <= 8)
        offset = 10;
    else if (h >= 9 && h <= 17)
        offset = 1;
    else if (h >= 18 && h <= 20)
        offset = 4;
    return static_cast<uint8_t>(base + offset);
}

int32_t MapRandomInt(int32_t n) {
    return RandomInt(n);
}

int64_t MapRandomCurrency() {
    return RoundToInt64(static_cast<long double>(RandomFloat()) * 10000);
}

int32_t RandomSpread(int32_t n) {
    // Two statements fix the order of the draws, which a single expression would leave open. For n
    // = 5 the result lies between -4 and 4.
    const int32_t first = RandomInt(n);
    const int32_t second = RandomInt(n);
    return first - second;
}

void ReseedRandom(int32_t a, int32_t b, int32_t c) {
    SetRandomSeed(static_cast<uint32_t>(a) * 10000u + static_cast<uint32_t>(b) * 100u +
                  static_cast<uint32_t>(c));
}

void ReseedFromMapTime(int32_t row, int32_t a, int32_t b) {
    // MapTime 30,000,000 gives 8 quarters; with MapRandomBase 0, row 3 and both a and b 0 the seed
    // is 80,300. Calls with the same arguments within six game hours therefore restart the same
    // sequence.
    const auto quarters = static_cast<uint32_t>(static_cast<uint64_t>(MapTime / 3600000));
    SetRandomSeed(quarters * 10000u + static_cast<uint32_t>(MapRandomBase) +
                  static_cast<uint32_t>(row) * 100u + static_cast<uint32_t>(a) * 10u +
                  static_cast<uint32_t>(b));
}

int32_t BuildingObjectIndex(int32_t building) {
    // Garrison armies are numbered after the first MapArmyCount armies: with a count of 20,
    // building 3 has army 23.
    return static_cast<int32_t>(std::llabs(static_cast<int64_t>(building)) + MapArmyCount);
}

void ResetCampaignClock() {
    MapTime = 0;
    MapMinutes = 0;
    MapHour = 0;
    DayPeriod = 0;
    NextHourMark = 0;
    NextDayMark = 0;
    LastClockDelta = 0;
    MapRandomBase = 0;
    MapStartMinutes = 0;
    HourlyGoldSamples.fill(0);
    BattlesToday = 0;
}
