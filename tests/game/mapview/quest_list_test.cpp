// The journal's quest list over hand-made quest records: tree kinds, tab filters, heights when expanded
// and collapsed, track boxes following their parent, titles, stage texts, wheel and the rebuild of a
// one-event scenario.
#include "game/campaign/story_events.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/quest_list.h"
#include "tests/game/campaign/story_world.h"

#include <gtest/gtest.h>

namespace {

// Without the renderer's fonts: a title line is 19 high and is never cut, a stage text one row high.
constexpr int32_t Title = QuestTitleRowHeight, Stage = QuestStageRowHeight;

class QuestRows : public testing::Test {
protected:
    // One blank record fills index 0, so the first quest gets index 1 and a ParentQuest of 0 can
    // mean a top-level quest.
    void SetUp() override { EventStructures.assign(1, TEventStructure{}); }
    void TearDown() override {
        ResetQuestList();
        EventStructures.clear();
    }
    // A quest record: its kind, parent, outcome, marks.
    static int32_t Quest(TQuestKind kind, int32_t parent = 0, uint8_t outcome = 0, bool marks = false) {
        TEventStructure s;
        // The index is the size before the record is added, so it matches the record's place: the
        // first quest is 1 and titled "Q1". Past 9 the title's character simply runs on through
        // the character table.
        s.EventIndex = static_cast<int32_t>(EventStructures.size());
        s.Title = u"Q" + std::u16string(1, static_cast<char16_t>(u'0' + s.EventIndex));
        s.StageText = u"Stage";
        s.QuestKind = kind;
        s.ParentQuest = parent;
        s.Outcome = outcome;
        s.Occurrences = 1;
        s.HasMarks = marks;
        EventStructures.push_back(s);
        return s.EventIndex;
    }
    // The rows built as the rebuild does, from the records made so far.
    static void Build(TJournalTab tab = TJournalTab::All) {
        // Both arrays get one place per record, with row 0 unused. Each top-level quest is added
        // with its sub-quests right behind it, so row numbers follow the groups and not the order
        // of creation. Everything is refilled, so a test may call this again after changing or
        // adding records.
        MarkQuestParents();
        InitQuestList(QuestList, 100, 50, 507, 400);
        QuestList.RowEvent.assign(EventStructures.size(), 0);
        QuestList.Rows.assign(EventStructures.size(), TQuestRow{});
        for (size_t e = 1; e < EventStructures.size(); ++e)
            if (EventStructures[e].ParentQuest == 0) {
                AddQuestRow(QuestList, static_cast<int32_t>(e));
                AddSubQuestRows(QuestList, static_cast<int32_t>(e));
            }
        UpdateQuestRows(QuestList, -1);
        JournalTab = tab;
        ApplyQuestFilter(QuestList, tab);
        SetQuestTreeLines(QuestList);
    }
    static TQuestRow& Row(int32_t n) { return QuestList.Rows.at(static_cast<size_t>(n)); }
};

TEST_F(QuestRows, ThreeSubQuestsGiveTreeKindsAndCollapseToTheParentTitle) {
    const int32_t parent = Quest(TQuestKind::Main);
    for (int i = 0; i < 3; ++i)
        Quest(TQuestKind::Other, parent);
    Quest(TQuestKind::Main); // a single quest after the group
    Build();
    ASSERT_EQ(QuestList.Count, 5);
    using enum TQuestTreeKind;
    // The array starts at 0 and the rows at 1, hence n - 1 below. Only the third sub-quest closes
    // the group, and a quest without sub-quests is Single.
    const TQuestTreeKind kinds[] = {Parent, SubQuest, SubQuest, LastSubQuest, Single};
    for (int32_t n = 1; n <= 5; ++n)
        EXPECT_EQ(Row(n).TreeKind, kinds[n - 1]) << "row " << n;

    QuestExpandClick(QuestList, 1, true);
    // Opening the parent opens its sub-quests with their stage texts as well. The last of them,
    // row 4, also carries the space that ends the group.
    for (int32_t n = 2; n <= 4; ++n)
        EXPECT_EQ(Row(n).Height, Stage + Title + QuestTextExtra + (n == 4 ? QuestGroupEnd : 0)) << n;
    EXPECT_EQ(Row(1).Height, Stage + Title + QuestTextExtra);

    QuestExpandClick(QuestList, 1, false);
    // Collapsed sub-quests keep their rows but take no height. The parent shrinks to 19 + 35 = 54,
    // so row 5 starts 54 below row 1.
    for (int32_t n = 2; n <= 4; ++n)
        EXPECT_EQ(Row(n).Height, 0) << "collapsed sub-quest row " << n;
    EXPECT_EQ(Row(1).Height, Title + 35);
    // The single quest follows right under the collapsed parent.
    EXPECT_EQ(Row(5).Y, Row(1).Y + Title + 35);
}

TEST_F(QuestRows, ALastTopLevelQuestWithSubQuestsIsKindOneOnlyWhenRowsFollow) {
    const int32_t parent = Quest(TQuestKind::Main);
    Quest(TQuestKind::Other, parent);
    Build();
    EXPECT_EQ(Row(1).TreeKind, TQuestTreeKind::Parent);
    // A lone sub-quest is already the last one, so it gets the closing kind and not SubQuest.
    EXPECT_EQ(Row(2).TreeKind, TQuestTreeKind::LastSubQuest);
}

TEST_F(QuestRows, SubQuestTrackBoxFollowsItsParent) {
    const int32_t parent = Quest(TQuestKind::Main, 0, 0, true);
    const int32_t marked = Quest(TQuestKind::Other, parent, 0, true);
    const int32_t plain = Quest(TQuestKind::Other, parent, 0, false);
    Build();
    QuestExpandClick(QuestList, 1, true);
    EXPECT_TRUE(Row(2).TrackShown);
    EXPECT_FALSE(Row(3).TrackShown) << "no marks, no track box";
    // The click goes to the parent's row, yet the sub-quest's box must follow and the choice must
    // reach its event record, not just the row.
    QuestTrackClick(QuestList, 1, true);
    EXPECT_TRUE(Row(2).TrackChecked);
    EXPECT_TRUE(EventStructures[static_cast<size_t>(marked)].Tracked);
    QuestTrackClick(QuestList, 1, false);
    EXPECT_FALSE(Row(2).TrackChecked);
    EXPECT_FALSE(EventStructures[static_cast<size_t>(plain)].Tracked);
}

TEST_F(QuestRows, TabFilterTable) {
    const int32_t open = Quest(TQuestKind::Main);
    const int32_t failed = Quest(TQuestKind::Main, 0, QuestFailed);
    const int32_t other = Quest(TQuestKind::Other);
    const int32_t otherDone = Quest(TQuestKind::Other, 0, QuestDone);
    const int32_t subOfFailed = Quest(TQuestKind::Other, failed, QuestDone);
    const int32_t subOfOpen = Quest(TQuestKind::Other, open);
    Build();
    struct Case {
        TJournalTab Tab;
        std::vector<int32_t> Shown;
    };
    // A sub-quest is shown with its parent whatever its own kind: subOfOpen is of kind Other but
    // stands under Main. A main quest with an outcome leaves Main for Done and takes its sub-quest
    // along, while otherDone stands under both Other and Done. A tab number outside the known ones
    // shows nothing.
    const Case cases[] = {{TJournalTab::All, {open, failed, other, otherDone, subOfFailed, subOfOpen}},
                          {TJournalTab::Main, {open, subOfOpen}},
                          {TJournalTab::Other, {other, otherDone}},
                          {TJournalTab::Done, {failed, otherDone, subOfFailed}},
                          {static_cast<TJournalTab>(5), {}}};
    for (const Case& c : cases) {
        ApplyQuestFilter(QuestList, c.Tab);
        std::vector<int32_t> shown;
        for (int32_t n = 1; n <= QuestList.Count; ++n)
            if (Row(n).Visible)
                shown.push_back(QuestList.RowEvent[static_cast<size_t>(n)]);
        // The rows hold events 1, 6, 2, 5, 3, 4, as each sub-quest follows its parent; sorting
        // lets them be compared with the ascending lists above.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.Shown) << "tab " << static_cast<int32_t>(c.Tab);
    }
    // The failed main quest carries its fail mark.
    int32_t failedRow = 0;
    // The row is searched by event because the two numbers differ here: the failed quest is event
    // 2 but stands in row 3.
    for (int32_t n = 1; n <= QuestList.Count; ++n)
        if (QuestList.RowEvent[static_cast<size_t>(n)] == failed)
            failedRow = n;
    EXPECT_EQ(Row(failedRow).Outcome, QuestFailed);
}

TEST_F(QuestRows, ASubQuestTakesItsOutcomeOnlyOnceItsParentHasOne) {
    const int32_t parent = Quest(TQuestKind::Main);
    // The record has both outcome bits from the start, but the row shows 0 while the parent is
    // open. Once the parent has failed and the rows are built again, the row takes Done alone.
    Quest(TQuestKind::Other, parent, QuestDone | QuestFailed);
    Build();
    EXPECT_EQ(Row(2).Outcome, 0);
    EventStructures[1].Outcome = QuestFailed;
    Build();
    EXPECT_EQ(Row(2).Outcome, QuestDone) << "done wins over failed";
}

TEST_F(QuestRows, TitlesAndStageTexts) {
    // Without fonts nothing is cut for width (the journal's own test measures real titles).
    struct Case {
        std::u16string In, Out;
    };
    // The title ends before the "#", and the blank in front of it goes too. A title with nothing
    // left becomes a single blank, not an empty string.
    const Case titles[] = {{u"Short # note", u"Short"},
                           {u"", u" "},
                           {u"#only a note", u" "},
                           {std::u16string(60, u'x'), std::u16string(60, u'x')}};
    for (const Case& c : titles)
        EXPECT_EQ(QuestRowTitle(c.In, 500), c.Out);
    const Case stages[] = {{u"", u"    ."}, {u"Go", u"    Go"}, {u"A", u"    A"}};
    for (const Case& c : stages)
        EXPECT_EQ(QuestStageText(c.In), c.Out);
}

TEST_F(QuestRows, AnEventGetsOneRow) {
    const int32_t q = Quest(TQuestKind::Main);
    Build();
    // The event already has its row from Build, so a second add returns 0 and leaves the count
    // alone.
    EXPECT_EQ(AddQuestRow(QuestList, q), 0);
    EXPECT_EQ(QuestList.Count, 1);
}

TEST_F(QuestRows, WheelMovesTheBarByFivePercentOnlyWhenTheContentDoesNotFit) {
    for (int i = 0; i < 4; ++i)
        Quest(TQuestKind::Main);
    Build();
    // The bar starts halfway so that the 0 below proves it was put back.
    QuestList.Bar = 0.5f;
    ScrollQuestList(QuestList, true);
    QuestListWheel(QuestList, -1);
    EXPECT_FLOAT_EQ(QuestList.Bar, 0) << "four collapsed rows fit the list";

    for (int i = 0; i < 20; ++i)
        Quest(TQuestKind::Main);
    Build();
    ScrollQuestList(QuestList, true);
    // A negative step moves down by 0.05 each: -1 gives 0.05 and -2 more gives 0.15. The step of
    // +10 would lead to -0.35 and is stopped at 0.
    QuestListWheel(QuestList, -1);
    EXPECT_FLOAT_EQ(QuestList.Bar, 0.05f);
    QuestListWheel(QuestList, -2);
    EXPECT_FLOAT_EQ(QuestList.Bar, 0.15f);
    QuestListWheel(QuestList, 10);
    EXPECT_FLOAT_EQ(QuestList.Bar, 0);
    QuestList.Bar = 1;
    ScrollQuestList(QuestList, true);
    const TQuestRow& last = Row(QuestList.LastVisibleRow);
    EXPECT_EQ(last.Y + last.Height, QuestList.AreaY + QuestList.AreaHeight - 25)
        << "bar at 1: the end at the bottom";
}

class QuestRebuild : public StoryWorld {
protected:
    void TearDown() override {
        ResetQuestList();
        EventStructures.clear();
        // These globals outlive the test; cleared, they let the next test's rebuild count as the
        // first one again.
        JournalUpdates = JournalUpdatesSeen = QuestListLastRow = 0;
        StoryWorld::TearDown();
    }
};

TEST_F(QuestRebuild, AOneEventScenarioWhoseEventIsAQuestGetsItsRow) {
    const int32_t e = AddEvent({}, {{}});
    Event(e).Choices[0].CompletesQuest = 1;
    StoryEventTexts.resize(static_cast<size_t>(e) + 1);
    StoryEventTexts[static_cast<size_t>(e)].Title = u"Only";
    StoryEventTexts[static_cast<size_t>(e)].JournalTexts.push_back(u"");
    // The event has fired once with choice 0, the choice marked above as completing the quest.
    StoryEventState(e).FireCount = 1;
    StoryEventState(e).LastChoice = 0;
    StoryJournalChanges = 3;
    // The event records must be refreshed from the story state before the rebuild, which makes its
    // rows from them.
    RefreshEventStructures();
    InitQuestList(QuestList, 0, 0, 507, 400);
    RebuildJournal();
    ASSERT_EQ(QuestList.Count, 1);
    EXPECT_EQ(QuestList.Rows.size(), 2u) << "the anchor and the one row";
    EXPECT_EQ(QuestList.Rows[1].Title, u"Only");
    EXPECT_EQ(QuestList.Rows[1].StageText, u"    .");
    EXPECT_EQ(StoryJournalChanges, 0);
    EXPECT_EQ(JournalTab, TJournalTab::Main) << "the first rebuild selects Main";
}

TEST_F(QuestRebuild, NoQuestGivesAnEmptyListAndTheBarStaysAtZero) {
    AddEvent({}, {{}});
    RefreshEventStructures();
    InitQuestList(QuestList, 0, 0, 507, 400);
    RebuildJournal();
    EXPECT_EQ(QuestList.Count, 0);
    // The bar is set by hand to show that the wheel returns it to 0 even with no rows.
    QuestList.Bar = 0.3f;
    QuestListWheel(QuestList, -1);
    EXPECT_FLOAT_EQ(QuestList.Bar, 0);
}

} // namespace
