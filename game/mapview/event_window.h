// The story event window "Event_Window": the dialogue screen of the campaign. StartStoryEvent asks the
// story-event engine which event is due and either opens the window on its pages, shows the answer of the
// choice just made, or runs a silent event; the buttons and the two shortcut keys page through the text
// and hand the player's answer back to the engine; closing the window chains to the next due event and
// returns the map (or the building window) to normal.
#pragma once

#include "game/mapview/event_pages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;
class TGUI_StringList;
class TGUI_Window;

// ---- Flow state ----

// The event being started or shown; a negative value asks StartStoryEvent to start event -value whatever
// the engine would choose; 0 none.
extern int32_t CurrentEvent;
// The choice handed to RunEventAction; also picks the answer text.
extern int32_t EventChoice;
// The event whose window was closed last.
extern int32_t LastEvent;
// The answer text of the choice just made is still to be shown.
extern bool ReplyPending;
// A shortcut key of the window is held down (its release clicks the button).
extern bool EventKeyHeld;

// ---- Page state ----

// The page shown, -1 the single page made of the whole text.
extern int32_t CurrentPage;
// The buttons the window answers with: Next (or Close) alone, or Yes and No.
enum class TEventButtons : int32_t { NextClose = 1, YesNo = 2 };
extern TEventButtons EventButtonMode;
// The page shows a full-screen image instead of speakers; the image's bare name.
extern bool EventImageMode;
extern std::string EventImageName;
// The text panel's inner size of the page shown (the layout's "tex.Width" and "tex.Height" less 6).
extern int32_t EventTextWidth;
extern int32_t EventTextHeight;
// Silent events chained by one StartStoryEvent call at most; the rest follow at the next frame.
inline constexpr int32_t SilentEventChainCap = 256;

extern TGUI_GraphicWindow* EventWindow;
// The window's own widgets (nullptr before CreateEventWindow).
extern TGUI_StringList* EventTextList;
extern TGUI_StringList* EventChoiceList;
extern TGUI_Label* EventChoiceCaption;

// ---- Flow ----

// The presentation queue lets a dialogue interrupt it: a running map-time wait or the paused mode at its
// head, never a head of kind 15 or 16. An empty queue does not.
bool QueueAdmitsDialogue();
void StartStoryEvent();
void EventNextClick();
void EventNoClick();
void EventWindowProc(int32_t code, TGUI_Window* window);
void CreateEventWindow();
// The window freed and every flow and page value back to its start (test support and shutdown).
void DestroyEventWindow();
void ResetEventFlow();

// ---- Pages ----

// Shows page `page` of EventPages (-1: the single page of the whole text): the speaker and text, the
// buttons of the last page and, for a choice event, the choice list.
void ShowEventPage(int32_t page);
// The width of the page's text and choice lists on the current screen: an image page's narrow column
// or the text panel of the other pages.
int32_t EventListWidth(bool imagePage);
// The rows' font and side margins of the choice list.
int32_t EventChoiceFont();
inline constexpr int32_t EventListMargin = 7;
// One speaker's figure in the ARENA scene; the list keeps every unit type a dialogue of the run used.
struct TEventSpeaker {
    bool Loaded = false;
    int32_t UnitType = 0;
    TSpeakerSide SideShown = TSpeakerSide::None;
};
extern std::vector<TEventSpeaker> EventSpeakers;
void AddEventSpeaker(int32_t unitType);
void LoadEventSpeakers();
// Shows the speaker of that unit type on that side and hides every other; (0, None) hides all.
void ShowEventSpeaker(int32_t unitType, TSpeakerSide side);
// The lateral position of a speaker on that side for the screen's width / height.
float SpeakerLateral(TSpeakerSide side, float aspect);

// The scroll hooks of the text list and of "sb_Bar": while the bar shows, each follows the other.
void EventTextScrolled(TGUI_Object* sender);
void EventScrollBarMoved(TGUI_Object* sender);

// The number of pages to step through (at least 1).
int32_t EventPageCount();
