// The quest list's row widgets and drawing.
#include "game/mapview/quest_list_widgets.h"

#include "engine/ini_file.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/core/game_texts.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/story_list_limits.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

// Builds, fills and draws the widgets that stand for the journal's quest rows, and passes their
// clicks and wheel turns back to the list logic. The widgets are owned here by row number, while
// TQuestRow holds plain pointers to them, so a rebuilt list reuses the same objects.
// LoadQuestRowImages has to run before AttachQuestRowWidgets, which clones the paper picture for
// its row. On drawing, DrawQuestList places the rows first, then draws each top-level row followed
// by its sub-quests inside the clip. State flows from the row to the widgets; the click handlers
// hand a new tick to the list and then copy the result back.
TQuestRowImages QuestRowImages;

namespace {

constexpr uint32_t Black = 0xFF000000u;
constexpr uint32_t Blue = 0xFF0000FFu;
constexpr int32_t StageListRows = QuestStageListRows;
constexpr int32_t TitleFontSlot = 27; // 19 pixels
constexpr int32_t StageFontSlot = 25; // 15 pixels
constexpr int32_t DefaultJournalAreaWidth = 507;

// The widgets of one row number, kept for the whole run.
struct TRowWidgets {
    std::unique_ptr<TGUI_Label> Title;
    std::unique_ptr<TGUI_CheckBox> Track;
    std::unique_ptr<TGUI_CheckBox> Expand;
    std::unique_ptr<TGUI_Object> Area;
    std::unique_ptr<TGUI_Label> Time;
    std::unique_ptr<TGUI_StringList> Stage;
    // Handle of this row's own paper clone. It is not a window object, so it is freed by hand when
    // the row is attached again or in FreeQuestRowWidgets.
    int32_t Paper = -1;
    // Keeps AttachQuestRowWidgets from adding the same objects to the window twice;
    // DetachQuestRowWidgets clears it.
    bool InWindow = false;
};
// Growing the vector moves the unique_ptrs but not the widgets, so the pointers in TQuestRow stay
// valid. A TRowWidgets reference does not survive the growth. Entry 0 stays empty because row 0 is
// only the anchor.
std::vector<TRowWidgets> rowWidgets; // index = row number
// Each row number adds eight handles, four for each of its two boxes; FreeQuestRowWidgets releases
// them from here.
std::vector<int32_t> boxImages;      // the check boxes' image sprites

T3D_Render* Render() {
    return MainRender;
}

int32_t Font(int32_t slot) {
    return UIFonts[static_cast<size_t>(slot)];
}

int32_t Picture(const std::string& file) {
    return Render() != nullptr ? NewImageSprite(file, 1) : -1;
}

// Resets the handle even when there is no renderer or the sprite is already gone, so a second call
// does nothing.
void FreeSprite(int32_t& sprite) {
    if (Render() != nullptr && sprite >= 0 && Render()->Sprite_Get(sprite) != nullptr)
        Render()->Sprite_Delete(sprite);
    sprite = -1;
}

void SetSpriteSize(int32_t sprite, float width, float height) {
    if (Render() == nullptr)
        return;
    if (T3D_Sprite* s = Render()->Sprite_Get(sprite)) {
        s->SetSize(0, width, height);
        s->UpdateSize();
    }
}

// Skips negative handles, so callers can pass a picture that was not loaded without testing it
// first.
void Draw(const TQuestList& list, int32_t sprite, int32_t x, int32_t y) {
    if (list.Window == nullptr || sprite < 0)
        return;
    GuiDrawSprite(list.Window->Render, list.Window->Scene, sprite, static_cast<float>(x),
                  static_cast<float>(y), -1);
}

void SetUpBox(TGUI_CheckBox& box, const std::string& off, const std::string& offDown, const std::string& on,
              const std::string& onDown) {
    // The two arrays run in parallel: the file at index i goes into the slot at index i, so their
    // orders must match.
    const std::string* files[] = {&off, &offDown, &on, &onDown};
    int32_t* slots[] = {&box.OffImage, &box.OffDownImage, &box.OnImage, &box.OnDownImage};
    for (size_t i = 0; i < 4; ++i) {
        *slots[i] = Picture(*files[i]);
        boxImages.push_back(*slots[i]);
    }
}

void Remember(TGUI_Object* w, int32_t n) {
    // The click handlers get only the sender, and RowOf reads the row number back from this tag.
    w->Tag = n;
    w->OnHover = QuestListWheelHover;
    w->Visible = false;
    // DrawQuestRow draws the widgets itself, to keep them inside the list's clip and in the right
    // order among the pictures.
    w->AutoDraw = false;
}

// Builds the widgets of row n on first use and returns the same set afterwards. Asking for row 5
// of an empty vector makes six entries, of which only number 5 is filled. The reference holds
// until a call with a higher row number grows the vector.
TRowWidgets& WidgetsOf(int32_t n) {
    if (rowWidgets.size() <= static_cast<size_t>(n))
        rowWidgets.resize(static_cast<size_t>(n) + 1);
    TRowWidgets& r = rowWidgets[static_cast<size_t>(n)];
    // The title label is the mark that the whole set has been built.
    if (r.Title != nullptr)
        return r;
    T3D_Render* render = Render();
    r.Title = std::make_unique<TGUI_Label>(render);
    r.Title->SetBlending(TTextBlending::Normal);
    r.Title->Align = TTextAlign::Centre;
    r.Title->Color = Black;
    r.Title->SetFont(Font(TitleFontSlot));
    r.Time = std::make_unique<TGUI_Label>(render);
    r.Time->SetBlending(TTextBlending::Normal);
    r.Time->Align = TTextAlign::Centre;
    r.Time->Color = Blue;
    r.Time->SetFont(Font(StageFontSlot));
    r.Track = std::make_unique<TGUI_CheckBox>(render);
    SetUpBox(*r.Track, WindowsPath + "Journal\\button_track_off.tga",
             WindowsPath + "Journal\\button_track_off_click.tga",
             WindowsPath + "Journal\\button_track_on.tga",
             WindowsPath + "Journal\\button_track_on_click.tga");
    r.Track->OnClick = QuestTrackBoxClick;
    r.Expand = std::make_unique<TGUI_CheckBox>(render);
    const std::string turn = InterfacePath + "Windows\\Journal\\button_turn_";
    SetUpBox(*r.Expand, turn + "off.DDS", turn + "off_click.DDS", turn + "on.DDS", turn + "on_click.DDS");
    r.Expand->OnClick = QuestExpandBoxClick;
    r.Area = std::make_unique<TGUI_Object>(render);
    r.Area->Width = 440;
    r.Area->Height = 35;
    r.Area->OnClick = QuestExpandAreaClick;
    // The capacity is the same QuestStageListRows that StoryListOverflow measures the journal
    // texts against.
    r.Stage = std::make_unique<TGUI_StringList>(render, StageListRows);
    r.Stage->RowBlending = TRowBlending::SourceAlpha;
    for (TGUI_Object* w :
         {static_cast<TGUI_Object*>(r.Title.get()), static_cast<TGUI_Object*>(r.Time.get()),
          static_cast<TGUI_Object*>(r.Track.get()), static_cast<TGUI_Object*>(r.Expand.get()), r.Area.get(),
          static_cast<TGUI_Object*>(r.Stage.get())})
        Remember(w, n);
    return r;
}

// The stem brings the opening bracket: "cbTrack[" and 3 give "cbTrack[3]".
std::string RowName(const char* stem, int32_t n) {
    return std::string(stem) + std::to_string(n) + "]";
}

// Rejects the anchor row 0 and numbers past the end. The loops here use it as their end condition,
// starting from 1.
bool HasRow(const TQuestList& list, int32_t n) {
    return n >= 1 && n <= list.Count && static_cast<size_t>(n) < list.Rows.size();
}

// Moves the widgets of a row out of sight.
void HideRow(TQuestRow& row) {
    for (TGUI_Object* w :
         {static_cast<TGUI_Object*>(row.TitleLabel), static_cast<TGUI_Object*>(row.TimeLabel),
          static_cast<TGUI_Object*>(row.TrackBox), static_cast<TGUI_Object*>(row.ExpandBox), row.ExpandArea,
          static_cast<TGUI_Object*>(row.StageList)})
        if (w != nullptr) {
            // Only the widgets move; row.Y is left alone, and DrawQuestRow sets the widgets' Y
            // again once the row is shown.
            w->Y = QuestHiddenY;
            w->Visible = false;
        }
}

// A null sender gives 0, which HasRow refuses.
int32_t RowOf(const TGUI_Object* sender) {
    return sender != nullptr ? sender->Tag : 0;
}

void SyncScrollBar() {
    if (JournalState.ScrollBar != nullptr)
        JournalState.ScrollBar->SetPosition(QuestList.Bar);
}

} // namespace

