// Fakes of the campaign's neighbours: the content database's tables filled in code, and a map view and
// menus that record what the campaign asks of them.
#pragma once

#include "game/campaign/campaign_seams.h"

#include <cstdint>
#include <string>
#include <vector>

// UnitTypes 1..unitTypes (type t has model handles 100 + t and 200 + t) and ItemCount; the NPC half and
// the names empty.
void FakeContentTables(int32_t unitTypes, int32_t items);
// The content tables emptied and the campaign seams back to their defaults.
void ResetFakeContent();

struct FakeCampaignView {
    struct Box {
        std::string Text, Caption;
    };
    std::vector<TMapSceneObjectCounts> Resizes;
    std::vector<Box> Boxes;
    int32_t SessionStarts = 0;
    bool Running = false;
    std::string TextFile; // returned by FindLocalizedFile
};
// Installs the fake view (the returned object lives until the next call) with everything cleared.
FakeCampaignView& InstallFakeCampaignView();
