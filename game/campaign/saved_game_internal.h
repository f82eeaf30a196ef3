// Shared by the saved-game writer and loader.
#pragma once

#include <string>

// The pack folder a save stores for the current scenario.
std::string SavePackFolder();
