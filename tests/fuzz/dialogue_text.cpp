// Fuzz target of the dialogue markup and the page parser: any UTF-16 text (the first byte picks the
// hero's class) goes through the markup with and without sounds and through the page parser, over a
// small campaign with a hero, a contact army and a few unit types.
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_pages.h"
#include "game/menus/hero_selection.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void BuildWorld() {
    ResetCampaignState();
    MapArmies.assign(3, TMapArmy{});
    ArmyUnits.assign(3, TArmyRoster{});
    MapArmies[0].UnitCount = 3;
    ArmyUnits[0][0].Index = 2;
    ArmyUnits[0][1].Index = 8;
    ArmyUnits[0][1].Nature = 1;
    ArmyUnits[0][2].Index = 9;
    ArmyUnits[0][2].Nature = 1;
    ArmyUnits[2][0].Index = 12;
    MapArmyTexts.Reset(2);
    MapArmyTexts[2].Text = u"Leader";
    HeroName = u"Ada";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    BuildWorld();
    const int32_t classes[] = {0, 1, 2, 3, 6};
    HeroClass = classes[data[0] % 5];
    ContactArmy = data[0] / 5 % 4; // 0 none, 3 an army the campaign does not hold
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    for (bool sounds : {false, true}) {
        const std::u16string out = ApplyDialogueMarkup(text, sounds);
        Check(out.size() <= text.size() + 64 * HeroName.size() * (text.size() / 9 + 1));
    }
    ParseEventPages(text);
    for (const TEventPage& page : EventPages)
        Check((page.Side == TSpeakerSide::Left || page.Side == TSpeakerSide::Right) &&
              page.Text.size() <= 3 * text.size());
    ResetEventPages();
    ResetCampaignState();
    MapArmyTexts.Clear();
    return 0;
}
