/*
 * Gives empty bodies to four operations that the clock's hourly and daily work calls.
 */
#include "game/campaign/campaign_pending.h"

#include "game/campaign/campaign_state.h"

void HourlyUnitRecovery() {}
void RecalcArmySupport(int32_t, int32_t) {}
void DailyEconomy(bool) {}
void RestockBuildings(bool) {}
