/*
 * Routes the story screens' links into one recorder shared by the whole program, writing each call
 * as a word or two followed by its numbers.
 */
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
    // Assigns over the same object, so a reference from an earlier install stays valid but sees
    // its lines gone.
    recorder = StoryScreenRecorder{};
    StoryScreens.AddPresentationTask = [](uint8_t kind, int32_t value, int32_t duration, int32_t target) {
        Log("task " + std::to_string(kind) + " " + std::to_string(value) + " " + std::to_string(duration) +
            " " + std::to_string(target));
    };
    StoryScreens.CompactPendingArmies = [] { Log("compact pending"); };
    StoryScreens.AddPendingArmy = [](int32_t army) { Log("pending " + std::to_string(army)); };
    StoryScreens.FocusMapOnHero = [] { Log("focus hero"); };
    StoryScreens.MarkTutorialCompleted = [] { Log("tutorial completed"); };
    return recorder;
}

} // namespace fakes
