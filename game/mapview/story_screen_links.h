// What the dialogue, journal and event-outcome code of the map view takes from screens and shell
// services that sit beside it, as replaceable procedures. Each has an inert default; the game program
// installs the real ones, tests install recording fakes (tests/support/fakes/story_screen_fake.h).
#pragma once

#include <cstdint>
#include <string>

struct TStoryScreenLinks {
    // ---- Music and sound ----
    // The music table has this track and its file loaded.
    bool (*MusicTrackLoaded)(int32_t track);
    void (*PlayMusicTrack)(int32_t track, int32_t durationMs);
    // The SFX entries of the sound table, 1 .. SfxEntryCount(); a cue plays entry N's first sound.
    int32_t (*SfxEntryCount)();
    void (*PlaySfxEntry)(int32_t entry);
    bool (*SoundEnabled)();
    // Fades to the first title track and keeps it for durationMs.
    void (*PlayTitleMusic)(int32_t holdMs);

    // ---- Presentation queue ----
    void (*AddPresentationTask)(uint8_t kind, int32_t value, int32_t durationMs, int32_t target);

    // ---- Map screen ----
    void (*CompactPendingArmies)();
    void (*AddPendingArmy)(int32_t army);
    // A new picking pass of the map (its state 3).
    void (*RequestMapPicking)();
    // Centres the camera on the hero, makes the building the hero stands in the current one, resets the
    // map input, stops the hero and rebuilds the name plates.
    void (*FocusMapOnHero)();
    void (*MarkTutorialCompleted)();

    // ---- Windows ----
    // The building window is open and covered by another window.
    bool (*IsBuildingWindowCovered)();
    // The building window's army panel shows this army.
    void (*SetBuildingPanelArmy)(int32_t army);
    // Asks the window of this name for a state change (the toolkit's state codes).
    void (*RequestWindowState)(const std::string& window, int32_t state);
};

extern TStoryScreenLinks StoryScreens;

// Every procedure back to its inert default.
void ResetStoryScreenLinks();
// Points the music, sound and pending-army entries at the shell's routines (the game program calls it).
void InstallShellStoryLinks();
