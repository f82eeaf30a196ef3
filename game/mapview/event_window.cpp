// The story event window: its flow (which event starts, what the buttons and keys do, what opening and
// closing restore) and the pages it shows.
#include "game/mapview/event_window.h"

#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/core/game_texts.h"
#include "game/core/unit_types.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_pages.h"
#include "game/mapview/event_results.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/story_list_limits.h"
#include "game/menus/hero_selection.h"
#include "game/menus/tutorials.h"
#include "game/party/building_encounters.h"
#include "game/party/building_window.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_drawing.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>
#include <string>

// Carries a story dialogue from picking the event to handing control back to the map or the
// building window. StartStoryEvent runs events without text at once and chains to the next; an
// event with text is split into pages, laid out by ShowEventPage, and the window is asked to open.
// The window procedure then loads the ARENA stage on opening, draws each frame, and on closing
// starts whatever follows. CurrentEvent, EventChoice and ReplyPending carry the result of a click
// across the close, so the next opening can show the answer text. A negative CurrentEvent names an
// event to start without the usual selection.
int32_t CurrentEvent = 0;
int32_t EventChoice = 0;
// The event whose page was last closed by a click. It outlives the change of CurrentEvent to a
// linked event, and CloseWindow compares it with the building's encounter.
int32_t LastEvent = 0;
// Set once a choice's action has run and its answer is still to be shown. CurrentEvent and
// EventChoice must stay as they are until StartOneEvent has used them.
bool ReplyPending = false;
bool EventKeyHeld = false;
// Index into EventPages, or -1 for a text without speaker pages, which is laid out without name
// row and figure.
int32_t CurrentPage = 0;
TEventButtons EventButtonMode = TEventButtons::NextClose;

TGUI_GraphicWindow* EventWindow = nullptr;
TGUI_StringList* EventTextList = nullptr;
TGUI_StringList* EventChoiceList = nullptr;
TGUI_Label* EventChoiceCaption = nullptr;

