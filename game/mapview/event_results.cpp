// The story event window's results panel.
#include "game/mapview/event_results.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/story_events.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/battle_window_common.h"
#include "game/shell/frame_tick.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

// ItemsReceived pairs with ReceivedPieces and ItemsLost with LostPieces by index, so an entry
// added to one list needs its partner in the other.
TEventCollect tEventCollect;
bool EventResultsShown = false;

namespace {

// Pixels: the first row of pictures starts at y 100, each further shown row lies 120 lower, and
// neighbours within a row are 100 apart.
constexpr int32_t RowTop = 100;
constexpr int32_t RowHeight = 120;
constexpr int32_t Spacing = 100;
// The index is the row number used throughout: 0 items received, 1 items lost, 2 units added, 3
// units left. RowList follows the same order, so the three must change together.
constexpr const char* Captions[4] = {"c_1", "c_2", "c_3", "c_4"};
constexpr const char* CaptionKeys[4] = {"ItemsReceived", "ItemsLost", "UnitsAdded", "UnitsLeft"};

// Borrowed from CreateEventResults and never deleted here. While it is null, SetVar does nothing.
TGUI_GraphicWindow* Window = nullptr;

// The panel's labels: the gold amount in white over its shadow, and the piece counts of the two item
// rows. They are not children of the window: DrawEventResults places and draws the ones a row needs.
struct TResultLabels {
    // These raw pointers own their labels; FreeLabels is where they are deleted.
    TGUI_Label* Gold = nullptr;
    TGUI_Label* GoldShadow = nullptr;
    std::array<std::array<TGUI_Label*, EventResultLabels>, 2> Counts{};
};
TResultLabels Labels;
int32_t GoldSprite = -1;
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Shadow = 0xFF000000u;
// The 19-pixel interface font.
constexpr int32_t LabelFont = 27;

// The caller takes ownership. The label starts hidden and disabled, and stays so until DrawLabel
// places it; a negative font entry leaves the label's own font in place.
TGUI_Label* MakeLabel(uint32_t color) {
    auto* label = new TGUI_Label(MainRender);
    if (UIFonts[LabelFont] >= 0)
        label->SetFont(UIFonts[LabelFont]);
    label->SetBlending(TTextBlending::Normal);
    label->SetColor(color);
    label->Align = TTextAlign::Centre;
    label->Visible = label->Enabled = false;
    return label;
}

// May be called repeatedly: the pointers go back to null and the sprite to -1, so a second call
// deletes nothing twice. The sprite can only be released while the renderer exists, but its number
// is forgotten either way.
void FreeLabels() {
    delete Labels.Gold;
    delete Labels.GoldShadow;
    for (auto& row : Labels.Counts)
        for (TGUI_Label*& label : row)
            delete label;
    Labels = TResultLabels();
    if (MainRender != nullptr && GoldSprite >= 0)
        MainRender->Sprite_Delete(GoldSprite);
    GoldSprite = -1;
}

// Frees the previous set first, so creating the panel again does not leak it. Without a renderer
// the labels stay null, which DrawLabel and the accessors tolerate.
void MakeLabels() {
    FreeLabels();
    if (MainRender == nullptr)
        return;
    Labels.Gold = MakeLabel(White);
    Labels.GoldShadow = MakeLabel(Shadow);
    for (auto& row : Labels.Counts)
        for (TGUI_Label*& label : row)
            label = MakeLabel(White);
    GoldSprite = NewImageSprite(WindowsPath + "Victory\\Trophy_Gold.tga", 1);
}

// The label printed with the text at (x, y) and drawn into the scene.
void DrawLabel(TGUI_Label* label, int32_t value, int32_t x, int32_t y, int32_t scene) {
    if (label == nullptr)
        return;
    const std::u16string text = NarrowToWide(std::to_string(value));
    // The text is set only when the number differs from the one already shown, so repeated drawing
    // of the same panel leaves it alone.
    if (label->Text != text)
        label->SetText(text);
    label->X = x;
    label->Y = y;
    label->Visible = label->Enabled = true;
    label->Draw(scene);
}

// Without a window the call is skipped, so a layout can still fill tEventCollect and the shown
// flag.
void SetVar(const std::string& name, int64_t value) {
    if (Window != nullptr)
        Window->SetVariableInt(name, value, true);
}

// Returns a reference into tEventCollect, not a copy, so it must not be kept across
// ResetEventResults. Any row other than 0 to 2 yields the units that left.
const std::vector<int32_t>& RowList(int32_t row) {
    const TEventCollect& c = tEventCollect;
    return row == 0 ? c.ItemsReceived : row == 1 ? c.ItemsLost : row == 2 ? c.UnitsAdded : c.UnitsLeft;
}

bool KnownItem(int32_t item) {
    return item == GoldTrophyItem || (item >= 1 && item <= ItemMax);
}

// Negative types are valid, since the scenario's NPCs are numbered below zero; only 0 means no
// unit.
bool KnownUnit(int32_t type) {
    return type != 0 && type >= -UnitTypeMax && type <= UnitTypeMax;
}

// Gives -1, which draws nothing, for an item outside the table, an image number outside the icon
// range or an icon list too short to hold it.
int32_t ItemSprite(int32_t item) {
    if (item < 1 || item > ItemMax)
        return -1;
    const int32_t image = Items[item].Image;
    return image >= 1 && image <= ItemIconLast && static_cast<size_t>(image) < ItemIcons.size()
               ? ItemIcons[static_cast<size_t>(image)]
               : -1;
}

} // namespace

