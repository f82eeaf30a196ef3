// The building window's encounters tab: the story events the visit triggered and the armies standing in
// the building, one talk entry each (portrait, name, preamble and a talk button that starts the
// dialogue in the story event window). Entries are 160 pixels apart, three are seen at once.
#pragma once

#include "game/campaign/story_events.h"

#include <cstdint>
#include <string>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Object;

inline constexpr int32_t EncounterStep = 160;
inline constexpr int32_t EncounterView = 480;

// The armies in the building, filled on opening and when the encounters tab is selected.
extern TArmyInBuildingArr BuildingArmiesHere;

// ---- Rules ----

// The preamble of an event's second text (between "<preamb" and "</preamb>"): a speaker name before a
// ">" at position 3 or later (lower-cased, a leading "=" removed) and the text after it.
struct TPreamble {
    std::string Speaker;
    std::u16string Text;
};
TPreamble ParsePreamble(std::u16string_view eventText);
// The unit type whose name, lower-cased, equals the speaker name, searched from the highest type down to
// the last NPC; 0 for none.
int32_t FindSpeakerType(std::string_view speaker);

constexpr int32_t PortraitOfType = 0;
constexpr int32_t PortraitOfFile = 1;
constexpr int32_t PortraitBeer = 2;
struct TEncounterLook {
    int32_t Portrait = PortraitBeer;
    int32_t UnitType = 0;
    std::string File;       // PortraitOfFile: the picture under the window art ("Building\inn.dds")
    std::string CaptionKey; // "sTalk", "sEvent" or "sListen"
};
// An event entry's portrait and caption. The speaker's own picture is used only for a safe file name
// that exists (exists receives the path under the window art, "Building\" + name).
TEncounterLook EventEncounterLook(const TPreamble& preamble, bool (*exists)(std::string_view artPath));
// The scroll in pixels for a scroll position 0..1 with that many entries.
int32_t EncounterScroll(int32_t entries, float position);

// ---- Widgets ----

struct TEncounterView {
    int32_t Offset = 0;
    int32_t Event = 0;
    int32_t Army = 0;
    bool Shown = false;
    int32_t Portrait = PortraitBeer;
    std::string PortraitFile;
    std::string CaptionKey;
    std::u16string Caption;
    std::u16string Preamble;
    std::u16string Name;
};

void CreateEncounterWidgets(TGUI_GraphicWindow& window);
void DestroyEncounterWidgets();
// (Re)builds the tab: one entry per triggered event, then one per army in the building.
void BuildEncounterList();
void FillEventEncounter(int32_t index);
void FillArmyEncounter(int32_t armyPosition);
// The talk button (Tag = entry index): the dialogue starts in the story event window.
void StartEncounter(TGUI_Object* button);
// "sb_eBar"'s change: the entries placed for the scroll position.
void ScrollEncounterList(TGUI_Object* sender);
void DrawEncounterList();
void HideEncounterList();
// For the story event window: entries shown, the event of an entry, the last started encounter (as the
// negative event number, 0 none).
int32_t EncounterCount();
int32_t EncounterEventAt(int32_t index);
int32_t LastStartedEncounter();
void ClearLastStartedEncounter();
// What an entry shows (tests and the hint seam); nullptr outside the list.
const TEncounterView* EncounterEntry(int32_t index);
