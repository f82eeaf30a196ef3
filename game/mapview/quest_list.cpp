// The journal's quest list rows.
#include "game/mapview/quest_list.h"

#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/mini_map_icons.h"
#include "game/mapview/quest_list_widgets.h"
#include "game/shell/hint_texts.h"

#include <algorithm>
#include <cmath>

// Turns the quest entries of EventStructures into journal rows, decides which rows a tab shows,
// stacks them vertically and reacts to the expand, track and scroll input. Element 0 of the row
// vectors is an anchor whose Y carries the scroll position; real rows run from 1 to Count.
// RebuildJournal fills and filters the rows, and ScrollQuestList later moves the anchor, filters
// again and places them. Expand and track choices are written back to EventStructures, so they
// survive the next rebuild.
TQuestList QuestList;
TJournalTab JournalTab = TJournalTab::All;
bool JournalFirstRebuild = true;

namespace {

// Event numbers start at 1, so element 0 is refused along with anything past the end. The helpers
// below turn the nullptr into 0, which makes an unknown event look like a top-level quest without
// an outcome.
const TEventStructure* Structure(int32_t event) {
    if (event < 1 || static_cast<size_t>(event) >= EventStructures.size())
        return nullptr;
    return &EventStructures[static_cast<size_t>(event)];
}

int32_t ParentOf(int32_t event) {
    const TEventStructure* s = Structure(event);
    return s != nullptr ? s->ParentQuest : 0;
}

uint8_t OutcomeOf(int32_t event) {
    const TEventStructure* s = Structure(event);
    return s != nullptr ? s->Outcome : 0;
}

// Checks Count as well as both vector sizes, because RebuildJournal sizes the vectors ahead of the
// rows added. The anchor, row 0, is refused too.
bool ValidRow(const TQuestList& list, int32_t n) {
    return n >= 1 && n <= list.Count && static_cast<size_t>(n) < list.Rows.size() &&
           static_cast<size_t>(n) < list.RowEvent.size();
}

// The row showing the event, 0 none.
int32_t RowOfEvent(const TQuestList& list, int32_t event) {
    for (int32_t n = 1; n <= list.Count && static_cast<size_t>(n) < list.RowEvent.size(); ++n)
        if (list.RowEvent[static_cast<size_t>(n)] == event)
            return n;
    return 0;
}

int32_t ExpandedHeight(const TQuestRow& row) {
    return row.StageHeight + row.TitleHeight + QuestTextExtra;
}

// The height a row takes in the list as it is drawn now.
int32_t DrawnHeight(const TQuestList& list, int32_t n) {
    const TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    const bool sub = IsSubQuestRow(list, n);
    // A subquest is drawn at full height as soon as its parent is open, whatever its own expand
    // box says.
    if (row.ExpandChecked || (sub && IsParentRowExpanded(list, n))) {
        return IsGroupEndTreeKind(row.TreeKind) ? ExpandedHeight(row) + QuestGroupEnd : ExpandedHeight(row);
    }
    // A closed row without a titled tree kind takes no height, so the next row starts at the same
    // Y.
    return IsTitledTreeKind(row.TreeKind) ? row.TitleHeight + QuestTextExtra : 0;
}

} // namespace

int32_t QuestRowWidth(const TQuestList& list) {
    return list.AreaWidth - 7;
}

// Leaves room for the anchor alone, so AddQuestRow returns 0 until RebuildJournal has enlarged the
// vectors.
void InitQuestList(TQuestList& list, int32_t x, int32_t y, int32_t width, int32_t height) {
    list = TQuestList{};
    list.AreaX = x;
    list.AreaY = y;
    list.AreaWidth = width;
    list.AreaHeight = height;
    list.X = x + 13;
    list.RowEvent.assign(1, 0);
    list.Rows.assign(1, TQuestRow{});
}

// Widgets are detached while Count and the rows still describe them. The anchor's Y is carried
// over so that a rebuild keeps the scroll position; the other rows are dropped.
void ClearQuestList(TQuestList& list) {
    DetachQuestRowWidgets(list);
    list.Count = 0;
    list.RowEvent.assign(1, 0);
    const int32_t anchorY = list.Rows.empty() ? 0 : list.Rows[0].Y;
    list.Rows.assign(1, TQuestRow{});
    list.Rows[0].Y = anchorY;
    list.LastVisibleRow = 0;
}

