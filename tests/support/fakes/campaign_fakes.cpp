#include "tests/support/fakes/campaign_fakes.h"

#include "game/core/items.h"
#include "game/core/unit_types.h"

namespace {

FakeCampaignView view;

void Resize(const TMapSceneObjectCounts& counts) {
    view.Resizes.push_back(counts);
}
std::string TextFile(std::string_view) {
    return view.TextFile;
}
void LogStart() {
    ++view.SessionStarts;
}
bool Running() {
    return view.Running;
}
void Box(std::string_view text, std::string_view caption) {
    view.Boxes.push_back({std::string(text), std::string(caption)});
}

} // namespace

void FakeContentTables(int32_t unitTypes, int32_t items) {
    ResetFakeContent();
    UnitTypeCount = unitTypes;
    for (int32_t t = 1; t <= unitTypes; ++t) {
        UnitTypes[t].Index = t;
        UnitTypes[t].id = t;
        UnitTypes[t].ModelHandle = 100 + t;
        UnitTypes[t].ModelHandle2 = 200 + t;
    }
    ItemCount = items;
}

void ResetFakeContent() {
    ResetUnitTypeTables();
    ResetItemTables();
    ResetCampaignSeams();
}

FakeCampaignView& InstallFakeCampaignView() {
    view = FakeCampaignView{};
    CampaignView.ResizeMapSceneObjectLists = Resize;
    CampaignView.FindLocalizedFile = TextFile;
    CampaignView.LogSessionStart = LogStart;
    CampaignView.InterfaceRunning = Running;
    CampaignView.ShowMessageBox = Box;
    return view;
}
