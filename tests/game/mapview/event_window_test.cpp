// The story event window driven through the real window layer over a fake map window, with the sample
// window description of the run folder and the story engine on a small world built in code: paging with
// the two shortcut keys, Yes and No, the answer pages, the choice list with linked events, the
// presentation queue's gate and the re-armed wait, silent events and their chaining cap, and the
// building window's side.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/core/unit_types.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_pages.h"
#include "game/mapview/event_results.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/event_window.h"
#include "game/mapview/map_screen.h"
#include "game/party/building_window.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_scroll_bar.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "tests/game/campaign/story_world.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The story world of the engine's own tests, built inside the screen fixture.
struct World : StoryWorld {
    void TestBody() override {}
    using StoryWorld::AddEvent;
    using StoryWorld::AddUnit;
    using StoryWorld::Event;
    using StoryWorld::SetUp;
    using StoryWorld::TearDown;
};

const TEventCondition Always = Rec(TEventConditionKind::Time, TTimeForm::Always, 0);

class EventScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        world.SetUp();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        WindowsPath = InterfacePath + "Windows\\";
        ShadersPath = InterfacePath + "Shaders\\";
        // Real font metrics, so that the page sizes follow the text.
        LoadFontSet(InterfacePath + "Common\\Fonts\\");
        ResetEventFlow();
        ResetEventOutcomes();
        ClearPresentationTasks();
        StoryEventTexts.assign(1, TStoryEventText{});
        StoryCheckDue = false;
        CreateEventWindow();
        ASSERT_NE(EventWindow, nullptr);
        map = MakeWindow(WindowNames::Map);
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        DestroyEventWindow();
        ResetEventFlow();
        ClearPresentationTasks();
        StoryEventTexts.clear();
        world.TearDown();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }

    // An event shown in the window (or silent), with its texts.
    int32_t AddShown(TChoiceMode kind, std::u16string text, std::vector<std::u16string> answers = {},
                     std::vector<std::u16string> labels = {}, size_t choices = 2, bool shown = true,
                     std::vector<TEventCondition> conditions = {Always}) {
        const int32_t e =
            world.AddEvent(std::move(conditions), std::vector<std::vector<TEventResult>>(choices));
        world.Event(e).ChoiceMode = kind;
        world.Event(e).HasText = shown ? 1 : 0;
        world.Event(e).RepeatLimit = 1;
        TStoryEventText t;
        t.Title = u"Event " + NarrowToWide(std::to_string(e));
        t.Text = std::move(text);
        t.OutcomeTexts = std::move(answers);
        t.ChoiceLabels = std::move(labels);
        StoryEventTexts.resize(static_cast<size_t>(e) + 1);
        StoryEventTexts[static_cast<size_t>(e)] = t;
        return e;
    }

    // The map screen asks for the due events during one of its frames.
    void StartFromMap() {
        OnHandler(map, [](int32_t) { StartStoryEvent(); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
    }
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
        RunFrame();
    }
    // A three-page dialogue of the hero, a smith and the hero.
    void AddEvent2Speakers() {
        world.AddUnit(PlayerArmyIndex, 3);
        UnitTypes[7].TagName = "Smith";
        AddShown(TChoiceMode::Plain, u"<p=hero>I came.\n<p=smith>Welcome.\n<p=hero>Thanks.", {}, {}, 1);
    }
    bool IsOpen() const { return !WindowStack.empty() && WindowStack.back() == EventWindow; }
    std::u16string PageText() const {
        return EventTextList != nullptr && EventTextList->Count > 0
                   ? EventTextList->Texts[static_cast<size_t>(EventTextList->Count - 1)]
                   : std::u16string();
    }
    int32_t LastChoice(int32_t e) const { return StoryEventState(e).LastChoice; }
    int32_t Fired(int32_t e) const { return StoryEventState(e).FireCount; }

    World world;
    TGUI_Window* map = nullptr;
};