// Returns the new row's number, or 0 if the event is unknown, already has a row, or the presized
// vectors are full. It never grows the vectors, so the row references taken below stay valid.
int32_t AddQuestRow(TQuestList& list, int32_t event) {
    const TEventStructure* s = Structure(event);
    if (s == nullptr || RowOfEvent(list, event) != 0)
        return 0;
    const int32_t n = list.Count + 1;
    if (static_cast<size_t>(n) >= list.Rows.size() || static_cast<size_t>(n) >= list.RowEvent.size())
        return 0;
    const int32_t w = QuestRowWidth(list);
    list.RowEvent[static_cast<size_t>(n)] = event;
    TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    const TQuestRow& before = list.Rows[static_cast<size_t>(n - 1)];
    row = TQuestRow{};
    row.Y = before.Y + before.Height;
    row.Kind = s->QuestKind == TQuestKind::Main ? TQuestKind::Main : TQuestKind::Other;
    // A subquest's own outcome is copied only once its parent has one; until then the row keeps
    // its default. If both bits are set, done wins over failed.
    if (s->ParentQuest == 0 || OutcomeOf(s->ParentQuest) != 0)
        row.Outcome = (s->Outcome & QuestDone) != 0 ? QuestDone : (s->Outcome & QuestFailed);
    row.ExpandChecked = s->Expanded;
    row.TrackChecked = s->Tracked;
    row.Title = QuestRowTitle(s->Title, w);
    row.TitleHeight = QuestTitleHeight(row.Title);
    row.StageText = QuestStageText(ApplyDialogueMarkup(s->StageText, false));
    row.StageHeight = QuestStageRowHeight;
    // A stored time of 25000 becomes 2.5 here. An event without a state keeps the row's default
    // time.
    if (static_cast<size_t>(event) < StoryEventStates.size())
        row.StageTime =
            static_cast<float>(static_cast<double>(StoryEventState(event).LastFireTime) / 10000.0);
    // Count is raised before the widgets are attached, so ValidRow already accepts n at that
    // point.
    list.Count = n;
    AttachQuestRowWidgets(list, n);
    return n;
}

// Only one level of nesting is listed: a subquest's own children are not added. Called right after
// the parent's row is added, it keeps the children directly below it, which SetQuestTreeLines
// relies on.
void AddSubQuestRows(TQuestList& list, int32_t event) {
    if (ParentOf(event) != 0)
        return;
    for (size_t e = 1; e < EventStructures.size(); ++e)
        if (EventStructures[e].ParentQuest == event)
            AddQuestRow(list, static_cast<int32_t>(e));
}

void RebuildJournal() {
    UpdateMiniMapHero();
    TQuestList& list = QuestList;
    ClearQuestList(list);
    // With 40 events this gives 41 elements, indices 0 to 40; a negative count is treated as zero.
    const size_t size = static_cast<size_t>(std::max(StoryEventCount, 0)) + 1;
    list.RowEvent.assign(size, 0);
    ApplyQuestStages();
    MarkQuestParents();
    // Row 0 is the anchor, so the rows need one place more than there are events.
    const TQuestRow anchor = list.Rows[0];
    list.Rows.assign(size, TQuestRow{});
    list.Rows[0] = anchor;
    for (size_t e = 1; e < EventStructures.size(); ++e) {
        const TEventStructure& s = EventStructures[e];
        // Only top-level quests must have occurred to be listed; their subquests are added without
        // that test.
        if (s.Occurrences > 0 && (s.QuestKind == TQuestKind::Main || s.QuestKind == TQuestKind::Other) &&
            s.ParentQuest == 0) {
            AddQuestRow(list, static_cast<int32_t>(e));
            if (s.HasSubQuests)
                AddSubQuestRows(list, static_cast<int32_t>(e));
        }
    }
    SendQuestRowBoxesBack(list);
    UpdateQuestRows(list, -1);
    ApplyQuestFilter(list, JournalTab);
    // Only the first rebuild switches to the Main tab, so the rows are filtered a second time;
    // later rebuilds keep the player's tab.
    if (JournalFirstRebuild) {
        JournalFirstRebuild = false;
        JournalTab = TJournalTab::Main;
        ApplyQuestFilter(list, JournalTab);
    }
    SetQuestTreeLines(list);
    JournalUpdatesSeen = JournalUpdates;
    StoryJournalChanges = 0;
}

