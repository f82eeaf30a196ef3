// The music: crossfades between tracks, random tracks by kind and time of day, special themes laid over
// the running music, and the group levels of the two volume options. Main thread; the clock is
// GameClockProc's (a replay's GetTimeMs). Every operation returns at once when SoundEnabled is false.
// Times are compared by their signed 32-bit difference, so the clock's wrap does not stop the music.
#pragma once

#include <cstdint>

// a - b on the wrapping 32-bit game clock, as the battle's GameTimeDiff counts it (the shell does not
// pull in the battle's timeline for it).
constexpr int32_t ClockDiffMs(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

extern int32_t CurrentMusicSlot;  // the slot now faded in; 0 at start
extern int32_t CurrentTrackIndex; // the index into MusicTracks of the last track chosen
extern int32_t NextMusicChange;   // game time (ms) at which the frame tick picks a new map track
extern int32_t SpecialThemeIndex; // -1 when no special theme plays
extern int32_t SpecialThemeSlot;  // -1 when no special theme plays

constexpr int32_t MusicFadeMs = 2000;
constexpr int32_t SpecialThemeLevel = 333;
// How long PlayRandomMusic waits before it tries again when no loaded track matches.
constexpr int32_t MusicRetryMs = 10000;
constexpr int32_t MusicDrawLimit = 500;

void CrossfadeMusicVolume(int32_t slot);
// durationMs 0: the track's length.
void PlayMusicTrack(int32_t index, int32_t durationMs);
// durationMs 0: the track's length less up to 10 s. The index chosen; -1 when no loaded track matches
// (the music goes on and the next try is MusicRetryMs later).
int32_t PlayRandomMusic(uint8_t kind, int32_t durationMs);
void PlaySpecialTheme(uint8_t kind, uint8_t variant, uint8_t timeOfDay);
void StopSpecialTheme();
// 0..1000 each; every group's level from the option it follows, times its factor.
void SetSoundVolumes(int32_t musicVolume, int32_t effectsVolume);
void SetGroupVolumeScaled(int32_t group, int32_t volume, float factor);

// Day (DayTime) at minutes 406..1209 of the campaign day, else night (NightTime).
uint8_t CampaignTimeOfDay();

// The start-up's music: the title track faded in and no random track for 10,000 s.
void StartTitleMusic(int32_t titleSlot);

// The slots of the two tracks the start-up opens: the title music "01 The Grey Vale.ogg" and the credits
// music "28 Rod Udivo.rev"; 0 while not opened (sound off).
extern int32_t TitleTrackSlot;
extern int32_t CreditsTrackSlot;
constexpr int32_t MenuMusicHoldMs = 10000000;
// Back to the title music (leaving a game for the main menu): the title track faded in, and no random
// track before holdMs have passed. Nothing while sound is off.
void PlayTitleMusic(int32_t holdMs = MenuMusicHoldMs);

// The music state back to the start (no theme, slot 0, track 0, change at 0); the generator reseeded.
void ResetMusic();
