// A scenario set up as a new campaign on the real unit rules: the
// hero's class 1 starts with units of types 1 and 3, item 4 and 500 gold at 14:00.
#pragma once

#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "tests/game/campaign/scenario_fixture.h"

#include <string>

class NewCampaignTest : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        ResetCampaignState();
        ResetCampaignClock();
        ResetCampaignSetup();
        CampaignView.SeedNewCampaign = [] {};
        b.Header.HeroClassSetup[0].Units[0] = Unit(1, 1);
        b.Header.HeroClassSetup[0].Units[1] = Unit(3, 2);
        b.Header.HeroClassSetup[0].Items[0] = 4;
        b.Header.HeroClassSetup[0].Gold = 500;
        b.Header.StartMinutes = 14 * 60;
        HeroClass = 1;
    }
    void TearDown() override {
        ResetCampaignState();
        ResetCampaignClock();
        ResetCampaignSetup();
        ScenarioTest::TearDown();
    }
    static TUnitEntry Unit(int16_t type, uint8_t count) {
        TUnitEntry e;
        e.UnitType = type;
        e.Count = count;
        return e;
    }
    // Loads the scenario as written now and sets up the campaign; the hero's class, coat and carried-over
    // flag chosen before stay.
    void NewCampaign(const std::string& name = "Test.ToV") {
        const int32_t heroClass = HeroClass, coat = HeroCoat;
        const bool carried = HeroCarriedOver;
        ASSERT_TRUE(Load(b, name));
        HeroClass = heroClass;
        HeroCoat = coat;
        HeroCarriedOver = carried;
        InitCampaignMap(false, 77);
    }

    ScenarioBuilder b;
};
