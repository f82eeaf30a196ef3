/*
 * Switches music by queueing two fades at the same clock reading, the current slot down and the
 * new one up. CurrentMusicSlot tells the next switch what to fade out, so each switch has to
 * update it; NextMusicChange holds the time when a new track is due. The functions that change
 * this state hold the sound lock, and some call each other while holding it, so the lock must
 * allow the same thread to take it again.
 */
#include "game/shell/music.h"

#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_clock.h"
#include "game/shell/sound_tables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

int32_t CurrentMusicSlot = 0;
int32_t CurrentTrackIndex = 0;
int32_t NextMusicChange = 0;
int32_t SpecialThemeIndex = -1;
int32_t SpecialThemeSlot = -1;
int32_t TitleTrackSlot = 0;
int32_t CreditsTrackSlot = 0;

namespace {

// The runtime's generator of the random track draws, seeded from the system clock at every draw.
std::mt19937 musicRandom;

int32_t Now() {
    return static_cast<int32_t>(GameClockProc(true));
}

void Fade(int32_t now, int32_t slot, int32_t from, int32_t to) {
    Sound_AddFade(now, MusicFadeMs, from, to, slot);
}

// Fades the running music out and the track in; it becomes the current music.
void CrossfadeToTrack(int32_t now, int32_t index) {
    const int32_t slot = MusicTracks[static_cast<size_t>(index)].Slot;
    Fade(now, CurrentMusicSlot, 1000, 0);
    Fade(now, slot, 0, 1000);
    CurrentMusicSlot = slot;
    CurrentTrackIndex = index;
}

// Slot 0 marks a track that is not loaded. A track marked AnyTime fits both day and night.
bool Matches(const TMusicTrack& track, uint8_t kind, uint8_t timeOfDay) {
    return track.Slot != 0 && track.Kind == kind &&
           (track.TimeOfDay == AnyTime || track.TimeOfDay == timeOfDay);
}

} // namespace

uint8_t CampaignTimeOfDay() {
    // MapTime counts 10000 units to the minute, and the remainder drops whole days: 18460000 is
    // minute 1846, which is minute 406 of the second day, so DayTime.
    const int64_t minute = (MapTime / 10000) % 1440;
    return minute > 405 && minute < 1210 ? DayTime : NightTime;
}

// Changes the slot alone: CurrentTrackIndex and NextMusicChange stay, and callers that want to
// hold off the next track set the time themselves.
void CrossfadeMusicVolume(int32_t slot) {
    if (!SoundEnabled)
        return;
    TSoundLockGuard guard(SoundLock());
    const int32_t now = Now();
    Fade(now, CurrentMusicSlot, 1000, 0);
    Fade(now, slot, 0, 1000);
    CurrentMusicSlot = slot;
}

void PlayMusicTrack(int32_t index, int32_t durationMs) {
    if (!SoundEnabled)
        return;
    TSoundLockGuard guard(SoundLock());
    if (index < 0 || index >= static_cast<int32_t>(MusicTracks.size()))
        return;
    const int32_t now = Now();
    const int32_t length = durationMs != 0 ? durationMs : MusicTracks[static_cast<size_t>(index)].LengthMs;
    // The sum is made unsigned because signed overflow is undefined: 2147483000 + 10000 wraps to
    // -2147474296, and ClockDiffMs still gives 10000 between the two.
    NextMusicChange = static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(length));
    CrossfadeToTrack(now, index);
}

int32_t PlayRandomMusic(uint8_t kind, int32_t durationMs) {
    if (!SoundEnabled)
        return -1;
    TSoundLockGuard guard(SoundLock());
    const int32_t now = Now();
    const uint8_t timeOfDay = CampaignTimeOfDay();
    // Only loaded tracks are drawn: an absent entry would play silence until the next change.
    std::vector<int32_t> loaded;
    int32_t matching = 0;
    for (size_t i = 0; i < MusicTracks.size(); ++i) {
        if (MusicTracks[i].Slot == 0)
            continue;
        loaded.push_back(static_cast<int32_t>(i));
        if (Matches(MusicTracks[i], kind, timeOfDay))
            ++matching;
    }
    // Without a match no fade is queued, so the current music keeps its slot and level. Past this
    // point the loaded list has at least one entry, which the draw range below needs.
    if (matching == 0) {
        NextMusicChange = static_cast<int32_t>(static_cast<uint32_t>(now) + MusicRetryMs);
        return -1;
    }
    musicRandom.seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<size_t> draw(0, loaded.size() - 1);
    int32_t index = loaded[draw(musicRandom)];
    // Draws come from all loaded tracks and are rejected until one matches and is not the current
    // one. The limit ends the search when the current track is the sole match; the last index
    // drawn is then taken as it is.
    for (int32_t rejected = 0; rejected < MusicDrawLimit; ++rejected) {
        const TMusicTrack& track = MusicTracks[static_cast<size_t>(index)];
        if (index != CurrentTrackIndex && Matches(track, kind, timeOfDay))
            break;
        index = loaded[draw(musicRandom)];
    }
    const TMusicTrack& chosen = MusicTracks[static_cast<size_t>(index)];
    int32_t length = durationMs;
    // A track of 180000 ms gets 170001 to 180000. One of 15000 may fall below MusicRetryMs and
    // then gets its full 15000; one of 4000 gets 10000. A duration given by the caller skips all
    // this.
    if (length == 0) {
        length = chosen.LengthMs - std::uniform_int_distribution<int32_t>(0, 9999)(musicRandom);
        // A short track would be due again at once (or in the past): it is held at least its own length
        // and at least the retry time.
        if (length < MusicRetryMs)
            length = std::max(chosen.LengthMs, MusicRetryMs);
    }
    NextMusicChange = static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(length));
    CrossfadeToTrack(now, index);
    return index;
}

