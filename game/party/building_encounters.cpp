// The building window's encounter list.
#include "game/party/building_encounters.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/unit_types.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_window.h"
#include "game/party/building_rules.h"
#include "game/party/building_window.h"
#include "game/party/party_widgets.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "render/render_glue.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

// Shows a scrolling list of encounters in the building window and starts the one whose button is
// clicked. BuildEncounterList resets the entries, fills one for each triggered event and then one
// for each army in BuildingArmiesHere, and places them with ScrollEncounterList. A button's Tag is
// the entry index, which lets StartEncounter find the event and army to hand to the story event
// code. The state lives in Enc, so CreateEncounterWidgets has to run first, and
// DestroyEncounterWidgets has to run while the window still exists.
TArmyInBuildingArr BuildingArmiesHere;

namespace {

// Colour 0 would be the font's own colour: black is asked with its alpha.
constexpr uint32_t Black = 0xFF000000u;

// One reusable row of the list. View is the plain data handed out by EncounterEntry; the widgets
// are owned here, although the window is also given raw pointers to them.
struct TEncounterEntry {
    TEncounterView View;
    std::unique_ptr<TGUI_Button> Button;
    std::unique_ptr<TGUI_Label> Caption;
    std::unique_ptr<TGUI_StringList> Preamble;
    int32_t PortraitSprite = -1;
    int32_t NameSprite = -1;
    int32_t NameWidth = 0;
};

struct TEncounterWidgets {
    TGUI_GraphicWindow* Window = nullptr;
    // A deque, because adding an entry at the end leaves the existing ones where they are:
    // pointers returned by EncounterEntry stay usable while the list grows, until the widgets are
    // destroyed.
    std::deque<TEncounterEntry> Entries;
    int32_t Shown = 0;
    int32_t Frame = -1;
    int32_t Beer = -1;
    TGUI_ScrollBar* Bar = nullptr;
    int32_t ListX = 0, ListY = 0, ListWidth = 0, ListHeight = 0;
};
std::unique_ptr<TEncounterWidgets> Enc;
// The negated event number of the encounter started last, 0 for none. It stands outside Enc, so it
// can be read and cleared without widgets, but creating or destroying the widgets resets it.
int32_t LastEncounter = 0;

int32_t Value(std::string_view name) {
    return Enc != nullptr && Enc->Window != nullptr ? Enc->Window->GetValue(name) : 0;
}

// Sprites are added and deleted through this same lookup, so an entry's name sprite goes back to
// the renderer that made it as long as Enc is still set.
T3D_Render* RenderOf() {
    return Enc != nullptr && Enc->Window != nullptr ? Enc->Window->Render : MainRender;
}

bool ArtExists(std::string_view artPath) {
    return IsFilePresent(WindowsPath + std::string(artPath));
}

std::u16string Markup(const std::u16string& text) {
    return ApplyDialogueMarkup(text, false);
}

// Grows the pool until the index exists and returns that entry. Entries are not removed when the
// list gets shorter, only hidden and reused. The caller must have checked that Enc is set and the
// index is not negative.
TEncounterEntry& EntryAt(int32_t index) {
    while (static_cast<int32_t>(Enc->Entries.size()) <= index) {
        TEncounterEntry& e = Enc->Entries.emplace_back();
        T3D_Render* render = RenderOf();
        e.Button = std::make_unique<TGUI_Button>(render);
        TGUI_Button& b = *e.Button;
        b.NormalImage = SharedPicture("Common\\button_talk1_inactive.DDS");
        b.HoverImage = SharedPicture("Common\\button_talk1_active.DDS");
        b.DownImage = SharedPicture("Common\\button_talk1_click.DDS");
        b.Width = GuiSpriteWidth(render, b.NormalImage);
        b.Height = GuiSpriteHeight(render, b.NormalImage);
        // The window must not draw these widgets itself: DrawEncounterList draws them between the
        // clip calls, which cuts off rows scrolled partly out of the list.
        b.AutoDraw = false;
        b.OnClick = StartEncounter;
        e.Caption = std::make_unique<TGUI_Label>(render);
        e.Caption->SetFont(UIFonts[25]);
        // The caption stands on the button, whose picture carries its own word: it keeps the font's colour.
        e.Caption->Align = TTextAlign::Centre;
        e.Caption->AutoDraw = false;
        e.Caption->Enabled = false;
        e.Preamble = std::make_unique<TGUI_StringList>(render, 8);
        e.Preamble->Width = 280;
        e.Preamble->SetHeight(105);
        e.Preamble->AutoDraw = false;
        e.PortraitSprite = PartyNewSprite();
        e.NameSprite = GuiSpriteAdd(render);
        if (Enc->Window != nullptr) {
            Enc->Window->AddObject(e.Button.get(), "ba_Btn_Go", 3);
            Enc->Window->AddObject(e.Caption.get(), "ba_Btn_Lbl", 3);
            Enc->Window->AddObject(e.Preamble.get(), "ba_SL_Preamble", 3);
        }
    }
    return Enc->Entries[static_cast<size_t>(index)];
}

void ShowEntry(TEncounterEntry& e, bool on) {
    e.View.Shown = on;
    for (TGUI_Object* o :
         {static_cast<TGUI_Object*>(e.Button.get()), static_cast<TGUI_Object*>(e.Caption.get()),
          static_cast<TGUI_Object*>(e.Preamble.get())}) {
        o->Visible = on;
        // The caption lies over the button, so it stays disabled even when shown; the button is
        // the one that takes the click.
        o->Enabled = on && o != e.Caption.get();
    }
}

void SetName(TEncounterEntry& e, const std::u16string& name) {
    e.View.Name = name;
    GuiPrint(RenderOf(), UIFonts[28], name, e.NameSprite, -1000, Black);
    // The width is measured once here and kept, so that drawing can centre the name without
    // measuring it every frame. If measuring fails, it is 0 and the name starts at the centre
    // line.
    float w = 0, h = 0;
    e.NameWidth = GuiTextSize(RenderOf(), UIFonts[28], name, -1000, true, w, h) ? static_cast<int32_t>(w) : 0;
}

void SetPreamble(TEncounterEntry& e, const std::u16string& text) {
    e.View.Preamble = Markup(text);
    // Entries are reused, so the old lines must go before the new text is added, or both would
    // show.
    e.Preamble->Clear();
    e.Preamble->AddText(e.View.Preamble, UIFonts[25], UIFonts[25], TTextAlign::Left, Black, -1000);
    e.Preamble->SetLineSpacing(UIFonts[25], 1.2f);
}

void SetCaption(TEncounterEntry& e, std::string_view key, int32_t tag) {
    e.View.CaptionKey = std::string(key);
    e.View.Caption = PartyText(key);
    e.Caption->SetText(e.View.Caption);
    // The tag is the index in the whole list, events and armies together, not the position among
    // the armies.
    e.Button->Tag = tag;
}

void ShowPortrait(TEncounterEntry& e, int32_t source, float width, float height) {
    if (e.PortraitSprite >= 0 && source >= 0)
        PartyShowTextureOf(e.PortraitSprite, source, width, height);
}

// Types run from -UnitTypeMax to UnitTypeMax, and 0 means no type. Anything else gives -1 instead
// of reading outside the table.
int32_t TypePortrait(int32_t type) {
    if (type == 0 || type < -UnitTypeMax || type > UnitTypeMax)
        return -1;
    return UnitTypes[type].Portrait[1];
}

} // namespace

