// The campaign clock: MapTime in ticks (10,000 a game minute), its hourly and daily work, the day periods,
// the battle scene variant of a time of day, and the random helpers through which the campaign draws
// from (and reseeds) the shared generator.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int64_t TicksPerMinute = 10000;
inline constexpr int64_t TicksPerHour = 600000;
inline constexpr int64_t TicksPerDay = 14400000;

extern int64_t MapTime;
extern int32_t MapMinutes;
extern int32_t MapHour;
extern uint8_t DayPeriod;
extern int64_t NextHourMark;
extern int64_t NextDayMark;
// The delta of the previous clock step; 0 at program start and never reset.
extern int64_t LastClockDelta;
extern int32_t MapRandomBase;
extern int32_t MapStartMinutes;
// The hero's gold at each game hour: index 0 at 09:00, 1 at 10:00, ..., 23 at 08:00.
extern std::array<int32_t, 24> HourlyGoldSamples;
extern int32_t BattlesToday;

// One clock step: may replace a hitch delta by the previous one (also in the caller's variable); runs the
// hourly and then the daily work when due. True when the daily work ran.
bool AdvanceMapClock(int64_t& delta);
// NextDayMark (the first 09:00 after the current minute) and NextHourMark from MapTime.
void ScheduleClockEvents();
// The three-hour period 0..7 of an hour (0 = 06-08, ..., 7 = 03-05).
uint8_t DayPeriodOfHour(int32_t hour);
// The battle scene variant of a time of day: base + 7 night, + 10 morning, + 1 day, + 4 evening.
uint8_t GetDaytimeSceneIndex(uint8_t base, int64_t time);

int32_t MapRandomInt(int32_t n);
// A fraction 0..1 in steps of 0.0001 as a fixed-point value x 10,000.
int64_t MapRandomCurrency();
// The difference of two draws of 0..n-1.
int32_t RandomSpread(int32_t n);
// Sets the shared generator to a x 10,000 + b x 100 + c (unsigned 32-bit, wrapping).
void ReseedRandom(int32_t a, int32_t b, int32_t c);
// Sets the shared generator to Q x 10,000 + MapRandomBase + row x 100 + a x 10 + b (unsigned 32-bit,
// wrapping), Q being the whole quarter days of MapTime.
void ReseedFromMapTime(int32_t row, int32_t a, int32_t b);
// The garrison army of a building (passed as b or -b).
int32_t BuildingObjectIndex(int32_t building);

// The clock back to its start values (LastClockDelta included), for tests.
void ResetCampaignClock();