namespace {

// Counted in map time, like a wait's Value and MapTime; StartTime and Duration of the same task
// are clock milliseconds.
constexpr int64_t OneGameMinute = 10000;
constexpr int32_t ShortestResumedWait = 500;
constexpr int32_t TextRows = 100;
constexpr int32_t ChoiceRows = EventChoiceListRows;
constexpr float ListLineFactor = 1.3333334f;
// The list's SelectedKey when no row is chosen; SelectedChoiceRow turns it into -1.
constexpr int32_t NoSelection = 65536;

// Which shortcut holds its button down (the screen's key flag).
TShortcutKeys Keys;

// The dialogue was started over a building the building window shows.
bool BuildingOpen() {
    return BuildingWin.CurrentBuilding != 0 && BuildingWindow != nullptr;
}

// Asks by name first and falls back to the window itself when the request by name is not taken.
void RequestEventWindow(int32_t state) {
    if (!RequestWindowByName(WindowNames::Event, state) && EventWindow != nullptr)
        TGUI_Window::RequestState(EventWindow, state);
}

void ShowHeroCompanions() {
    ShowCompanions(AdditionalPersonage);
}

bool ValidEvent(int32_t e) {
    // Event numbers start at 1. Zero means no event, and a forced (negative) number is refused
    // too, so it has to be negated before any lookup.
    return e >= 1 && e <= StoryEventCount && static_cast<size_t>(e) < StoryEventStarts.size();
}

const TStoryEvent* Start(int32_t e) {
    return ValidEvent(e) ? &StoryEventStarts[static_cast<size_t>(e)] : nullptr;
}

TChoiceMode Kind(int32_t e) {
    const TStoryEvent* s = Start(e);
    return s != nullptr ? s->ChoiceMode : TChoiceMode::Plain;
}

const TStoryEventText* Texts(int32_t e) {
    return e >= 1 && static_cast<size_t>(e) < StoryEventTexts.size()
               ? &StoryEventTexts[static_cast<size_t>(e)]
               : nullptr;
}

// The answer text of a choice; empty when the event has none.
std::u16string AnswerText(int32_t e, int32_t choice) {
    const TStoryEventText* t = Texts(e);
    // A choice without a text gives an empty string, which the callers take as "no answer page".
    if (t == nullptr || choice < 0 || static_cast<size_t>(choice) >= t->OutcomeTexts.size())
        return {};
    return t->OutcomeTexts[static_cast<size_t>(choice)];
}

int32_t FireCount(int32_t e) {
    return ValidEvent(e) && static_cast<size_t>(e) < StoryEventStates.size() ? StoryEventState(e).FireCount
                                                                             : 0;
}

void StageText(int32_t e) {
    // Callers run the event's action first; an event whose fire count is still 0 leaves the quest
    // text as it is.
    if (FireCount(e) > 0)
        SetQuestStageText(e);
}

// Stops the running map-time wait at the head of the queue; a wait of more than a game minute is re-armed
// with what remains of it.
void InterruptMapWait() {
    if (PresentationTasks.empty())
        return;
    TPresentationTask& head = PresentationTasks.front();
    // A StartTime of 0 marks a wait that has not begun, so there is nothing to stop.
    if (head.Kind != ptTimeSkip || head.StartTime == 0)
        return;
    const bool wasRunning = TimeSkipActive;
    // Cleared for short waits as well; those are stopped but not re-armed.
    TimeSkipActive = false;
    if (!wasRunning || head.Value <= OneGameMinute)
        return;
    const int32_t now = GetTimeMs(true);
    // A wait begun at 1000 ms for 8000 ms and stopped at 6000 ms has 3000 ms left. With 200 ms
    // left it would be raised to the 500 ms minimum.
    const int32_t left = ClockDiffMs(head.StartTime + head.Duration, now);
    head.Duration = std::max(ShortestResumedWait, left);
    // The target time stays the same: Value becomes the map time still missing to it, and the zero
    // StartTime below puts the task back to not begun.
    head.Value = TimeSkip.Target - MapTime;
    head.StartTime = 0;
}

// The event's window opened on its main text or on the pending answer.
void OpenOnEvent(bool admitted) {
    if (admitted)
        InterruptMapWait();
    // Over a building the map's input and the hero's march are left alone.
    if (!BuildingOpen()) {
        ResetMapInput();
        StopHeroArmy(true);
    }
    ResetEventPages();
    if (HeroName.empty() && !ArmyUnits.empty() && MapArmyCount > 0)
        HeroName = NarrowToWide(ArmyUnit(PlayerArmyIndex, 1).Name.Str());
    const TStoryEventText* t = Texts(CurrentEvent);
    const std::u16string source = ReplyPending   ? AnswerText(CurrentEvent, EventChoice)
                                  : t != nullptr ? t->Text
                                                 : std::u16string();
    RandomizeDialogueSeed();
    ParseEventPages(source);
    // The speakers are collected now because their figures load later, when the window opens.
    // AddEventSpeaker drops repeats, so a unit speaking on three pages gets one figure.
    for (const TEventPage& page : EventPages)
        if (page.HasModel)
            AddEventSpeaker(page.UnitType);
    // Parsing found no speaker pages: the whole text becomes a single entry, and page -1 selects
    // the plain layout while still reading entry 0.
    if (EventPages.empty()) {
        TEventPage page;
        page.Text = source;
        EventPages.push_back(page);
        ShowEventPage(-1);
    } else {
        ShowEventPage(0);
    }
    EventKeyHeld = false;
    // A shortcut state left over from the previous opening must not act on this one.
    Keys = TShortcutKeys();
    RequestEventWindow(GUI_STATE_OPEN);
}

// One step of StartStoryEvent: true when a silent event ran and the next due event should follow.
bool StartOneEvent() {
    bool showAnswer = false;
    if (ReplyPending) {
        const TStoryEvent* s = Start(CurrentEvent);
        // With a shared outcome text every choice leads to answer 0: after choice 2 the text shown
        // is OutcomeTexts[0].
        if (s != nullptr && s->SharedOutcomeText != 0)
            EventChoice = 0;
        showAnswer = !AnswerText(CurrentEvent, EventChoice).empty();
    }
    const bool admitted = QueueAdmitsDialogue();
    // A queue busy with something a dialogue may not interrupt holds back new events. A pending
    // reply passes, since it belongs to a dialogue already under way.
    if (!admitted && !ReplyPending && !PresentationTasks.empty())
        return false;
    // Skipped when an answer is to be shown, because that answer belongs to the same event. A
    // pending reply with an empty text comes through here and gives way to the next event.
    if (!(ReplyPending && showAnswer)) {
        // A forced number such as -12 becomes 12 and has its start and conditions checked
        // directly; otherwise the event is selected from the triggered ones.
        if (CurrentEvent < 0) {
            CurrentEvent = -CurrentEvent;
            CheckEventStart(CurrentEvent);
            CheckEventConditions(CurrentEvent);
        } else {
            CurrentEvent = SelectTriggeredEvents();
        }
        const TStoryEvent* s = Start(CurrentEvent);
        // The text flag decides between opening the window and running the event silently below.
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
    // Nobody is asked in a silent event, so the automatic choice counts, or choice 0 when none was
    // made.
    RunEventAction(e, AutoChoiceMade ? AutoChoice : 0);
    StageText(e);
    LogStoryEvent(e, false);
    ShowTutorialForEvent(e, false);
    ProcessEventOutcomes();
    RunPresentationTasks();
    // The chain goes on when the queue is empty or lets a dialogue in, and stops for a queued
    // battle. Both queue tests are needed because QueueAdmitsDialogue is false for an empty queue.
    return (PresentationTasks.empty() || QueueAdmitsDialogue()) && !BattleQueued;
}

// The choice list shows the linked events (last first) above the event's own choices.
int32_t LinkedCount() {
    return static_cast<int32_t>(ChainedEvents.size());
}

// The row counts over the whole list, linked events included; LinkedCount has to be subtracted to
// get the event's own choice. -1 when the list is missing, empty or has no selection.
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
        // Visibility and input go together, so a hidden button cannot take a click.
        o->Visible = on;
        o->Enabled = on;
    }
}

TGUI_Button* WindowButton(const char* name) {
    return EventWindow != nullptr ? dynamic_cast<TGUI_Button*>(EventWindow->FindObject(name)) : nullptr;
}

TGUI_ScrollBar* ScrollBar() {
    return EventWindow != nullptr ? dynamic_cast<TGUI_ScrollBar*>(EventWindow->FindObject("sb_Bar"))
                                  : nullptr;
}

// Shared by the Next and Yes buttons. For a yes/no event EventNextClick takes choice 0, while
// EventNoClick takes choice 1.
void ClickHandler(TGUI_Object* sender) {
    (void)sender;
    EventNextClick();
}

void NoHandler(TGUI_Object* sender) {
    (void)sender;
    EventNoClick();
}

// The widget made by this window and registered with it.
template <typename T> T* OwnedWidget(TGUI_GraphicWindow& w, T* widget, std::string_view name) {
    // Hidden until ShowEventPage has filled and placed it.
    widget->Visible = false;
    widget->Enabled = false;
    // The pointer is kept by this code too: DestroyEventWindow takes the widget out of the window
    // and deletes it.
    w.AddObject(widget, name, pmByCode);
    return widget;
}

} // namespace