// ---- Rules ----

TPreamble ParsePreamble(std::u16string_view eventText) {
    // Splits the preamble tag into speaker and text. For "<preamb=Beer>Hello</preamb>" the part
    // after the first 7 characters is "=Beer>Hello", the '>' is at 5, the speaker becomes "beer"
    // and the text "Hello". Text without the tag gives an empty result.
    TPreamble result;
    const size_t open = eventText.find(u"<preamb");
    if (open == std::u16string_view::npos)
        return result;
    std::u16string_view part = eventText.substr(open + 7);
    // The closing tag is cut off before the search for '>', otherwise its own '>' could be taken
    // for the end of an opening tag that has none. Without a closing tag the preamble runs to the
    // end of the text.
    if (const size_t close = part.find(u"</preamb>"); close != std::u16string_view::npos)
        part = part.substr(0, close);
    const size_t gt = part.find(u'>');
    if (gt != std::u16string_view::npos && gt >= 2) {
        // The name in the code page, lower-cased by its case table (a Cyrillic or accented name stays).
        std::string name = LowerCaseText(WideToNarrow(part.substr(0, gt)));
        if (!name.empty() && name.front() == '=')
            name.erase(0, 1);
        result.Speaker = name;
        result.Text = std::u16string(part.substr(gt + 1));
    } else if (gt != std::u16string_view::npos) {
        // Fewer than two characters before '>' cannot hold '=' and a name, so there is no speaker,
        // as in "<preamb>Hello".
        result.Text = std::u16string(part.substr(gt + 1));
    } else {
        result.Text = std::u16string(part);
    }
    return result;
}