int32_t QuestStageListWidth(int32_t areaWidth) {
    // A temporary list carries the width so that the rule in QuestRowWidth is not repeated here.
    // With 7 taken off for the row, an area of 507 gives a row of 500 and a stage list of 440.
    TQuestList list;
    list.AreaWidth = areaWidth;
    return QuestRowWidth(list) - 60;
}

int32_t QuestTitleWidth(std::u16string_view text) {
    float width = 0, height = 0;
    if (Render() == nullptr ||
        !GuiTextSize(Render(), Font(TitleFontSlot), std::u16string(text), -1000, true, width, height))
        return 0;
    return static_cast<int32_t>(width);
}

// The text is ignored: a title is one line, so the font's line height holds for every title.
int32_t QuestTitleHeight(std::u16string_view) {
    int32_t spacing = 0, line = 0;
    return Render() != nullptr && GuiFontInfo(Render(), Font(TitleFontSlot), spacing, line)
               ? line
               : QuestTitleRowHeight;
}

int32_t QuestStageFont() {
    return Font(StageFontSlot);
}

int32_t JournalQuestAreaWidth() {
    // A list that already has its area wins; the description is read only while the width is still
    // unset.
    if (QuestList.AreaWidth > 0)
        return QuestList.AreaWidth;
    TIniFile description;
    if (description.Load(InterfacePath + "Journal.ini") && description.SelectSectionIndex(0)) {
        const std::string value = TrimText(description.ReadString("s_List.width"));
        int32_t width = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), width);
        // The whole value must be a positive number: "480" is taken, while "480px", "0" and an
        // empty value fall through to the default.
        if (error == std::errc() && end == value.data() + value.size() && width > 0)
            return width;
    }
    return DefaultJournalAreaWidth;
}