bool QueueAdmitsDialogue() {
    // False for an empty queue means "nothing to interrupt", not "blocked"; callers test for
    // emptiness themselves.
    if (PresentationTasks.empty())
        return false;
    const TPresentationTask& head = PresentationTasks.front();
    // A fade at the head blocks dialogue even while the presentation is paused, because this test
    // comes before the paused one.
    if (head.Kind == ptFadeIn || head.Kind == ptFadeOut)
        return false;
    return (head.Kind == ptTimeSkip && head.StartTime != 0 && TimeSkipActive) || PresentationPaused ||
           head.Kind == ptPause;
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
    // The panels are brought up to date once for the whole chain, not after each silent event.
    if (ranSilent) {
        UpdateHeroPanel();
        ShowHeroCompanions();
    }
}

int32_t EventPageCount() {
    // Counting at least one page keeps the last-page tests valid when the list is empty.
    return std::max<int32_t>(1, static_cast<int32_t>(EventPages.size()));
}

namespace {

// The interface fonts by size (slots of UIFonts).
constexpr int32_t Font13 = 24, Font21 = 28, Font21Dim = 5, Font25 = 31;
// Entry i plays for ImageNames[i], so both arrays need the same length and order. The bounds 60
// and 68 are repeated where picture music is ended and have to change with this list.
constexpr int32_t ImageTracks[] = {60, 61, 62, 63, 64, 65, 66, 67, 68};
constexpr const char* ImageNames[] = {"court",     "execution", "fire",           "forestking", "hanged",
                                      "stlandary", "swan",      "unsleepingduke", "zmicer"};
constexpr float WideScreen = 1.78666f;
constexpr float TallListLineFactor = 0.95f;

// The screen's size in pixels (the renderer's back buffer).
int32_t ScreenSize(bool height) {
    const int32_t v = MainRender == nullptr ? 0 : height ? MainRender->Height : MainRender->Width;
    // Without a renderer or a usable size 1280 by 1024 is assumed, which also keeps the aspect
    // divisions away from zero.
    return v > 0 ? v : height ? 1024 : 1280;
}

int32_t Font(int32_t slot) {
    return UIFonts[static_cast<size_t>(slot)];
}

void ReturnToNormalMusic() {
    NextMusicChange = 0;
    PlayRandomMusic(0, 0);
    EventMusicTrack = -1;
}

// The picture of the image page and its particle effect (kept until the next image page replaces them).
int32_t ImageTexture = -1;
TParticleEffect ImageEffect;

void FreeImageEffect() {
    if (ImageEffect.SystemsCount > 0 || !ImageEffect.Systems.empty())
        Particles_Free(ImageEffect);
    // Back to the empty state, so a second call finds nothing to free.
    ImageEffect = TParticleEffect();
}

int32_t ImageSprite() {
    return EventWindow != nullptr ? EventWindow->FindSprite("s_Image") : -1;
}

// The sprite "s_Image" shows the file; the texture of the previous image page is deleted.
void ShowImagePicture(const std::string& file) {
    if (MainRender == nullptr)
        return;
    if (ImageTexture >= 0)
        MainRender->Texture_Delete(ImageTexture, true);
    ImageTexture = MainRender->Texture_Load(file);
    if (T3D_Sprite* sprite = MainRender->Sprite_Get(ImageSprite()))
        sprite->SetTexture(ImageTexture, 0);
}

// An image named by the scenario is used only as a bare file name of the interface's image folder.
bool BareImageName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The image tag of a page: the picture, its music and the image mode; the tag removed from the text.
void ShowPageImage(std::u16string& text) {
    // ShowEventPage reads this flag right after the call for the list width, so each page starts
    // from "no picture".
    EventImageMode = false;
    const size_t tag = text.find(u"<image=");
    // The tag opening has 7 characters and at least 2 more must follow: "<image=a>" with its 9
    // just fits. The comparison is signed because size() - 9 would wrap round for texts shorter
    // than that.
    if (tag == std::u16string::npos || static_cast<int64_t>(tag) > static_cast<int64_t>(text.size()) - 9) {
        if (EventWindow != nullptr)
            EventWindow->SetVariableInt("Image.mode", 0, true);
        // Leaving the pictures ends their music; any other track plays on.
        if (EventMusicTrack >= 60 && EventMusicTrack <= 68)
            ReturnToNormalMusic();
        return;
    }
    const size_t close = text.find(u'>', tag);
    // A tag without its ">" reaches to the end of the text.
    const size_t end = close == std::u16string::npos ? text.size() : close;
    // In "<image= Fire >" the ">" is at 13, so 13 - 0 - 7 = 6 characters are cut out and become
    // "fire". The lower case is needed for the comparison with ImageNames.
    std::string name =
        LowerCaseText(WideToNarrow(TrimWide(std::u16string_view(text).substr(tag + 7, end - tag - 7))));
    // A name that is not bare, or has no picture file, is replaced before any path for loading is
    // built from it.
    if (!BareImageName(name) || !IsFilePresent(InterfacePath + "Common\\Images\\" + name + ".dds"))
        name = "Book_Candle";
    EventImageName = name;
    ShowImagePicture(InterfacePath + "Common\\Images\\" + name + ".dds");
    const std::string effect = InterfacePath + "Common\\Images\\" + name + "\\" + name + ".psi";
    if (IsFilePresent(effect) && MainRender != nullptr) {
        FreeImageEffect();
        Particles_Load(effect, ShadersPath + "Sprite_VS.bin", ShadersPath + "Sprite_PS.bin", ImageEffect,
                       GuiPassName);
        // Started in the past, so that it is already running.
        Particles_Start(ImageEffect, GetTimeMs(false) - 3000, 0, 0);
    }
    // A track already playing for this picture is not started again, and a picture outside the
    // table leaves the music as it is.
    for (size_t i = 0; i < std::size(ImageNames); ++i)
        if (name == ImageNames[i] && ImageTracks[i] != EventMusicTrack) {
            PlayMusicTrack(ImageTracks[i], 10000000);
            EventMusicTrack = ImageTracks[i];
        }
    // With a closing ">" one character more is erased; without one the erasure stops at the end of
    // the text.
    text.erase(tag, end == text.size() ? end - tag : end - tag + 1);
    if (EventWindow != nullptr) {
        EventWindow->SetVariableInt("Image.mode", 1, true);
        // Overrides the Dialogue.mode that ShowEventPage has just set, so this function must run
        // after that.
        EventWindow->SetVariableInt("Dialogue.mode", 0, true);
    }
    EventImageMode = true;
}

std::u16string SpeakerName(const TEventPage& page) {
    // Unit types 1 to 6 speak under the hero's name, even when the page names its speaker. After
    // that the page's own name wins over the unit type's.
    if (page.UnitType >= 1 && page.UnitType <= 6)
        return HeroName;
    if (!page.SpeakerName.empty())
        return page.SpeakerName;
    // Negative unit types are valid as well; 0 stands for no unit and gives an empty name.
    if (page.UnitType >= -UnitTypeMax && page.UnitType <= UnitTypeMax && page.UnitType != 0)
        return StripComment(UnitTypeNames[page.UnitType].Name);
    return {};
}

// The body rows: narration between "<a>" and "</a>" in the dimmed font.
void AddBody(TGUI_StringList& list, std::u16string body, bool author, TTextAlign align) {
    bool dim = false;
    // Each pass cuts the text at the next mark and flips the font. "Hi <a>he waits</a> bye" gives
    // "Hi" normal, "he waits" dimmed and, after the loop, "bye" normal.
    for (;;) {
        const size_t mark = body.find(dim ? u"</a>" : u"<a>");
        if (mark == std::u16string::npos)
            break;
        const std::u16string piece = TrimWide(std::u16string_view(body).substr(0, mark));
        if (!piece.empty())
            list.AddText(piece, Font(dim ? Font21Dim : Font21), -1, align, 0, 0);
        body.erase(0, mark + (dim ? 4 : 3));
        dim = !dim;
    }
    // Closing marks without an opening one would otherwise be printed.
    for (size_t at; (at = body.find(u"</a>")) != std::u16string::npos;)
        body.erase(at, 4);
    // An "<a>" left open keeps the rest dimmed, and an author page dims this last piece too.
    list.AddText(TrimWide(body), Font(dim || author ? Font21Dim : Font21), -1, align, 0, 0);
}

} // namespace

