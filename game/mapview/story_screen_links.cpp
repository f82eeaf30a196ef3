/*
 * Starts the link table with entries that do nothing, so story code can call each one unchecked
 * before anything is installed; the shell install replaces three of the five and leaves the others
 * alone.
 */
#include "game/mapview/story_screen_links.h"

#include "game/shell/frame_tick.h"
#include "game/shell/presentation.h"

namespace {

void NoIndex(int32_t) {}
void NoTask(uint8_t, int32_t, int32_t, int32_t) {}
void Nothing() {}

constexpr TStoryScreenLinks DefaultLinks = {NoTask, Nothing, NoIndex, Nothing, Nothing};

} // namespace

TStoryScreenLinks StoryScreens = DefaultLinks;

void ResetStoryScreenLinks() {
    StoryScreens = DefaultLinks;
}

void InstallShellStoryLinks() {
    StoryScreens.CompactPendingArmies = [] { ::CompactPendingArmies(); };
    StoryScreens.AddPendingArmy = [](int32_t army) { ::AddPendingArmy(army); };
    StoryScreens.AddPresentationTask = ::AddPresentationTask;
}
