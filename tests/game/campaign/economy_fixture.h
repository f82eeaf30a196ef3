// A small campaign built in code for the building and economy tests: field armies and buildings with
// their garrisons, items and unit types in the content tables, and the fake map view.
#pragma once

#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tests/support/fakes/campaign_fakes.h"

#include <gtest/gtest.h>

template <class T> T Num(T value) {
    return value;
}

class EconomyTest : public testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetScenarioModule();
        ResetCampaignState();
        ResetCampaignClock();
        ResetAIOptions();
        ResetBuildingShops();
        ResetBonusSpellTables();
        ResetFakeContent();
        ResetCampaignAIGuard();
        ResetArmyMovement();
        SetCampaignServices(nullptr);
        InstallCampaignServices();
    }

    // armies field armies (all active) and buildings buildings with empty garrisons; 20 unit types and
    // the given number of items (all zero until the test fills them).
    void World(int32_t armies, int32_t buildings, int32_t items = 0) {
        FakeContentTables(20, items);
        view = &InstallFakeCampaignView();
        MapArmyCount = armies;
        BuildingCount = GarrisonCount = buildings;
        const size_t all = static_cast<size_t>(armies + buildings) + 1;
        MapArmies.assign(all, TMapArmy{});
        ArmyUnits.assign(all, TArmyRoster{});
        ArmyItems.assign(all, TIntArray{0});
        BuildingStates.assign(static_cast<size_t>(buildings) + 1, TBuildingState{});
        BuildingDependents.assign(static_cast<size_t>(buildings) + 1, TIntArray{});
        const size_t field = static_cast<size_t>(armies) + 1;
        RelationMatrix.assign(field, std::vector<TArmyRelation>(field));
        ArmyBuildingRelations.assign(field,
                                     std::vector<TBuildingRelation>(static_cast<size_t>(buildings) + 1));
        MapBuildings.Reset(buildings);
        MapBuildingTexts.Reset(buildings);
        MapArmyDefs.Reset(armies);
        for (int32_t b = 1; b <= buildings; ++b)
            MapBuildingTexts[b].Title = u"Building";
        for (size_t a = 0; a < all; ++a)
            MapArmies[a].Active = 1;
        for (int32_t row = 1; row <= 4; ++row) {
            DifficultyOptions[static_cast<size_t>(row)].HeroIncome = 100;
            DifficultyOptions[static_cast<size_t>(row)].EnemyIncome = 100;
        }
        MapStoryHeader.MaxArmySupport = 12;
    }

    // A unit of a type in the army's next slot.
    static TPersonage& AddUnit(int32_t army, int32_t type, int16_t health = 100, uint16_t strength = 100) {
        TMapArmy& a = MapArmy(army);
        TPersonage& u = ArmyUnit(army, a.UnitCount + 1);
        u = TPersonage{};
        u.Index = type;
        u.CurHits = health;
        u.Stat[0] = 100;
        u.Strength = strength;
        u.MainAction = 4;
        a.UnitCount = static_cast<uint8_t>(a.UnitCount + 1);
        return u;
    }
    static int32_t Garrison(int32_t building) { return MapArmyCount + building; }

    FakeCampaignView* view = nullptr;
};