// Window must be set before the reset at the end, which hides the panel through it. Passing null
// detaches the panel: the labels and the gold sprite are freed and the reset then clears only the
// stored results.
void CreateEventResults(TGUI_GraphicWindow* window) {
    Window = window;
    if (window != nullptr) {
        for (int32_t i = 0; i < 4; ++i)
            SetInterfaceCaption(*window, Captions[i], CaptionKeys[i]);
        MakeLabels();
    } else {
        FreeLabels();
    }
    ResetEventResults();
}

// Row 0 holds the counts of items received and row 1 those of items lost. Other rows or an index
// out of range give null, as does a valid place before the labels exist.
TGUI_Label* EventResultCountLabel(int32_t row, int32_t index) {
    if (row < 0 || row > 1 || index < 0 || index >= EventResultLabels)
        return nullptr;
    return Labels.Counts[static_cast<size_t>(row)][static_cast<size_t>(index)];
}

TGUI_Label* EventGoldLabel(bool shadow) {
    return shadow ? Labels.GoldShadow : Labels.Gold;
}

// LayoutEventResults starts from here, so results from an earlier event cannot remain in the lists
// or leave a caption visible.
void ResetEventResults() {
    tEventCollect = TEventCollect();
    EventResultsShown = false;
    SetVar("Items.vis", 0);
    for (const char* c : Captions)
        SetVar(std::string(c) + ".Visible", 0);
}

void LayoutEventResults(int32_t event, int32_t choice) {
    (void)event;
    (void)choice;
    ResetEventResults();
    TEventCollect& c = tEventCollect;
    const TEventResultLists& r = EventResultLists;
    // Gold becomes an ordinary entry at the head of an item row, with its amount as the piece
    // count. A change of -50 gives GoldLost 50, the gold trophy first in ItemsLost and 50 first in
    // LostPieces; a change of 0 adds nothing.
    if (r.GoldChange < 0) {
        c.GoldLost = -r.GoldChange;
        c.ItemsLost.push_back(GoldTrophyItem);
        c.LostPieces.push_back(c.GoldLost);
    } else if (r.GoldChange > 0) {
        c.GoldReceived = r.GoldChange;
        c.ItemsReceived.push_back(GoldTrophyItem);
        c.ReceivedPieces.push_back(c.GoldReceived);
    }
    // Item numbers and unit types outside their tables are left out.
    for (const TEventItemChange& i : r.ItemChanges) {
        // Gold listed among the item changes is skipped, as the amount comes from GoldChange
        // alone. So one layout holds at most one gold entry, which is all the single pair of gold
        // labels can serve.
        if (!KnownItem(i.Item) || i.Item == GoldTrophyItem)
            continue;
        (i.Sign > 0 ? c.ItemsReceived : c.ItemsLost).push_back(i.Item);
        (i.Sign > 0 ? c.ReceivedPieces : c.LostPieces).push_back(i.Count);
    }
    // Units carry no count: two changes of the same type become two separate places in the row.
    for (const TEventUnitChange& u : r.UnitChanges)
        if (KnownUnit(u.UnitType))
            (u.Sign > 0 ? c.UnitsAdded : c.UnitsLeft).push_back(u.UnitType);
    int32_t largest = 0, rows = 0;
    for (int32_t row = 0; row < 4; ++row) {
        c.Counts[row] = static_cast<int32_t>(RowList(row).size());
        largest = std::max(largest, c.Counts[row]);
        rows += c.Counts[row] > 0 ? 1 : 0;
    }
    if (rows == 0)
        return;
    EventResultsShown = true;
    SetVar("Items.vis", 1);
    // The width follows the longest row but does not fall below 220: one entry would give 120 and
    // is raised, two give 220 and three give 320.
    SetVar("s_Area.Width", largest == 1 ? 220 : largest * Spacing + 20);
    SetVar("s_Area.Height", rows * 130 + 10);
    SetVar("s_Area.Y", RowTop - 30);
    // Starts one row above the first caption, at -37, because y advances before use. With only
    // rows 0 and 2 filled the captions land at 83 and 203, each 17 pixels above its pictures at
    // 100 and 220; empty rows take no space and their captions are hidden.
    int32_t y = RowTop - 17 - RowHeight;
    for (int32_t row = 0; row < 4; ++row) {
        const bool shown = c.Counts[row] > 0;
        if (shown)
            y += RowHeight;
        SetVar(std::string(Captions[row]) + ".Visible", shown ? 1 : 0);
        SetVar(std::string(Captions[row]) + ".Y", y);
    }
}

