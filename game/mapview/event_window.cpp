// The story event window: its flow (which event starts, what the buttons and keys do, what opening and
// closing restore) and the pages it shows.
#include "game/mapview/event_window.h"

#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/core/game_texts.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_pages.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/map_screen_links.h"
#include "game/menus/event_log.h"
#include "game/menus/hero_selection.h"
#include "game/menus/tutorials.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <algorithm>
#include <string>

int32_t CurrentEvent = 0;
int32_t EventChoice = 0;
int32_t LastEvent = 0;
bool ReplyPending = false;
bool EventKeyHeld = false;
int32_t CurrentPage = 0;
int32_t EventButtonMode = 1;

TGUI_GraphicWindow* EventWindow = nullptr;
TGUI_StringList* EventTextList = nullptr;
TGUI_StringList* EventChoiceList = nullptr;
TGUI_Label* EventChoiceCaption = nullptr;

TEventWindowLinks EventWindowLinks;

void ResetEventWindowLinks() {
    EventWindowLinks = TEventWindowLinks();
}

namespace {

constexpr uint8_t TaskMapWait = 12;
constexpr uint8_t TaskPause = 13;
constexpr int64_t OneGameMinute = 10000;
constexpr int32_t ShortestResumedWait = 500;
constexpr int32_t TextRows = 100;
constexpr int32_t ChoiceRows = 20;
constexpr float ListLineFactor = 1.3333334f;
constexpr int32_t NoSelection = 65536;

// Which shortcut holds its button down (the screen's key flag).
TShortcutKeys Keys;

template <typename F, typename... A> void Call(F f, A... args) {
    if (f != nullptr)
        f(args...);
}

bool BuildingOpen() {
    return EventWindowLinks.BuildingWindowOpen != nullptr && EventWindowLinks.BuildingWindowOpen();
}

void RequestEventWindow(int32_t state) {
    if (EventWindowLinks.RequestWindowState != nullptr)
        EventWindowLinks.RequestWindowState("Event_Window", state);
    else if (EventWindow != nullptr)
        TGUI_Window::RequestState(EventWindow, state);
}

bool ValidEvent(int32_t e) {
    return e >= 1 && e <= StoryEventCount && static_cast<size_t>(e) < StoryEventStarts.size();
}

const TStoryEvent* Start(int32_t e) {
    return ValidEvent(e) ? &StoryEventStarts[static_cast<size_t>(e)] : nullptr;
}

int32_t Kind(int32_t e) {
    const TStoryEvent* s = Start(e);
    return s != nullptr ? s->ChoiceMode : 0;
}

const TStoryEventText* Texts(int32_t e) {
    return e >= 1 && static_cast<size_t>(e) < StoryEventTexts.size()
               ? &StoryEventTexts[static_cast<size_t>(e)]
               : nullptr;
}

// The answer text of a choice; empty when the event has none.
std::u16string AnswerText(int32_t e, int32_t choice) {
    const TStoryEventText* t = Texts(e);
    if (t == nullptr || choice < 0 || static_cast<size_t>(choice) >= t->OutcomeTexts.size())
        return {};
    return t->OutcomeTexts[static_cast<size_t>(choice)];
}

int32_t FireCount(int32_t e) {
    return ValidEvent(e) && static_cast<size_t>(e) < StoryEventStates.size() ? StoryEventState(e).FireCount
                                                                             : 0;
}

void StageText(int32_t e) {
    if (FireCount(e) > 0)
        SetQuestStageText(e);
}

void UpdateHeroPanel() {
    Call(MapScreenLinks.UpdateHeroPanel);
}

// Stops the running map-time wait at the head of the queue; a wait of more than a game minute is re-armed
// with what remains of it.
void InterruptMapWait() {
    if (PresentationTasks.empty())
        return;
    TPresentationTask& head = PresentationTasks.front();
    if (head.Kind != TaskMapWait || head.StartTime == 0)
        return;
    const bool wasRunning = TimeSkipActive;
    TimeSkipActive = false;
    if (!wasRunning || head.Value <= OneGameMinute)
        return;
    const int32_t now = GetTimeMs(true);
    const int32_t left = ClockDiffMs(head.StartTime + head.Duration, now);
    head.Duration = std::max(ShortestResumedWait, left);
    head.Value = TimeSkip.Target - MapTime;
    head.StartTime = 0;
}

// The event's window opened on its main text or on the pending answer.
void OpenOnEvent(bool admitted) {
    if (admitted)
        InterruptMapWait();
    if (!BuildingOpen()) {
        Call(MapScreenLinks.ResetMapInput);
        StopHeroArmy(true);
    }
    ResetEventPages();
    if (HeroName.empty() && !ArmyUnits.empty() && MapArmyCount > 0)
        HeroName = NarrowToWide(ArmyUnit(PlayerArmyIndex, 1).Name.Str());
    const TStoryEventText* t = Texts(CurrentEvent);
    const std::u16string source = ReplyPending   ? AnswerText(CurrentEvent, EventChoice)
                                  : t != nullptr ? t->Text
                                                 : std::u16string();
    ParseEventPages(source);
    if (EventPages.empty()) {
        TEventPage page;
        page.Text = source;
        EventPages.push_back(page);
        ShowEventPage(-1);
    } else {
        ShowEventPage(0);
    }
    EventKeyHeld = false;
    Keys = TShortcutKeys();
    RequestEventWindow(GUI_STATE_OPEN);
}

// One step of StartStoryEvent: true when a silent event ran and the next due event should follow.
bool StartOneEvent() {
    bool showAnswer = false;
    if (ReplyPending) {
        const TStoryEvent* s = Start(CurrentEvent);
        if (s != nullptr && s->SharedOutcomeText != 0)
            EventChoice = 0;
        showAnswer = !AnswerText(CurrentEvent, EventChoice).empty();
    }
    const bool admitted = QueueAdmitsDialogue();
    if (!admitted && !ReplyPending && !PresentationTasks.empty())
        return false;
    if (!(ReplyPending && showAnswer)) {
        if (CurrentEvent < 0) {
            CurrentEvent = -CurrentEvent;
            CheckEventStart(CurrentEvent);
            CheckEventConditions(CurrentEvent);
        } else {
            CurrentEvent = SelectTriggeredEvents();
        }
        const TStoryEvent* s = Start(CurrentEvent);
        showAnswer = CurrentEvent > 0 && s != nullptr && s->HasText != 0;
        ReplyPending = false;
    }
    if (showAnswer) {
        OpenOnEvent(admitted);
        return false;
    }
    if (CurrentEvent <= 0)
        return false;
    const int32_t e = CurrentEvent;
    RunEventAction(e, AutoChoiceMade ? AutoChoice : 0);
    StageText(e);
    LogStoryEvent(e, false);
    ShowTutorialForEvent(e, false);
    ProcessEventOutcomes();
    RunPresentationTasks();
    return (PresentationTasks.empty() || QueueAdmitsDialogue()) && !BattleQueued;
}

// The choice list shows the linked events (last first) above the event's own choices.
int32_t LinkedCount() {
    return static_cast<int32_t>(ChainedEvents.size());
}

int32_t SelectedChoiceRow() {
    if (EventChoiceList == nullptr || EventChoiceList->Count == 0 ||
        EventChoiceList->SelectedKey == NoSelection)
        return -1;
    return EventChoiceList->SelectedKey;
}

void SetVisible(const char* name, bool on) {
    if (EventWindow == nullptr)
        return;
    if (TGUI_Object* o = EventWindow->FindObject(name)) {
        o->Visible = on;
        o->Enabled = on;
    }
}

TGUI_Button* WindowButton(const char* name) {
    return EventWindow != nullptr ? dynamic_cast<TGUI_Button*>(EventWindow->FindObject(name)) : nullptr;
}

std::u16string SpeakerLine(const TEventPage& page) {
    if (!page.SpeakerName.empty())
        return page.SpeakerName == u"author" ? std::u16string() : page.SpeakerName;
    if (!page.HasModel)
        return {};
    if (page.UnitType >= 1 && page.UnitType <= 6)
        return HeroName;
    return {};
}

void ClickHandler(TGUI_Object* sender) {
    (void)sender;
    EventNextClick();
}

void NoHandler(TGUI_Object* sender) {
    (void)sender;
    EventNoClick();
}

std::u16string InterfaceText(std::string_view key) {
    return BattleWindowText(key);
}

// The widget made by this window and registered with it.
template <typename T> T* OwnedWidget(TGUI_GraphicWindow& w, T* widget, std::string_view name) {
    widget->Visible = false;
    widget->Enabled = false;
    w.AddObject(widget, name, pmByCode);
    return widget;
}

} // namespace