// The speaker must already be in lower case, as ParsePreamble leaves it, since only the table's
// names are lowered here. The search runs from the highest positive type down to the negative
// ones, so with duplicate names the higher number wins; 0 means not found.
int32_t FindSpeakerType(std::string_view speaker) {
    if (speaker.empty())
        return 0;
    const int32_t top = std::min(UnitTypeCount, UnitTypeMax);
    const int32_t bottom = -std::min(MapNpcUnitCount, UnitTypeMax);
    for (int32_t t = top; t >= bottom; --t) {
        if (t == 0)
            continue;
        if (LowerCaseText(UnitTypes[t].Name.Str()) == speaker)
            return t;
    }
    return 0;
}

// A speaker who names a unit type wins over a picture file of the same name. Passing the file
// check in as a function keeps this rule independent of the disk; with nullptr no file portrait is
// chosen.
TEncounterLook EventEncounterLook(const TPreamble& preamble, bool (*exists)(std::string_view artPath)) {
    TEncounterLook look;
    look.UnitType = FindSpeakerType(preamble.Speaker);
    if (look.UnitType != 0) {
        look.Portrait = PortraitOfType;
        look.CaptionKey = "sTalk";
        return look;
    }
    const std::string& name = preamble.Speaker;
    // The speaker comes from event text and is about to become part of a path, so it must pass the
    // file name check and hold no wildcards.
    const bool safe = !name.empty() && IsSafeFileName(name) && name.find_first_of("*?") == std::string::npos;
    if (safe && exists != nullptr && exists("Building\\" + name)) {
        look.Portrait = PortraitOfFile;
        look.File = "Building\\" + name;
    }
    // Without a unit type, an empty speaker or one containing "beer" gives "sListen", and any
    // other name gives "sEvent", whether or not its picture exists.
    look.CaptionKey = !name.empty() && name.find("beer") == std::string::npos ? "sEvent" : "sListen";
    return look;
}

int32_t EncounterScroll(int32_t entries, float position) {
    // The bar position scales the part of the list that does not fit. If the rows are 100 pixels
    // taller than the view, position 0.5 scrolls by 50. A list shorter than the view gives a
    // negative value, which is raised to 0.
    const float scroll = static_cast<float>(entries * EncounterStep - EncounterView) * position;
    return std::max(0, static_cast<int32_t>(std::lround(scroll)));
}

// ---- Widgets ----

void CreateEncounterWidgets(TGUI_GraphicWindow& window) {
    DestroyEncounterWidgets();
    Enc = std::make_unique<TEncounterWidgets>();
    Enc->Window = &window;
    Enc->Frame = SharedPicture("Building\\slot_talk.DDS");
    Enc->Beer = SharedPicture("Building\\Beer.DDS");
    // The bar belongs to the window and may be absent; the list then stays at position 0.
    Enc->Bar = dynamic_cast<TGUI_ScrollBar*>(window.FindObject("sb_eBar"));
    if (Enc->Bar != nullptr) {
        Enc->Bar->OnHoldHover = ScrollEncounterList;
        Enc->Bar->OnClick = ScrollEncounterList;
    }
}

