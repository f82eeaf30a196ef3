// The achievements window's model: the 50 icons with their names and hints, their places in the
// ten-by-five grid, and the in-memory list of unlocked achievements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t AchievementIconCount = 50;

struct TAchievementIcon {
    int32_t Number = 0;
    std::u16string Text1, Text2;
    int32_t LockedSprite = -1;
    int32_t UnlockedSprite = -1;
};
struct TUnlockedAchievement {
    int32_t Number = 0;
    uint8_t Unlocked = 0;
    double Date = 0.0; // local days since 1899-12-30
};

extern std::array<TAchievementIcon, AchievementIconCount + 1> tAllAchievements;
extern std::vector<TUnlockedAchievement> UnlockedAchievements;

// The picture name and hint text of icon i (1..50).
std::string AchievementIconName(int32_t icon);
std::u16string AchievementHint(int32_t icon);

bool IsAchievementUnlocked(int32_t number);
// Appends {number, 1, now} unless the number is unlocked already; now is the local day count.
void UnlockAchievement(int32_t number, double now);
void UnlockAchievement(int32_t number);

// Where icon c (1..50) lies, from the corner "w_.X", "w_.Y" of the layout.
struct TAchievementPlace {
    int32_t X = 0;
    int32_t Y = 0;
};
TAchievementPlace AchievementIconPlace(int32_t icon, int32_t areaX, int32_t areaY);
// The sprite icon c shows: unlocked or locked picture.
int32_t AchievementIconSprite(int32_t icon);

// The table's entries numbered with empty texts, the unlocked list emptied.
void ResetAchievements();