bool QueueAdmitsDialogue() {
    if (PresentationTasks.empty())
        return false;
    const TPresentationTask& head = PresentationTasks.front();
    if (head.Kind == 15 || head.Kind == 16)
        return false;
    return (head.Kind == TaskMapWait && head.StartTime != 0 && TimeSkipActive) || PresentationPaused ||
           head.Kind == TaskPause;
}

void StartStoryEvent() {
    // Silent events chain in a loop; one call runs at most the cap and leaves the rest to the next frame.
    bool ranSilent = false;
    for (int32_t n = 0;; ++n) {
        if (!StartOneEvent())
            break;
        ranSilent = true;
        if (n + 1 >= SilentEventChainCap) {
            StoryCheckDue = true;
            break;
        }
    }
    if (ranSilent) {
        UpdateHeroPanel();
        Call(EventWindowLinks.ShowCompanions);
    }
}

int32_t EventPageCount() {
    return std::max<int32_t>(1, static_cast<int32_t>(EventPages.size()));
}

void ShowEventPage(int32_t page) {
    CurrentPage = page;
    const int32_t index = std::max(0, page);
    const bool last = page < 0 || page >= EventPageCount() - 1;
    const int32_t kind = Kind(CurrentEvent);
    const bool yesNo = last && !ReplyPending && kind == 1;
    const bool choices = last && !ReplyPending && kind == 2;
    EventButtonMode = yesNo ? 2 : 1;
    if (static_cast<size_t>(index) < EventPages.size())
        EventPages[static_cast<size_t>(index)].ShownAt = GetTimeMs(false);

    if (EventTextList != nullptr) {
        EventTextList->Clear();
        if (static_cast<size_t>(index) < EventPages.size()) {
            const TEventPage& p = EventPages[static_cast<size_t>(index)];
            const int32_t font = UIFonts[25];
            const std::u16string speaker = SpeakerLine(p);
            if (!speaker.empty())
                EventTextList->Add_Item(speaker, font, font, 1, true, ColorYellow, 0);
            EventTextList->Add_Item(ApplyDialogueMarkup(p.Text, true), font, font, 1, true, 0, 0);
        }
        EventTextList->Visible = true;
        EventTextList->Enabled = true;
    }
    if (EventChoiceList != nullptr) {
        EventChoiceList->Clear();
        if (choices) {
            const int32_t font = UIFonts[25];
            for (int32_t i = LinkedCount() - 1; i >= 0; --i) {
                const TStoryEventText* t = Texts(ChainedEvents[static_cast<size_t>(i)]);
                EventChoiceList->Add_Item(t != nullptr ? t->Title : std::u16string(), font, font, 1, true, 0,
                                          0);
            }
            if (const TStoryEventText* t = Texts(CurrentEvent))
                for (const std::u16string& label : t->ChoiceLabels)
                    EventChoiceList->Add_Item(label, font, font, 1, true, 0, 0);
            EventChoiceList->SetSelected(0);
        }
        EventChoiceList->Visible = EventChoiceList->Enabled = choices;
    }
    if (EventChoiceCaption != nullptr)
        EventChoiceCaption->Visible = choices;
    if (EventWindow != nullptr) {
        EventWindow->SetVariableInt("YesNo.vis", yesNo ? 1 : 0, true);
        EventWindow->Arrange();
    }
    SetVisible("b_Close", !yesNo);
    SetVisible("c_Close", !yesNo);
    for (const char* name : {"b_Yes", "c_Yes", "b_No", "c_No"})
        SetVisible(name, yesNo);
}