void DestroyEncounterWidgets() {
    if (Enc != nullptr) {
        for (TEncounterEntry& e : Enc->Entries) {
            // The widgets must leave the window before Enc is reset, because the reset frees them
            // and the window would be left with dangling pointers.
            if (Enc->Window != nullptr)
                for (TGUI_Object* o :
                     {static_cast<TGUI_Object*>(e.Button.get()), static_cast<TGUI_Object*>(e.Caption.get()),
                      static_cast<TGUI_Object*>(e.Preamble.get())})
                    Enc->Window->RemoveObject(o);
            if (e.PortraitSprite >= 0)
                PartyDeleteSprite(e.PortraitSprite);
            if (e.NameSprite >= 0)
                GuiSpriteDelete(RenderOf(), e.NameSprite);
        }
    }
    Enc.reset();
    LastEncounter = 0;
}

void BuildEncounterList() {
    if (Enc == nullptr || BuildingWindow == nullptr)
        return;
    // A hidden list is opened only while the window is active, covered or making its opening move.
    // In other states just the gold labels are placed and the old entries stay as they are.
    if (BuildingWindow->GetValue("Enc.vis") == 0) {
        const int32_t state = BuildingWindow->State;
        if (state != GUI_STATE_ACTIVE && state != GUI_STATE_COVERED && state != BuildingOpeningMove) {
            PlaceGoldLabels();
            return;
        }
        BuildingWindow->SetVariableInt("Enc.vis", 1, true);
        ArrangeBuildingWindow();
    }
    // The rectangle is read after any rearranging above and kept for scrolling and drawing.
    Enc->ListX = Value("_Enc_List.X");
    Enc->ListY = Value("_Enc_List.Y");
    Enc->ListWidth = Value("_Enc_List.Width");
    Enc->ListHeight = Value("_Enc_List.Height");
    // All pooled entries are cleared and hidden first, so that a shorter list does not leave rows
    // of the previous one on show.
    for (TEncounterEntry& e : Enc->Entries) {
        e.View = TEncounterView();
        ShowEntry(e, false);
        e.Preamble->Clear();
    }
    const int32_t events = static_cast<int32_t>(TriggeredEvents.size());
    for (int32_t i = 0; i < events; ++i)
        FillEventEncounter(i);
    for (int32_t j = 0; j < static_cast<int32_t>(BuildingArmiesHere.size()); ++j)
        FillArmyEncounter(j);
    // Must be set before the scroll call, which works out its range from this count.
    Enc->Shown = events + static_cast<int32_t>(BuildingArmiesHere.size());
    ScrollEncounterList(nullptr);
    PlaceGoldLabels();
}

void FillEventEncounter(int32_t index) {
    if (Enc == nullptr || index < 0 || static_cast<size_t>(index) >= TriggeredEvents.size())
        return;
    TEncounterEntry& e = EntryAt(index);
    const int32_t event = TriggeredEvents[static_cast<size_t>(index)];
    e.View.Event = event;
    e.View.Army = 0;
    std::u16string title, text;
    // An event number outside the table leaves title and text empty, which ends as a nameless row
    // with the beer picture and the "sListen" caption.
    if (event >= 0 && static_cast<size_t>(event) < StoryEventTexts.size()) {
        title = StoryEventTexts[static_cast<size_t>(event)].Title;
        text = StoryEventTexts[static_cast<size_t>(event)].Text;
    }
    SetName(e, Markup(StripComment(title)));
    const TPreamble preamble = ParsePreamble(text);
    const TEncounterLook look = EventEncounterLook(preamble, ArtExists);
    e.View.Portrait = look.Portrait;
    switch (look.Portrait) {
    case PortraitOfType:
        ShowPortrait(e, TypePortrait(look.UnitType), 89, 110);
        break;
    case PortraitOfFile:
        e.View.PortraitFile = look.File;
        ShowPortrait(e, SharedPicture(look.File), 89, 110);
        break;
    default:
        e.View.PortraitFile = "Building\\Beer";
        ShowPortrait(e, Enc->Beer, 89, 110);
        break;
    }
    SetPreamble(e, preamble.Text);
    SetCaption(e, look.CaptionKey, index);
    ShowEntry(e, true);
}

