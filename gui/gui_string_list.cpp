/*
 * Lays text out as rows, each printed into a sprite of its own, and draws those that fall inside
 * the pane. Add_Item cuts a text with CutRow; the rows of one item share a key, and selection
 * works by key. A row ends where the next one's TopY begins, so the entry after the last row holds
 * the content height, from which the scroll range follows. Hover takes the keyboard by installing
 * hooks, which find the list through FocusedList. The row counting functions cut with CutRow too,
 * so they agree with Add_Item for the same font, interval and width.
 */
#include "gui/gui_string_list.h"

#include "engine/records.h"
#include "engine/system.h"
#include "gui/gui_drawing.h"
#include "gui/gui_processor.h"
#include "platform/win32/code_page.h"
#include "platform/win32/virtual_keys.h"

#include <algorithm>
#include <cmath>

// The list that the key hooks act on, or nullptr. It is not owned; the list's destructor clears
// it.
TGUI_StringList* FocusedList = nullptr;
// Clock value of the last key pass that was let through, shared by all lists.
int32_t ListKeyTime = 0;

namespace {

// A space this close before the character that overflowed still ends the row.
constexpr int32_t WrapReach = 30;
// Cap on a row's advance in SetLineSpacing: a height of 40 with factor 4 gives 128, not 160.
constexpr float MaxLineAdvance = 128.0f;

int32_t Rounded(float value) {
    return static_cast<int32_t>(RoundToInt64(value));
}

void Call(TGUI_ObjectEvent event, TGUI_Object* sender) {
    if (event != nullptr)
        event(sender);
}

bool AnyButtonDown() {
    return KeyStates[KeyIndexLeftButton].Down != 0 || KeyStates[KeyIndexRightButton].Down != 0;
}

// Characters up to and including the space removed at both ends.
std::u16string Trimmed(const std::u16string& text) {
    // Text made only of such characters ends with first equal to last and gives an empty string.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= u' ')
        ++first;
    while (last > first && text[last - 1] <= u' ')
        --last;
    return text.substr(first, last - first);
}

// The length of the separator that starts at i, 0 when none. One starting at the last character is
// not recognised.
size_t SeparatorAt(const std::u16string& text, size_t i) {
    if (i + 1 >= text.size())
        return 0;
    // Only the pair separates; a lone carriage return or line feed inside the text stays in it.
    if (text[i] == u'\r' && text[i + 1] == u'\n')
        return 2;
    if (text[i] == u'#' && text[i + 1] == u'\\')
        return 2;
    if (text[i] == u'<' && i + 3 < text.size() && (text[i + 1] == u'b' || text[i + 1] == u'B') &&
        (text[i + 2] == u'r' || text[i + 2] == u'R') && text[i + 3] == u'>')
        return 4;
    return 0;
}

// One row cut from the text: the row's text, how far the next row starts and whether it was the last
// piece.
struct Piece {
    std::u16string Text;
    // An index into the whole text, not into the row.
    size_t Next = 0;
    bool Last = false;
};

// Adds up character widths until the row overflows, then steps back to a nearby space or by one
// character. start must not lie past the end of the text. Next is at least start + 1, so a
// caller's loop comes to an end.
Piece CutRow(T3D_Render* render, const std::u16string& text, size_t start, int32_t font, int32_t interval,
             int32_t available) {
    int32_t n = 0;
    int32_t lastSpace = -1;
    int64_t width = 0;
    bool endOfText = false;
    bool zero = false;
    for (size_t i = start; i < text.size(); ++i) {
        const char16_t c = text[i];
        ++n;
        const int32_t offset = static_cast<int32_t>(i - start);
        // A space at the very start is not noted, because breaking there would give a row holding
        // nothing else.
        if (c == u' ' && offset != 0)
            lastSpace = offset;
        if (c > 0)
            width += GuiGlyphAdvance(render, font, c);
        // Spaces take their glyph advance but no interval.
        if (c != u' ')
            width += interval;
        if (c == 0) {
            // A zero character ends the text; whatever follows it is never laid out.
            zero = true;
            break;
        }
        // Set before the width test, so a last character that overflows still closes the text
        // instead of moving to a row of its own. At 10 per character and 35 available, "abcd"
        // stays one row.
        if (i + 1 == text.size())
            endOfText = true;
        if (width > available)
            break;
    }
    Piece piece;
    piece.Last = endOfText || zero;
    int32_t length;
    // At 10 per character, no interval and 45 available, "ab cdef" overflows at d with n = 5 and
    // lastSpace = 2, so length is 3 and the row is "ab". With no space in reach, the overflowing
    // character opens the next row.
    if (width <= available || piece.Last)
        length = n;
    else if (lastSpace >= 0 && n - lastSpace <= WrapReach)
        length = lastSpace + 1;
    else
        length = n - 1;
    // A pane narrower than one glyph still takes one character per row, so the text is used up.
    length = std::max(length, 1);
    // n counted the zero character, so it is taken off again here.
    std::u16string row = text.substr(start, static_cast<size_t>(zero ? length - 1 : length));
    const size_t kept = row.find_last_not_of(u' ');
    if (!row.empty() && row.back() == u' ') {
        row.resize(kept == std::u16string::npos ? 0 : kept + 1);
        // Skips just one of the trimmed spaces: after "ab" and two spaces, the second space opens
        // the next row. On the last piece Next can thus lie before the end of the text, so callers
        // must test Last as well.
        piece.Next = start + row.size() + 1;
    } else {
        piece.Next = start + static_cast<size_t>(length);
    }
    piece.Text = std::move(row);
    return piece;
}

// The interval a row is printed with: -1000 is the font's spacing (0 without a font).
int32_t RowInterval(T3D_Render* render, int32_t font, int32_t interval) {
    int32_t spacing = 0;
    int32_t lineHeight = 0;
    const bool hasFont = GuiFontInfo(render, font, spacing, lineHeight);
    return interval == -1000 ? (hasFont ? spacing : 0) : interval;
}

} // namespace