int32_t EventListWidth(bool imagePage) {
    const int32_t screenW = ScreenSize(false), screenH = ScreenSize(true);
    // Half the screen within limits: 1280 wide gives 640, raised to 700; 1920 gives 960; 2560
    // gives 1280, cut to 1000.
    if (!imagePage)
        return std::clamp(screenW / 2, 700, 1000);
    // A third of the width on narrower screens: 1920 by 1080 has ratio 1.778 and gives 640. Wider
    // ones count from the height, so 2560 by 1080 gives 643 and not 853.
    return static_cast<float>(screenW) / static_cast<float>(screenH) < WideScreen
               ? static_cast<int32_t>(std::lround(screenW / 3.0))
               : static_cast<int32_t>(std::lround(screenH * WideScreen / 3.0));
}

int32_t EventChoiceFont() {
    return Font(Font21);
}

std::string EventImageName;
bool EventImageMode = false;
int32_t EventTextWidth = 0;
int32_t EventTextHeight = 0;

// Builds a page in a fixed order: fill the lists at a generous height, measure them, limit the
// sum, hand the size to the window, and place the lists from the position the window then reports.
// Moving a step ahead of the one it measures from would use values of the previous page.
void ShowEventPage(int32_t page) {
    TGUI_GraphicWindow* w = EventWindow;
    const int32_t index = std::max(0, page);
    const bool speakerPage = page >= 0;
    const bool last = page < 0 || page >= EventPageCount() - 1;
    const TChoiceMode kind = Kind(CurrentEvent);
    // Questions appear on the last page and not on an answer page; earlier pages just offer Next.
    const bool yesNo = last && !ReplyPending && kind == TChoiceMode::YesNo;
    const bool choices = last && !ReplyPending && kind == TChoiceMode::PlayerPicks;
    const int32_t screenH = ScreenSize(true);
    if (w != nullptr)
        w->SetVariableInt("Dialogue.mode", speakerPage ? 1 : 0, true);
    TEventPage fallback;
    // An index outside the list shows an empty page instead of reading past the end.
    TEventPage& p =
        static_cast<size_t>(index) < EventPages.size() ? EventPages[static_cast<size_t>(index)] : fallback;
    if (speakerPage)
        p.ShownAt = GetTimeMs(true);
    // A copy, because the image tag is cut out of it; the page keeps its tag and can be shown
    // again.
    std::u16string text = p.Text;
    ShowPageImage(text);

    // Must come after ShowPageImage, which sets the mode the width depends on.
    int32_t width = EventListWidth(EventImageMode), height = 0;
    if (EventTextList != nullptr) {
        TGUI_StringList& list = *EventTextList;
        list.Clear();
        list.HMargin = EventListMargin;
        list.VMargin = 0;
        list.Width = width;
        // A provisional height while the text is measured; the final one is set further down.
        list.SetHeight(2000);
        text = ApplyDialogueMarkup(text, true);
        const bool author = p.SpeakerName == u"author";
        TTextAlign align = TTextAlign::None;
        if (speakerPage) {
            align = p.Side == TSpeakerSide::Left    ? TTextAlign::Left
                    : p.Side == TSpeakerSide::Right ? TTextAlign::Right
                                                    : TTextAlign::None;
            // Narration has no speaker: an empty row stands in for the name.
            if (author)
                list.Add_Item(u"", Font(Font25), -1, align, true, 0, 0);
            else
                list.AddText(SpeakerName(p), Font(Font25), -1, align, ColorYellow, 0);
            list.Add_Item(u"", Font(Font13), -1, TTextAlign::Centre, true, 0, 0);
        }
        AddBody(list, text, author, align);
        // A page without speaker shrinks to its text but keeps at least 400 pixels.
        if (!speakerPage)
            width = std::max(400, list.ContentWidth());
        height = list.ContentHeight();
        list.Visible = list.Enabled = true;
    }
    int32_t choiceHeight = 0;
    if (EventChoiceList != nullptr) {
        TGUI_StringList& list = *EventChoiceList;
        list.Clear();
        if (choices) {
            if (EventChoiceCaption != nullptr)
                EventChoiceCaption->SetText(BattleWindowText("EventChoice"));
            // Room for the caption line: the caption goes 8 pixels below the text and the choices
            // start 38 below it.
            height += 38;
            list.HMargin = EventListMargin;
            list.VMargin = 0;
            list.Width = width;
            list.SetHeight(1000);
            // Last first: with two linked events row 0 is index 1 and row 1 is index 0.
            // EventNextClick reverses this same order, so both must change together.
            for (int32_t i = LinkedCount() - 1; i >= 0; --i) {
                const TStoryEventText* t = Texts(ChainedEvents[static_cast<size_t>(i)]);
                list.Add_Item(t != nullptr ? ApplyDialogueMarkup(StripComment(t->Title), false)
                                           : std::u16string(),
                              EventChoiceFont(), -1, TTextAlign::Left, true, 0, 0);
            }
            if (const TStoryEventText* t = Texts(CurrentEvent))
                for (const std::u16string& label : t->ChoiceLabels)
                    list.Add_Item(label, EventChoiceFont(), -1, TTextAlign::Left, true, 0, 0);
            // Here height already holds the text and the caption line. Text of 300, 38 for the
            // caption and choices of 100 make 438, over 420, so the rows move closer. The choices
            // are measured again afterwards because the spacing alters their height.
            list.SetLineSpacing(-1,
                                list.ContentHeight() + height > 420 ? TallListLineFactor : ListLineFactor);
            choiceHeight = list.ContentHeight();
            height += choiceHeight;
        }
        list.Visible = list.Enabled = choices;
    }
    if (EventChoiceCaption != nullptr)
        EventChoiceCaption->Visible = choices;
    if (speakerPage) {
        // A speaker page is at least 250 high, and with choices at most 420; text that no longer
        // fits is left to the list's own scrolling.
        height = std::max(height, 250);
        if (choices)
            height = std::min(height, 420);
    } else {
        height = std::max(height, 100);
    }
    bool scroll = false;
    // At least 200 pixels of the screen's height stay free: on a screen 768 high the limit is 568,
    // and beyond it the scroll bar appears.
    if (height > screenH - 200) {
        height = screenH - 200;
        scroll = true;
    }
    EventButtonMode = yesNo ? TEventButtons::YesNo : TEventButtons::NextClose;
    EventTextWidth = width;
    EventTextHeight = height;
    // The text gets what the caption and the choices leave: 420 - (38 + 120) = 262. It stays at 1
    // or more when the choices fill everything.
    const int32_t listHeight = std::max(1, height - (choices ? 38 + choiceHeight : 0));
    if (EventTextList != nullptr)
        EventTextList->SetHeight(listHeight);
    if (TGUI_ScrollBar* bar = ScrollBar())
        bar->SetPosition(0);
    if (w != nullptr) {
        w->SetVariableInt("Scroll.vis", scroll ? 1 : 0, true);
        w->SetVariableInt("YesNo.vis", yesNo ? 1 : 0, true);
        // The 6 extra pixels are a border of 3 on each side, matched by the 3 added to tex.X and
        // tex.Y below.
        w->SetVariableInt("tex.Width", width + 6, true);
        w->SetVariableInt("tex.Height", height + 6, true);
        // The new size has to be arranged before tex.X and tex.Y are read, or the lists would be
        // placed for the previous page.
        w->Arrange();
        const int32_t x = w->GetValue("tex.X") + 3, y = w->GetValue("tex.Y") + 3;
        if (EventTextList != nullptr) {
            EventTextList->X = x;
            EventTextList->Y = y;
        }
        if (choices && EventChoiceList != nullptr && EventChoiceCaption != nullptr) {
            EventChoiceCaption->X = width / 2 + x;
            EventChoiceCaption->Y = listHeight + y + 8;
            EventChoiceList->X = x;
            EventChoiceList->Y = listHeight + y + 38;
            EventChoiceList->SetHeight(std::max(1, choiceHeight));
        }
    }
    // The first row is chosen in advance, so Next without picking takes it; with linked events
    // present that is a linked event.
    if (choices && EventChoiceList != nullptr)
        EventChoiceList->SetSelected(0);
    SetVisible("b_Close", !yesNo);
    SetVisible("c_Close", !yesNo);
    for (const char* name : {"b_Yes", "c_Yes", "b_No", "c_No"})
        SetVisible(name, yesNo);
    // Stores the page as given, -1 included, which EventNextClick treats as having no further
    // page.
    CurrentPage = page;
}