// Subquests follow their parent's outcome, not their own, on the Main and Done tabs, and are
// hidden on Other. A finished main quest moves from Main to Done, while a finished other quest is
// shown on both Other and Done.
void ApplyQuestFilter(TQuestList& list, TJournalTab tab) {
    for (int32_t n = 1; n <= list.Count && ValidRow(list, n); ++n) {
        TQuestRow& row = list.Rows[static_cast<size_t>(n)];
        const int32_t parent = ParentOf(list.RowEvent[static_cast<size_t>(n)]);
        const bool top = parent == 0;
        switch (tab) {
        case TJournalTab::All:
            row.Visible = true;
            break;
        case TJournalTab::Main:
            row.Visible = top ? row.Kind == TQuestKind::Main && row.Outcome == 0 : OutcomeOf(parent) == 0;
            break;
        case TJournalTab::Other:
            row.Visible = top && row.Kind == TQuestKind::Other;
            break;
        case TJournalTab::Done:
            row.Visible = top ? row.Outcome != 0 : OutcomeOf(parent) != 0;
            break;
        default:
            row.Visible = false;
        }
    }
}

bool IsSubQuestRow(const TQuestList& list, int32_t n) {
    return ValidRow(list, n) && ParentOf(list.RowEvent[static_cast<size_t>(n)]) != 0;
}

int32_t QuestParentEvent(const TQuestList& list, int32_t n) {
    return ValidRow(list, n) ? ParentOf(list.RowEvent[static_cast<size_t>(n)]) : 0;
}

// Each kind depends on the following row, so all rows must exist first. A parent with two
// subquests followed by a plain quest gives Parent, SubQuest, LastSubQuest, Single.
void SetQuestTreeLines(TQuestList& list) {
    for (int32_t n = 1; n <= list.Count && ValidRow(list, n); ++n) {
        TQuestRow& row = list.Rows[static_cast<size_t>(n)];
        const bool last = n == list.Count;
        if (IsSubQuestRow(list, n))
            row.TreeKind =
                last || !IsSubQuestRow(list, n + 1) ? TQuestTreeKind::LastSubQuest : TQuestTreeKind::SubQuest;
        else {
            const TEventStructure* s = Structure(list.RowEvent[static_cast<size_t>(n)]);
            row.TreeKind =
                s != nullptr && s->HasSubQuests && !last ? TQuestTreeKind::Parent : TQuestTreeKind::Single;
        }
    }
}

bool IsParentRowExpanded(const TQuestList& list, int32_t n) {
    if (!ValidRow(list, n))
        return false;
    const int32_t parent = ParentOf(list.RowEvent[static_cast<size_t>(n)]);
    if (parent == 0)
        return false;
    const int32_t p = RowOfEvent(list, parent);
    return p != 0 && list.Rows[static_cast<size_t>(p)].ExpandChecked;
}

void UpdateQuestRow(TQuestList& list, int32_t n) {
    if (!ValidRow(list, n))
        return;
    TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    const TEventStructure* s = Structure(list.RowEvent[static_cast<size_t>(n)]);
    row.TrackShown = s != nullptr && row.Outcome == 0 && s->HasMarks &&
                     (s->ParentQuest == 0 || IsParentRowExpanded(list, n));
    // A row whose track box is hidden loses its tracking, and the structure is updated with it.
    // Callers that want a different value must therefore set it after this call.
    row.TrackChecked = row.TrackChecked && row.TrackShown;
    if (s != nullptr)
        EventStructures[static_cast<size_t>(list.RowEvent[static_cast<size_t>(n)])].Tracked =
            row.TrackChecked;
    // This is the full open height even for a closed row; PlaceQuestRows later replaces it with
    // the height drawn.
    row.Height = ExpandedHeight(row);
    SyncQuestRowWidgets(list, n);
}

