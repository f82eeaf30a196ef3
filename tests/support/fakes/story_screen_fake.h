// Recording stand-ins of what the story outcomes hand on (game/mapview/story_screen_links.h): every call
// becomes a line of Calls.
#pragma once

#include <string>
#include <vector>

namespace fakes {

struct StoryScreenRecorder {
    std::vector<std::string> Calls;
};

// Installs the recorder's procedures; ResetStoryScreenLinks puts the defaults back.
StoryScreenRecorder& InstallStoryScreenFake();

} // namespace fakes