void LoadQuestRowImages(int32_t rowWidth) {
    TQuestRowImages& img = QuestRowImages;
    // The old pictures go first, so the function can be called again for another row width without
    // leaking sprites.
    for (int32_t* s : {&img.Frame, &img.Connector, &img.EndPiece, &img.Paper, &img.Done, &img.Fail})
        FreeSprite(*s);
    img.Done = Picture(WindowsPath + "Journal\\quest_done");
    img.Fail = Picture(WindowsPath + "Journal\\quest_fail");
    img.Frame = Picture(InterfacePath + "Windows\\Common\\scroll_quest_up.DDS");
    // The frame is stretched to the row width only; its own height is kept, rounded to whole
    // pixels.
    if (Render() != nullptr)
        if (const T3D_Sprite* s = Render()->Sprite_Get(img.Frame))
            SetSpriteSize(img.Frame, static_cast<float>(rowWidth), std::round(s->Height));
    img.Connector = Picture(InterfacePath + "Windows\\Journal\\separator_quest_part.DDS");
    img.EndPiece = Picture(InterfacePath + "Windows\\Common\\scroll_quest_dawn.DDS");
    SetSpriteSize(img.EndPiece, static_cast<float>(rowWidth + 10), 64.0f);
    img.Paper = Picture(InterfacePath + "Windows\\Journal\\quest_texture_paper512.DDS");
}

std::u16string QuestTimeText(float stageTime) {
    std::u16string span;
    // MapTime counts 10000 to the game minute, the unit of stageTime. A MapTime of 1250000 is
    // minute 125, so a stage changed at minute 65 gives a span of 60.
    FormatGameTime(span, static_cast<double>(MapTime) / 10000.0 - static_cast<double>(stageTime));
    std::u16string text = JournalStageTemplate;
    const size_t at = text.find(u"%%");
    // Only the first "%%" is replaced; a template without it is shown as it stands.
    if (at != std::u16string::npos)
        text.replace(at, 2, span);
    return text;
}