void EventTextScrolled(TGUI_Object* sender) {
    (void)sender;
    TGUI_ScrollBar* bar = ScrollBar();
    // Without a scroll range there is no position to show, and the division below would be by
    // zero.
    if (bar == nullptr || !bar->Visible || EventTextList == nullptr || EventTextList->MaxScroll <= 0)
        return;
    // The bar works from 0 to 1: offset 50 of 200 gives 0.25, and EventScrollBarMoved turns 0.25
    // back into 50.
    bar->SetPosition(static_cast<float>(EventTextList->ScrollOffset) /
                     static_cast<float>(EventTextList->MaxScroll));
}

void EventScrollBarMoved(TGUI_Object* sender) {
    (void)sender;
    TGUI_ScrollBar* bar = ScrollBar();
    if (bar == nullptr || !bar->Visible || EventTextList == nullptr)
        return;
    EventTextList->SetScroll(
        static_cast<int32_t>(std::lround(static_cast<double>(EventTextList->MaxScroll) * bar->Position)));
}

void EventNextClick() {
    if (CurrentPage >= 0 && CurrentPage < EventPageCount() - 1) {
        ShowEventPage(CurrentPage + 1);
        return;
    }
    // Noted before a linked event can replace CurrentEvent below.
    LastEvent = CurrentEvent;
    RequestEventWindow(GUI_STATE_CLOSE);
    // This click leaves an answer page. The action ran when the choice was made and must not run a
    // second time.
    if (ReplyPending) {
        ReplyPending = false;
        return;
    }
    const TChoiceMode kind = Kind(CurrentEvent);
    const int32_t row = SelectedChoiceRow();
    if (kind == TChoiceMode::PlayerPicks && row >= 0 && row < LinkedCount()) {
        // With ChainedEvents {5, 9} row 0 is index 2 - 0 - 1 = 1, event 9, stored as -9 so that
        // StartOneEvent takes it without selecting. The current event's own action is not run on
        // this path.
        CurrentEvent = -ChainedEvents[static_cast<size_t>(LinkedCount() - row - 1)];
        ReplyPending = false;
        LogStoryEvent(LastEvent, true);
        return;
    }
    // The linked rows come first: row 3 under two of them is choice 1. No selection (-1) counts as
    // choice 0.
    EventChoice = kind == TChoiceMode::PlayerPicks ? std::max(0, row - LinkedCount()) : 0;
    // For these two modes the choice was made beforehand and replaces the 0 from above.
    if ((kind == TChoiceMode::ByWeight || kind == TChoiceMode::ByVariable) && AutoChoiceMade)
        EventChoice = AutoChoice;
    RunEventAction(CurrentEvent, EventChoice);
    StageText(CurrentEvent);
    LayoutEventResults(CurrentEvent, EventChoice);
    // The range test depends on the order of the TChoiceMode values. A choice without answer text
    // leaves nothing pending, so closing goes on to the next event.
    ReplyPending = kind >= TChoiceMode::YesNo && kind <= TChoiceMode::ByVariable &&
                   !AnswerText(CurrentEvent, EventChoice).empty();
    ProcessEventOutcomes();
    RunPresentationTasks();
    ShowHeroCompanions();
    UpdateHeroPanel();
    LogStoryEvent(CurrentEvent, true);
}