void EventNextClick() {
    if (CurrentPage >= 0 && CurrentPage < EventPageCount() - 1) {
        ShowEventPage(CurrentPage + 1);
        return;
    }
    LastEvent = CurrentEvent;
    RequestEventWindow(GUI_STATE_CLOSE);
    if (ReplyPending) {
        ReplyPending = false;
        return;
    }
    const int32_t kind = Kind(CurrentEvent);
    const int32_t row = SelectedChoiceRow();
    if (kind == 2 && row >= 0 && row < LinkedCount()) {
        CurrentEvent = -ChainedEvents[static_cast<size_t>(LinkedCount() - row - 1)];
        ReplyPending = false;
        LogStoryEvent(LastEvent, true);
        return;
    }
    EventChoice = kind == 2 ? std::max(0, row - LinkedCount()) : 0;
    if ((kind == 3 || kind == 4) && AutoChoiceMade)
        EventChoice = AutoChoice;
    RunEventAction(CurrentEvent, EventChoice);
    StageText(CurrentEvent);
    ReplyPending = kind >= 1 && kind <= 4 && !AnswerText(CurrentEvent, EventChoice).empty();
    ProcessEventOutcomes();
    RunPresentationTasks();
    Call(EventWindowLinks.ShowCompanions);
    UpdateHeroPanel();
    LogStoryEvent(CurrentEvent, true);
}