TEST_F(EventScreen, ThreePageQuestionPagesWithBothKeysThenYesRunsChoiceZero) {
    const int32_t e =
        AddShown(TChoiceMode::YesNo, u"<p=Stranger>One.\n<p=Stranger>Two.\n<p=Stranger>Three.", {u"Agreed."});
    StartFromMap();
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(CurrentEvent, e);
    EXPECT_EQ(CurrentPage, 0);
    EXPECT_EQ(PageText(), u"One.");
    EXPECT_EQ(EventButtonMode, TEventButtons::NextClose);

    TGUI_Button* next = dynamic_cast<TGUI_Button*>(EventWindow->FindObject("b_Close"));
    ASSERT_NE(next, nullptr);
    KeyDown(SDL_SCANCODE_SPACE);
    RunFrame();
    EXPECT_EQ(next->Current, next->DownImage); // pressed while held, clicked on release
    EXPECT_TRUE(EventKeyHeld);
    EXPECT_EQ(CurrentPage, 0);
    KeyUp(SDL_SCANCODE_SPACE);
    RunFrame();
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_EQ(PageText(), u"Two.");
    Tap(SDL_SCANCODE_ESCAPE); // Escape is Next too before the last page
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_EQ(EventButtonMode, TEventButtons::YesNo);
    EXPECT_EQ(Fired(e), 0);

    Tap(SDL_SCANCODE_SPACE); // Yes
    EXPECT_EQ(LastChoice(e), 0);
    EXPECT_EQ(Fired(e), 1);
    // The answer follows in the window, with Next only.
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(ReplyPending);
    EXPECT_EQ(PageText(), u"Agreed.");
    EXPECT_EQ(EventButtonMode, TEventButtons::NextClose);
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(ReplyPending);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(LastEvent, e);
}

TEST_F(EventScreen, NoSetsTheReplyAndWithoutAnswerOneChainsToTheNextDueEvent) {
    const int32_t question = AddShown(TChoiceMode::YesNo, u"Will you?", {u"Yes then."});
    const int32_t after = AddShown(TChoiceMode::Plain, u"Later.");
    StartFromMap();
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(CurrentPage, -1); // no speaker markers: one page of the whole text
    EXPECT_EQ(PageText(), u"Will you?");
    EXPECT_EQ(EventButtonMode, TEventButtons::YesNo);
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    KeyUp(SDL_SCANCODE_ESCAPE);
    // The click closes and sets the reply; the close finds no answer 1 and opens the next event.
    RunFrame();
    RunFrame();
    RunFrame();
    EXPECT_EQ(LastChoice(question), 1);
    EXPECT_EQ(LastEvent, question);
    EXPECT_FALSE(ReplyPending);
    EXPECT_EQ(CurrentEvent, after);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(PageText(), u"Later.");
}

TEST_F(EventScreen, ChoiceRowsListLinkedEventsLastFirstThenTheEventsOwnChoices) {
    // Two events linked to the choice event (each holds once the choice event has fired).
    const int32_t choice =
        AddShown(TChoiceMode::PlayerPicks, u"Pick.", {u"", u"", u"Third answer."}, {u"A", u"B", u"C"}, 3);
    const int32_t first = AddShown(TChoiceMode::Plain, u"First linked.", {}, {}, 1, true,
                                   {Rec(TEventConditionKind::Chained, 0, choice)});
    const int32_t second = AddShown(TChoiceMode::Plain, u"Second linked.", {}, {}, 1, true,
                                    {Rec(TEventConditionKind::Chained, 0, choice)});
    StartFromMap();
    ASSERT_TRUE(IsOpen());
    ASSERT_EQ(ChainedEvents, (TIntArray{first, second}));
    ASSERT_NE(EventChoiceList, nullptr);
    std::vector<std::u16string> rows(EventChoiceList->Texts.begin(),
                                     EventChoiceList->Texts.begin() + EventChoiceList->Count);
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Event " + NarrowToWide(std::to_string(second)),
                                                 u"Event " + NarrowToWide(std::to_string(first)), u"A", u"B",
                                                 u"C"}));
    EXPECT_EQ(EventChoiceList->SelectedKey, 0);
    EXPECT_TRUE(EventChoiceList->Visible);

    // Row 0 starts the last linked event without running the choice event's action.
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(Fired(choice), 0);
    EXPECT_EQ(CurrentEvent, second);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(PageText(), u"Second linked.");
}

TEST_F(EventScreen, ChoiceRowTwoRunsChoiceZeroAndShowsItsAnswer) {
    const int32_t choice = AddShown(TChoiceMode::PlayerPicks, u"Pick.", {u"First answer."}, {u"A", u"B"}, 2);
    AddShown(TChoiceMode::Plain, u"Linked one.", {}, {}, 1, true,
             {Rec(TEventConditionKind::Chained, 0, choice)});
    AddShown(TChoiceMode::Plain, u"Linked two.", {}, {}, 1, true,
             {Rec(TEventConditionKind::Chained, 0, choice)});
    StartFromMap();
    ASSERT_TRUE(IsOpen());
    EventChoiceList->SetSelected(2);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(LastChoice(choice), 0);
    EXPECT_EQ(EventChoice, 0);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(PageText(), u"First answer.");
}

