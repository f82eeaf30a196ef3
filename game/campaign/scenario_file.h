// Campaign simulation (game/campaign): the scenario file and its texts, read into the static scenario
// tables (scenario_tables.h). Headless: uses the engine core only; the content database, the map view and
// the menus are reached through campaign_seams.h.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr const char* ScenarioBoxCaption = "Game map load";
inline constexpr const char* OldScenarioHeaderText =
    "Older versions of the scenarios header is not supported.";

// Reads the header, the groups and the header texts into ScenarioListHeader and sets ScenarioArmyCount.
// False when the file is not a container or its header record is larger than 832 bytes (the latter shows
// a box while the interface runs).
bool ReadScenarioHeader(std::string_view path);

// Reads the whole scenario into the static tables, applies the corrections and the text file of the
// current language. False when the file is not a container, its header record is larger than 832 bytes,
// or its contents cannot fit the tables (counts above the capacities, a map size outside 256..1024, story
// counts that are negative or run past their sections, truncated sections); the tables are then cleared
// and LastScenarioName and ScenarioChanged are cleared too.
bool LoadScenarioMap(std::string_view path);

// LoadScenarioMap in two steps: the file read into the tables (false as above), and then the map view's
// object lists sized for them and the session's start logged.
bool ReadScenarioMap(std::string_view path);
void AnnounceScenarioMap();

// The army-definition and building counts of a scenario file, read without changing any table. False
// when the file is not a container, its header record is larger than 832 bytes, or those tables are
// truncated or above their capacities (files that LoadScenarioMap refuses for them).
bool ReadScenarioSizes(std::string_view path, int32_t& armies, int32_t& buildings);

// Applies a scenario text file (an ini document) over the texts just read; an empty name does nothing.
// With headerOnly only the "Name" section is read, into ScenarioListHeader.
void ReadScenarioTexts(std::string_view fileName, bool headerOnly);