// Rows has one entry more than the capacity, so that writing the next row's TopY stays in range
// when the last row is filled. That entry gets no sprite and no text. A negative capacity counts
// as 0.
TGUI_StringList::TGUI_StringList(T3D_Render* render, int32_t capacity) : TGUI_Object(render) {
    capacity = std::max(capacity, 0);
    Rows.resize(static_cast<size_t>(capacity) + 1);
    Texts.resize(static_cast<size_t>(capacity));
    LastIndex = capacity - 1;
    for (int32_t i = 0; i < capacity; ++i)
        Rows[static_cast<size_t>(i)].Sprite = GuiSpriteAdd(render);
    Clear();
    RowBlending = TRowBlending::One;
}

TGUI_StringList::~TGUI_StringList() {
    if (FocusedList == this) {
        // The hooks are reset only while the press hook is still the list's own; otherwise another
        // widget has installed its hooks since and must keep them.
        if (PressHook == ListFocusLossHook)
            ResetFocusHooks();
        FocusedList = nullptr;
    }
    // The row sprites belong to the list and are given back here.
    for (const TGUI_ListRow& row : Rows)
        if (row.Sprite != -1)
            GuiSpriteDelete(Render, row.Sprite);
}

// Sprites and line factors are kept, so a spacing set earlier also holds for rows added after
// clearing.
void TGUI_StringList::Clear() {
    for (TGUI_ListRow& row : Rows) {
        row.OffsetX = 0;
        row.RowHeight = 0;
        row.DrawY = 0.0f;
        row.TopY = 0.0f;
        row.Key = 0;
        row.Align = TTextAlign::Centre;
        row.Font = -1;
        row.AltFont = -1;
        if (row.Sprite != -1)
            GuiSpriteClear(Render, row.Sprite);
    }
    for (std::u16string& text : Texts)
        text.clear();
    Count = 0;
    LastKey = 0;
    ScrollOffset = 0;
    MaxScroll = 0;
    ContentMaxWidth = 0;
    // Matches no row while keys, which count up from 0, stay below it.
    SelectedKey = 65536;
}

void TGUI_StringList::UpdateScrollRange() {
    // Content of 300 in a height of 200 with margins of 10 gives 120; content that fits gives 0.
    MaxScroll = Count == 0 ? 0 : std::max(0, ContentHeight() - (Height - 2 * VMargin));
}

int32_t TGUI_StringList::ContentHeight() const {
    return Rounded(Rows[static_cast<size_t>(Count)].TopY);
}

int32_t TGUI_StringList::ContentWidth() const {
    return ContentMaxWidth + 2 * HMargin;
}

void TGUI_StringList::SetHeight(int32_t height) {
    Height = height;
    UpdateScrollRange();
}

void TGUI_StringList::SetScroll(int32_t offset) {
    ScrollOffset = std::clamp(offset, 0, std::max(MaxScroll, 0));
}