// Computes positions from tEventCollect and the given width without drawing anything. Its y steps
// must match the caption steps in LayoutEventResults, or captions and pictures drift apart.
std::vector<TEventResultPlace> EventResultPlaces(int32_t guiWidth) {
    std::vector<TEventResultPlace> places;
    const TEventCollect& c = tEventCollect;
    int32_t y = RowTop - RowHeight;
    for (int32_t row = 0; row < 4; ++row) {
        const std::vector<int32_t>& list = RowList(row);
        // A row draws at most the labels it has.
        const int32_t n = std::min<int32_t>(static_cast<int32_t>(list.size()), EventResultLabels);
        if (n <= 0)
            continue;
        y += RowHeight;
        // Centres the row whatever its length. At width 1000 one entry gives x0 360 and a place at
        // 460; three give x0 260 and places at 360, 460 and 560.
        const int32_t x0 = (guiWidth - (n + 2) * Spacing) / 2 + 10;
        for (int32_t k = 1; k <= n; ++k) {
            TEventResultPlace p;
            p.Row = row;
            p.What = list[static_cast<size_t>(k - 1)];
            p.X = x0 + Spacing * k;
            p.Y = y;
            if (row < 2) {
                const std::vector<int32_t>& pieces = row == 0 ? c.ReceivedPieces : c.LostPieces;
                // An entry without a matching piece count gets 0 rather than a read past the end
                // of the list.
                p.Count = static_cast<size_t>(k - 1) < pieces.size() ? pieces[static_cast<size_t>(k - 1)] : 0;
                // Gold shows its amount even when it is 1; other items show a number only from two
                // pieces up.
                p.CountLabel = p.What == GoldTrophyItem || p.Count > 1;
            }
            places.push_back(p);
        }
    }
    return places;
}

void DrawEventResults() {
    if (!EventResultsShown)
        return;
    const int32_t width = GuiWidth;
    const int32_t scene = Window != nullptr ? Window->Scene : -1;
    // Counts the places used so far in each of the two item rows. Unit rows have no counter, so
    // the loop must leave them before this is indexed.
    int32_t index[2] = {0, 0};
    for (const TEventResultPlace& p : EventResultPlaces(width)) {
        int32_t sprite = -1;
        if (p.Row < 2)
            sprite = p.What == GoldTrophyItem ? GoldSprite : ItemSprite(p.What);
        else if (KnownUnit(p.What))
            sprite = UnitTypes[p.What].Portrait[1];
        if (sprite >= 0)
            DrawSprite(sprite, p.X, p.Y, 255);
        if (p.Row >= 2)
            continue;
        // Advances for gold and single pieces too, so a label's index equals its place in the row:
        // after leading gold, the next item uses label 1. EventResultPlaces caps the row, which
        // keeps k within the labels.
        const int32_t k = index[p.Row]++;
        if (p.What == GoldTrophyItem) {
            // The shadow goes first so that the white amount covers it; it sits 2 pixels to the
            // right and 1 pixel higher.
            DrawLabel(Labels.GoldShadow, p.Count, p.X + 42, p.Y + 76, scene);
            DrawLabel(Labels.Gold, p.Count, p.X + 40, p.Y + 77, scene);
        } else if (p.CountLabel) {
            DrawLabel(EventResultCountLabel(p.Row, k), p.Count, p.X + 40, p.Y + 77, scene);
        }
    }
}