// A negative n updates all rows; 0 does nothing, since the anchor is not a valid row.
void UpdateQuestRows(TQuestList& list, int32_t n) {
    if (n >= 0) {
        UpdateQuestRow(list, n);
        return;
    }
    for (int32_t i = 1; i <= list.Count; ++i)
        UpdateQuestRow(list, i);
}

// Sizes the paper behind a quest and, when it is open, its subquests. An open row 120 high with
// children of 80 and 60 gets 260. For an area 300 wide the row is 293 and the paper 280.
void LayoutQuestRow(TQuestList& list, int32_t n) {
    if (!ValidRow(list, n))
        return;
    TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    int32_t h = row.ExpandChecked ? ExpandedHeight(row) : row.TitleHeight;
    const int32_t event = list.RowEvent[static_cast<size_t>(n)];
    for (int32_t i = 1; i <= list.Count; ++i)
        if (ParentOf(list.RowEvent[static_cast<size_t>(i)]) == event) {
            UpdateQuestRow(list, i);
            if (row.ExpandChecked)
                h += list.Rows[static_cast<size_t>(i)].Height;
        }
    row.PaperWidth = QuestRowWidth(list) - 13;
    row.PaperHeight = h;
}

void LayoutQuestRows(TQuestList& list) {
    for (int32_t n = 1; n <= list.Count; ++n)
        LayoutQuestRow(list, n);
}

void PlaceQuestRows(TQuestList& list) {
    // The last visible row placed, starting at the anchor. Hidden rows do not change it, so they
    // leave no gap.
    int32_t before = 0;
    list.LastVisibleRow = 0;
    auto place = [&](int32_t n) {
        TQuestRow& row = list.Rows[static_cast<size_t>(n)];
        if (!row.Visible) {
            row.Y = QuestHiddenY;
            return;
        }
        const TQuestRow& prev = list.Rows[static_cast<size_t>(before)];
        row.Y = prev.Y + prev.Height;
        const bool open = row.ExpandChecked || (IsSubQuestRow(list, n) && IsParentRowExpanded(list, n));
        // Must come before the children are placed, because laying out resets their heights to the
        // full open value.
        if (open && IsTitledTreeKind(row.TreeKind) && (row.PaperHeight == 0 || row.PaperHeight == 512))
            LayoutQuestRow(list, n);
        // The next visible row reads this height: a row at Y 75 with height 40 puts it at 115.
        row.Height = DrawnHeight(list, n);
        before = n;
        list.LastVisibleRow = n;
    };
    for (int32_t n = 1; n <= list.Count && ValidRow(list, n); ++n) {
        // Subquests are placed right after their parent instead, and are passed over when the
        // parent is hidden.
        if (IsSubQuestRow(list, n))
            continue;
        place(n);
        if (!list.Rows[static_cast<size_t>(n)].Visible)
            continue;
        const int32_t event = list.RowEvent[static_cast<size_t>(n)];
        for (int32_t i = 1; i <= list.Count; ++i)
            if (ParentOf(list.RowEvent[static_cast<size_t>(i)]) == event)
                place(i);
    }
}

void QuestExpandClick(TQuestList& list, int32_t n, bool checked) {
    if (!ValidRow(list, n))
        return;
    TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    const int32_t event = list.RowEvent[static_cast<size_t>(n)];
    row.ExpandChecked = checked;
    EventStructures[static_cast<size_t>(event)].Expanded = checked;
    // For a subquest only the flag is stored; no heights or positions change.
    if (IsSubQuestRow(list, n))
        return;
    UpdateQuestRow(list, n);
    int32_t h = row.Height;
    for (int32_t i = 1; i <= list.Count; ++i) {
        const int32_t sub = list.RowEvent[static_cast<size_t>(i)];
        if (ParentOf(sub) != event)
            continue;
        UpdateQuestRow(list, i);
        TQuestRow& child = list.Rows[static_cast<size_t>(i)];
        const TEventStructure* s = Structure(sub);
        // Set after UpdateQuestRow, which may have cleared the child's tracking; the children take
        // over the parent's track state.
        child.TrackShown = checked && s != nullptr && s->HasMarks;
        child.TrackChecked = row.TrackChecked;
        EventStructures[static_cast<size_t>(sub)].Tracked = row.TrackChecked;
        h += child.Height;
    }
    row.PaperWidth = QuestRowWidth(list) - 13;
    row.PaperHeight = h;
    SyncQuestRowWidgets(list, n);
    // The first call still measures the old positions, then places the rows. The second sees the
    // new total and corrects the anchor if the content now fits or the bar is at its end.
    ScrollQuestList(list, true);
    ScrollQuestList(list, false);
}

