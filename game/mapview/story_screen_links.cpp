#include "game/mapview/story_screen_links.h"

namespace {

int32_t NoCount() {
    return 0;
}
void NoTrack(int32_t, int32_t) {}
void NoIndex(int32_t) {}
bool No() {
    return false;
}
void NoTask(uint8_t, int32_t, int32_t, int32_t) {}
void Nothing() {}
void NoWindowState(const std::string&, int32_t) {}

constexpr TStoryScreenLinks DefaultLinks = {
    NoCount, NoTrack, NoCount, NoIndex, No, NoIndex, NoTask,        Nothing,
    NoIndex, Nothing, Nothing, Nothing, No, NoIndex, NoWindowState,
};

} // namespace

TStoryScreenLinks StoryScreens = DefaultLinks;

void ResetStoryScreenLinks() {
    StoryScreens = DefaultLinks;
}