TEST_F(EventScreen, AQueueThatAdmitsNoDialogueHoldsTheEventBack) {
    const int32_t e = AddShown(TChoiceMode::YesNo, u"Wait.");
    AddPresentationTask(1, 0, 100000, 0); // a long step that is no wait
    StartStoryEvent();
    EXPECT_EQ(CurrentEvent, 0);
    EXPECT_EQ(Fired(e), 0);
    RunFrame();
    EXPECT_FALSE(IsOpen());
    // Kinds 15 and 16 never admit a dialogue, not even in the paused mode.
    PresentationPaused = true;
    PresentationTasks.front().Kind = ptFadeIn;
    EXPECT_FALSE(QueueAdmitsDialogue());
    PresentationTasks.front().Kind = 2;
    EXPECT_TRUE(QueueAdmitsDialogue());
    PresentationTasks.clear();
    PresentationPaused = false;
    EXPECT_FALSE(QueueAdmitsDialogue());
}

TEST_F(EventScreen, AnInterruptedWaitResumesWithWhatRemains) {
    AddShown(TChoiceMode::YesNo, u"Interrupting.");
    AddPresentationTask(ptTimeSkip, 30, 3000, 0); // 30 game minutes over 3 s
    RunPresentationTasks();
    ASSERT_TRUE(TimeSkipActive);
    // Ten minutes of map time have passed; the wait's own time is nearly used up.
    MapTime += 10 * TicksPerMinute;
    PresentationTasks.front().StartTime = GetTimeMs(true) - 2900;
    StartStoryEvent();
    EXPECT_GT(CurrentEvent, 0);
    ASSERT_EQ(PresentationTasks.size(), 1u);
    const TPresentationTask& head = PresentationTasks.front();
    EXPECT_EQ(head.StartTime, 0);
    EXPECT_EQ(head.Value, 20 * TicksPerMinute);
    EXPECT_EQ(head.Duration, 500);
    EXPECT_FALSE(TimeSkipActive);
}

TEST_F(EventScreen, SilentEventsRunWithTheirAutomaticChoiceAndChain) {
    // Kind 6 chooses by the hero's gold: 600 passes the threshold 500 of choice 1.
    const int32_t automatic = AddShown(TChoiceMode::ByGold, u"", {}, {}, 3, false);
    const int32_t next = AddShown(TChoiceMode::Plain, u"", {}, {}, 1, false);
    MapArmy(0).Gold = 600;
    const int32_t thresholds[] = {100, 500, 1000};
    for (size_t i = 0; i < 3; ++i)
        world.Event(automatic).Choices[i].ChoiceValue = thresholds[i];
    StartStoryEvent();
    EXPECT_EQ(LastChoice(automatic), 1);
    EXPECT_EQ(Fired(next), 1); // followed at once
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(CurrentEvent, 0);
}

TEST_F(EventScreen, ASilentEventThatStaysDueStopsAtTheCapUntilTheNextFrame) {
    const int32_t e = AddShown(TChoiceMode::Plain, u"", {}, {}, 1, false);
    // Its action forces itself again as the next event.
    world.Event(e).RepeatLimit = -1;
    world.Event(e).Choices[0].Results = {Rec(rkEvents, 0, e)};
    world.Event(e).Choices[0].ResultCount = 1;
    StartStoryEvent();
    EXPECT_EQ(Fired(e), SilentEventChainCap);
    EXPECT_TRUE(StoryCheckDue);
    // The next frame's call goes on where this one stopped.
    StoryCheckDue = false;
    StartStoryEvent();
    EXPECT_EQ(Fired(e), 2 * SilentEventChainCap);
    EXPECT_TRUE(StoryCheckDue);
}

