// The scenario end credits: the credits text format of Interface\CreditsRus.txt and CreditsEng.txt,
// the rows of the credits list, the scrolling by the clock and the music on opening and closing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TIniFile;
class TGUI_StringList;

enum class TCreditsStyle : uint8_t { Normal, Alternate, Heading };

struct TCreditsLine {
    std::u16string Text;
    TCreditsStyle Style = TCreditsStyle::Normal;
};

constexpr uint32_t CreditsHeadingColor = 0xFFFFB743; // red 255, green 183, blue 67, opaque
constexpr uint32_t CreditsTextColor = 0xFFFFFFFF;
constexpr int32_t CreditsLeadRows = 41;
constexpr int32_t CreditsCapacity = 1000;
constexpr float CreditsRowFactor = 1.3333334f;
constexpr int32_t CreditsPixelMs = 15;

// "CreditsRus.txt" for language index 0, else "CreditsEng.txt".
std::string CreditsFileName(uint8_t language);
// One credits line of section Main: "$" first picks the alternate font, then "#" makes a heading; both
// marks are removed.
TCreditsLine ParseCreditsLine(const std::u16string& line);
// The lines of section Main up to the line "---" (not shown) or the section's end.
std::vector<TCreditsLine> ReadCreditsLines(TIniFile& ini);

struct TCreditsFonts {
    int32_t Normal = -1;
    int32_t Alternate = -1;
    int32_t Heading = -1;
};
// 41 empty rows, then every line split into rows (CR LF, "#\", "<br>") and centred.
void FillCreditsList(TGUI_StringList& list, const std::vector<TCreditsLine>& lines,
                     const TCreditsFonts& fonts);

// The list's scroll offset: one pixel every 15 ms since the opening.
int32_t CreditsScrollOffset(uint32_t now, uint32_t openedAt);

extern uint32_t CreditsOpenedAt;

// Opened: the clock value kept; with sound on, the credits music ("28 Rod Udivo.rev") faded in and the
// next random change moved 10,000,000 ms ahead.
void CreditsOpened(uint32_t now);
// Releasing Space, Escape or either mouse button leaves the credits: ScenarioEnd_Window closes,
// MainMenu_Window opens and the title music ("01 The Grey Vale.ogg") fades back in.
void CloseScenarioEnd();
void ResetCredits();
