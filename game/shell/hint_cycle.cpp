// The per-frame cycle of a hint frame (waiting, appearing, shown, disappearing), its placing at the owner
// or the cursor, the drawing of the little frame and the lines, and the map's chained notices.
#include "engine/render_settings.h"
#include "engine/sound.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_drawing.h"
#include "gui/gui_label.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "render/render_glue.h"

#include <algorithm>
#include <string>

namespace {

// Moves each hint through waiting, appearing, shown and disappearing by clock and pointer, then
// places and draws those that are shown. RunHintCycle walks HintSlots and hands each entry to
// UpdateTutorialHints, which must be called for every picture because it also does the drawing.
// Sizes come from an earlier ShowHint; DrawFrame may shift the hint to keep it on screen, so it
// runs before DrawLines. AddNoticeHint fills further slots of the same table with timed messages,
// each linked to the slot before it, and ShowBuildingCaptureNotice builds its text on top of that.
TGUI_Window* TopWindow() {
    return GUIProcessor == nullptr ? nullptr : GUIProcessor->TopWindow;
}

// Only the top window is asked, so an owner in a window beneath it never counts as hovered. The
// null test comes first so that an empty owner cannot match an empty result of GetChild.
bool PointerOnOwner(const THint& hint) {
    if (hint.Owner == nullptr)
        return false;
    TGUI_Window* top = TopWindow();
    return top != nullptr && top->GetChild(top->HoverIndex) == hint.Owner;
}

// Puts the hint under its owner, left edges aligned, and flips it to the other side where it would
// leave the screen. Owner must not be null. An owner at a zero or negative coordinate leaves the
// hint where it was.
void PlaceAtOwner(THint& hint) {
    const TGUI_Object& owner = *hint.Owner;
    if (owner.X <= 0 || owner.Y <= 0)
        return;
    hint.X = owner.X;
    hint.Y = owner.Y + owner.Height;
    if (hint.X + hint.Width > GuiWidth)
        hint.X = owner.X - hint.Width;
    if (hint.Y + hint.Height > GuiHeight)
        hint.Y = owner.Y - hint.Height - 20 - (hint.Slot - 1) * 60;
}

void PlaceAtCursor(THint& hint) {
    int32_t dx = 0, dy = 0, w = 0, h = 0;
    // The result may be ignored: on failure the four zeros stay, and the hint's corner sits at the
    // pointer itself.
    HintCursorPicture(dx, dy, w, h);
    const int32_t left = MouseState.GuiX + dx;
    const int32_t top = MouseState.GuiY + dy;
    const int32_t right = left + w;
    const int32_t bottom = top + h;
    // The hint goes right of the cursor picture or, lacking room, left of it. With GuiWidth 1500,
    // a picture from 1400 to 1432 and a hint 200 wide, 1632 is too far, so X becomes 1200.
    hint.X = right + hint.Width > GuiWidth ? left - hint.Width : right;
    hint.Y = bottom + hint.Height > GuiHeight ? top - hint.Height : bottom;
}

// How far the little frame reaches out of the text area on each side.
constexpr int32_t FrameReach = 9;

// A negative index stands for a picture that could not be made and is skipped.
void Draw(T3D_Render* render, int32_t scene, int32_t sprite, int32_t x, int32_t y) {
    if (sprite >= 0)
        GuiDrawSprite(render, scene, sprite, static_cast<float>(x), static_cast<float>(y), -1);
}

void DrawFrame(THint& hint, T3D_Render* render, int32_t scene) {
    // The frame's pieces reach out of the text area: the whole frame stays on screen.
    if (hint.X + hint.Width + FrameReach > GuiWidth)
        hint.X = GuiWidth - hint.Width - FrameReach;
    if (hint.Y + hint.Height + FrameReach > GuiHeight)
        hint.Y = GuiHeight - hint.Height - FrameReach;
    // The left and top limits are applied last, so a hint larger than the screen keeps its
    // beginning visible. The corrected position is stored in the hint, because DrawLines starts
    // from it.
    hint.X = std::max(hint.X, FrameReach);
    hint.Y = std::max(hint.Y, FrameReach);
    const int32_t x = hint.X;
    const int32_t y = hint.Y;
    const int32_t w = hint.Width;
    const int32_t h = hint.Height;
    // Pieces on the right are placed by the corner's width, so that the right corners end 8 units
    // beyond the text area.
    const int32_t cw = GuiSpriteWidth(render, hint.Pieces[PieceTopRight]);
    Draw(render, scene, hint.Background, x, y);
    Draw(render, scene, hint.Pieces[PieceLeft], x - 8, y + 6);
    Draw(render, scene, hint.Pieces[PieceRight], x + w - cw + 22, y + 6);
    // PreparePieces makes this line w - 30 long, so it runs from x + 11 to x + w - 19 and leaves
    // both ends to the corners.
    Draw(render, scene, hint.Pieces[PieceTop], x + 11, y - 8);
    Draw(render, scene, hint.Pieces[PieceBottom], x + 11, y + h - 4);
    Draw(render, scene, hint.Pieces[PieceTopLeft], x - 9, y - 9);
    Draw(render, scene, hint.Pieces[PieceTopRight], x + w - cw + 8, y - 9);
    Draw(render, scene, hint.Pieces[PieceBottomLeft], x - 9, y + h - 6);
    Draw(render, scene, hint.Pieces[PieceBottomRight], x + w - cw + 8, y + h - 6);
}

// The list's rows were aligned to the width it had when they were added; they follow its new width.
void AlignRows(TGUI_StringList& list, T3D_Render* render) {
    // For a list 412 wide with margins of 6, 400 units remain; a row of 100 gets offset 150 when
    // centred and 300 when right-aligned. Left-aligned rows keep their offset.
    const int32_t available = list.Width - 2 * list.HMargin;
    for (int32_t i = 0; i < list.Count; ++i) {
        TGUI_ListRow& row = list.Rows[static_cast<size_t>(i)];
        const int32_t width = GuiSpriteWidth(render, row.Sprite);
        if (row.Align == TTextAlign::Centre)
            row.OffsetX = (available - width) / 2;
        else if (row.Align == TTextAlign::Right)
            row.OffsetX = available - width;
    }
}

// Stacks the lines downwards using the heights ShowHint measured, and centres each item vertically
// within its line. Picture indexes of zero or below mean that there is none.
void DrawLines(THint& hint, T3D_Render* render, int32_t scene) {
    const int32_t x = hint.X;
    const int32_t w = hint.Width;
    int32_t blockY = hint.Y;
    for (THintLine& line : hint.Lines) {
        line.Y = blockY;
        const int32_t bh = line.Height;
        const int32_t ph = line.Picture > 0 ? GuiSpriteHeight(render, line.Picture) : 0;
        const int32_t captionWidth = line.Caption ? GuiSpriteWidth(render, line.Caption->TextSprite) : 0;
        if (line.Text) {
            TGUI_StringList& list = *line.Text;
            list.X = x;
            if (line.Picture <= 0) {
                list.Width = w - captionWidth;
            } else if (line.WidePicture != 0) {
                // The stretching happens here because ShowHint counts a wide picture as having no
                // width: the final w depends on all the other lines. Text on such a line is drawn
                // over the picture.
                GuiSpriteSetSize(render, line.Picture, static_cast<float>(w), static_cast<float>(ph));
                Draw(render, scene, line.Picture, x, blockY + (bh - ph) / 2);
                list.Width = w - captionWidth;
            } else {
                Draw(render, scene, line.Picture, x, blockY + (bh - ph) / 2);
                const int32_t pw = GuiSpriteWidth(render, line.Picture);
                list.X = x + pw;
                // The text gets what the picture and caption leave: with w 400, a picture of 64
                // and a caption of 80, the list starts at x + 64 and is 256 wide.
                list.Width = w - pw - captionWidth;
            }
            AlignRows(list, render);
            // ContentHeight does not include the margins, so the top margin is taken off again.
            // With a line height of 44, content of 32 and a margin of 6, the list starts exactly
            // at blockY.
            list.Y = blockY + (bh - list.ContentHeight()) / 2 - list.VMargin;
            list.Draw(scene);
        } else if (line.Picture > 0) {
            if (line.WidePicture != 0)
                GuiSpriteSetSize(render, line.Picture, static_cast<float>(w), static_cast<float>(ph));
            Draw(render, scene, line.Picture, x, blockY + (bh - ph) / 2);
        }
        if (line.Caption) {
            TGUI_Label& caption = *line.Caption;
            // The order of these cases matters: a second picture claims the right edge and the
            // caption ends where it begins; a caption without text starts from the middle; beside
            // text it goes to one side. HintLineCaption sets right alignment, so Left holds only
            // if somebody chose it.
            if (line.SecondPicture > 0) {
                caption.Align = TTextAlign::Right;
                caption.X = x + w - GuiSpriteWidth(render, line.SecondPicture);
            } else if (!line.Text) {
                caption.X = x + w / 2;
                if (line.Picture <= 0)
                    caption.Align = TTextAlign::Centre;
            } else if (caption.Align == TTextAlign::Left) {
                caption.X = x + 6;
            } else {
                caption.Align = TTextAlign::Right;
                caption.X = x + w;
            }
            caption.Y = blockY + (bh - GuiSpriteHeight(render, caption.TextSprite)) / 2;
            caption.Draw(scene);
        }
        if (line.SecondPicture > 0) {
            const int32_t sw = GuiSpriteWidth(render, line.SecondPicture);
            const int32_t sh = GuiSpriteHeight(render, line.SecondPicture);
            Draw(render, scene, line.SecondPicture, x + w - sw, blockY + (bh - sh) / 2);
        }
        blockY += bh;
    }
}

} // namespace

