// The HUD's hint frames: the controls' hints and the resource and time hints composed on the shared hint
// of the hint frames (game/shell/hint_frames.h).
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/shell/hint_frames.h"
#include "game/shell/shared_resources.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"

#include <string>

namespace {

// The hint colour at alpha 100: the resource hint's titles and summary lines.
constexpr uint32_t DimmedHintColor = (HintColor & 0x00FFFFFFu) | 0x64000000u;

THint* SharedMapHint() {
    if (HintSlots.empty())
        CreateHintSlots(1);
    return &HintSlots[0];
}

} // namespace

void ShowMapControlHint(TGUI_Object* control, int32_t number) {
    const std::u16string text = InterfaceText("Hints", "MapButton" + std::to_string(number));
    THint& hint = *SharedMapHint();
    ClearHint(hint, 1, 0);
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, control);
    if (text.empty())
        return;
    ShowTextHint(hint, text, HintFont());
}

void ShowMapHintLines(TGUI_Object* sender, const std::vector<std::u16string>& lines, int32_t minimumWidth) {
    THint& hint = *SharedMapHint();
    // A hint refreshed while it is shown for the same sender stays shown (the time hint's minutes run on).
    const bool shown = hint.Owner == sender && hint.State == HintShown;
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, sender);
    ClearHint(hint, 1, 0);
    const TTextAlign align = lines.size() == 1 ? TTextAlign::Centre : TTextAlign::Left;
    for (const std::u16string& line : lines) {
        AddHintLine(hint);
        if (TGUI_StringList* list = HintLineText(hint))
            list->AddText(line, HintFont(), HintFont(), align, HintColor, -1000);
    }
    ShowHint(hint, minimumWidth);
    if (shown && !hint.Lines.empty())
        hint.State = HintShown;
}

void RefreshMapHintLines(TGUI_Object* sender, const std::vector<std::u16string>& lines,
                         int32_t minimumWidth) {
    ShowMapHintLines(sender, lines, minimumWidth);
    THint& hint = *SharedMapHint();
    if (!hint.Lines.empty() && hint.State != HintOff)
        hint.State = HintShown;
}

void ShowResourceHintRows(TGUI_Object* sender, const std::vector<TResourceHintRow>& rows) {
    THint& hint = *SharedMapHint();
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, sender);
    ClearHint(hint, 1, 0);
    for (const TResourceHintRow& row : rows) {
        AddHintLine(hint);
        if (TGUI_StringList* list = HintLineText(hint)) {
            // A block keeps the hint text's own horizontal margin, so that its words stand clear of the
            // frame's left edge; an earner under its treasury building is indented further.
            if (row.Indent > 0)
                list->HMargin = row.Indent;
            list->VMargin = row.Margin;
            list->AddText(row.Text, HintFont(), HintFont(), TTextAlign::Left,
                          row.Dimmed ? DimmedHintColor : HintColor, -1000);
        }
        if (!row.Amount.empty()) {
            // The amount stands right-aligned against the gold icon at the block's right edge.
            if (TGUI_Label* caption = HintLineCaption(hint)) {
                caption->SetFont(HintFont());
                caption->SetText(row.Amount);
            }
            if (!hint.Lines.empty() && SharedSprites.Gold >= 0)
                hint.Lines.back().SecondPicture = SharedSprites.Gold;
        }
        AddHintLine(hint);
    }
    ShowHint(hint, 0);
}