void EventNoClick() {
    LastEvent = CurrentEvent;
    RequestEventWindow(GUI_STATE_CLOSE);
    EventChoice = 1;
    RunEventAction(CurrentEvent, 1);
    StageText(CurrentEvent);
    // Set without looking at the text: if the answer turns out empty, StartOneEvent drops the
    // reply and looks for the next event.
    ReplyPending = true;
    ProcessEventOutcomes();
    RunPresentationTasks();
    UpdateHeroPanel();
    LogStoryEvent(LastEvent, true);
}

namespace {

void NormalMusicAgain() {
    // Picture tracks give way to normal music; any other track is merely forgotten and plays on.
    if (EventMusicTrack > 0) {
        if (EventMusicTrack >= 60 && EventMusicTrack <= 68) {
            NextMusicChange = 0;
            PlayRandomMusic(0, 0);
        }
        EventMusicTrack = -1;
    }
}

void OpenWindow(TGUI_Window* window) {
    // The map is drawn once here so that the blur below has a current picture of it. Over a
    // building that is skipped.
    if (!BuildingOpen()) {
        UpdateArmyAnimations(0);
        DrawMapBehindWindow();
    }
    if (MainRender != nullptr)
        if (T3D_Scene* scene = MainRender->Scene_Find("2D")) {
            // The pass is on for this single render. CreateEventBackdrop textures its quad with
            // the pass's target, so the blurred picture stands behind the window without being
            // made anew each frame.
            scene->EnablePass("BLUR", true);
            scene->Render(true);
            scene->EnablePass("BLUR", false);
        }
    (void)window;
    CursorKind = TCursorKind::Normal;
    // Comes before the speakers: it frees the previous ARENA scene, and their figures are loaded
    // into the new one.
    LoadEventScene();
    LoadEventSpeakers();
    if (SoundEnabled)
        Sound_Play(SndWindowPAppear, true, false);
}

void DrawFrame(TGUI_Window* window) {
    if (EventImageMode) {
        const int32_t sprite = ImageSprite();
        if (sprite >= 0)
            DrawSprite(sprite, 0, 0, -1);
        // The effect is scaled with the picture: a sprite 1920 wide gives 1920 / 1280 = 1.5.
        if (ImageEffect.SystemsCount > 0 && window->Render != nullptr)
            Particles_Process(ImageEffect, window->Scene, GetTimeMs(false), GuiWidth / 2.0f, GuiHeight / 2.0f,
                              static_cast<float>(GuiSpriteWidth(window->Render, sprite)) / 1280.0f, false);
    }
    DrawPresentationFade();
    CursorKind = TCursorKind::Normal;
    window->Draw();
    // The single page shows nobody; a speaker page its speaker, when it has a figure and a side.
    if (CurrentPage >= 0 && static_cast<size_t>(CurrentPage) < EventPages.size()) {
        const TEventPage& p = EventPages[static_cast<size_t>(CurrentPage)];
        if (p.HasModel && p.Side != TSpeakerSide::None)
            ShowEventSpeaker(p.UnitType, p.Side);
        else
            ShowEventSpeaker(0, TSpeakerSide::None);
    }
    DrawEventResults();
    // Follows the speaker and results work, so that changes marked for ARENA there are taken up in
    // this same frame.
    PrepareEventArenaFrame();
    DrawWindowFrameServices(window);
    TGUI_Button* next = WindowButton("b_Close");
    // On a yes/no page Space answers Yes and Escape No; on other pages both press Next.
    TGUI_Button* space = EventButtonMode == TEventButtons::YesNo ? WindowButton("b_Yes") : next;
    TGUI_Button* escape = EventButtonMode == TEventButtons::YesNo ? WindowButton("b_No") : next;
    ShortcutKey(Keys, space, win32::VK_SPACE, 1);
    ShortcutKey(Keys, escape, win32::VK_ESCAPE, 2);
    EventKeyHeld = Keys.Pressed;
}

// Decides what comes after a dialogue: the pending answer, another event, or the return to the map
// or the building.
void CloseWindow() {
    ShowTutorialForEvent(CurrentEvent, false);
    RunPresentationTasks();
    // A queued battle holds back further events, but a pending answer is still shown first. This
    // may already fill the pages and the speaker list for the next opening.
    if (!(BattleQueued && !ReplyPending))
        StartStoryEvent();
    FreeEventScene();
    // The figures are gone, so the entries are marked unloaded. The list itself is kept, as
    // StartStoryEvent above may have entered the next dialogue's speakers; LoadEventSpeakers loads
    // them when the window opens again.
    for (TEventSpeaker& speaker : EventSpeakers) {
        speaker.Loaded = false;
        speaker.SideShown = TSpeakerSide::None;
    }
    // The dialogue is over when no answer waits and there are tasks to play, no event left or a
    // battle queued. Otherwise another page is about to open and the map stays held.
    if (!ReplyPending && (!PresentationTasks.empty() || CurrentEvent == 0 || BattleQueued)) {
        if (!BuildingOpen()) {
            // The map takes over again: its scene and window flags back, no longer held, a fresh picking
            // snapshot and a look for due story events in its next frame.
            RestoreMapScene();
            MapHeld = false;
            MapPickState = TMapPickState::Requested;
            StoryCheckDue = true;
            ContactArmy = 0;
            ResetEventResults();
            ShowHeroCompanions();
            NormalMusicAgain();
            if (BattleQueued)
                CheckHeroContacts();
        } else {
            // Queued presentation tasks need the map, so the building window is asked to close
            // instead of being refreshed.
            if (!PresentationTasks.empty()) {
                CloseBuildingRequested = true;
            } else {
                BuildEncounterList();
                // The building window keeps the encounter the player started as a forced (negative)
                // event number.
                const int32_t encounter = LastStartedEncounter();
                // After a follow-up event the encounter the player started is offered again, if it
                // is still listed and its condition holds. For encounter -14 the loop looks for
                // event 14 and starts it as -14. When the encounter itself was the last event, the
                // building window is refreshed instead.
                if (LastEvent != -encounter) {
                    const int32_t n = EncounterCount();
                    for (int32_t i = 0; i < n && encounter != 0; ++i) {
                        const int32_t e = EncounterEventAt(i);
                        if (e == -encounter && EvaluateEventCondition(e, true)) {
                            CurrentEvent = encounter;
                            ReplyPending = false;
                            StartStoryEvent();
                            break;
                        }
                    }
                } else {
                    RefreshBuildingWindow(1);
                }
                NormalMusicAgain();
            }
            ResetEventResults();
        }
    }
    if (!MapArmies.empty())
        UpdateArmyModel(PlayerArmyIndex);
    RenderMapView();
}

} // namespace

