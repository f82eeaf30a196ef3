// A small campaign world built in code for the story-event tests: the hero and six field armies, four
// buildings with garrisons, eight map points, three story variables and events added as record rows.
#pragma once

#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <vector>

// A condition or result record; the kind and the form may be given by their names.
template <class Kind, class Form>
TEventRecord Rec(Kind kind, Form form, int32_t v8, int32_t v12 = 0, int32_t v16 = 0, uint8_t b2 = 0,
                 uint8_t b3 = 0, uint8_t b4 = 0) {
    TEventRecord r;
    r.Kind = static_cast<uint8_t>(kind);
    r.Form = static_cast<int8_t>(form);
    r.V8 = v8;
    r.V12 = v12;
    r.V16 = v16;
    r.B2 = b2;
    r.B3 = b3;
    r.B4 = b4;
    return r;
}

inline int64_t At(int64_t day, int64_t hour, int64_t minute = 0) {
    return day * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute;
}

class StoryWorld : public testing::Test {
protected:
    static constexpr int32_t Armies = 6, Buildings = 4, Points = 8, GroundSize = 400;

    void SetUp() override {
        ResetAll();
        // The unit rules reach the armies through the campaign's services, as in the game.
        InstallCampaignServices();
        FakeContentTables(20, 50);
        MapArmyCount = Armies;
        BuildingCount = GarrisonCount = Buildings;
        const size_t all = Armies + Buildings + 1, field = Armies + 1;
        MapArmies.assign(all, TMapArmy{});
        ArmyUnits.assign(all, TArmyRoster{});
        ArmyItems.assign(all, TIntArray{0});
        ReplanPriorities.assign(field, 0);
        ArmyPathTrackers = std::vector<TPF_Tracker>(field);
        RelationMatrix.assign(field, std::vector<TArmyRelation>(field));
        BuildingStates.assign(Buildings + 1, TBuildingState{});
        MapBuildings.Reset(Buildings);
        MapBuildingTexts.Reset(Buildings);
        MapArmyDefs.Reset(Armies);
        MapPoints.Reset(Points);
        PointStates.assign(Points + 1, std::array<uint8_t, 2>{});
        GroupDiplomacy.assign(3, std::vector<int32_t>(3, 0));
        for (TIntArray& list : BuildingKindLists)
            list.assign(1, 0);
        EventVariableCount = 3;
        EventVariables.assign(4, 0);
        StoryEventStarts.assign(1, TStoryEvent{});
        StoryEventStates.assign(1, TStoryEventState{});
        StoryEventCalkData.assign(1, TStoryEventCalkData{});
        DependentEvents.assign(1, TIntArray{});
        StoryEventCount = 0;
        for (int32_t a = 0; a <= Armies; ++a) {
            MapArmy(a).Active = 1;
            MapArmy(a).DefeatedBy = -1;
        }
        MapTime = At(1, 10);
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetCampaignSetup();
        FreeMapCells();
        ResetStoryEvents();
        ResetMapViewLink();
        ResetCampaignState();
        ResetCampaignClock();
        ResetScenarioModule();
        ResetFakeContent();
    }

    // Appends an event; its calculation slots are given per condition (empty: none).
    int32_t AddEvent(std::vector<TEventCondition> conditions,
                     std::vector<std::vector<TEventResult>> choices = {{}}, std::vector<int32_t> slots = {}) {
        TStoryEvent ev;
        ev.RepeatLimit = -1;
        ev.Conditions = std::move(conditions);
        ev.ConditionCount = static_cast<int32_t>(ev.Conditions.size());
        for (auto& results : choices) {
            TStoryChoice c;
            c.Results = results;
            c.ResultCount = static_cast<int32_t>(results.size());
            ev.Choices.push_back(c);
        }
        ev.ChoiceCount = static_cast<int32_t>(ev.Choices.size());
        const int32_t e = ++StoryEventCount;
        StoryEventStarts.push_back(ev);
        TStoryEventState s;
        s.LastFireTime = -10000;
        StoryEventStates.push_back(s);
        TStoryEventCalkData calk;
        calk.Slots = slots;
        for (int32_t slot : slots)
            calk.SlotCount = std::max(calk.SlotCount, slot);
        StoryEventCalkData.push_back(calk);
        DependentEvents.push_back({});
        for (const TEventCondition& c : StoryEventStarts.back().Conditions)
            if (c.Kind == 11 && c.V8 >= 1 && c.V8 < e)
                DependentEvents[static_cast<size_t>(c.V8)].push_back(e);
        return e;
    }
    TStoryEvent& Event(int32_t e) { return StoryEventStarts[static_cast<size_t>(e)]; }

    // Open ground on a map of n cells, its path grid made over cells 128 .. n - 128 (the world has none
    // until a test asks for it); the buildings placed so far stay on their cells.
    static void OpenGround(int32_t n = GroundSize) {
        SizeMapCells(n);
        FillMapCells(n, 10, 7);
        for (int32_t b = 1; b <= MapBuildings.Count; ++b)
            if (MapBuildings[b].CellX != 0 || MapBuildings[b].CellZ != 0)
                MapCellAt(MapBuildings[b].CellX, MapBuildings[b].CellZ).Building = static_cast<uint16_t>(b);
        MapInitData.MapSize = n;
        ScenarioChanged = true;
        InitPathGrid();
        ScenarioChanged = false;
    }
    static void PlaceArmy(int32_t a, int32_t column, int32_t row) {
        MapArmy(a).CellX = static_cast<uint16_t>(column);
        MapArmy(a).CellZ = static_cast<uint16_t>(row);
        MapArmy(a).X = static_cast<float>(column);
        MapArmy(a).Z = static_cast<float>(row);
    }
    // The building at (column, row), recorded on that cell of the map grid as the map view's grid records
    // it (a grid of GroundSize without ground is made for it when there is none).
    static void PlaceBuilding(int32_t b, int32_t column, int32_t row) {
        if (MapCellStride() == MapCellRow)
            SizeMapCells(GroundSize);
        TMapCell& old = MapCellAt(MapBuildings[b].CellX, MapBuildings[b].CellZ);
        if (old.Building == b)
            old.Building = 0;
        MapBuildings[b].CellX = static_cast<int16_t>(column);
        MapBuildings[b].CellZ = static_cast<int16_t>(row);
        MapBuildings[b].X = static_cast<float>(column);
        MapBuildings[b].Z = static_cast<float>(row);
        MapCellAt(column, row).Building = static_cast<uint16_t>(b);
    }
    static void PlacePoint(int32_t p, int32_t column, int32_t row) {
        MapPoints[p].X = static_cast<float>(column);
        MapPoints[p].Z = static_cast<float>(row);
        MapPoints[p].CellX = static_cast<int16_t>(column);
        MapPoints[p].CellZ = static_cast<int16_t>(row);
    }
    // A unit of a type in the next slot of an army.
    static TPersonage& AddUnit(int32_t a, int32_t type, int32_t hits = 10) {
        TMapArmy& m = MapArmy(a);
        m.UnitCount = static_cast<uint8_t>(m.UnitCount + 1);
        TPersonage& u = ArmyUnit(a, m.UnitCount);
        u.Index = type;
        u.CurHits = static_cast<int16_t>(hits);
        u.Stat[0] = static_cast<int16_t>(hits);
        u.FullHits = hits;
        u.WoundLimit = 4;
        return u;
    }
};
