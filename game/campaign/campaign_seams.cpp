#include "game/campaign/campaign_seams.h"

#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/content_paths.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <cstring>

namespace {

void NoResize(const TMapSceneObjectCounts&) {}
void NoLog() {}
bool NotRunning() {
    return false;
}
void NoBox(std::string_view, std::string_view) {}
void NoArmy(int32_t) {}
void NoStep() {}

// The unit rules' recalculation; the items it takes off are not handed back here.
void Recalc(TPersonage& unit, int32_t mode, int32_t kit) {
    TItemList displaced;
    RecalcUnit(unit, static_cast<uint8_t>(mode), kit, displaced);
}
void AutoEquip(int32_t army) {
    AutoEquipArmy(army);
}
int32_t AddOfType(int32_t army, int32_t unitType, int32_t hireCategory, int32_t extra) {
    return AddUnitOfTypeToArmy(army, unitType, hireCategory, extra);
}
int32_t NamedUnit(int32_t army, int32_t unitType, int32_t hireCategory) {
    return CreateNamedUnit(army, unitType, hireCategory);
}
void Arrange(int32_t army, int32_t mode) {
    ArrangeArmyFormation(army, mode);
}
// The automatic stage hands back what its recalculation took off; those items go into the army's bag
// so that nothing is lost (the choice stage fills the bag itself).
void LevelUps(int32_t army, int32_t slot, int32_t choice) {
    TItemList displaced;
    ApplyUnitLevelUps(army, slot, choice, displaced);
    bool any = false;
    for (int32_t item : displaced)
        any = any || item != 0;
    if (!any)
        return;
    TIntArray& bag = ArmyBag(army);
    for (int32_t item : displaced)
        if (item != 0)
            bag.push_back(item);
    MapArmy(army).BagCount = static_cast<int32_t>(bag.size()) - 1;
}

constexpr TCampaignView DefaultView{NoResize, FindScenarioTextFile, NoLog, NotRunning, NoBox, NoArmy, NoArmy,
                                    NoStep,   RandomizeSeed};
constexpr TCampaignRules DefaultRules{Recalc, AddOfType, NamedUnit, AutoEquip, Arrange, LevelUps};

} // namespace

TCampaignView CampaignView = DefaultView;
TCampaignRules CampaignRules = DefaultRules;

void ResetCampaignSeams() {
    CampaignView = DefaultView;
    CampaignRules = DefaultRules;
    CampaignDifficulty = CurrentDifficulty;
}

std::string FindScenarioTextFile(std::string_view scenarioPath) {
    const uint8_t languages[] = {CurrentLanguage, LangEng, MapStoryHeader.TextLanguage};
    for (uint8_t language : languages) {
        if (language >= LanguageCount)
            continue;
        std::string file = ChangeExtension(scenarioPath, LanguageCodes[language]);
        if (IsFilePresent(file))
            return file;
    }
    return {};
}

int32_t AddUnitFromTemplate(int32_t army, int32_t unitType, int32_t hireCategory, int32_t extra) {
    int32_t slot = 1;
    while (slot <= ArmySlots && ArmyUnit(army, slot).Index != 0)
        ++slot;
    if (slot > 12)
        return 0;
    const TPersonage* type = UnitTypes.Find(unitType);
    TPersonage& unit = ArmyUnit(army, slot);
    unit = type != nullptr ? *type : TPersonage{};
    unit.Index = unitType;
    unit.HireCategory = static_cast<int16_t>(hireCategory);
    std::memcpy(unit.DefinitionTag, &extra, sizeof extra);
    unit.CurLevel = unit.Level;
    unit.CurHits = unit.BaseStat[0];
    int32_t count = 0;
    for (int32_t s = 1; s <= ArmySlots; ++s)
        count += ArmyUnit(army, s).Index != 0 ? 1 : 0;
    MapArmy(army).UnitCount = static_cast<uint8_t>(count);
    return slot;
}