// Needs both a show flag and a hide flag; without either the hint is frozen and not drawn, which
// is how ResetTutorialHint silences one.
void UpdateTutorialHints(THint& hint) {
    if (hint.HideFlags == 0 || hint.ShowFlags == 0 || hint.State == HintOff)
        return;
    const auto now = GetTimeMs(true);
    const bool onOwner = PointerOnOwner(hint);
    switch (hint.State) {
    case HintDisappearing:
        if (now - hint.StateTime >= hint.DisappearanceWait) {
            hint.State = HintWaiting;
            if (hint.ReleaseOwner != 0)
                hint.Owner = nullptr;
            // Drops the lines and puts flags and timing back to their defaults, so the hint has to
            // be composed again before it can reappear.
            ResetHint(hint);
        }
        break;
    case HintShown:
    case HintAppearing:
        // Leaving the owner also cancels a hint that is still appearing, while the time limit
        // counts only once it is fully shown.
        if ((!onOwner && (hint.HideFlags & HintHideOffOwner) != 0) ||
            ((hint.HideFlags & HintHideAfterTime) != 0 && hint.State == HintShown &&
             now - hint.StateTime > hint.ShowTime)) {
            hint.State = HintDisappearing;
            hint.StateTime = now;
        }
        break;
    case HintWaiting:
        if ((onOwner && (hint.ShowFlags & HintShowOnOwner) != 0) ||
            ((hint.ShowFlags & HintShowAfterDelay) != 0 && now > hint.ContentTime + hint.ShowDelay)) {
            hint.State = HintAppearing;
            // The start is placed in the future, so the delay is part of the appearing phase.
            // Hovering at 1000 with ShowDelay 500 and AppearanceWait 200 sets 1500, and the hint
            // is shown after 1700.
            hint.StateTime = now + hint.ShowDelay;
        }
        break;
    default:
        break;
    }
    if (hint.State == HintAppearing && now > hint.StateTime + hint.AppearanceWait) {
        hint.State = HintShown;
        // Restarts the clock, so ShowTime counts from the moment the hint became visible.
        hint.StateTime = now;
    }
    if (hint.State != HintDisappearing &&
        (MouseState.GuiX != hint.LastPointerX || MouseState.GuiY != hint.LastPointerY)) {
        hint.PointerMoveTime = now;
        hint.LastPointerX = MouseState.GuiX;
        hint.LastPointerY = MouseState.GuiY;
    }
    if (hint.State != HintShown)
        return;
    TGUI_Window* top = TopWindow();
    // The state has already advanced by now; without a window scene only the drawing is left out.
    if (top == nullptr || top->Scene < 0)
        return;
    // Only delayed hints stay at their owner. A hover hint follows the cursor even though it has
    // one, since the place is worked out anew on each call.
    if ((hint.ShowFlags & HintShowAfterDelay) != 0 && hint.Owner != nullptr)
        PlaceAtOwner(hint);
    else
        PlaceAtCursor(hint);
    DrawFrame(hint, MainRender, top->Scene);
    DrawLines(hint, MainRender, top->Scene);
}