// Runs before every row that is written, because Texts has no entry at index Capacity. A text of
// several rows is checked row by row, so earlier rows may already have been added when it reports.
void TGUI_StringList::OverflowCheck(const std::u16string& text) const {
    if (Count < Capacity())
        return;
    std::string message = "TGUI_StringList.Add_Item(" + win32::WideToCodePage(text) +
                          ") -> STRINGLIST OVERFLOW!\n\r\t" +
                          "TGUI_StringList.CurrentListSize=" + std::to_string(Count);
    if (!Source.empty())
        message += "\n\r\tTGUI_StringList.Source=" + Source;
    FatalError(message);
}

void TGUI_StringList::RenderRow(int32_t index) {
    if (index < 0 || index >= Capacity())
        return;
    const TGUI_ListRow& row = Rows[static_cast<size_t>(index)];
    const std::u16string& text = Texts[static_cast<size_t>(index)];
    if (text.empty()) {
        GuiSpriteClear(Render, row.Sprite);
        return;
    }
    if (Selectable && row.Key == SelectedKey) {
        if (row.AltFont != -1)
            GuiPrint(Render, row.AltFont, text, row.Sprite, row.Interval, row.Color);
    } else {
        GuiPrint(Render, row.Font, text, row.Sprite, row.Interval, row.Color);
    }
    // Each case sets only the source factor; the destination factor stays.
    switch (RowBlending) {
    case TRowBlending::One:
        GuiSpriteSetBlend(Render, row.Sprite, GuiBlendOne, GuiBlendKeep);
        break;
    case TRowBlending::SourceAlpha:
        GuiSpriteSetBlend(Render, row.Sprite, GuiBlendAlpha, GuiBlendKeep);
        break;
    case TRowBlending::Zero:
        GuiSpriteSetBlend(Render, row.Sprite, GuiBlendZero, GuiBlendKeep);
        break;
    default:
        break;
    }
}

int32_t TGUI_StringList::Add_Item(const std::u16string& text, int32_t font, int32_t altFont, TTextAlign align,
                                  bool newKey, uint32_t color, int32_t interval) {
    OverflowCheck(text);
    // After keys 0, 1, 1 a new key gives 2, while newKey false joins the item with key 1. The
    // first row gets 0 either way.
    const int32_t key = Count == 0 ? 0 : Rows[static_cast<size_t>(Count - 1)].Key + (newKey ? 1 : 0);
    LastKey = key;
    int32_t spacing = 0;
    int32_t lineHeight = 0;
    const bool hasFont = GuiFontInfo(Render, font, spacing, lineHeight);
    if (interval == -1000)
        interval = hasFont ? spacing : 0;
    const int32_t available = Width - 2 * HMargin;

    // An empty text still takes a row, as tall as the font's line, with its own key handling but
    // nothing printed.
    if (text.empty()) {
        TGUI_ListRow& row = Rows[static_cast<size_t>(Count)];
        row.Font = font;
        row.AltFont = altFont;
        row.Key = key;
        row.RowHeight = lineHeight;
        Rows[static_cast<size_t>(Count) + 1].TopY =
            row.TopY + static_cast<float>(row.RowHeight) * row.LineFactor;
        // Centres the row in its advance: height 20 with factor 1.5 advances by 30 and draws 5
        // below TopY.
        row.DrawY = row.TopY + static_cast<float>(row.RowHeight) * (row.LineFactor - 1.0f) / 2.0f;
        row.OffsetX = 0;
        Texts[static_cast<size_t>(Count)].clear();
        ++Count;
        UpdateScrollRange();
        return key;
    }

    size_t start = 0;
    while (true) {
        Piece piece = CutRow(Render, text, start, font, interval, available);
        const size_t index = static_cast<size_t>(Count);
        TGUI_ListRow& row = Rows[index];
        row.Color = color;
        row.Interval = interval;
        row.Font = font;
        row.AltFont = altFont;
        row.Key = key;
        Texts[index] = std::move(piece.Text);
        // Row size is read from the sprite, so printing has to come before measuring, and the
        // font, key, colour, interval and text before printing, since RenderRow reads them.
        RenderRow(Count);
        TGuiSpriteInfo info;
        // A piece that trims down to nothing gets height 0, unlike an empty text, which gets a
        // full line.
        const bool printed = !Texts[index].empty() && GuiSpriteInfo(Render, row.Sprite, info);
        row.RowHeight = printed ? Rounded(info.Height) : 0;
        const int32_t rowWidth = printed ? Rounded(info.Width) : 0;
        TGUI_ListRow& next = Rows[index + 1];
        next.TopY = row.TopY + static_cast<float>(row.RowHeight) * row.LineFactor;
        row.DrawY = row.TopY + (next.TopY - row.TopY - static_cast<float>(row.RowHeight)) / 2.0f;
        // Both alignments place the row at offset 0; the difference is only what Align records.
        TTextAlign rowAlign = align == TTextAlign::Justified && piece.Last ? TTextAlign::Left : align;
        switch (rowAlign) {
        case TTextAlign::Left:
        case TTextAlign::Justified:
            row.OffsetX = 0;
            break;
        case TTextAlign::Centre:
            // With 200 available, a row of 150 starts at 25. A row wider than the space gets a
            // negative offset.
            row.OffsetX = (available - rowWidth) / 2;
            break;
        case TTextAlign::Right:
            row.OffsetX = available - rowWidth;
            break;
        default:
            break;
        }
        row.Align = rowAlign;
        ContentMaxWidth = std::max(ContentMaxWidth, rowWidth);
        ++Count;
        if (piece.Last || piece.Next >= text.size())
            break;
        OverflowCheck(text);
        start = piece.Next;
    }
    UpdateScrollRange();
    return key;
}