void QuestTrackClick(TQuestList& list, int32_t n, bool checked) {
    if (!ValidRow(list, n))
        return;
    TQuestRow& row = list.Rows[static_cast<size_t>(n)];
    const int32_t event = list.RowEvent[static_cast<size_t>(n)];
    row.TrackChecked = checked;
    EventStructures[static_cast<size_t>(event)].Tracked = checked;
    if (IsSubQuestRow(list, n))
        return;
    // Tracking a quest tracks its subquests too, written after UpdateQuestRow so that its clearing
    // does not win.
    for (int32_t i = 1; i <= list.Count; ++i) {
        const int32_t sub = list.RowEvent[static_cast<size_t>(i)];
        if (ParentOf(sub) != event)
            continue;
        UpdateQuestRow(list, i);
        TQuestRow& child = list.Rows[static_cast<size_t>(i)];
        const TEventStructure* s = Structure(sub);
        child.TrackShown = s != nullptr && s->HasMarks;
        child.TrackChecked = checked;
        EventStructures[static_cast<size_t>(sub)].Tracked = checked;
    }
}

namespace {

int32_t ContentHeight(const TQuestList& list) {
    if (list.LastVisibleRow == 0)
        return 0;
    const TQuestRow& last = list.Rows[static_cast<size_t>(list.LastVisibleRow)];
    // Subtracting the anchor makes the result independent of scrolling: anchor 50 and a last row
    // at 250 with height 40 give 240.
    return last.Y + last.Height - list.Rows[0].Y;
}

bool ContentFits(const TQuestList& list) {
    return list.AreaHeight - 25 >= ContentHeight(list);
}

} // namespace

// With AreaY 100, AreaHeight 400 and 775 of content, Bar 0 puts the anchor at 125, 0.5 at -100 and
// 1 at -300. Between the ends the anchor moves only if fromBar is set, so a relayout does not
// shift the list.
void ScrollQuestList(TQuestList& list, bool fromBar) {
    const int32_t total = ContentHeight(list);
    int32_t& anchor = list.Rows[0].Y;
    if (ContentFits(list) || list.Bar <= 0)
        anchor = list.AreaY + 25;
    else if (list.Bar >= 1)
        anchor = list.AreaHeight + list.AreaY - 25 - total;
    else if (fromBar)
        anchor = list.AreaY - static_cast<int32_t>(
                                  std::lround(list.Bar * static_cast<float>(total + 25 - list.AreaHeight)));
    // Placement reads the Visible flags, so the filter has to run first.
    ApplyQuestFilter(list, JournalTab);
    PlaceQuestRows(list);
}

void QuestListWheel(TQuestList& list, int32_t notches) {
    if (ContentFits(list)) {
        list.Bar = 0;
        return;
    }
    if (notches == 0)
        return;
    // Positive notches lower Bar and so scroll towards the top.
    list.Bar = std::clamp(list.Bar - QuestWheelStep * static_cast<float>(notches), 0.0f, 1.0f);
    ScrollQuestList(list, true);
}

// Cuts characters off the end until the title fits, without an ellipsis. If nothing is left, a
// single space is returned, so the result is never empty.
std::u16string QuestRowTitle(std::u16string_view title, int32_t width) {
    std::u16string text = StripComment(title);
    while (!text.empty() && QuestTitleWidth(text) > width)
        text.pop_back();
    return text.empty() ? u" " : text;
}

std::u16string QuestStageText(std::u16string_view text) {
    std::u16string shown = u"    " + std::u16string(text);
    // Only an empty text stays below five characters after the four-space indent; it is shown as
    // the indent and a full stop.
    if (shown.size() < 5)
        shown += u".";
    return shown;
}

void ResetQuestList() {
    QuestList = TQuestList{};
    JournalTab = TJournalTab::All;
    JournalFirstRebuild = true;
    JournalUpdates = JournalUpdatesSeen = 0;
}
