#include "tests/support/fakes/story_screen_fake.h"

#include "game/mapview/story_screen_links.h"

namespace fakes {

namespace {

StoryScreenRecorder recorder;

void Log(std::string line) {
    recorder.Calls.push_back(std::move(line));
}

} // namespace

StoryScreenRecorder& InstallStoryScreenFake() {
    recorder = StoryScreenRecorder{};
    StoryScreens.MusicTrackLoaded = [](int32_t track) { return track >= 0 && track < recorder.MusicTracks; };
    StoryScreens.PlayMusicTrack = [](int32_t track, int32_t ms) {
        Log("music " + std::to_string(track) + " " + std::to_string(ms));
    };
    StoryScreens.SfxEntryCount = [] { return recorder.SfxEntries; };
    StoryScreens.PlaySfxEntry = [](int32_t entry) { Log("sfx " + std::to_string(entry)); };
    StoryScreens.SoundEnabled = [] { return recorder.Sound; };
    StoryScreens.PlayTitleMusic = [](int32_t hold) { Log("title music " + std::to_string(hold)); };
    StoryScreens.AddPresentationTask = [](uint8_t kind, int32_t value, int32_t duration, int32_t target) {
        Log("task " + std::to_string(kind) + " " + std::to_string(value) + " " + std::to_string(duration) +
            " " + std::to_string(target));
    };
    StoryScreens.CompactPendingArmies = [] { Log("compact pending"); };
    StoryScreens.AddPendingArmy = [](int32_t army) { Log("pending " + std::to_string(army)); };
    StoryScreens.RequestMapPicking = [] { Log("picking"); };
    StoryScreens.FocusMapOnHero = [] { Log("focus hero"); };
    StoryScreens.MarkTutorialCompleted = [] { Log("tutorial completed"); };
    StoryScreens.IsBuildingWindowCovered = [] { return recorder.BuildingCovered; };
    StoryScreens.SetBuildingPanelArmy = [](int32_t army) { Log("panel army " + std::to_string(army)); };
    StoryScreens.RequestWindowState = [](const std::string& window, int32_t state) {
        Log(window + " " + std::to_string(state & 0xFF));
    };
    return recorder;
}

} // namespace fakes