// The row's title, stage text, stage time and check states must be set before this call, because
// they are copied into the widgets here. The row receives borrowed pointers; the widgets stay
// owned by rowWidgets.
void AttachQuestRowWidgets(TQuestList& list, int32_t n) {
    if (list.Window == nullptr || Render() == nullptr || !HasRow(list, n))
        return;
    TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    TRowWidgets& r = WidgetsOf(n);
    const int32_t w = QuestRowWidth(list);
    row.TitleLabel = r.Title.get();
    row.TimeLabel = r.Time.get();
    row.TrackBox = r.Track.get();
    row.ExpandBox = r.Expand.get();
    row.ExpandArea = r.Area.get();
    row.StageList = r.Stage.get();

    r.Title->SetText(row.Title);
    // Takes the larger of the label's height and the font's line height, so the row keeps at least
    // one full title line.
    row.TitleHeight = std::max(r.Title->Height, QuestTitleHeight(row.Title));
    r.Title->X = list.X + w / 2 - 35;
    r.Stage->X = list.X + 20;
    r.Stage->Width = QuestStageListWidth(list.AreaWidth);
    // The list may still hold the text of the quest that used this row number before.
    r.Stage->Clear();
    r.Stage->AddText(row.StageText, QuestStageFont(), QuestStageFont(), TTextAlign::Left, Black, -1000);
    // Can be read only after the text is in. Three rows of 15 pixels give 45 + 10 = 55.
    row.StageHeight = r.Stage->ContentHeight() + 10;
    r.Stage->SetHeight(row.StageHeight);
    row.TimeText = QuestTimeText(row.StageTime);
    r.Time->SetText(row.TimeText);
    r.Time->X = list.X + w / 2;
    r.Area->X = list.X + 36;
    r.Expand->X = list.X + w - 40;
    r.Track->X = list.X + 7;
    r.Expand->Ticked = row.ExpandChecked;
    r.Track->Ticked = row.TrackChecked;
    // Every row gets its own paper; the old one of this row number goes.
    FreeSprite(r.Paper);
    // A clone is needed because DrawQuestRow sizes the paper to each row; a shared sprite would
    // take the size of the last row drawn.
    r.Paper = QuestRowImages.Paper >= 0 ? CloneSprite(QuestRowImages.Paper) : -1;
    row.Paper = r.Paper;
    // Reused widgets may still have a position from the former list, so they stay out of sight
    // until DrawQuestRow places them.
    HideRow(row);
    if (!r.InWindow) {
        list.Window->AddObject(r.Title.get(), RowName("TitleQuest[", n), pmByCode);
        list.Window->AddObject(r.Time.get(), RowName("lTimeQuest[", n), pmByCode);
        list.Window->AddObject(r.Track.get(), RowName("cbTrack[", n), pmByCode);
        list.Window->AddObject(r.Expand.get(), RowName("cbExpand[", n), pmByCode);
        list.Window->AddObject(r.Area.get(), RowName("objExpand[", n), pmByCode);
        list.Window->AddObject(r.Stage.get(), RowName("slQuest[", n), pmByCode);
        r.InWindow = true;
    }
}

void DetachQuestRowWidgets(TQuestList& list) {
    // Runs over the kept widgets and not the list's rows, so it also reaches row numbers that the
    // current list no longer has.
    for (size_t n = 1; n < rowWidgets.size(); ++n) {
        TRowWidgets& r = rowWidgets[n];
        // The text is dropped even when the widgets are not in a window.
        if (r.Stage != nullptr)
            r.Stage->Clear();
        if (!r.InWindow || list.Window == nullptr)
            continue;
        for (TGUI_Object* w :
             {static_cast<TGUI_Object*>(r.Title.get()), static_cast<TGUI_Object*>(r.Time.get()),
              static_cast<TGUI_Object*>(r.Track.get()), static_cast<TGUI_Object*>(r.Expand.get()),
              r.Area.get(), static_cast<TGUI_Object*>(r.Stage.get())})
            list.Window->RemoveObject(w);
        r.InWindow = false;
    }
}

void SendQuestRowBoxesBack(TQuestList& list) {
    if (list.Window == nullptr)
        return;
    for (int32_t n = 1; HasRow(list, n); ++n) {
        const TQuestRow& row = list.Rows[static_cast<size_t>(n)];
        // Each call puts its widget at the very start, so the order here ends up reversed: the
        // expand area comes before its expand box, and the box before the track box.
        for (TGUI_Object* w : {static_cast<TGUI_Object*>(row.TrackBox),
                               static_cast<TGUI_Object*>(row.ExpandBox), row.ExpandArea})
            if (w != nullptr)
                list.Window->SendToBack(w);
    }
}

void SyncQuestRowWidgets(TQuestList& list, int32_t n) {
    if (!HasRow(list, n))
        return;
    const TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    if (row.TrackBox != nullptr) {
        // The row's state overrides whatever tick the box gave itself on the click.
        row.TrackBox->Ticked = row.TrackChecked;
        row.TrackBox->Enabled = row.TrackShown;
    }
    if (row.ExpandBox != nullptr)
        row.ExpandBox->Ticked = row.ExpandChecked;
}