// Ties the window's states to the three phases; the active state comes with every frame, the other
// two frame the stage's loading and freeing.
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
    // Frees the widgets, sprite and texture of an earlier window first, so creating twice does not
    // leave them behind.
    DestroyEventWindow();
    EventWindow = CreateBattleWindow(WindowNames::Event, "Event.ini", EventWindowProc);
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
    EventChoiceCaption->SetBlending(TTextBlending::Darkening);
    EventChoiceCaption->SetText(BattleWindowText("EventChoice"));

    EventTextList = OwnedWidget(w, new TGUI_StringList(MainRender, TextRows), "l_Text");
    EventTextList->SetLineSpacing(-1, ListLineFactor);
    EventTextList->OnScroll = EventTextScrolled;
    if (TGUI_ScrollBar* bar = ScrollBar()) {
        bar->OnHoldHover = EventScrollBarMoved;
        bar->OnMouseDown = EventScrollBarMoved;
        bar->OnClick = EventScrollBarMoved;
    }
    EventChoiceList = OwnedWidget(w, new TGUI_StringList(MainRender, ChoiceRows), "l_Choice");
    EventChoiceList->SetLineSpacing(-1, ListLineFactor);
    EventChoiceList->Selectable = true;
    // Both lists print dark text over the page (blend mode 3).
    EventTextList->RowBlending = TRowBlending::Zero;
    EventChoiceList->RowBlending = TRowBlending::Zero;
    // Made here and deleted by DestroyEventWindow, which reads its number from the list.
    EventChoiceList->HighlightSprite = NewImageSprite(InterfacePath + "Common\\Selector.DDS", 1);
    // Starting positions from the window's description; ShowEventPage replaces them when it lays
    // out a page.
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
    EventSpeakers.clear();
    CreateEventResults(EventWindow);
    AddConsoleLine(w);
}