TEST_F(EventScreen, ClosingOnTheMapHandsTheMapBack) {
    // The map screen's window shows another scene while the story holds the map.
    const int32_t mapScene = Render->Scene_Add("MAP");
    TGUI_GraphicWindow mapScreen(Render, "Map_Screen_Layout");
    mapScreen.Scene = mapScene + 1;
    MapWindow = &mapScreen;
    world.AddUnit(PlayerArmyIndex, 3);
    AddShown(TChoiceMode::Plain, u"On the road.");
    MapHeld = false;
    MapPickState = TMapPickState::Valid;
    StartFromMap();
    ASSERT_TRUE(IsOpen());
    // The hero was stopped and the map held while the window is open.
    EXPECT_TRUE(MapHeld);
    StoryCheckDue = false;
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(mapScreen.Scene, mapScene) << "the map window shows the MAP scene again";
    EXPECT_FALSE(MapHeld);
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    EXPECT_TRUE(StoryCheckDue);
    StoryCheckDue = false;
    MapWindow = nullptr;
}

TEST_F(EventScreen, AnEventEndedInTheBuildingWindowWithTasksQueuedAsksTheBuildingToClose) {
    // The building window shows building 1.
    TGUI_GraphicWindow building(Render, WindowNames::Building);
    BuildingWindow = &building;
    BuildingWin.CurrentBuilding = 1;
    AddShown(TChoiceMode::YesNo, u"In the inn.");
    StartFromMap();
    ASSERT_TRUE(IsOpen());
    CloseBuildingRequested = false;
    AddPresentationTask(1, 0, 100000, 0);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(CloseBuildingRequested);
    EXPECT_FALSE(MapHeld) << "the map stays with the building window";
    CloseBuildingRequested = false;
    BuildingWin.CurrentBuilding = 0;
    BuildingWindow = nullptr;
}

// Pages shown straight from EventPages.
class EventPageLayout : public EventScreen {
protected:
    void Pages(std::vector<std::u16string> texts, bool speakers = true) {
        EventPages.clear();
        for (std::u16string& t : texts) {
            TEventPage page;
            page.SpeakerName = u"Stranger";
            page.Text = std::move(t);
            EventPages.push_back(page);
        }
        ShowEventPage(speakers ? 0 : -1);
    }
    int32_t ScreenHeight() const { return Render->Height; }
};

TEST_F(EventPageLayout, SizesOfTheSingleAndSpeakerPages) {
    Pages({u"Short."}, false);
    EXPECT_GE(EventTextWidth, 400);
    EXPECT_GE(EventTextHeight, 100);
    EXPECT_EQ(EventWindow->GetValue("tex.Width"), EventTextWidth + 6);
    EXPECT_EQ(EventWindow->GetValue("Dialogue.mode"), 0);
    Pages({u"Short."});
    EXPECT_GE(EventTextHeight, 250);
    EXPECT_EQ(EventWindow->GetValue("Dialogue.mode"), 1);
    EXPECT_EQ(EventWindow->GetValue("Scroll.vis"), 0);
    // A text taller than the screen less 200 is cut there and scrolls.
    std::u16string tall;
    for (int i = 0; i < 60; ++i)
        tall += u"Line of a long speech.\r\n";
    Pages({tall});
    EXPECT_EQ(EventTextHeight, ScreenHeight() - 200);
    EXPECT_EQ(EventWindow->GetValue("Scroll.vis"), 1);
}

TEST_F(EventPageLayout, ATallPageShowsTheBarAndTheTwoScrollTogether) {
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(EventWindow->FindObject("sb_Bar"));
    ASSERT_NE(bar, nullptr);
    Pages({u"Short."});
    EXPECT_FALSE(bar->Visible);
    std::u16string tall;
    for (int i = 0; i < 60; ++i)
        tall += u"Line of a long speech.\r\n";
    Pages({tall});
    ASSERT_TRUE(bar->Visible);
    EXPECT_EQ(bar->Height, EventTextHeight + 6);
    TGUI_StringList& list = *EventTextList;
    ASSERT_GT(list.MaxScroll, 0);
    EXPECT_EQ(list.ScrollOffset, 0);
    // The bar moved to its end scrolls the text to its end; the text scrolled half way moves the bar.
    bar->SetPosition(1.0f);
    EventScrollBarMoved(bar);
    EXPECT_EQ(list.ScrollOffset, list.MaxScroll);
    list.SetScroll(list.MaxScroll / 2);
    EventTextScrolled(&list);
    EXPECT_NEAR(bar->Position, 0.5f, 0.02f);
    // The wheel over the text scrolls it through the list's own hook.
    ASSERT_EQ(list.OnScroll, EventTextScrolled);
    // The next page starts at the top again.
    Pages({tall + u"More."});
    EXPECT_EQ(list.ScrollOffset, 0);
    EXPECT_FLOAT_EQ(bar->Position, 0.0f);
}

