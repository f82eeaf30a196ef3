// Weak definitions of the shield spell, the difficulty, the army counts, the army labels and the
// scenario text names.
#include "tests/support/fakes/battle_start_fake.h"

#include "game/battle/battle_start_seam.h"

#include <map>

namespace {

std::map<int32_t, std::u16string>& ArmyTitles() {
    static std::map<int32_t, std::u16string> titles;
    return titles;
}

std::map<int32_t, std::u16string>& BuildingTitles() {
    static std::map<int32_t, std::u16string> titles;
    return titles;
}

std::u16string Find(const std::map<int32_t, std::u16string>& titles, int32_t key) {
    auto it = titles.find(key);
    return it == titles.end() ? std::u16string() : it->second;
}

} // namespace

__attribute__((weak)) int32_t MisticBattleShield = 0;
__attribute__((weak)) int32_t Difficulty = 2;
__attribute__((weak)) int32_t MapArmyCount = 20;

__attribute__((weak)) std::string GetArmyLogName(int32_t army) {
    if (army == 0)
        return "#0 Hero army";
    if (army < 0)
        return "no army";
    return "#" + std::to_string(army) + " Army" + std::to_string(army);
}

__attribute__((weak)) std::u16string MapArmyTitle(int32_t army) {
    return Find(ArmyTitles(), army);
}

__attribute__((weak)) std::u16string MapBuildingTitle(int32_t building) {
    return Find(BuildingTitles(), building);
}

namespace fakes {

void ResetBattleStartFake() {
    MisticBattleShield = 0;
    Difficulty = 2;
    MapArmyCount = 20;
    ArmyTitles().clear();
    BuildingTitles().clear();
}

void SetArmyTitle(int32_t army, const std::u16string& title) {
    ArmyTitles()[army] = title;
}

void SetBuildingTitle(int32_t building, const std::u16string& title) {
    BuildingTitles()[building] = title;
}

} // namespace fakes
