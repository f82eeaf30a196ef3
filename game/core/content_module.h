// Coats of arms, achievements and the lifetime of the content database (every table of the content
// headers: content_paths.h, bonus_spells.h, items.h, unit_types.h and this one).
#pragma once

#include "engine/text.h"

#include <cstdint>
#include <string>
#include <vector>

// One coat of arms: four sprites.
struct TCoatIcon {
    int32_t Source = -1; // the picture of the "32\" subfolder at its own size
    int32_t Medium = -1; // clone of Source, 26 x 26
    int32_t Small = -1;  // clone of Source, 16 x 16
    int32_t Large = -1;  // the full picture, 54 x 54
};

struct TAchievement {
    std::string UID;
    std::string FileName1;
    std::string FileName2;
    std::u16string Name;
    std::u16string Text;
};

// A coat number (scenario armies and buildings) indexes both, from 0.
extern std::vector<TCoatIcon> CoatIcons;
extern TStringArray CoatIconFiles;
extern std::vector<TAchievement> Achievements;
// Arena kinds 0..15 that the campaign's battle-place search accepts (bit n = kind n).
extern uint16_t BattlePlaceArenaKinds;

void LoadCoatIcons();
void LoadAchievements();

// The module's start-up: BattlePlaceArenaKinds, DefaultLanguage; every table empty.
void InitContentGlobals();
// The module's shutdown: every table released (sprites and meshes belong to the renderer).
void ReleaseContentTables();
// Test support: every table and global of the content database back to its initial state.
void ResetContentModule();