TEST_F(EventPageLayout, AnImagePageShowsItsPicture) {
    Pages({u"<image=court>In the hall."});
    const T3D_Sprite* sprite = Render->Sprite_Get(EventWindow->FindSprite("s_Image"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->MainTexture, Render->Texture_Load(InterfacePath + "Common\\Images\\court.dds"));
    Pages({u"<image=nowhere>Elsewhere."});
    EXPECT_EQ(sprite->MainTexture, Render->Texture_Load(InterfacePath + "Common\\Images\\Book_Candle.dds"));
}

TEST_F(EventPageLayout, ChoiceListCapsTheSpeakerPageAndTightensLongLists) {
    std::vector<std::u16string> labels;
    for (int i = 0; i < 18; ++i)
        labels.push_back(u"Choice " + NarrowToWide(std::to_string(i)));
    CurrentEvent = AddShown(TChoiceMode::PlayerPicks, u"", {}, labels, labels.size());
    Pages({u"Pick one."});
    EXPECT_TRUE(EventChoiceList->Visible);
    EXPECT_LE(EventTextHeight, 420);
    EXPECT_FLOAT_EQ(EventChoiceList->Rows[0].LineFactor, 0.95f);
    // Two choices fit: normal spacing.
    CurrentEvent = AddShown(TChoiceMode::PlayerPicks, u"", {}, {u"A", u"B"}, 2);
    Pages({u"Pick one."});
    EXPECT_FLOAT_EQ(EventChoiceList->Rows[0].LineFactor, 1.3333334f);
    // An answer being shown has no choice list.
    ReplyPending = true;
    Pages({u"Answer."});
    EXPECT_FALSE(EventChoiceList->Visible);
}

TEST_F(EventPageLayout, ImagePagesTakeOnlyBareNamesAndCourtPlaysItsTrack) {
    // The shell's music table with the court track loaded (track 60).
    SoundEnabled = true;
    MusicTracks.assign(MusicTrackCount, TMusicTrack{});
    MusicTracks[60].Slot = 7;
    CurrentTrackIndex = -1;
    EventMusicTrack = -1;
    bool started = false;
    struct Case {
        std::u16string text;
        const char* image;
    } cases[] = {
        {u"<image=court>In the hall.", "court"},
        {u"<image= Court >In the hall again.", "court"},
        {u"<image=missing>Nothing here.", "Book_Candle"},
        {u"<image=..\\x>Climbing out.", "Book_Candle"},
        {u"<image=Images/court>Through a folder.", "Book_Candle"},
    };
    for (const Case& c : cases) {
        Pages({c.text});
        if (!started) {
            EXPECT_EQ(CurrentTrackIndex, 60) << "the court track plays for its image";
            CurrentTrackIndex = -1;
            started = true;
        }
        EXPECT_TRUE(EventImageMode) << WideToNarrow(c.text);
        EXPECT_EQ(EventImageName, c.image) << WideToNarrow(c.text);
        EXPECT_EQ(EventWindow->GetValue("Image.mode"), 1);
        EXPECT_EQ(EventTextList->Texts[static_cast<size_t>(EventTextList->Count - 1)].find(u"<image"),
                  std::u16string::npos);
    }
    // The court track started once and kept over the following image pages.
    EXPECT_EQ(CurrentTrackIndex, -1);
    EXPECT_EQ(EventMusicTrack, 60);
    Pages({u"A plain page."});
    EXPECT_FALSE(EventImageMode);
    EXPECT_EQ(EventMusicTrack, -1);
}

TEST(EventSpeakerPlaces, SidesMoveInOnNarrowerScreens) {
    struct Case {
        TSpeakerSide side;
        float aspect, lateral;
    } cases[] = {{TSpeakerSide::Left, 16.0f / 9.0f, -1.4f},
                 {TSpeakerSide::Right, 16.0f / 9.0f, 1.4f},
                 {TSpeakerSide::Left, 4.0f / 3.0f, -1.0632f},
                 {TSpeakerSide::Right, 4.0f / 3.0f, 1.0632f},
                 {TSpeakerSide::None, 4.0f / 3.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(SpeakerLateral(c.side, c.aspect), c.lateral, 1e-4)
            << static_cast<int32_t>(c.side) << " " << c.aspect;
}

TEST_F(EventScreen, OnlyTheCurrentPagesSpeakerIsShownAndEveryCloseFreesTheFigures) {
    // The hero (unit type 3 in this world) and a speaker of another unit type, then the hero again.
    AddEvent2Speakers();
    StartFromMap();
    ASSERT_TRUE(IsOpen());
    ASSERT_EQ(EventSpeakers.size(), 2u);
    // No arena here: the figures stand loaded as the arena would have loaded them.
    for (TEventSpeaker& speaker : EventSpeakers)
        speaker.Loaded = true;
    // Each page's speaker is shown on its side, the other hidden.
    using S = TSpeakerSide;
    auto sides = [] {
        std::vector<TSpeakerSide> shown;
        for (const TEventSpeaker& speaker : EventSpeakers)
            shown.push_back(speaker.SideShown);
        return shown;
    };
    RunFrame();
    EXPECT_EQ(sides(), (std::vector<S>{S::Left, S::None})) << "the hero on the left";
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(sides(), (std::vector<S>{S::None, S::Right})) << "the smith on the right";
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(sides(), (std::vector<S>{S::Left, S::None})) << "the hero again";
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(IsOpen());
    for (const TEventSpeaker& speaker : EventSpeakers) {
        EXPECT_FALSE(speaker.Loaded) << "closing frees every figure";
        EXPECT_EQ(speaker.SideShown, TSpeakerSide::None);
    }
    EXPECT_TRUE(EventSpeakerFigures.empty());
}

// The results panel from the engine's result lists.
class EventResultsPanel : public testing::Test {
protected:
    void SetUp() override {
        EventResultLists = TEventResultLists();
        ResetEventResults();
    }
    void TearDown() override {
        EventResultLists = TEventResultLists();
        ResetEventResults();
    }
};

TEST_F(EventResultsPanel, GoldAndTwoPiecesOfAnItemShareOneCentredRow) {
    EventResultLists.GoldChange = 50;
    EventResultLists.ItemChanges = {{12, 2, 1}};
    LayoutEventResults(1, 0);
    EXPECT_TRUE(EventResultsShown);
    const std::vector<TEventResultPlace> places = EventResultPlaces(1280);
    ASSERT_EQ(places.size(), 2u);
    // Two pictures 100 apart, centred: x0 = (1280 - 400) / 2 + 10.
    EXPECT_EQ(places[0].What, GoldTrophyItem);
    EXPECT_EQ(places[0].X, 550);
    EXPECT_EQ(places[0].Y, 100);
    EXPECT_EQ(places[0].Count, 50);
    EXPECT_TRUE(places[0].CountLabel);
    EXPECT_EQ(places[1].What, 12);
    EXPECT_EQ(places[1].X, 650);
    EXPECT_EQ(places[1].Count, 2);
    EXPECT_TRUE(places[1].CountLabel);
    EXPECT_EQ(places[0].X + 100 / 2 + places[1].X + 100 / 2, 1280 + 20); // centred (plus the 10 offset)
}

TEST_F(EventResultsPanel, RowsAndLabels) {
    struct Case {
        const char* name;
        TEventResultLists lists;
        std::vector<std::pair<int32_t, int32_t>> rowsAndYs; // per picture
        std::vector<bool> labels;
    } cases[] = {
        {"a lone unit leaving sits on the first row", {{{40, -1}}, {}, 0}, {{3, 100}}, {false}},
        {"one piece shows no count", {{}, {{7, 1, 1}}, 0}, {{0, 100}}, {false}},
        {"gold lost leads the lost row", {{}, {{7, 3, -1}}, -20}, {{1, 100}, {1, 100}}, {true, true}},
        {"unknown item and unit type are left out",
         {{{0, 1}, {999, 1}}, {{601, 1, 1}, {0, 2, 1}}, 0},
         {},
         {}},
        {"received then added rows", {{{40, 1}}, {{7, 1, 1}}, 0}, {{0, 100}, {2, 220}}, {false, false}},
    };
    for (const Case& c : cases) {
        EventResultLists = c.lists;
        LayoutEventResults(1, 0);
        const std::vector<TEventResultPlace> places = EventResultPlaces(1280);
        std::vector<std::pair<int32_t, int32_t>> rowsAndYs;
        std::vector<bool> labels;
        for (const TEventResultPlace& p : places) {
            rowsAndYs.emplace_back(p.Row, p.Y);
            labels.push_back(p.CountLabel);
        }
        EXPECT_EQ(rowsAndYs, c.rowsAndYs) << c.name;
        EXPECT_EQ(labels, c.labels) << c.name;
        EXPECT_EQ(EventResultsShown, !c.rowsAndYs.empty()) << c.name;
    }
}

TEST_F(EventResultsPanel, ARowDrawsAtMostItsSixtyFourLabels) {
    for (int32_t i = 1; i <= 70; ++i)
        EventResultLists.ItemChanges.push_back({i, 2, 1});
    LayoutEventResults(1, 0);
    EXPECT_EQ(tEventCollect.Counts[0], 70);
    EXPECT_EQ(EventResultPlaces(1280).size(), static_cast<size_t>(EventResultLabels));
}

TEST_F(EventScreen, GoldAndCountLabelsArePrintedBesideTheirPictures) {
    EventResultLists.GoldChange = 50;
    EventResultLists.ItemChanges = {{12, 2, 1}, {13, 1, 1}};
    LayoutEventResults(1, 0);
    // A scaled GUI: the pictures and their frame stand on the GUI width, not the window's.
    const int32_t savedGuiWidth = GuiWidth;
    GuiWidth = Render->Width * 3 / 2;
    const std::vector<TEventResultPlace> places = EventResultPlaces(GuiWidth);
    ASSERT_EQ(places.size(), 3u);
    DrawEventResults();
    GuiWidth = savedGuiWidth;
    TGUI_Label* gold = EventGoldLabel(false);
    TGUI_Label* shadow = EventGoldLabel(true);
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(gold->Text, u"50");
    EXPECT_EQ(gold->X, places[0].X + 40);
    EXPECT_EQ(gold->Y, places[0].Y + 77);
    EXPECT_EQ(shadow->Text, u"50");
    EXPECT_EQ(shadow->X, places[0].X + 42);
    EXPECT_EQ(shadow->Y, places[0].Y + 76);
    EXPECT_NE(gold->Color, shadow->Color);
    // Entry 1 (two pieces) is counted; entry 2 (one piece) has no label.
    TGUI_Label* two = EventResultCountLabel(0, 1);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->Visible);
    EXPECT_EQ(two->Text, u"2");
    EXPECT_EQ(two->X, places[1].X + 40);
    EXPECT_EQ(two->Y, places[1].Y + 77);
    EXPECT_FALSE(EventResultCountLabel(0, 2)->Visible);
    EXPECT_EQ(EventResultCountLabel(2, 0), nullptr);
    EXPECT_EQ(EventResultCountLabel(0, EventResultLabels), nullptr);
    ResetEventResults();
    EventResultLists = TEventResultLists();
}

TEST_F(EventScreen, TheAreaAndCaptionsFollowTheRows) {
    struct Case {
        TEventResultLists lists;
        int32_t width, height;
        std::vector<int32_t> visible, ys;
    } cases[] = {
        {{{}, {{7, 1, 1}}, 0}, 220, 140, {1, 0, 0, 0}, {83, 83, 83, 83}},
        {{{{40, -1}}, {}, 30}, 220, 270, {1, 0, 0, 1}, {83, 83, 83, 203}},
        {{{{40, 1}, {41, 1}, {42, 1}}, {}, 0}, 320, 140, {0, 0, 1, 0}, {-37, -37, 83, 83}},
    };
    for (const Case& c : cases) {
        EventResultLists = c.lists;
        LayoutEventResults(1, 0);
        EXPECT_EQ(EventWindow->GetValue("Items.vis"), 1);
        EXPECT_EQ(EventWindow->GetValue("s_Area.Width"), c.width);
        EXPECT_EQ(EventWindow->GetValue("s_Area.Height"), c.height);
        EXPECT_EQ(EventWindow->GetValue("s_Area.Y"), 70);
        for (int32_t i = 0; i < 4; ++i) {
            const std::string caption = "c_" + std::to_string(i + 1);
            EXPECT_EQ(EventWindow->GetValue(caption + ".Visible"), c.visible[static_cast<size_t>(i)])
                << caption;
            EXPECT_EQ(EventWindow->GetValue(caption + ".Y"), c.ys[static_cast<size_t>(i)]) << caption;
        }
    }
    ResetEventResults();
    EXPECT_EQ(EventWindow->GetValue("Items.vis"), 0);
    EventResultLists = TEventResultLists();
}

} // namespace
