#include "game/mapview/story_screen_links.h"

#include "engine/sound.h"
#include "game/shell/frame_tick.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"

namespace {

int32_t NoCount() {
    return 0;
}
bool NoTrack(int32_t) {
    return false;
}
void NoPlay(int32_t, int32_t) {}
void NoIndex(int32_t) {}
bool No() {
    return false;
}
void NoTask(uint8_t, int32_t, int32_t, int32_t) {}
void Nothing() {}
void NoWindowState(const std::string&, int32_t) {}

constexpr TStoryScreenLinks DefaultLinks = {
    NoTrack, NoPlay,  NoCount, NoIndex, No, NoIndex, NoTask,        Nothing,
    NoIndex, Nothing, Nothing, Nothing, No, NoIndex, NoWindowState,
};

} // namespace

TStoryScreenLinks StoryScreens = DefaultLinks;

void ResetStoryScreenLinks() {
    StoryScreens = DefaultLinks;
}

void InstallShellStoryLinks() {
    StoryScreens.MusicTrackLoaded = [](int32_t track) {
        return track >= 0 && static_cast<size_t>(track) < MusicTracks.size() &&
               MusicTracks[static_cast<size_t>(track)].Slot != 0;
    };
    StoryScreens.PlayMusicTrack = [](int32_t track, int32_t durationMs) {
        ::PlayMusicTrack(track, durationMs);
    };
    StoryScreens.SfxEntryCount = [] { return ::SfxEntryCount; };
    StoryScreens.PlaySfxEntry = [](int32_t entry) {
        if (entry >= 1 && static_cast<size_t>(entry) <= SoundEffects.size())
            Sound_Play(SoundEffects[static_cast<size_t>(entry - 1)].Copies[0].Slot, true, false);
    };
    StoryScreens.SoundEnabled = [] { return ::SoundEnabled; };
    StoryScreens.CompactPendingArmies = [] { ::CompactPendingArmies(); };
    StoryScreens.AddPendingArmy = [](int32_t army) { ::AddPendingArmy(army); };
    StoryScreens.AddPresentationTask = ::AddPresentationTask;
    StoryScreens.PlayTitleMusic = [](int32_t holdMs) { ::PlayTitleMusic(holdMs); };
}
