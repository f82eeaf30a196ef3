// Recording stand-ins of the story screens' neighbours (game/mapview/story_screen_links.h): every call
// becomes a line of Calls; the music table has MusicTracks entries and the sound table SfxEntries.
#pragma once

#include <string>
#include <vector>

namespace fakes {

struct StoryScreenRecorder {
    std::vector<std::string> Calls;
    int32_t MusicTracks = 100;
    int32_t SfxEntries = 20;
    bool Sound = true;
    bool BuildingCovered = false;
};

// Installs the recorder's procedures; ResetStoryScreenLinks puts the defaults back.
StoryScreenRecorder& InstallStoryScreenFake();

} // namespace fakes
