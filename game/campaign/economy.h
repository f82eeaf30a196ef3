// The campaign's money and unit-limit rules: support, income and upkeep of armies, the daily gold step
// with the building economy (reserves, transfers between buildings, wages and dismissals), the hourly
// recovery and experience of units, and the services a building offers an army.
#pragma once

#include <cstdint>

// Support, income and upkeep of army a and, when b is 0 or more and differs from a, of army b.
void RecalcArmySupport(int32_t a, int32_t b);
// The support the building gives its owner when the army's kind may use the building's kind, else 0.
int32_t GetBuildingAccess(int32_t army, int32_t building);
// The building's Income x (HeroIncome for the hero, else EnemyIncome) div 100.
int32_t GetBuildingIncome(int32_t army, int32_t building);
// Fewer recruits (hire categories 0 and 5) than the army's Support.
bool ArmyHasFreeSlot(int32_t army);
// The daily gold step; pays false is a pre-run of a new campaign (averages summed, no upkeep).
void DailyEconomy(bool pays);
// Wound days, health and experience of every active army's units, once a game hour.
void HourlyUnitRecovery();
// The flag set of what the building offers the army.
uint16_t GetBuildingServices(int32_t building, int32_t army);

// The gold a building keeps at most: its income x its reserve percentage div 100.
int32_t BuildingReserve(int32_t building);
// A 16-bit field's value after adding an amount, held at the limits of the field.
int16_t SaturatedAdd16(int16_t value, int64_t amount);
// A 32-bit field's value after adding an amount, held at the limits of the field.
int32_t SaturatedAdd32(int32_t value, int64_t amount);