void TGUI_StringList::AddText(const std::u16string& text, int32_t font, int32_t altFont, TTextAlign align,
                              uint32_t color, int32_t interval) {
    // Each piece gets a key of its own, so "a<br><br>b" adds three items, the middle one an empty
    // row.
    for (const std::u16string& piece : ListTextPieces(text))
        Add_Item(piece, font, altFont, align, true, color, interval);
}

// Returns one piece more than there are separators, so an empty text gives a single empty piece.
std::vector<std::u16string> ListTextPieces(const std::u16string& text) {
    std::vector<std::u16string> pieces;
    size_t pieceStart = 0;
    size_t i = 0;
    while (i < text.size()) {
        const size_t separator = SeparatorAt(text, i);
        if (separator == 0) {
            ++i;
            continue;
        }
        pieces.push_back(Trimmed(text.substr(pieceStart, i - pieceStart)));
        i += separator;
        pieceStart = i;
    }
    pieces.push_back(Trimmed(text.substr(pieceStart)));
    return pieces;
}

// Cuts as Add_Item does but prints nothing. To match it, available must already have both
// horizontal margins taken off.
int32_t ListItemRows(T3D_Render* render, const std::u16string& text, int32_t font, int32_t interval,
                     int32_t available) {
    if (text.empty())
        return 1;
    interval = RowInterval(render, font, interval);
    int32_t rows = 0;
    size_t start = 0;
    while (true) {
        const Piece piece = CutRow(render, text, start, font, interval, available);
        ++rows;
        if (piece.Last || piece.Next >= text.size())
            return rows;
        start = piece.Next;
    }
}

// Counts the rows that AddText would add, blank pieces included as one each.
int32_t ListTextRows(T3D_Render* render, const std::u16string& text, int32_t font, int32_t interval,
                     int32_t available) {
    int32_t rows = 0;
    for (const std::u16string& piece : ListTextPieces(text))
        rows += ListItemRows(render, piece, font, interval, available);
    return rows;
}

// Shortens the text until it fits, then puts back the last character removed unless it was a
// space. At 10 per character and 35 available, "abcde" shrinks to "abc" and becomes "abcd". CutRow
// lets a final character overflow, so this still makes a single row.
int32_t TGUI_StringList::AddTruncated(const std::u16string& text, int32_t font, int32_t altFont,
                                      TTextAlign align, bool newKey, uint32_t color, int32_t interval) {
    const float available = static_cast<float>(Width - 2 * HMargin);
    std::u16string cut = text;
    bool removed = false;
    char16_t lastRemoved = 0;
    // An empty text is as narrow as text gets: the cutting stops there.
    while (!cut.empty()) {
        float width = 0.0f;
        float height = 0.0f;
        // Text that cannot be measured is left whole.
        if (!GuiTextSize(Render, font, cut, interval, true, width, height) || width <= available)
            break;
        lastRemoved = cut.back();
        cut.pop_back();
        removed = true;
    }
    if (removed && lastRemoved != u' ')
        cut.push_back(lastRemoved);
    return Add_Item(cut, font, altFont, align, newKey, color, interval);
}