void FillArmyEncounter(int32_t armyPosition) {
    if (Enc == nullptr || armyPosition < 0 || static_cast<size_t>(armyPosition) >= BuildingArmiesHere.size())
        return;
    // Armies follow the events: with 3 events, the army at position 0 takes entry 3.
    const int32_t index = static_cast<int32_t>(TriggeredEvents.size()) + armyPosition;
    TEncounterEntry& e = EntryAt(index);
    const TArmyInBuilding& item = BuildingArmiesHere[static_cast<size_t>(armyPosition)];
    e.View.Event = item.Event;
    e.View.Army = item.Army;
    // Army texts are numbered from 1, while the MapArmies checks below also accept 0, so the two
    // ranges are tested separately.
    const bool hasTexts = item.Army >= 1 && item.Army <= MapArmyTexts.Count;
    SetName(e, hasTexts ? StripComment(MapArmyTexts[item.Army].Title) : std::u16string());
    int32_t type = 0;
    if (item.Army >= 0 && static_cast<size_t>(item.Army) < MapArmies.size())
        type = ArmyUnit(item.Army, 1).Index;
    if (type != 0 && TypePortrait(type) >= 0) {
        e.View.Portrait = PortraitOfType;
        ShowPortrait(e, TypePortrait(type), 89, 106);
        SetCaption(e, "sTalk", index);
    } else {
        e.View.Portrait = PortraitBeer;
        e.View.PortraitFile = "Building\\Beer";
        ShowPortrait(e, Enc->Beer, 89, 106);
        SetCaption(e, "sListen", index);
    }
    const std::u16string second = hasTexts ? MapArmyTexts[item.Army].Text : std::u16string();
    // The army's own text fills the gap in "sTalkWith"; if it is empty, "sTalkWithLeader" is used
    // with the army's log name instead.
    std::u16string text = PartyText(second.empty() ? "sTalkWithLeader" : "sTalkWith");
    std::u16string with = second;
    if (second.empty() && item.Army >= 0 && static_cast<size_t>(item.Army) < MapArmies.size()) {
        const std::string label = GetArmyLogName(item.Army);
        with.assign(label.begin(), label.end());
    }
    // "<MetArmy>" is replaced whatever its letter case.
    for (size_t at = 0; at + 9 <= text.size();) {
        bool match = true;
        // The 9 in the loop condition is the length of this key and keeps text[at + k] in range,
        // so the two must change together.
        constexpr std::u16string_view key = u"<metarmy>";
        for (size_t k = 0; k < key.size() && match; ++k) {
            char16_t c = text[at + k];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            match = c == key[k];
        }
        if (match) {
            text.replace(at, key.size(), with);
            // Continues after the inserted name. In "Talk with <MetArmy>" the match is at 10, and
            // a name of 5 letters moves on to 15. Without this step, a name containing the tag
            // would be replaced again without end.
            at += with.size();
        } else {
            ++at;
        }
    }
    SetPreamble(e, text);
    ShowEntry(e, true);
}

void StartEncounter(TGUI_Object* button) {
    if (Enc == nullptr || button == nullptr || button->Tag < 0 ||
        static_cast<size_t>(button->Tag) >= Enc->Entries.size())
        return;
    const TEncounterView& v = Enc->Entries[static_cast<size_t>(button->Tag)].View;
    if (!v.Shown)
        return;
    // The story event code is given the negated event number. All of this context is set before
    // StartStoryEvent, and the entry is not read again after that call.
    CurrentEvent = -v.Event;
    LastEncounter = -v.Event;
    ReplyPending = false;
    ContactArmy = v.Army;
    StartStoryEvent();
    if (BuildingWindow != nullptr) {
        // Clearing "Enc.vis" also means that the next BuildEncounterList has to pass its window
        // state check before the list opens again.
        for (const char* name : {"Enc.vis", "Hire.vis", "Hire.count", "Trade.vis", "Actions.vis"})
            BuildingWindow->SetVariableInt(name, 0, true);
        ArrangeBuildingWindow();
    }
}

