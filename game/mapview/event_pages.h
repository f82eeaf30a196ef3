// The dialogue pages of the story event being shown: cut from the event text by ParseEventPages
// (dialogue_markup.h) and shown one at a time by the event window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a page's speaker figure stands; None: no figure shown.
enum class TSpeakerSide : int32_t { None = 0, Left = 1, Right = 2 };

struct TEventPage {
    // Shown above the text; empty takes the unit type's name; "author" marks narration.
    std::u16string SpeakerName;
    // The page's text, markup still inside.
    std::u16string Text;
    bool HasModel = false;
    int32_t UnitType = 0;
    TSpeakerSide Side = TSpeakerSide::None;
    // Game time in milliseconds when the page was last shown.
    int32_t ShownAt = 0;
};

extern std::vector<TEventPage> EventPages;
// The music track the dialogue started (a music cue or an image page); -1 none.
extern int32_t EventMusicTrack;

void ResetEventPages();