// Reprints only the rows whose look changes: the new key's in the alternate font, the old key's in
// their own. The same key again does nothing, and OnSelect is not called.
void TGUI_StringList::SetSelected(int32_t key) {
    if (key == SelectedKey)
        return;
    const int32_t previous = SelectedKey;
    SelectedKey = key;
    for (int32_t i = 0; i < Count; ++i) {
        const TGUI_ListRow& row = Rows[static_cast<size_t>(i)];
        const std::u16string& text = Texts[static_cast<size_t>(i)];
        if (row.AltFont == -1 || row.AltFont == row.Font || text.empty())
            continue;
        if (row.Key == key)
            GuiPrint(Render, row.AltFont, text, row.Sprite, -1000, 0);
        else if (row.Key == previous)
            GuiPrint(Render, row.Font, text, row.Sprite, -1000, 0);
    }
    Call(OnSelect, this);
}

// Font -1 also sets the unused rows, so the factor applies to later items. A particular font
// reaches only rows already added, as cleared rows have font -1. Every TopY is then rebuilt from
// the top, because each depends on the one before.
void TGUI_StringList::SetLineSpacing(int32_t font, float factor) {
    for (TGUI_ListRow& row : Rows)
        if (font == -1 || row.Font == font)
            row.LineFactor = factor;
    Rows[0].TopY = 0.0f;
    for (int32_t i = 0; i < Count; ++i) {
        TGUI_ListRow& row = Rows[static_cast<size_t>(i)];
        const float advance = std::min(static_cast<float>(row.RowHeight) * row.LineFactor, MaxLineAdvance);
        Rows[static_cast<size_t>(i) + 1].TopY = row.TopY + advance;
        row.DrawY = row.TopY + static_cast<float>(row.RowHeight) * (row.LineFactor - 1.0f) / 2.0f;
    }
    UpdateScrollRange();
}

// Finds the first row that ends below the scroll offset: with rows of 20 and offset 45 the ends
// are 20, 40, 60, so row 2. Gives 0 when none does.
int32_t TGUI_StringList::FirstVisibleRow() const {
    for (int32_t i = 0; i < Count; ++i)
        if (Rows[static_cast<size_t>(i) + 1].TopY > static_cast<float>(ScrollOffset))
            return i;
    return 0;
}

void TGUI_StringList::Draw(int32_t scene) {
    if (!Visible || scene == -1)
        return;
    if (Sprite != -1)
        GuiDrawSprite(Render, scene, Sprite, static_cast<float>(X), static_cast<float>(Y), -1);
    // Pushed after the background, so that is not cut by the margins. Code added between here and
    // the pop must not return early, or the clip stays on the scene.
    GuiPushClip(Render, scene, X + HMargin, Y + VMargin, X + Width, Y + Height - VMargin);
    const int32_t first = FirstVisibleRow();
    if (Selectable && HighlightSprite != -1) {
        // Start values the wrong way round, so top < bottom holds only once a selected row has
        // been found.
        float top = 16777215.0f;
        float bottom = -16777215.0f;
        for (int32_t i = first; i < Count; ++i) {
            if (Rows[static_cast<size_t>(i)].Key != SelectedKey)
                continue;
            // The highlight spans all rows of the selected item from the first visible one on.
            top = std::min(top, Rows[static_cast<size_t>(i)].TopY - static_cast<float>(ScrollOffset));
            bottom =
                std::max(bottom, Rows[static_cast<size_t>(i) + 1].TopY - static_cast<float>(ScrollOffset));
        }
        if (top < bottom) {
            if (StretchHighlight)
                GuiSpriteSetSize(Render, HighlightSprite, static_cast<float>(Width), bottom - top);
            GuiDrawSprite(Render, scene, HighlightSprite, static_cast<float>(X),
                          static_cast<float>(Y + VMargin + Rounded(top)), -1);
        }
    }
    for (int32_t i = first; i < Count; ++i) {
        const TGUI_ListRow& row = Rows[static_cast<size_t>(i)];
        const int32_t y = Rounded(row.DrawY) - ScrollOffset + VMargin;
        // Rows run downwards, so the first one past the lower margin ends the loop.
        if (y >= Height - VMargin)
            break;
        if (!Texts[static_cast<size_t>(i)].empty())
            GuiDrawSprite(Render, scene, row.Sprite, static_cast<float>(X + HMargin + row.OffsetX),
                          static_cast<float>(Y + y), -1);
    }
    GuiPopClip(Render, scene);
}

