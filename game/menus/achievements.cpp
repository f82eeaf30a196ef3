/*
 * Keeps a table of achievement icons apart from a list of unlocked numbers, and works out what an
 * icon shows and where it lies. Names and hints come from five fixed entries, repeated over the
 * icons. Unlocking only appends to the list; the sprite choice searches that list on each call, so
 * no unlocked flag in the table has to be kept in step.
 */
#include "game/menus/achievements.h"

#include <chrono>
#include <ctime>

// One entry more than there are icons, so that icon numbers 1..50 index it directly.
std::array<TAchievementIcon, AchievementIconCount + 1> tAllAchievements;
std::vector<TUnlockedAchievement> UnlockedAchievements;

namespace {

constexpr const char* IconNames[5] = {"Albedo", "Armor", "Bless", "Bull", "Heal"};
constexpr const char16_t* Hints[5] = {u"Astrology hint", u"Commander long hint", u"Front long hint",
                                      u"Lancer very very long hint", u"Leader super puper very long hint"};

// Icons 1, 6 and 11 give 0, icon 5 gives 4. The added 5 keeps the result in 0..4 for numbers below
// 1 too: icon 0 gives 4.
int32_t Slot(int32_t icon) {
    return ((icon - 1) % 5 + 5) % 5;
}

double LocalDayCount() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // Days from 1899-12-30 to 1970-01-01 are 25569.
    double utcDays = static_cast<double>(t) / 86400.0 + 25569.0;
    return utcDays + static_cast<double>(local.tm_gmtoff) / 86400.0;
}

} // namespace

std::string AchievementIconName(int32_t icon) {
    return IconNames[Slot(icon)];
}
std::u16string AchievementHint(int32_t icon) {
    return Hints[Slot(icon)];
}

bool IsAchievementUnlocked(int32_t number) {
    for (const TUnlockedAchievement& a : UnlockedAchievements)
        if (a.Number == number && a.Unlocked != 0)
            return true;
    return false;
}

void UnlockAchievement(int32_t number, double now) {
    if (IsAchievementUnlocked(number))
        return;
    UnlockedAchievements.push_back({number, 1, now});
}

void UnlockAchievement(int32_t number) {
    UnlockAchievement(number, LocalDayCount());
}

TAchievementPlace AchievementIconPlace(int32_t icon, int32_t areaX, int32_t areaY) {
    // Icon 27 lies in column 6 of row 2, at areaX + 640, areaY + 240.
    return {areaX + 40 + 100 * ((icon - 1) % 10), areaY + 40 + 100 * ((icon - 1) / 10)};
}

int32_t AchievementIconSprite(int32_t icon) {
    if (icon < 1 || icon > AchievementIconCount)
        return -1;
    const TAchievementIcon& e = tAllAchievements[static_cast<size_t>(icon)];
    return IsAchievementUnlocked(icon) ? e.UnlockedSprite : e.LockedSprite;
}

void ResetAchievements() {
    // The sprite numbers of the entries are left as they are.
    for (size_t i = 0; i < tAllAchievements.size(); ++i) {
        tAllAchievements[i].Number = static_cast<int32_t>(i);
        tAllAchievements[i].Text1.clear();
        tAllAchievements[i].Text2.clear();
    }
    UnlockedAchievements.clear();
}
