// The texts the party screens, the journal, the battle screen and the battle-result window put into the
// shared hint frame (slot 0 of HintSlots): one-line texts, item descriptions, bonus descriptions with
// their values filled in and composed bonus or spell texts split into parts; and the small text helper
// StripComment. They only compose lines; layout, timing and drawing are the hint frames' (hint_frames.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Object;
struct THint;

// The pseudo-item number of captured gold in trophy lists.
constexpr int32_t CapturedGoldItem = 39321;

// The text up to the first "#", trimmed of surrounding blanks.
std::u16string StripComment(std::u16string_view text);

// The shared hint (slot 0), made when the table is still empty.
THint& SharedHint();

// The hint belongs to the widget (hide off the owner, show on it), cleared, one line with the text,
// shown.
void ShowHintTextAt(std::u16string_view text, TGUI_Object* widget);
// As ShowHintTextAt, keeping the hint's current owner.
void ShowHintText(std::u16string_view text);
// Adds the description of an item to the hint being built (the caller has set the owner, cleared the
// hint, added the first line block, and shows the hint afterwards).
void ShowPersonageStatsHint(int32_t item);
// Nothing for value 0; otherwise the current block gets the picture and the text, a new block follows
// and the counter grows. Formats: ' ' "+5 Title", '=' "Title = +5 ", any other c "+5c Title".
void AddStatHintLine(int32_t value, int32_t picture, char16_t format, std::u16string_view title,
                     int32_t& counter);
// The text of one stat line (no line is added for value 0; the text is still defined).
std::u16string StatHintText(int32_t value, char16_t format, std::u16string_view title);
// A bonus kind's description with its values filled in; when not empty it is added to the shared hint
// (separator, picture and name, text) and the hint is shown. out is the name, the separator and the
// description; an inconsistent bonus gives "Error! Incorrect bonus " and its keyword.
void AddBonusHint(uint8_t kind, std::u16string& out);
// The description template of a bonus with "[N]" as N x value and "[%N]" as value / N, rounded.
std::u16string FillBonusTemplate(std::u16string_view text, int64_t value);
// Splits a composed bonus or spell text at its separators and adds the parts with separator blocks
// between them to the shared hint.
void ShowBonusHint(std::u16string_view text);
// The head of a composed text up to its first separator and the rest after it (empty when none).
void SplitHintText(std::u16string_view text, std::u16string& head, std::u16string& rest);

// Test support: the cached icon sprites forgotten.
void ResetHintTexts();
