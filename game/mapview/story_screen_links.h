// What the event outcomes of the map view hand to the shell's presentation and frame, to the map's view
// and to the tutorial options, as replaceable procedures with inert defaults. The game program installs
// the real ones (InstallShellStoryLinks, the map screen's and the tutorials' installs).
//
// Every owner links with the map view; the procedures stay because campaign_sim runs the story outcomes
// without these effects: it runs no presentation, and its army loop would read a queued hero walk or a
// queued meeting as the game's map frame does; it keeps the hero on his course where the map would
// centre on him and stop him; and it writes no options file. Its printed run stays that of the rules.
// Tests install recording fakes (tests/support/fakes/story_screen_fake.h).
#pragma once

#include <cstdint>

struct TStoryScreenLinks {
    // ---- Presentation queue ----
    void (*AddPresentationTask)(uint8_t kind, int32_t value, int32_t durationMs, int32_t target);

    // ---- Map frame ----
    void (*CompactPendingArmies)();
    void (*AddPendingArmy)(int32_t army);
    // Centres the camera on the hero, makes the building the hero stands in the current one, resets the
    // map input, stops the hero and rebuilds the name plates.
    void (*FocusMapOnHero)();

    // ---- Options ----
    void (*MarkTutorialCompleted)();
};

extern TStoryScreenLinks StoryScreens;

// Every procedure back to its inert default.
void ResetStoryScreenLinks();
// Points the pending-army and presentation entries at the shell's routines (the game program calls it).
void InstallShellStoryLinks();