void PlaySpecialTheme(uint8_t kind, uint8_t variant, uint8_t timeOfDay) {
    if (!SoundEnabled)
        return;
    TSoundLockGuard guard(SoundLock());
    for (size_t i = 0; i < MusicTracks.size(); ++i) {
        const TMusicTrack& track = MusicTracks[i];
        // The time of day is compared exactly here, so AnyTime is no wildcard as it is in Matches.
        // The first fitting entry wins, and without one nothing changes.
        if (track.Kind != kind || track.Variant != variant || track.TimeOfDay != timeOfDay)
            continue;
        SpecialThemeIndex = static_cast<int32_t>(i);
        SpecialThemeSlot = track.Slot;
        const int32_t now = Now();
        Fade(now, SpecialThemeSlot, 0, 1000);
        // The running music is lowered, not replaced: CurrentMusicSlot stays, so StopSpecialTheme
        // can raise the same slot again from this level.
        Fade(now, CurrentMusicSlot, 1000, SpecialThemeLevel);
        return;
    }
}

void StopSpecialTheme() {
    if (!SoundEnabled)
        return;
    TSoundLockGuard guard(SoundLock());
    // With no theme laid over the music there is nothing to undo; a second stop would otherwise
    // restart the music's fade from the lowered level.
    if (SpecialThemeSlot < 0)
        return;
    const int32_t now = Now();
    Fade(now, SpecialThemeSlot, 1000, 0);
    Fade(now, CurrentMusicSlot, SpecialThemeLevel, 1000);
    SpecialThemeIndex = -1;
    SpecialThemeSlot = -1;
}

void SetGroupVolumeScaled(int32_t group, int32_t volume, float factor) {
    TSoundLockGuard guard(SoundLock());
    // The product in extended precision: 5 x 0.7f is 3.4999999..., level 3; single floats would give 3.5, 4.
    const long double level = static_cast<long double>(volume) * static_cast<long double>(factor);
    // Rounding to the nearest matters because the factors are inexact: 1000 x 0.7f lies just under
    // 700, and cutting it off would give 699.
    Sound_SetGroupLevel(group, static_cast<int32_t>(std::nearbyintl(level)));
    Sound_SetGroupVolume(group, 1000);
}

void SetSoundVolumes(int32_t musicVolume, int32_t effectsVolume) {
    if (!SoundEnabled)
        return;
    struct TGroupLevel {
        int32_t Group;
        bool Music;
        float Factor;
    };
    static constexpr TGroupLevel Levels[] = {
        {GroupMusic, true, 1.0f},      {GroupEventMusic, true, 0.8f}, {GroupBuildingMusic, false, 1.0f},
        {GroupAmbient, false, 1.0f},   {GroupBattleSfx, false, 1.0f}, {GroupFalls, false, 0.8f},
        {GroupFootsteps, false, 0.9f}, {GroupVoices, false, 0.7f},    {GroupEffectSounds, false, 1.0f},
        {GroupInterface, false, 0.9f},
    };
    TSoundLockGuard guard(SoundLock());
    // With music at 500 and effects at 1000, GroupEventMusic gets 400 and GroupVoices 700.
    for (const TGroupLevel& g : Levels)
        SetGroupVolumeScaled(g.Group, g.Music ? musicVolume : effectsVolume, g.Factor);
}

void StartTitleMusic(int32_t titleSlot) {
    if (!SoundEnabled)
        return;
    TSoundLockGuard guard(SoundLock());
    // Slot and index are cleared first, so the crossfade fades out slot 0 and not a track left
    // from before.
    CurrentTrackIndex = 0;
    CurrentMusicSlot = 0;
    CrossfadeMusicVolume(titleSlot);
    NextMusicChange = static_cast<int32_t>(static_cast<uint32_t>(Now()) + 10000000u);
}

void PlayTitleMusic(int32_t holdMs) {
    if (!SoundEnabled)
        return;
    TSoundLockGuard guard(SoundLock());
    // The current slot is kept until here, so the music of the game being left is what fades out.
    CrossfadeMusicVolume(TitleTrackSlot);
    NextMusicChange = static_cast<int32_t>(static_cast<uint32_t>(Now()) + static_cast<uint32_t>(holdMs));
}

// Resets the variables alone; no fade is queued and no sound is stopped.
void ResetMusic() {
    TSoundLockGuard guard(SoundLock());
    CurrentMusicSlot = 0;
    CurrentTrackIndex = 0;
    NextMusicChange = 0;
    SpecialThemeIndex = -1;
    SpecialThemeSlot = -1;
    TitleTrackSlot = 0;
    CreditsTrackSlot = 0;
    musicRandom.seed(std::mt19937::default_seed);
}
