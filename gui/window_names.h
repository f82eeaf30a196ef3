// The names of the game's windows, as the window description files and the layouts spell them. Screens
// name a window only through these: when they create it, ask for a state change by name, log it or
// compare the name of the window on top.
#pragma once

namespace WindowNames {

inline constexpr const char* Achievements = "Achievements_Window";
inline constexpr const char* ArmyInfo = "aiw_Window";
inline constexpr const char* Assault = "Assault_Window";
inline constexpr const char* Battle = "Battle_Window";
inline constexpr const char* BattleLoading = "BattleLoading_Window";
inline constexpr const char* BattleMenu = "BattleMenu_Window";
inline constexpr const char* Building = "Building_Window";
inline constexpr const char* BuildingInfo = "biw_Window";
inline constexpr const char* Event = "Event_Window";
inline constexpr const char* Journal = "Journal_Window";
inline constexpr const char* Loading = "Loading_Window";
inline constexpr const char* MainMenu = "MainMenu_Window";
inline constexpr const char* Map = "Map_Window";
inline constexpr const char* MapMenu = "MapMenu_Window";
inline constexpr const char* Options = "Options_Window";
inline constexpr const char* PersonageInfo = "piw_Window";
// The empty root window of the start-up before the main menu exists.
inline constexpr const char* Placeholder = "Placeholder";
inline constexpr const char* SaveLoad = "SaveLoad_Window";
inline constexpr const char* ScenarioEnd = "ScenarioEnd_Window";
inline constexpr const char* ScenarioLoading = "ScenarioLoading_Window";
inline constexpr const char* SelectHero = "SelectHero_Window";
inline constexpr const char* SelectLevel = "SelectLevel_Window";
inline constexpr const char* SelectScenario = "SelectScenario_Window";
inline constexpr const char* Tent = "Tent_Window";
inline constexpr const char* TopScores = "TopScores_Window";
inline constexpr const char* Transfer = "Transfer_Window";
inline constexpr const char* TutorReminder = "TutorReminder_Window";
inline constexpr const char* Tutorials = "Tutorials_Window";
inline constexpr const char* Victory = "Victory_Window";

} // namespace WindowNames