void RunHintCycle() {
    // Index-based: a notice composed by a frame's handler may grow the table.
    for (size_t i = 0; i < HintSlots.size(); ++i)
        UpdateTutorialHints(HintSlots[i]);
}

void AddNoticeHint(std::u16string_view text, TGUI_Object* anchor, uint8_t arrow) {
    // Slot 0 is needed as the first notice's parent, and with an empty table the unsigned size() -
    // 1 below would wrap round.
    if (HintSlots.empty())
        CreateHintSlots(1);
    NoticeCount += 1;
    // Notice n lives in slot n, so with 12 slots the twelfth notice adds one more. HintSlots is a
    // deque, so growing at its end leaves references and Parent pointers to older slots valid.
    while (NoticeCount > HintSlots.size() - 1)
        InitHint(HintSlots.emplace_back(), static_cast<int32_t>(HintSlots.size() - 1));
    const auto n = static_cast<int32_t>(NoticeCount);
    THint& hint = HintSlots[static_cast<size_t>(n)];
    SetHintOwner(hint, HintHideAfterTime, HintShowAfterDelay, &HintSlots[static_cast<size_t>(n - 1)], 1,
                 anchor);
    // Removes the lines of the slot's earlier use but keeps the owner and flags just set.
    ClearHint(hint, 1, arrow);
    AddHintLine(hint);
    if (TGUI_StringList* list = HintLineText(hint)) {
        AddHintText(*list, text, HintFont());
        list->Tag = n;
    }
    // Has to follow the text, because it measures what has been added.
    ShowHint(hint, 0);
    hint.ShowDelay = 0;
    hint.ShowTime = 5000;
    hint.Slot = n;
}

void ShowBuildingCaptureNotice(std::u16string_view buildingText, std::u16string_view armyText,
                               TBuildingNoticeKind kind, TGUI_Object* anchor) {
    if (kind != TBuildingNoticeKind::Captured && kind != TBuildingNoticeKind::Defended)
        return;
    std::u16string text = InterfaceText("Texts", kind == TBuildingNoticeKind::Captured ? "BuildingCaptured"
                                                                                       : "BuildingDefended");
    const std::u16string building = StripComment(buildingText);
    const std::u16string army = StripComment(armyText);
    // Both marks are replaced in one pass, so a building name holding "##" stays as it is.
    std::u16string out;
    // Copies unit by unit except at a mark: "%% falls to ##" with Mill and Ravens becomes "Mill
    // falls to Ravens". A single % or # at the end matches neither mark and is copied.
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, u"%%") == 0) {
            out += building;
            i += 2;
        } else if (text.compare(i, 2, u"##") == 0) {
            out += army;
            i += 2;
        } else {
            out += text[i++];
        }
    }
    AddNoticeHint(out, anchor, 0);
    if (kind == TBuildingNoticeKind::Captured && SoundEnabled)
        Sound_Play(SndCastleLost, true, false);
}
