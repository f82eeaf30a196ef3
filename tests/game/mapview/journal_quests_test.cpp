/*
 * Checks how story events turn into journal quests. A test defines events with AddQuest, lets them
 * happen with Happen, and calls RefreshEventStructures to derive the entries that Quest reads;
 * MarkQuestParents then runs on the refreshed entries. Entries carry over from one refresh to the
 * next: a quest's kind and outcome stay, while its marks and text follow the latest stage.
 * ResetEventStructures drops what was carried over.
 */
#include "game/mapview/journal_quests.h"
#include "tests/game/campaign/story_world.h"

#include <gtest/gtest.h>

namespace {

// The second argument of a journal result selects its effect: 0 done, 1 failed, 2 a map mark, 3
// the parent quest.
TEventResult Done(int32_t event) {
    return Rec(rkJournal, 0, event);
}
TEventResult Failed(int32_t event) {
    return Rec(rkJournal, 1, event);
}
// The value is the number of a building, point or army, and the target passed last says which of
// these it is.
TEventResult MarkOn(TStoryTarget target, int32_t value) {
    return Rec(rkJournal, 2, value, 0, 0, static_cast<uint8_t>(target));
}
TEventResult Parent(int32_t event) {
    return Rec(rkJournal, 3, event);
}

class JournalQuests : public StoryWorld {
protected:
    void TearDown() override {
        EventStructures.clear();
        // A leftover update count would break the next test that compares it with an exact number.
        JournalUpdates = JournalUpdatesSeen = QuestListLastRow = 0;
        StoryWorld::TearDown();
    }
    // An event whose choices are stages: each a main or other flag with its results.
    int32_t AddQuest(std::vector<std::pair<int, std::vector<TEventResult>>> stages) {
        std::vector<std::vector<TEventResult>> choices;
        for (auto& stage : stages)
            choices.push_back(stage.second);
        const int32_t e = AddEvent({}, choices);
        for (size_t c = 0; c < stages.size(); ++c) {
            // The stage's number is a set of bits: 1 sets the first flag, 2 the second, so Main |
            // Other, which is 3, sets both and None neither.
            Event(e).Choices[c].CompletesQuest = (stages[c].first & 1) != 0;
            Event(e).Choices[c].OpensQuest = (stages[c].first & 2) != 0;
        }
        // Texts are indexed by event number and numbers start at 1, so event 2 needs a size of 3.
        // Earlier events keep their texts.
        StoryEventTexts.resize(static_cast<size_t>(e) + 1);
        StoryEventTexts[static_cast<size_t>(e)].Title = u"Quest " + NarrowToWide(std::to_string(e));
        for (size_t c = 0; c < stages.size(); ++c)
            StoryEventTexts[static_cast<size_t>(e)].JournalTexts.push_back(u"Stage " +
                                                                           NarrowToWide(std::to_string(c)));
        return e;
    }
    // Only the event's state changes here; the journal entry follows at the next refresh. Calling
    // it again with another choice moves the event to that stage.
    static void Happen(int32_t e, int32_t choice) {
        StoryEventState(e).FireCount += 1;
        StoryEventState(e).LastChoice = choice;
    }
    static const TEventStructure& Quest(int32_t e) { return EventStructures.at(static_cast<size_t>(e)); }
};

constexpr int Main = 1, Other = 2, None = 0;

TEST_F(JournalQuests, AnEventIsAQuestOnlyOnceItHappenedAtAQuestStage) {
    const int32_t notYet = AddQuest({{Main, {}}});
    const int32_t both = AddQuest({{Main | Other, {}}});
    const int32_t other = AddQuest({{Other, {}}});
    const int32_t plain = AddQuest({{None, {}}});
    Happen(both, 0);
    Happen(other, 0);
    Happen(plain, 0);
    RefreshEventStructures();
    EXPECT_EQ(Quest(notYet).QuestKind, TQuestKind::None);
    // An event flagged as both main and other counts as main.
    EXPECT_EQ(Quest(both).QuestKind, TQuestKind::Main);
    EXPECT_EQ(Quest(other).QuestKind, TQuestKind::Other);
    EXPECT_EQ(Quest(plain).QuestKind, TQuestKind::None);
    EXPECT_EQ(Quest(both).Title, u"Quest 2");
    EXPECT_EQ(Quest(both).StageText, u"Stage 0");
    // Only the two events that became quests count as updates, not the unfired one or the plain
    // one.
    EXPECT_EQ(JournalUpdates, 2);
}

TEST_F(JournalQuests, ParentsAndSubQuests) {
    std::vector<int32_t> e;
    // Seven events come first so that number 7 exists as a parent; the sub-quest is then 8 and its
    // own sub-quest 9.
    for (int i = 0; i < 7; ++i)
        e.push_back(AddQuest({{Main, {}}}));
    const int32_t sub = AddQuest({{Other, {Parent(7)}}});
    const int32_t subSub = AddQuest({{Other, {Parent(sub)}}});
    for (int32_t q : {7, sub, subSub})
        Happen(q, 0);
    RefreshEventStructures();
    MarkQuestParents();
    EXPECT_EQ(Quest(sub).ParentQuest, 7);
    EXPECT_TRUE(Quest(7).HasSubQuests);
    // A parent that is itself a sub-quest is not marked.
    EXPECT_FALSE(Quest(sub).HasSubQuests);
}

TEST_F(JournalQuests, OutcomeMarksStayAndNeedAtMostThirtyTwoResults) {
    const int32_t target = AddQuest({{Main, {}}, {Main, {}}});
    // Both outcomes on one target are combined, not replaced by the later one.
    const int32_t finisher = AddQuest({{Other, {Done(target), Failed(target)}}});
    // With 33 results the stage is one over the limit. Done stands first, within the first 32, so
    // the check below shows that the limit drops the outcomes of the whole stage, not just the
    // result past it. The other 32 are marks and all remain.
    std::vector<TEventResult> many(33, MarkOn(TStoryTarget::Building, 1));
    many[0] = Done(target);
    const int32_t crowded = AddQuest({{Other, many}});
    PlaceBuilding(1, 40, 50);
    Happen(target, 0);
    Happen(finisher, 0);
    RefreshEventStructures();
    EXPECT_EQ(Quest(target).Outcome, QuestDone | QuestFailed);
    // The target moves on: its marks stay.
    Happen(target, 1);
    RefreshEventStructures();
    EXPECT_EQ(Quest(target).Outcome, QuestDone | QuestFailed);

    ResetEventStructures();
    Happen(crowded, 0);
    // The finisher must count as not fired, or the refresh would set its two outcomes on the
    // target again and hide the effect of the crowded stage.
    StoryEventState(finisher).FireCount = 0;
    RefreshEventStructures();
    EXPECT_EQ(Quest(target).Outcome, 0) << "more than 32 results set no outcome";
    EXPECT_EQ(Quest(crowded).Marks.size(), 32u) << "map marks are still added";
}

TEST_F(JournalQuests, MarksByTargetAndStagesOffTheQuest) {
    PlaceBuilding(2, 30, 31);
    PlacePoint(3, 60, 61);
    PlaceArmy(4, 90, 91);
    // Seven marks go in and four come out. Target kind 9 is unknown but still gives a mark, at 0,
    // 0 with no icon, while building 99, point -1 and army 77 are dropped.
    const int32_t q = AddQuest({{Main,
                                 {MarkOn(TStoryTarget::Building, 2), MarkOn(TStoryTarget::MapPoint, 3),
                                  MarkOn(TStoryTarget::Army, 4), MarkOn(static_cast<TStoryTarget>(9), 1),
                                  MarkOn(TStoryTarget::Building, 99), MarkOn(TStoryTarget::MapPoint, -1),
                                  MarkOn(TStoryTarget::Army, 77)}},
                                {None, {}}});
    Happen(q, 0);
    RefreshEventStructures();
    ASSERT_EQ(Quest(q).Marks.size(), 4u) << "marks naming no building, point or army are ignored";
    const TQuestMark expected[] = {{30, 31, TMiniMapIconKind::Building},
                                   {60, 61, TMiniMapIconKind::MapPoint},
                                   {90, 91, TMiniMapIconKind::Army},
                                   {0, 0, TMiniMapIconKind::None}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Quest(q).Marks[i].X, expected[i].X);
        EXPECT_EQ(Quest(q).Marks[i].Z, expected[i].Z);
        EXPECT_EQ(Quest(q).Marks[i].Kind, expected[i].Kind);
    }
    EXPECT_TRUE(Quest(q).HasMarks);
    // The next stage is no quest stage: the kind stays, the marks go, the text follows the stage.
    Happen(q, 1);
    RefreshEventStructures();
    EXPECT_EQ(Quest(q).QuestKind, TQuestKind::Main);
    EXPECT_TRUE(Quest(q).Marks.empty());
    EXPECT_FALSE(Quest(q).HasMarks);
    EXPECT_EQ(Quest(q).StageText, u"Stage 1");
    // After a reset (a load) it is listed no more.
    ResetEventStructures();
    // The last choice is now stage 1, which has no quest flag, so the refresh cannot win back the
    // kind that stage 0 gave.
    RefreshEventStructures();
    EXPECT_EQ(Quest(q).QuestKind, TQuestKind::None);
}

TEST_F(JournalQuests, OutcomesNamingNoEventAreIgnored) {
    // The only event is number 1, so 0, 50 and -3 all fall outside the events.
    const int32_t q = AddQuest({{Main, {Done(0), Done(50), Failed(-3)}}});
    Happen(q, 0);
    RefreshEventStructures();
    EXPECT_EQ(Quest(q).Outcome, 0);
    // The table has one entry for each event plus the unused entry 0; naming event 50 did not make
    // it grow.
    EXPECT_EQ(EventStructures.size(), static_cast<size_t>(StoryEventCount) + 1);
}

} // namespace
