// TGUI_StringList: a scrolling text pane of a fixed number of rows. Items of wide text are wrapped to
// the pane's width, drawn clipped to it, and can be selected with the pointer and the arrow keys; the
// wheel and the arrow keys scroll.
#pragma once

#include "gui/gui_object.h"

#include <string>
#include <vector>

struct TGUI_ListRow {
    int32_t OffsetX = 0;   // x offset inside the text area, from the alignment
    int32_t RowHeight = 0; // height of the printed row; the font's line height for an empty item
    float DrawY = 0.0f;    // content y at which the row is drawn
    uint32_t Color = 0;    // 0: the font's colour
    int32_t Interval = 0;  // pixels between glyphs
    float TopY = 0.0f;     // content y of the row's line; after the last row: the content height
    TTextAlign Align = TTextAlign::Centre;
    int32_t Font = -1;
    int32_t AltFont = -1; // used while the row's item is selected
    int32_t Sprite = -1;  // the row's own sprite
    int32_t Key = 0;      // all rows of one wrapped item share it
    float LineFactor = 1.0f;
};

class TGUI_StringList : public TGUI_Object {
public:
    // A list of capacity rows (a negative capacity counts as 0), each with its own sprite; cleared.
    TGUI_StringList(T3D_Render* render, int32_t capacity);
    ~TGUI_StringList() override;

    std::vector<TGUI_ListRow> Rows; // capacity + 1 entries; the extra one holds the content's end
    int32_t LastIndex = 0;          // capacity - 1
    int32_t ContentMaxWidth = 0;
    int32_t ScrollOffset = 0;
    int32_t LastKey = 0;
    int32_t Count = 0;
    int32_t SelectedKey = 65536; // 65536 selects nothing
    int32_t MaxScroll = 0;
    std::vector<std::u16string> Texts; // capacity entries
    int32_t KeyRepeat = 50;            // ms between two arrow-key steps
    bool Selectable = false;
    int32_t HighlightSprite = -1;
    bool StretchHighlight = true;
    int32_t HMargin = 0;
    int32_t VMargin = 0;
    TRowBlending RowBlending = TRowBlending::One; // source blend of the row sprites
    TGUI_ObjectEvent OnSelect = nullptr;
    TGUI_ObjectEvent OnScroll = nullptr;
    // The file whose values sized the list (a window description), named when the list overflows; empty
    // when none.
    std::string Source;

    int32_t Capacity() const { return static_cast<int32_t>(Texts.size()); }

    void Clear();
    // Adds one item wrapped into rows and returns its key. Interval -1000 is the font's spacing.
    int32_t Add_Item(const std::u16string& text, int32_t font, int32_t altFont, TTextAlign align, bool newKey,
                     uint32_t color, int32_t interval);
    // Splits the text at CR LF, "#\" and "<br>" and adds each trimmed piece as an item of its own key.
    void AddText(const std::u16string& text, int32_t font, int32_t altFont, TTextAlign align, uint32_t color,
                 int32_t interval);
    // Adds the text cut to the pane's width; returns the key.
    int32_t AddTruncated(const std::u16string& text, int32_t font, int32_t altFont, TTextAlign align,
                         bool newKey, uint32_t color, int32_t interval);
    void SetHeight(int32_t height);
    void SetScroll(int32_t offset);
    void SetSelected(int32_t key);
    // LineFactor of every entry printed with the font (-1: every entry), then the rows laid out again.
    void SetLineSpacing(int32_t font, float factor);
    int32_t ContentHeight() const;
    int32_t ContentWidth() const;
    // Prints row index into its sprite.
    void RenderRow(int32_t index);

    void Hover() override;
    void Draw(int32_t scene) override;

private:
    void UpdateScrollRange();
    void OverflowCheck(const std::u16string& text) const;
    int32_t FirstVisibleRow() const;
};

// The trimmed pieces AddText adds as items: the text cut at CR LF, "#\" and "<br>".
std::vector<std::u16string> ListTextPieces(const std::u16string& text);
// The rows Add_Item makes of the text in a list whose text is `available` pixels wide (Width - 2 x
// HMargin), printed in the font (interval -1000: the font's spacing); an empty text takes one row.
int32_t ListItemRows(T3D_Render* render, const std::u16string& text, int32_t font, int32_t interval,
                     int32_t available);
// The rows AddText makes of the text in such a list.
int32_t ListTextRows(T3D_Render* render, const std::u16string& text, int32_t font, int32_t interval,
                     int32_t available);

// The list holding the keyboard, nullptr when none, and the clock time of the last arrow-key check.
extern TGUI_StringList* FocusedList;
extern int32_t ListKeyTime;

void ListKeyHook();
void ListFocusLossHook();