// Relies on row.Y from PlaceQuestRows. Pictures and texts go from back to front: paper, stage
// text, time, connector, end piece, frame, outcome mark, and last the title and boxes.
void DrawQuestRow(TQuestList& list, int32_t n) {
    if (!HasRow(list, n))
        return;
    TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    if (!row.Visible) {
        HideRow(row);
        return;
    }
    SyncQuestRowWidgets(list, n);
    const int32_t y = row.Y;
    const int32_t w = QuestRowWidth(list);
    const int32_t scene = list.Window != nullptr ? list.Window->Scene : -1;
    const bool sub = IsSubQuestRow(list, n);
    // A sub-quest shows no expand box of its own, so it opens with its parent's row.
    const bool parentOpen = sub && IsParentRowExpanded(list, n);
    auto place = [](TGUI_Object* widget, int32_t at) {
        if (widget != nullptr)
            widget->Y = at;
    };
    place(row.TitleLabel, y + 1);
    place(row.ExpandBox, y + 1);
    place(row.TrackBox, y - 1);
    place(row.ExpandArea, y - 3);
    // With y 100 and a title 19 high the stage text starts at 100 + 19 + 25 = 144; 45 pixels of
    // content then put stageBottom, where the time and the end piece go, at 189.
    const int32_t stageY = y + row.TitleHeight + QuestTitleGap;
    place(row.StageList, stageY);
    const int32_t stageBottom =
        stageY + (row.StageList != nullptr ? row.StageList->ContentHeight() : row.StageHeight);
    place(row.TimeLabel, stageBottom);

    const bool open = row.ExpandChecked || parentOpen;
    if (row.StageList != nullptr)
        row.StageList->Visible = open;
    if (row.TimeLabel != nullptr)
        row.TimeLabel->Visible = open && IsGroupEndTreeKind(row.TreeKind);
    if (open) {
        // Only top-level rows have paper. DrawQuestList draws the sub-quests after their parent,
        // so their text lands on top of the parent's paper.
        if (row.Paper >= 0 && IsTitledTreeKind(row.TreeKind)) {
            SetSpriteSize(row.Paper, static_cast<float>(row.PaperWidth), static_cast<float>(row.PaperHeight));
            if (T3D_Sprite* s = Render() != nullptr ? Render()->Sprite_Get(row.Paper) : nullptr)
                s->SetQuadTexRect(row.PaperWidth, row.PaperHeight, 0, 0, 0);
            Draw(list, row.Paper, list.X - 2, y + row.TitleHeight + 5);
        }
        if (row.StageList != nullptr)
            row.StageList->Draw(scene);
        // A single quest's time is worked out anew at each draw; a last sub-quest shows the text
        // set when its row was attached.
        if (row.TreeKind == TQuestTreeKind::Single && row.TimeLabel != nullptr)
            row.TimeLabel->SetText(QuestTimeText(row.StageTime));
        if (IsGroupEndTreeKind(row.TreeKind) && row.TimeLabel != nullptr)
            row.TimeLabel->Draw(scene);
        if (!IsTitledTreeKind(row.TreeKind)) {
            const int32_t cw = GuiSpriteWidth(Render(), QuestRowImages.Connector);
            const int32_t ch = GuiSpriteHeight(Render(), QuestRowImages.Connector);
            // Centred across the row, with its middle 30 pixels above the stage text: a connector
            // 100 wide in a row of 500 starts at list.X + 200.
            Draw(list, QuestRowImages.Connector, list.X + (w - cw) / 2, stageY - 30 - ch / 2);
        }
        if (IsGroupEndTreeKind(row.TreeKind))
            Draw(list, QuestRowImages.EndPiece, list.AreaX, stageBottom);
    }
    if (!sub)
        Draw(list, QuestRowImages.Frame, list.X - 8, y - 3);
    if (!sub || parentOpen) {
        // Failed is tested first, so an outcome with both bits set (3) shows the fail mark.
        if ((row.Outcome & 2) != 0)
            Draw(list, QuestRowImages.Fail, list.X + 8, y);
        else if ((row.Outcome & 1) != 0)
            Draw(list, QuestRowImages.Done, list.X + 8, y);
    }
    const bool titled = IsTitledTreeKind(row.TreeKind);
    for (TGUI_Object* widget : {static_cast<TGUI_Object*>(row.TitleLabel),
                                static_cast<TGUI_Object*>(row.ExpandBox), row.ExpandArea})
        if (widget != nullptr) {
            // Sub-quest rows have these widgets too, but keep them invisible.
            widget->Visible = titled;
            if (titled)
                widget->Draw(scene);
        }
    if (row.TrackBox != nullptr) {
        row.TrackBox->Visible = row.TrackShown;
        row.TrackBox->Draw(scene);
    }
}