void TGUI_StringList::Hover() {
    // Turning the wheel scrolls by 4 units with no button or focus needed; a positive value moves
    // towards the top.
    if (MouseState.Wheel != 0) {
        SetScroll(MouseState.Wheel > 0 ? ScrollOffset - 4 : ScrollOffset + 4);
        Call(OnScroll, this);
    }
    if (!AnyButtonDown()) {
        Call(OnHover, this);
        return;
    }
    // The previous owner's press hook must run before the new hooks are set: if that owner is
    // another list, its hook resets the hooks and clears FocusedList, which would undo this list's
    // focus.
    if (FocusedList != this) {
        if (PressHook != nullptr)
            PressHook();
        FocusedList = this;
        TypingHook = ListKeyHook;
        NoTypingHook = ListKeyHook;
        PressHook = ListFocusLossHook;
    }
    for (int32_t i = FirstVisibleRow(); i < Count; ++i) {
        const TGUI_ListRow& row = Rows[static_cast<size_t>(i)];
        if (Rounded(row.TopY) - ScrollOffset + VMargin >= Height - VMargin)
            break;
        const int32_t rowTop = Y + Rounded(row.TopY) + VMargin - ScrollOffset;
        const int32_t rowBottom = Y + Rounded(Rows[static_cast<size_t>(i) + 1].TopY) + VMargin - ScrollOffset;
        // The top edge is excluded and the bottom included, so on the edge shared by two rows only
        // the upper one is picked, and a row of height 0 never is.
        if (Selectable && rowTop < MouseState.GuiY && MouseState.GuiY <= rowBottom)
            SetSelected(row.Key);
    }
    Call(OnHoldHover, this);
}

void ListKeyHook() {
    TGUI_StringList* list = FocusedList;
    if (list == nullptr)
        return;
    const int32_t now = GuiClockPeek();
    // Lets a pass through only after more than KeyRepeat has gone by: with 100 and a last pass at
    // 1000, the next comes at 1101 or later.
    if (now - ListKeyTime <= list->KeyRepeat)
        return;
    ListKeyTime = now;
    const bool up = KeyStates[win32::VK_UP].Down != 0;
    const bool down = KeyStates[win32::VK_DOWN].Down != 0;
    if (list->Selectable) {
        int32_t k = list->SelectedKey;
        if (up && list->SelectedKey > 0)
            --k;
        if (down && list->SelectedKey < list->LastKey)
            ++k;
        // Pane coordinates of the whole item with key k. If no row has that key, the start values
        // lead to no scrolling.
        float top = 16777215.0f;
        float bottom = 0.0f;
        for (int32_t i = 0; i < list->Count; ++i) {
            if (list->Rows[static_cast<size_t>(i)].Key != k)
                continue;
            top = std::min(top,
                           list->Rows[static_cast<size_t>(i)].TopY - static_cast<float>(list->ScrollOffset));
            bottom = std::max(bottom, list->Rows[static_cast<size_t>(i) + 1].TopY -
                                          static_cast<float>(list->ScrollOffset));
        }
        const int32_t topPx = Rounded(top);
        const int32_t bottomPx = Rounded(bottom);
        // -1 means no scrolling. With height 200 and offset 100, an item ending at 230 gives 130,
        // just enough to show its end.
        int32_t t = list->Height < bottomPx ? bottomPx + list->ScrollOffset - list->Height : -1;
        // Comes second so that the top wins when the item is taller than the pane. An item
        // starting at -15 with offset 100 gives 85.
        if (topPx < 0)
            t = topPx + list->ScrollOffset;
        // The new row is printed in the alternate font, the old one in its own, and the screen is
        // told, whether or not the pane has to scroll to show the new row.
        list->SetSelected(k);
        if (t >= 0)
            list->SetScroll(t);
    } else {
        // Without selection the arrow keys scroll the pane by one unit per pass.
        if (up)
            list->SetScroll(list->ScrollOffset - 1);
        if (down)
            list->SetScroll(list->ScrollOffset + 1);
    }
    if (up || down)
        Call(list->OnScroll, list);
}

// Run by whichever widget takes the focus next, before it installs its own hooks. The destructor
// also compares against this function to tell whether the hooks are still a list's.
void ListFocusLossHook() {
    ResetFocusHooks();
    FocusedList = nullptr;
}
