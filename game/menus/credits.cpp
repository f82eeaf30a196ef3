/*
 * Turns the credits text into styled rows of a list, works out the scroll from the clock, and
 * changes the music on entry and exit. ReadCreditsLines passes each line through ParseCreditsLine,
 * and FillCreditsList maps the resulting style to a font and colour. CreditsOpened stores the
 * start time, which CreditsScrollOffset takes as an argument instead of reading it.
 */
#include "game/menus/credits.h"

#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/menus/scenario_end_window.h"
#include "game/shell/music.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_string_list.h"
#include "platform/win32/code_page.h"

namespace {

constexpr int32_t MusicHoldMs = 10000000;

// With sound off, neither the volume nor the time of the next music change is touched.
void FadeTo(int32_t slot, uint32_t now) {
    if (!SoundEnabled)
        return;
    CrossfadeMusicVolume(slot);
    NextMusicChange = static_cast<int32_t>(now + MusicHoldMs);
}

} // namespace

uint32_t CreditsOpenedAt = 0;

std::string CreditsFileName(uint8_t language) {
    return language == 0 ? "CreditsRus.txt" : "CreditsEng.txt";
}

TCreditsLine ParseCreditsLine(const std::u16string& line) {
    TCreditsLine out;
    out.Text = line;
    if (!out.Text.empty() && out.Text[0] == u'$') {
        out.Text.erase(0, 1);
        out.Style = TCreditsStyle::Alternate;
    }
    // Tested on what "$" left behind: "$#Cast" becomes the heading "Cast", but "#$Cast" becomes
    // the heading "$Cast".
    if (!out.Text.empty() && out.Text[0] == u'#') {
        out.Text.erase(0, 1);
        out.Style = TCreditsStyle::Heading;
    }
    return out;
}

std::vector<TCreditsLine> ReadCreditsLines(TIniFile& ini) {
    std::vector<TCreditsLine> lines;
    if (!ini.SelectSection("Main"))
        return lines;
    // Without a "---" line the reading stops at the section's end.
    for (int32_t n = 0; n < ini.LineCount(); ++n) {
        std::string raw = ini.ReadLine(n);
        if (raw == "---")
            break;
        lines.push_back(ParseCreditsLine(win32::Utf8ToWide(raw)));
    }
    return lines;
}

// Rows are appended without clearing the list, so a second call on the same list would add the
// credits again.
void FillCreditsList(TGUI_StringList& list, const std::vector<TCreditsLine>& lines,
                     const TCreditsFonts& fonts) {
    for (int32_t i = 0; i < CreditsLeadRows; ++i)
        list.Add_Item(u"", fonts.Normal, fonts.Normal, TTextAlign::Centre, true, CreditsTextColor, -1000);
    for (const TCreditsLine& line : lines) {
        int32_t font = fonts.Normal;
        uint32_t color = CreditsTextColor;
        if (line.Style == TCreditsStyle::Heading) {
            font = fonts.Heading;
            color = CreditsHeadingColor;
        } else if (line.Style == TCreditsStyle::Alternate) {
            font = fonts.Alternate;
        }
        list.AddText(line.Text, font, font, TTextAlign::Centre, color, -1000);
    }
    list.SetLineSpacing(-1, CreditsRowFactor);
}

int32_t CreditsScrollOffset(uint32_t now, uint32_t openedAt) {
    // The whole-number division holds the offset at 0 for the first 14 ms; 1500 ms give 100
    // pixels.
    int32_t elapsed = ClockDiffMs(static_cast<int32_t>(now), static_cast<int32_t>(openedAt));
    return elapsed / CreditsPixelMs;
}

void CreditsOpened(uint32_t now) {
    CreditsOpenedAt = now;
    FadeTo(CreditsTrackSlot, now);
}

void CloseScenarioEnd() {
    ScenarioEndBackToMainMenu();
    FadeTo(TitleTrackSlot, GameClockProc(false));
}

void ResetCredits() {
    CreditsOpenedAt = 0;
}