void EventNoClick() {
    LastEvent = CurrentEvent;
    RequestEventWindow(GUI_STATE_CLOSE);
    EventChoice = 1;
    RunEventAction(CurrentEvent, 1);
    StageText(CurrentEvent);
    ReplyPending = true;
    ProcessEventOutcomes();
    RunPresentationTasks();
    UpdateHeroPanel();
    LogStoryEvent(LastEvent, true);
}

namespace {

void NormalMusicAgain() {
    if (EventMusicTrack > 0) {
        if (EventMusicTrack >= 60 && EventMusicTrack <= 68) {
            NextMusicChange = 0;
            PlayRandomMusic(0, 0);
        }
        EventMusicTrack = -1;
    }
}

void OpenWindow(TGUI_Window* window) {
    if (!BuildingOpen()) {
        Call(EventWindowLinks.UpdateArmyAnimations);
        DrawMapBehindWindow();
    }
    if (MainRender != nullptr)
        if (T3D_Scene* scene = MainRender->Scene_Find("2D")) {
            scene->EnablePass("BLUR", true);
            scene->Render(true);
            scene->EnablePass("BLUR", false);
        }
    (void)window;
    Call(EventWindowLinks.LoadEventScene);
    Call(EventWindowLinks.LoadEventSpeakers);
    PlayWindowSound(true);
}

void DrawFrame(TGUI_Window* window) {
    DrawPresentationFade();
    window->Draw();
    if (CurrentPage >= -1 && static_cast<size_t>(std::max(0, CurrentPage)) < EventPages.size() &&
        EventPages[static_cast<size_t>(std::max(0, CurrentPage))].HasModel)
        Call(EventWindowLinks.ShowEventSpeaker);
    Call(EventWindowLinks.RenderArenaFrame);
    DrawWindowFrameServices(window);
    TGUI_Button* next = WindowButton("b_Close");
    TGUI_Button* space = EventButtonMode == 2 ? WindowButton("b_Yes") : next;
    TGUI_Button* escape = EventButtonMode == 2 ? WindowButton("b_No") : next;
    ShortcutKey(Keys, space, VkSpace, 1);
    ShortcutKey(Keys, escape, VkEscape, 2);
    EventKeyHeld = Keys.Pressed;
}

void CloseWindow() {
    const TEventWindowLinks& l = EventWindowLinks;
    ShowTutorialForEvent(CurrentEvent, false);
    RunPresentationTasks();
    if (!(BattleQueued && !ReplyPending))
        StartStoryEvent();
    Call(l.FreeArenaFigures);
    if (!ReplyPending && (!PresentationTasks.empty() || CurrentEvent == 0 || BattleQueued)) {
        if (!BuildingOpen()) {
            Call(l.RestoreMapWindow);
            ContactArmy = 0;
            Call(l.ShowCompanions);
            NormalMusicAgain();
            if (BattleQueued)
                CheckHeroContacts();
        } else {
            if (!PresentationTasks.empty()) {
                CloseBuildingRequested = true;
            } else {
                Call(l.BuildEncounterList);
                // The building window keeps the encounter the player started as a forced (negative)
                // event number.
                const int32_t encounter = l.EncounterEvent != nullptr ? l.EncounterEvent() : 0;
                if (LastEvent != -encounter) {
                    const int32_t n = l.EncounterCount != nullptr ? l.EncounterCount() : 0;
                    for (int32_t i = 0; i < n && encounter != 0; ++i) {
                        const int32_t e = l.EncounterEventAt != nullptr ? l.EncounterEventAt(i) : 0;
                        if (e == -encounter && EvaluateEventCondition(e, true)) {
                            CurrentEvent = encounter;
                            ReplyPending = false;
                            StartStoryEvent();
                            break;
                        }
                    }
                } else {
                    Call(l.RefreshBuildingWindow, 1);
                }
                NormalMusicAgain();
            }
        }
    }
    if (!MapArmies.empty())
        Call(MapScreenLinks.UpdateArmyModel, PlayerArmyIndex);
    RenderMapView();
}

} // namespace

void EventWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        OpenWindow(window);
        break;
    case GUI_STATE_ACTIVE:
        if (window != nullptr)
            DrawFrame(window);
        break;
    case GUI_STATE_CLOSE:
        CloseWindow();
        break;
    default:
        break;
    }
}

void CreateEventWindow() {
    DestroyEventWindow();
    EventWindow = CreateBattleWindow("Event_Window", "Event.ini", EventWindowProc);
    if (EventWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *EventWindow;
    if (T3D_Scene* arena = MainRender->Scene_Find("ARENA"))
        w.Scene = arena->Index;
    for (const char* name : {"b_Close", "c_Close", "b_Yes", "c_Yes"})
        if (TGUI_Object* o = w.FindObject(name))
            o->OnClick = ClickHandler;
    for (const char* name : {"b_No", "c_No"})
        if (TGUI_Object* o = w.FindObject(name))
            o->OnClick = NoHandler;
    SetInterfaceCaption(w, "c_Close", "EventNext");
    SetInterfaceCaption(w, "c_Yes", "EventYes");
    SetInterfaceCaption(w, "c_No", "EventNo");

    const int32_t font = UIFonts[19];
    EventChoiceCaption = OwnedWidget(w, new TGUI_Label(MainRender), "c_Choice");
    if (font >= 0)
        EventChoiceCaption->SetFont(font);
    EventChoiceCaption->SetBlending(3);
    EventChoiceCaption->SetText(InterfaceText("EventChoice"));

    EventTextList = OwnedWidget(w, new TGUI_StringList(MainRender, TextRows), "l_Text");
    EventTextList->SetLineSpacing(-1, ListLineFactor);
    EventChoiceList = OwnedWidget(w, new TGUI_StringList(MainRender, ChoiceRows), "l_Choice");
    EventChoiceList->SetLineSpacing(-1, ListLineFactor);
    EventChoiceList->Selectable = true;
    EventChoiceList->HighlightSprite = NewImageSprite(InterfacePath + "Common\\Selector.DDS", 1);
    for (TGUI_StringList* list : {EventTextList, EventChoiceList}) {
        const char* name = list == EventTextList ? "Text" : "Choice";
        list->X = w.GetValue(std::string(name) + ".x");
        list->Y = w.GetValue(std::string(name) + ".y");
        list->Width = std::max(1, w.GetValue(std::string(name) + ".width"));
        list->SetHeight(std::max(1, w.GetValue(std::string(name) + ".height")));
    }
    EventChoiceCaption->X = EventChoiceList->X;
    EventChoiceCaption->Y = EventChoiceList->Y - 26;
    ResetEventPages();
    AddConsoleLine(w);
}

void DestroyEventWindow() {
    if (EventWindow != nullptr) {
        for (TGUI_Object* o :
             std::initializer_list<TGUI_Object*>{EventTextList, EventChoiceList, EventChoiceCaption})
            if (o != nullptr)
                EventWindow->RemoveObject(o);
    }
    if (MainRender != nullptr && EventChoiceList != nullptr && EventChoiceList->HighlightSprite >= 0)
        MainRender->Sprite_Delete(EventChoiceList->HighlightSprite);
    delete EventTextList;
    delete EventChoiceList;
    delete EventChoiceCaption;
    EventTextList = nullptr;
    EventChoiceList = nullptr;
    EventChoiceCaption = nullptr;
    FreeBattleWindow(EventWindow);
}

void ResetEventFlow() {
    CurrentEvent = EventChoice = LastEvent = 0;
    ReplyPending = EventKeyHeld = false;
    CurrentPage = 0;
    EventButtonMode = 1;
    Keys = TShortcutKeys();
    ResetEventPages();
}
