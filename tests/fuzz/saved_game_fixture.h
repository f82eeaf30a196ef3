// The scenario that the saved-game fuzz target loads saves over, built in memory: one field army, one
// healing building, a story event, two variables, two points and one NPC; set up as a new campaign
// with a fixed seed. The corpus saves are written over the same campaign.
#pragma once

#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/hero_transfer.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tools/writers/scenario_builder.h"

#include <string>

namespace fuzz {

inline void BuildSavedGameFixture() {
    ResetSavedGame();
    ResetHeroTransfer();
    ResetCampaignState();
    ResetCampaignClock();
    ResetCampaignSetup();
    ResetScenarioModule();
    UnitTypeCount = 10;
    ItemCount = 50;
    for (int32_t t = 1; t <= 10; ++t)
        UnitTypes[t].Index = t;
    ScenariosPath = "/nonexistent-velmora-scenarios/";
    CampaignView.SeedNewCampaign = [] { SetRandomSeed(99); };
    MapInitData.MapSize = 256;
    MapStoryHeader.Title = u"Fixture";
    MapStoryHeader.GroupCount = 2;
    MapStoryHeader.Groups = {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}};
    MapStoryHeader.StartMinutes = 600;
    MapStoryHeader.HeroClassSetup[0].Units[0].UnitType = 1;
    MapStoryHeader.HeroClassSetup[0].Units[0].Count = 2;
    MapStoryHeader.HeroClassSetup[0].Items[0] = 4;
    MapStoryHeader.HeroClassSetup[0].Gold = 300;
    MapBuildings.Reset(1);
    MapBuildingTexts.Reset(1);
    for (int32_t b = 1; b <= 1; ++b) {
        MapBuildings[b].UniqueId = 100 + b;
        MapBuildings[b].Garrison[0].UnitType = 2;
        MapBuildings[b].Garrison[0].Count = 2;
        MapBuildings[b].GarrisonItems[0] = 6;
        MapBuildings[b].X = MapBuildings[b].Z = static_cast<float>(40 * b);
    }
    MapBuildings[1].ServiceSettings[SettingHealing] = 1;
    MapArmyDefs.Reset(1);
    MapArmyTexts.Reset(1);
    for (int32_t a = 1; a <= 1; ++a) {
        MapArmyDefs[a].UniqueId = 200 + a;
        MapArmyDefs[a].Units[0].UnitType = 3;
        MapArmyDefs[a].Units[0].Count = 2;
        MapArmyDefs[a].Items[0] = 5;
    }
    MapPoints.Reset(2);
    MapPointTexts.Reset(2);
    MapPoints[1].Kind = TMapPointKind::HeroStart;
    MapPoints[1].X = 20;
    MapPoints[1].Z = 30;
    MapPoints[2].Radius = 3;
    StoryEventCount = 1;
    StoryEventStarts.assign(2, TStoryEvent{});
    StoryEventStarts[1].EventId = 9;
    StoryEventCalkData.assign(2, TStoryEventCalkData{});
    EventVariableCount = 2;
    EventVariableNames = {u"", u"Fame", u"Debt"};
    EventVariables.assign(3, 0);
    MapNpcUnitCount = 1;
    UnitTypes[-1].Index = 2;
    UnitTypes[-1].Name = "Npc";
    LastScenarioName = "fixture";
    ScenarioChanged = true;
    HeroClass = 1;
    InitCampaignMap(false, 1234);
    MapTime += 2 * TicksPerDay;
    EventVariables[1] = 7;
}

// The fixture's scenario as a file (the saves name it "fixture"), written once per process into the
// folder as "fixture.ToV". A save of it loaded while another scenario runs reads it.
inline void WriteFixtureScenario(const std::string& folder) {
    static std::string written;
    if (written == folder)
        return;
    ScenarioBuilder b(256);
    b.Header.GroupCount = 2;
    b.Groups = {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}};
    b.Header.StartMinutes = 600;
    b.Header.HeroClassSetup[0].Units[0].UnitType = 1;
    b.Header.HeroClassSetup[0].Units[0].Count = 2;
    b.Header.HeroClassSetup[0].Items[0] = 4;
    b.Header.HeroClassSetup[0].Gold = 300;
    TMapBuilding building;
    building.UniqueId = 101;
    building.Garrison[0].UnitType = 2;
    building.Garrison[0].Count = 2;
    building.GarrisonItems[0] = 6;
    building.X = building.Z = 40;
    building.ServiceSettings[SettingHealing] = 1;
    b.Buildings = {building};
    TMapArmyDef army;
    army.UniqueId = 201;
    army.Units[0].UnitType = 3;
    army.Units[0].Count = 2;
    army.Items[0] = 5;
    b.Armies = {army};
    TMapPoint start, ring;
    start.Kind = TMapPointKind::HeroStart;
    start.X = 20;
    start.Z = 30;
    ring.Radius = 3;
    b.Points = {start, ring};
    ScenarioBuilder::Event event;
    event.Start.EventId = 9;
    b.Events = {event};
    b.Variables = {"Fame", "Debt"};
    b.Npcs = {MakeNpcRecord(2, 1, "Npc")};
    b.Names = {u"Fixture", u""};
    if (b.Write(folder + "fixture.ToV", 0))
        written = folder;
}

} // namespace fuzz