void DestroyEventWindow() {
    if (EventWindow != nullptr) {
        // The widgets leave the window before they are deleted, so that it keeps no pointers to
        // freed objects.
        for (TGUI_Object* o :
             std::initializer_list<TGUI_Object*>{EventTextList, EventChoiceList, EventChoiceCaption})
            if (o != nullptr)
                EventWindow->RemoveObject(o);
    }
    // Has to precede the deletion of the list, which holds the sprite's number.
    if (MainRender != nullptr && EventChoiceList != nullptr && EventChoiceList->HighlightSprite >= 0)
        MainRender->Sprite_Delete(EventChoiceList->HighlightSprite);
    delete EventTextList;
    delete EventChoiceList;
    delete EventChoiceCaption;
    EventTextList = nullptr;
    EventChoiceList = nullptr;
    EventChoiceCaption = nullptr;
    // The result labels belong to the window too and are freed while it still exists.
    CreateEventResults(nullptr);
    FreeImageEffect();
    if (MainRender != nullptr && ImageTexture >= 0)
        MainRender->Texture_Delete(ImageTexture, true);
    ImageTexture = -1;
    EventImageName.clear();
    EventImageMode = false;
    EventTextWidth = EventTextHeight = 0;
    FreeBattleWindow(EventWindow);
}

// Clears the flow's state only; the window, its widgets and the picture stay.
void ResetEventFlow() {
    CurrentEvent = EventChoice = LastEvent = 0;
    ReplyPending = EventKeyHeld = false;
    CurrentPage = 0;
    EventButtonMode = TEventButtons::NextClose;
    Keys = TShortcutKeys();
    ResetEventPages();
    EventSpeakers.clear();
}

// Entry i goes with EventSpeakerFigures[i], so entries must not be reordered or removed while
// figures are loaded.
std::vector<TEventSpeaker> EventSpeakers;

void AddEventSpeaker(int32_t unitType) {
    for (const TEventSpeaker& speaker : EventSpeakers)
        if (speaker.UnitType == unitType)
            return;
    TEventSpeaker speaker;
    speaker.UnitType = unitType;
    EventSpeakers.push_back(speaker);
}

void LoadEventSpeakers() {
    for (size_t i = 0; i < EventSpeakers.size(); ++i) {
        TEventSpeaker& speaker = EventSpeakers[i];
        // A speaker whose figure fails to load stays in the list to keep the indices matched, and
        // ShowEventSpeaker passes over it.
        speaker.Loaded = LoadSpeakerFigure(static_cast<int32_t>(i), speaker.UnitType);
        speaker.SideShown = TSpeakerSide::None;
    }
}

float SpeakerLateral(TSpeakerSide side, float aspect) {
    // At 16:9 d is 0 and the speakers stand at -1.4 and 1.4. At 4:3 d is 0.7579 * -0.4444, about
    // -0.337, which draws them in to about -1.063 and 1.063; wider screens push them outwards.
    const float d = 0.7579f * (aspect - 1.7777777777777778f);
    return side == TSpeakerSide::Left ? -1.4f - d : side == TSpeakerSide::Right ? 1.4f + d : 0.0f;
}

void ShowEventSpeaker(int32_t unitType, TSpeakerSide side) {
    const float aspect = static_cast<float>(ScreenSize(false)) / static_cast<float>(ScreenSize(true));
    for (size_t i = 0; i < EventSpeakers.size(); ++i) {
        TEventSpeaker& speaker = EventSpeakers[i];
        if (!speaker.Loaded)
            continue;
        const int32_t index = static_cast<int32_t>(i);
        if (speaker.UnitType == unitType && side != TSpeakerSide::None) {
            // Showing and placing happen when the figure appears, since both mark ARENA for
            // redrawing; later frames just advance the animation.
            if (speaker.SideShown == TSpeakerSide::None) {
                SetSpeakerFigureShown(index, true);
                speaker.SideShown = side;
                // Both figures are turned by 36 degrees (0.6283185 radians), in opposite
                // directions.
                PlaceSpeakerFigure(index, SpeakerLateral(side, aspect),
                                   side == TSpeakerSide::Left ? -0.6283185f : 0.6283185f);
            }
            AnimateSpeakerFigure(index);
        } else if (speaker.SideShown != TSpeakerSide::None) {
            SetSpeakerFigureShown(index, false);
            speaker.SideShown = TSpeakerSide::None;
        }
    }
}
