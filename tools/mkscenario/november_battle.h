// The sample scenario "November_Battle": a 512-point map with a town, a castle, a village and a tavern,
// three armies of two hostile groups, a lake, a road, trees, objects, five story events (a timed gold event,
// a meeting with two labelled choices and an event chained to it) and one NPC.
#pragma once

#include "tools/writers/scenario_builder.h"

#include <string>

// Unit types and items of the content database's sample tables (data/Config/Units.Ini, Items.Ini).
namespace sample {
inline constexpr int16_t Knight = 1, Mystic = 2, Baroness = 6, Militia = 7, Spearman = 8, Veteran = 9,
                         Bandit = 10, BanditChief = 11, Skeleton = 12;
// The camp's leader Gorm, a type of his own and the sample's only boss.
inline constexpr int16_t GormTheChief = 14;
inline constexpr int32_t UnitTypeCount = 14;
inline constexpr int16_t Sword = 1, Bow = 2, Shield = 3, Helmet = 4, Armour = 5, Potion = 6;
// The companion the ferryman event gives (an item of main type "NPC").
inline constexpr int16_t Ferryman = 21;
inline constexpr int32_t ItemCount = 21;
} // namespace sample

ScenarioBuilder NovemberBattle();
// The English scenario text file (".Eng").
std::string NovemberBattleEnglishTexts();