// Serves both as the bar's handler and as the layout step of a build, so the sender is ignored and
// may be nullptr. Hidden entries are placed as well.
void ScrollEncounterList(TGUI_Object*) {
    if (Enc == nullptr)
        return;
    const float position = Enc->Bar != nullptr ? Enc->Bar->Position : 0.0f;
    const int32_t scroll = EncounterScroll(Enc->Shown, position);
    for (size_t i = 0; i < Enc->Entries.size(); ++i) {
        TEncounterEntry& e = Enc->Entries[i];
        e.View.Offset = static_cast<int32_t>(i) * EncounterStep - scroll;
        e.Button->X = Enc->ListX;
        e.Button->Y = Enc->ListY + e.View.Offset + 115;
        e.Caption->X = e.Button->X + 47;
        e.Caption->Y = e.Button->Y + 4;
        e.Preamble->X = Enc->ListX + 100;
        e.Preamble->Y = Enc->ListY + e.View.Offset + 28;
    }
}

void DrawEncounterList() {
    if (Enc == nullptr || Enc->Window == nullptr || Enc->Window->State != GUI_STATE_ACTIVE)
        return;
    TGUI_GraphicWindow& w = *Enc->Window;
    // Every push needs the pop at the end, so the early return stands before it.
    GuiPushClip(w.Render, w.Scene, Enc->ListX, Enc->ListY, Enc->ListX + Enc->ListWidth + 5,
                Enc->ListY + Enc->ListHeight);
    for (TEncounterEntry& e : Enc->Entries) {
        if (!e.View.Shown)
            continue;
        const int32_t y = Enc->ListY + e.View.Offset;
        PartyDraw(&w, Enc->Frame, Enc->ListX, y, -1);
        e.Button->Draw(w.Scene);
        e.Caption->Draw(w.Scene);
        e.Preamble->Draw(w.Scene);
        // Centres the name on x = 238 within the row: a name 100 wide starts at 188.
        PartyDraw(&w, e.NameSprite, Enc->ListX + 238 - e.NameWidth / 2, y + 5, -1);
        // An army leader's portrait is 106 high and starts at 9, an event's is 110 high and starts
        // at 5; both end at 115, where the button begins.
        if (e.View.Portrait == PortraitOfType && e.View.Army != 0)
            PartyDraw(&w, e.PortraitSprite, Enc->ListX + 3, y + 9, -1);
        else
            PartyDraw(&w, e.PortraitSprite, Enc->ListX + 4, y + 5, -1);
    }
    GuiPopClip(w.Render, w.Scene);
}

// Hides the rows but keeps the widgets and their data for the next build.
void HideEncounterList() {
    if (Enc == nullptr)
        return;
    for (TEncounterEntry& e : Enc->Entries)
        ShowEntry(e, false);
    Enc->Shown = 0;
}

int32_t EncounterCount() {
    return Enc != nullptr ? Enc->Shown : 0;
}

int32_t EncounterEventAt(int32_t index) {
    if (Enc == nullptr || index < 0 || index >= Enc->Shown ||
        static_cast<size_t>(index) >= Enc->Entries.size())
        return 0;
    return Enc->Entries[static_cast<size_t>(index)].View.Event;
}

int32_t LastStartedEncounter() {
    return LastEncounter;
}

void ClearLastStartedEncounter() {
    LastEncounter = 0;
}

const TEncounterView* EncounterEntry(int32_t index) {
    if (Enc == nullptr || index < 0 || static_cast<size_t>(index) >= Enc->Entries.size())
        return nullptr;
    return &Enc->Entries[static_cast<size_t>(index)].View;
}