void DrawQuestList(TQuestList& list) {
    // Runs even without a window, so the rows' positions stay up to date.
    PlaceQuestRows(list);
    if (list.Window == nullptr)
        return;
    T3D_Render* render = list.Window->Render;
    const int32_t scene = list.Window->Scene;
    // The clip starts 3 pixels above the area because a row's frame is drawn at y - 3. An area at
    // y 50 and 400 high is clipped from 47 to 447.
    GuiPushClip(render, scene, list.AreaX, list.AreaY - 3, list.AreaX + list.AreaWidth,
                list.AreaY - 3 + list.AreaHeight);
    for (int32_t n = 1; HasRow(list, n); ++n) {
        if (IsSubQuestRow(list, n))
            continue;
        DrawQuestRow(list, n);
        const bool shown = list.Rows[static_cast<size_t>(n)].Visible;
        const int32_t event = list.RowEvent[static_cast<size_t>(n)];
        // Sub-quests are found by their parent's event, so they need not follow the parent's row
        // in the list.
        for (int32_t i = 1; HasRow(list, i); ++i)
            if (i != n && IsSubQuestRow(list, i) && QuestParentEvent(list, i) == event) {
                if (shown)
                    DrawQuestRow(list, i);
                else
                    HideRow(list.Rows[static_cast<size_t>(i)]);
            }
    }
    GuiPopClip(render, scene);
}

void QuestExpandBoxClick(TGUI_Object* sender) {
    const int32_t n = RowOf(sender);
    if (!HasRow(QuestList, n))
        return;
    const auto* box = dynamic_cast<const TGUI_CheckBox*>(sender);
    const bool checked = box != nullptr && box->Ticked;
    // Must be read before QuestExpandClick, which may change the row's state.
    const bool wasCollapsed = !QuestList.Rows[static_cast<size_t>(n)].ExpandChecked;
    // The collapse sound plays only when an expanded row's box is now unticked; the other cases
    // play the expand sound.
    if (SoundEnabled)
        Sound_Play(wasCollapsed || checked ? SndWindowPExpand : SndWindowPCollapse, true, false);
    QuestExpandClick(QuestList, n, checked);
    // All rows are synced, since the click may have changed more than the one clicked.
    for (int32_t i = 1; HasRow(QuestList, i); ++i)
        SyncQuestRowWidgets(QuestList, i);
    SyncScrollBar();
}

void QuestTrackBoxClick(TGUI_Object* sender) {
    const int32_t n = RowOf(sender);
    const auto* box = dynamic_cast<const TGUI_CheckBox*>(sender);
    if (HasRow(QuestList, n) && box != nullptr)
        QuestTrackClick(QuestList, n, box->Ticked);
    // Runs even when the click was not passed on, so the boxes again show what the rows hold.
    for (int32_t i = 1; HasRow(QuestList, i); ++i)
        SyncQuestRowWidgets(QuestList, i);
}

void QuestExpandAreaClick(TGUI_Object* sender) {
    const int32_t n = RowOf(sender);
    if (!HasRow(QuestList, n) || IsSubQuestRow(QuestList, n))
        return;
    if (TGUI_CheckBox* box = QuestList.Rows[static_cast<size_t>(n)].ExpandBox)
        box->Click();
}

void QuestListWheelHover(TGUI_Object*) {
    // A wheel notch is 120 units and the division drops the rest: 240 gives 2, -120 gives -1, 60
    // gives 0.
    QuestListWheel(QuestList, MouseState.Wheel / 120);
    SyncScrollBar();
}

void FreeQuestRowWidgets() {
    // The widgets must leave the window before they are destroyed below, or it would keep pointers
    // to freed objects.
    if (QuestList.Window != nullptr)
        DetachQuestRowWidgets(QuestList);
    for (TRowWidgets& r : rowWidgets)
        FreeSprite(r.Paper);
    // The TQuestRow pointers are not reset here, so the rows must be attached again before they
    // are drawn.
    rowWidgets.clear();
    for (int32_t& s : boxImages)
        FreeSprite(s);
    boxImages.clear();
    TQuestRowImages& img = QuestRowImages;
    for (int32_t* s : {&img.Frame, &img.Connector, &img.EndPiece, &img.Paper, &img.Done, &img.Fail})
        FreeSprite(*s);
}
