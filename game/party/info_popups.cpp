// The info pop-ups.
#include "game/party/info_popups.h"

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/text.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/content_module.h"
#include "game/core/unit_types.h"
#include "game/mapview/battle_window_common.h"
#include "game/party/inventory.h"
#include "game/party/party_rules.h"
#include "game/party/party_widgets.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/screen_utils.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <algorithm>
#include <cstdlib>

// Builds, fills and runs three info pop-ups: for a personage, a building and an army. Each has a
// Create function that makes its window and parts once, a Show function that fills them and then
// requests the open state, and a window handler that draws every active frame. A pop-up closes
// itself when the pointer leaves it or the right button is released. The three global pointers
// hold the state shared by these steps; Show and the handlers do nothing while their pointer is
// null, so Create must come first. ResetInfoPopups frees everything.
TPersonageInfoPopup* PersonageInfoPopup = nullptr;
TBuildingInfoPopup* BuildingInfoPopup = nullptr;
TArmyInfoPopup* ArmyInfoPopup = nullptr;

TPersonageInfoPopup::TPersonageInfoPopup() = default;
TPersonageInfoPopup::~TPersonageInfoPopup() = default;
TBuildingInfoPopup::TBuildingInfoPopup() = default;
TBuildingInfoPopup::~TBuildingInfoPopup() = default;
TArmyInfoPopup::TArmyInfoPopup() = default;
TArmyInfoPopup::~TArmyInfoPopup() = default;

namespace {

constexpr uint32_t Black = 0xFF000000u;
constexpr uint32_t DarkGreen = 0xFF007F00u;
constexpr uint32_t Red = 0xFFFF1414u;
constexpr uint32_t Violet = 0xFF7F3FF0u;
constexpr uint32_t Blue = 0xFF3F5FFFu;

int32_t TitleFont() {
    return UIFonts[31];
}
int32_t CaptionFont() {
    return UIFonts[27];
}
int32_t RelationFont() {
    return UIFonts[26];
}
int32_t DescriptionFont() {
    return UIFonts[25];
}

// The slots of the personage pop-up: position, kind and equipment place.
struct TPopupSlot {
    int32_t X, Y;
    TItemSlotKind Kind;
    int32_t Place;
};
// Entry 0 is a filler, because the slots are counted from 1. Place is also counted from 1: entry 1
// shows place 5, which is Item[4] of the personage. Entry 11 has place 0, so it stays empty and is
// not shown.
constexpr TPopupSlot PopupSlots[15] = {
    {0, 0, skBaggage, 0},           {46, 482, skTinyPicture, 5},    {87, 482, skTinyPicture, 6},
    {46, 622, skTinyPicture, 7},    {87, 622, skTinyPicture, 8},    {129, 603, skSmallPicture, 2},
    {129, 479, skSmallPicture, 1},  {26, 541, skSmallPicture, 3},   {108, 541, skSmallPicture, 4},
    {196, 496, skTinyPicture, 9},   {196, 608, skTinyPicture, 10},  {1, 1, skTinyPicture, 0},
    {243, 541, skSmallPicture, 12}, {243, 479, skSmallPicture, 13}, {243, 603, skSmallPicture, 14}};

struct TServiceDef {
    const char* Picture;
    int32_t X, Y;
    const char* Hint;
};
// The order is shared with the services array in ShowBuildingInfo and with ServiceIconEnter, which
// treats index 3 as the income icon. X and Y are offsets from the window's corner.
constexpr TServiceDef ServiceDefs[4] = {{"Info\\info_icons_03", 160, 245, "BuildingCure"},
                                        {"Info\\info_icons_02", 220, 245, "BuildingHiring"},
                                        {"Info\\info_icons_01", 280, 245, "BuildingTrade"},
                                        {"Info\\info_icons_05", 340, 245, "BuildingIncome"}};

T3D_Render* Render() {
    return MainRender;
}

// The caller gets a plain pointer; the window lives until ResetInfoPopups deletes it.
TGUI_GraphicWindow* NewWindow(const char* name, TGUI_WindowHandler handler, void* data) {
    auto* window = new TGUI_GraphicWindow(Render(), name);
    window->Handler = handler;
    window->Data = data;
    return window;
}

// Gives 0 by 0 for a negative sprite or one whose size can't be read, so callers can do their
// layout sums without checking. Fractions are cut off.
void SizeOf(int32_t sprite, int32_t& width, int32_t& height) {
    float w = 0, h = 0;
    if (sprite >= 0 && PartySpriteSize(sprite, w, h)) {
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
    } else {
        width = height = 0;
    }
}

// The region is as large as the window and is not drawn by itself. It gives PointerOnWindow a
// child that covers the whole picture, not just the labels and icons.
std::unique_ptr<TGUI_Object> NewRegion(TGUI_GraphicWindow& window, int32_t width, int32_t height) {
    auto region = std::make_unique<TGUI_Object>(Render());
    region->AutoDraw = false;
    region->Width = width;
    region->Height = height;
    window.AddObject(region.get(), "obj_Region", 0);
    return region;
}

// The returned pointer owns the label while the window keeps a plain pointer to it, so the pop-up
// must hold the label as long as the window exists. NewRegion and NewDescription work the same
// way.
std::unique_ptr<TGUI_Label> NewLabel(TGUI_GraphicWindow& window, int32_t x, int32_t y, int32_t font,
                                     uint32_t color, const char* name) {
    auto label = std::make_unique<TGUI_Label>(Render());
    label->X = x;
    label->Y = y;
    label->Align = TTextAlign::Centre;
    label->SetBlending(TTextBlending::Normal); // dark text on the light pictures
    label->SetFont(font);
    label->SetColor(color);
    window.AddObject(label.get(), name, 0);
    return label;
}

std::unique_ptr<TGUI_StringList> NewDescription(TGUI_GraphicWindow& window, int32_t height) {
    auto list = std::make_unique<TGUI_StringList>(Render(), 30);
    list->X = 50;
    list->Y = 114;
    // Leaves 50 on both sides; the clamp keeps the width from going negative when the background
    // has no size.
    list->Width = std::max(0, window.Width - 100);
    list->SetHeight(height);
    window.AddObject(list.get(), "sl_Description", 0);
    return list;
}

void AddConsole(TGUI_GraphicWindow& window) {
    AddConsoleLine(window);
}

// The window takes the caller's scene, moves to the placed corner and is opened.
void OpenPopup(TGUI_GraphicWindow& window, std::string_view scene, int32_t x, int32_t y) {
    // A scene name that isn't found leaves the window on the scene it already had.
    if (window.Render != nullptr)
        if (const T3D_Scene* found = window.Render->Scene_Find(scene))
            window.Scene = found->Index;
    int32_t left = 0, top = 0;
    // Placement reads the window's current size, so a caller that changes the height must do so
    // before calling OpenPopup.
    PlaceInfoPopup(x, y, window.Width, window.Height, left, top);
    window.MoveTo(left, top);
}

// Kept apart from OpenPopup so that the Show functions can fill the parts after the window is
// placed and ask for the open state as their last step.
void RequestOpen(TGUI_GraphicWindow& window) {
    TGUI_Window::RequestState(&window, GUI_STATE_OPEN);
    LogWindowEvent(window.Name, GUI_STATE_OPEN);
}

void SetDescription(TGUI_StringList& list, const std::u16string& text, int32_t band) {
    list.Clear();
    list.AddText(text, DescriptionFont(), DescriptionFont(), TTextAlign::Centre, Black, -1000);
    list.SetLineSpacing(-1, 0.85f);
    // Centres the text vertically in the band by splitting the spare height: content of 90 in a
    // band of 130 gives a margin of 20. Text taller than the band starts at the top with margin 0.
    // The line spacing is set first so that it counts in the measured height.
    list.VMargin = std::max(0, (band - list.ContentHeight()) / 2);
}

// Tests the visible children, not the window's own rectangle, so the region has to match the
// window's size.
bool PointerOnWindow(const TGUI_Window& window) {
    for (const TGUI_Object* child : window.Children)
        if (child != nullptr && child->Visible && TGUI_Object::HitTest(child))
            return true;
    return false;
}

bool RightButtonReleased() {
    return KeyStates[KeyIndexRightButton].Released != 0;
}

// The scene is rendered last, after the hints and the debug overlay have been handled for this
// frame.
void FinishFrame(TGUI_Window& window) {
    RefreshHints();
    DrawDebugOverlay();
    if (MainRender != nullptr)
        if (T3D_Scene* scene = MainRender->Scene_Get(window.Scene))
            scene->Render(true);
}

void OpenSoundAndCursor() {
    CursorKind = TCursorKind::Normal;
    PartyPlaySound(SndWindowMAppear);
}

void CloseSoundAndClock() {
    PartyPlaySound(SndWindowMDisappear);
    // The map clock's reference restarts: none while the map is paused.
    MapClockStart = MapPaused ? 0 : GetTimeMs(true);
}

// Building numbers start at 1. The number must fit the building count, the definitions and the
// states alike, because the callers go on to index these tables unchecked.
bool ValidBuilding(int32_t b) {
    return b >= 1 && b <= BuildingCount && b <= MapBuildings.Count &&
           static_cast<size_t>(b) < BuildingStates.size();
}

// Index 0 passes. A garrison is an army too, at MapArmyCount plus the building's number, so both
// army tables must reach that far.
bool ValidArmyIndex(int32_t a) {
    return a >= 0 && static_cast<size_t>(a) < MapArmies.size() && static_cast<size_t>(a) < ArmyUnits.size();
}

// The texts have a count of their own; a building without one gets an empty name.
std::u16string BuildingName(int32_t b) {
    return b >= 1 && b <= MapBuildingTexts.Count ? StripComment(MapBuildingTexts[b].Title) : std::u16string();
}

// Coats count from 1; 0 or a number past the table gives -1, which stands for no picture.
int32_t CoatPicture(int32_t index) {
    if (index < 1 || static_cast<size_t>(index) >= CoatIcons.size())
        return -1;
    return CoatIcons[static_cast<size_t>(index)].Large;
}

bool ShowsCoat(uint8_t kind) {
    return kind != bkRuin && kind != bkCementry && kind != bkAltar && kind != bkCave;
}

// The building's definition allows a garrison (the owner keeps one), pays no servage and is not marked
// as having none.
bool HasGarrisonPart(const TMapBuilding& d) {
    return d.ServiceFlags[ServiceOwnerPaysGarrison] != 0 && d.ServiceFlags[ServiceTax] == 0 &&
           d.GarrisonInactive == 0;
}

void ServiceIconEnter(TGUI_Object* sender) {
    if (sender == nullptr || !BuildingInfoPopup)
        return;
    for (TServiceIcon& service : BuildingInfoPopup->Services) {
        if (service.Icon.get() != sender)
            continue;
        // Works on a copy, because the stored hint still holds the markers that the next hover has
        // to fill in again.
        std::u16string text = service.Hint;
        if (&service == &BuildingInfoPopup->Services[3]) {
            const int32_t b = BuildingInfoPopup->Building;
            // An InfluenceSource of 0 means there is no overlord; the empty name then makes
            // IncomeHintText cut off the overlord part.
            const int32_t overlord = ValidBuilding(b) ? BuildingState(b).InfluenceSource : 0;
            text = IncomeHintText(text, BuildingInfoPopup->IncomeValue,
                                  overlord != 0 ? BuildingName(overlord) : std::u16string());
        }
        THint& hint = SharedHint();
        SetHintOwner(hint, 4, 2, nullptr, 1, sender);
        ClearHint(hint, 1, 0);
        AddHintLine(hint);
        if (TGUI_StringList* list = HintLineText(hint))
            AddHintText(*list, text, HintFont());
        ShowHint(hint, 0);
        return;
    }
}

// The icons get no position at creation. It is set here from the window's corner, so this must run
// after the window has been moved to its final place.
void PlaceServiceIcons(TBuildingInfoPopup& popup) {
    for (size_t i = 0; i < popup.Services.size(); ++i)
        if (popup.Services[i].Icon) {
            popup.Services[i].Icon->X = popup.Window->X + ServiceDefs[i].X;
            popup.Services[i].Icon->Y = popup.Window->Y + ServiceDefs[i].Y;
        }
}

} // namespace

void PlaceInfoPopup(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& left, int32_t& top) {
    // Centres the window on the point, then clamps it. With a GUI width of 1024 and a window width
    // of 400, x = 900 gives 700, pulled back to 624, while x = 100 gives -100, raised to 0.
    left = x - width / 2;
    top = y - height / 2;
    left = std::max(left, 0);
    top = std::max(top, 0);
    // The far edge is applied last and so wins: a window wider than the screen gets a negative
    // left, for example 1024 - 1100 = -76.
    left = std::min(left, GuiWidth - width);
    top = std::min(top, GuiHeight - height);
}

std::u16string IncomeHintText(std::u16string_view text, int32_t income, std::u16string_view overlordName) {
    // "[#]" becomes the income, and "<>" marks where the overlord part begins. "Pays [#]<> to"
    // with 40 and "Keep" gives "Pays 40 to Keep"; without an overlord everything from the marker
    // on is cut, leaving "Pays 40". A text without the marker gets no overlord name.
    std::u16string out = ReplaceTextAll(text, u"[#]", NarrowToWide(std::to_string(income)));
    const size_t marker = out.find(u"<>");
    if (marker == std::u16string::npos)
        return out;
    if (!overlordName.empty()) {
        out.erase(marker, 2);
        out += u" ";
        out += overlordName;
    } else {
        out.erase(marker);
    }
    return out;
}

// Ownership is tested first, so the relation doesn't matter for the player's own building.
// Otherwise the sign decides, and exactly 0 is neutral.
void BuildingRelationship(bool own, int32_t relation, std::string& key, uint32_t& color) {
    if (own) {
        key = "InfoRelationship_Own";
        color = DarkGreen;
    } else if (relation < 0) {
        key = "InfoRelationship_Hostile";
        color = Red;
    } else if (relation == 0) {
        key = "InfoRelationship_Neutral";
        color = Violet;
    } else {
        key = "InfoRelationship_Friendly";
        color = Blue;
    }
}

// Armies have no neutral case here, unlike buildings: a relation of 0 counts as friendly.
void ArmyRelationship(int32_t relation, std::string& key, uint32_t& color) {
    if (relation < 0) {
        key = "InfoRelationship_Hostile";
        color = Red;
    } else {
        key = "InfoRelationship_Friendly";
        color = Blue;
    }
}

// ---- Creation ----

void CreatePersonageInfoWindow() {
    // A second call changes nothing, so the existing window and its parts stay valid.
    if (PersonageInfoPopup != nullptr)
        return;
    PersonageInfoPopup = new TPersonageInfoPopup();
    TPersonageInfoPopup& p = *PersonageInfoPopup;
    p.Background = PartyPicture("Info\\window_info.DDS");
    p.HorseBackground = PartyPicture("Info\\window_info_horse.DDS");
    p.Window = NewWindow(WindowNames::PersonageInfo, PersonageInfoProc, &p);
    TGUI_GraphicWindow& window = *p.Window;
    // The window takes its size from the background picture, so this must come before the region
    // is made.
    SizeOf(p.Background, window.Width, window.Height);
    p.Region = NewRegion(window, window.Width, window.Height);
    p.Portrait = std::make_unique<TGUI_Object>(Render());
    p.Portrait->X = 6;
    p.Portrait->Y = 7;
    p.Portrait->Visible = false;
    window.AddObject(p.Portrait.get(), "obj_Portrait", 0);
    p.Info = std::make_unique<TPersInfoPanel>();
    CreatePersInfoPanel(*p.Info, &window);
    p.Signs = std::make_unique<TSignsPanel>();
    CreateSignsPanel(*p.Signs, &window);
    // Slots[0] stays null; every loop over the slots has to start at 1.
    for (int32_t i = 1; i <= 14; ++i) {
        p.Slots[static_cast<size_t>(i)] = std::make_unique<TItemSlot>();
        const TPopupSlot& def = PopupSlots[i];
        CreateItemSlot(*p.Slots[static_cast<size_t>(i)], &window, nullptr, def.X, def.Y, def.Kind);
    }
    AddConsole(window);
}

namespace {

// The frame the building's and the army's pop-ups share: the upper and lower backgrounds, the window sized
// to them, the army panel laid out under the description and the title.
template <class Popup>
void BuildArmyPopupFrame(Popup& p, const char* name, TGUI_WindowHandler handler, TArmyPanel& panel) {
    // The panel is passed in separately because the two pop-up types keep it under different
    // names, Garrison and Panel.
    p.UpperBackground = PartyPicture("Info\\window_info_army_01.DDS");
    p.LowerBackground = PartyPicture("Info\\window_info_army_02.DDS");
    p.Window = NewWindow(name, handler, &p);
    TGUI_GraphicWindow& window = *p.Window;
    int32_t upperHeight = 0, lowerWidth = 0, lowerHeight = 0;
    SizeOf(p.UpperBackground, window.Width, upperHeight);
    SizeOf(p.LowerBackground, lowerWidth, lowerHeight);
    // This is the full height with both halves; ShowBuildingInfo cuts it to the upper half for a
    // building without a garrison part.
    window.Height = upperHeight + lowerHeight;
    CreateArmyPanel(panel, &window, ArmyPanelInfo);
    LayoutArmyPanel(panel, 50, 582, 1, -100, 40);
    p.Title = NewLabel(window, window.Width / 2, 6, TitleFont(), Black, "l_Title");
    p.Title->MaxWidth = 280;
}

} // namespace

void CreateBuildingInfoWindow() {
    if (BuildingInfoPopup != nullptr)
        return;
    BuildingInfoPopup = new TBuildingInfoPopup();
    TBuildingInfoPopup& p = *BuildingInfoPopup;
    BuildArmyPopupFrame(p, WindowNames::BuildingInfo, BuildingInfoProc, p.Garrison);
    TGUI_GraphicWindow& window = *p.Window;
    const int32_t titleX = window.Width / 2;
    p.Description = NewDescription(window, 150);
    p.Region = NewRegion(window, window.Width, window.Height);
    // The color 0 is a placeholder: ShowBuildingInfo sets both text and color from the relation
    // before it requests the open state.
    p.Relationship = NewLabel(window, titleX, 30, RelationFont(), 0, "l_Relationship");
    p.GarrisonCaption = NewLabel(window, titleX, 326, CaptionFont(), Black, "l_Garrison");
    p.GarrisonCaption->SetText(PartyText("Build_Garrison"));
    p.Income = NewLabel(window, titleX - 80, 76, CaptionFont(), Black, "l_Income");
    p.Access = NewLabel(window, titleX + 85, 76, CaptionFont(), Black, "l_Access");
    p.GoldIcon = PartyPicture("Common\\info_gold.DDS");
    p.CastleIcon = PartyPicture("Info\\info_castle.DDS");
    for (size_t i = 0; i < p.Services.size(); ++i) {
        TServiceIcon& service = p.Services[i];
        service.Icon = std::make_unique<TGUI_Object>(Render());
        service.Icon->Width = 43;
        service.Icon->Height = 43;
        service.Icon->Sprite = PartyPicture(ServiceDefs[i].Picture);
        // Icons start off, and ShowBuildingInfo switches on those whose service the building
        // offers at that moment.
        service.Icon->Enabled = false;
        service.Icon->Visible = false;
        service.Icon->OnEnter = ServiceIconEnter;
        // The text is stored raw; the income icon's markers are filled in on hover, when the
        // building and its income are known.
        service.Hint = InterfaceText("Hints", ServiceDefs[i].Hint);
        window.AddObject(service.Icon.get(), "obj_Service", 0);
    }
    AddConsole(window);
}

void CreateArmyInfoWindow() {
    if (ArmyInfoPopup != nullptr)
        return;
    ArmyInfoPopup = new TArmyInfoPopup();
    TArmyInfoPopup& p = *ArmyInfoPopup;
    BuildArmyPopupFrame(p, WindowNames::ArmyInfo, ArmyInfoProc, p.Panel);
    TGUI_GraphicWindow& window = *p.Window;
    const int32_t titleX = window.Width / 2;
    p.Relationship = NewLabel(window, titleX, 30, RelationFont(), 0, "l_Relationship");
    p.Description = NewDescription(window, 170);
    p.Region = NewRegion(window, window.Width, window.Height);
    p.ArmyCaption = NewLabel(window, titleX, 326, CaptionFont(), Black, "l_Army");
    p.ArmyCaption->SetText(PartyText("InfoArmy"));
    AddConsole(window);
}

// ---- Showing ----

void ShowPersonageInfo(std::string_view scene, int32_t x, int32_t y, const TPersonage& shown) {
    if (!PersonageInfoPopup)
        return;
    TPersonageInfoPopup& p = *PersonageInfoPopup;
    // The pop-up keeps its own copy, so it does not depend on the caller's personage staying alive
    // or unchanged while it is open.
    p.Shown = shown;
    const TPersonage& personage = p.Shown;
    TGUI_GraphicWindow& window = *p.Window;
    OpenPopup(window, scene, x, y);
    // Read after OpenPopup has placed the window, because the panels below are given positions on
    // the screen, not offsets inside the window.
    const int32_t left = window.X, top = window.Y;
    FillPersInfoPanel(*p.Info, personage);
    int32_t portrait = -1;
    // The portrait comes from the unit type with the same index, not from the personage itself;
    // without such a type it stays -1.
    if (const TPersonage* type = UnitTypes.Find(personage.Index))
        portrait = type->Portrait[0];
    p.Portrait->Sprite = portrait;
    ShowPersInfoPanel(*p.Info, left + 200, top - 7, false);
    SetSignsDefaultPos(*p.Signs, left + 450, top + 250);
    FillSignsPanel(*p.Signs, personage, 3, false);
    ShowSignsPanel(*p.Signs);
    for (int32_t i = 1; i <= 14; ++i) {
        TItemSlot& slot = *p.Slots[static_cast<size_t>(i)];
        // Emptied first because the slots are reused: an item of the previously shown personage
        // would otherwise remain in a place this one has empty.
        SetSlotItem(slot, 0);
        const int32_t place = PopupSlots[i].Place;
        if (place >= 1 && place <= 14 && personage.Item[place - 1] > 0)
            SetSlotItem(slot, personage.Item[place - 1]);
    }
    for (int32_t i = 1; i <= 14; ++i)
        if (i != 11)
            ShowItemSlot(*p.Slots[static_cast<size_t>(i)], 0, 0);
    p.Portrait->Visible = true;
    RequestOpen(window);
}

int32_t FindBuildingDefenders(int32_t building) {
    // Either sign is accepted, since ShowBuildingInfo passes the building as a negative number.
    const int32_t b = std::abs(building);
    const int32_t garrison = MapArmyCount + b;
    if (!ValidBuilding(b) || !ValidArmyIndex(garrison))
        return -1;
    // A garrison with at least one filled formation cell is the answer at once, before any
    // visiting army is looked at.
    for (int32_t cell : MapArmy(garrison).Formation)
        if (cell != 0)
            return garrison;
    // With an empty garrison, the first active army in the building that is hostile to the player
    // is chosen. If none is hostile, the last one found is taken, and with no army at all the
    // empty garrison. Friendly army 3 and hostile army 5 give 5; friendly armies 3 and 7 give 7.
    int32_t found = -1;
    for (int32_t a = 1; static_cast<size_t>(a) < MapArmies.size(); ++a) {
        const TMapArmy& army = MapArmies[static_cast<size_t>(a)];
        if (army.Building != b || army.Active == 0)
            continue;
        if (GetRelation(PlayerArmyIndex, a, false) < 0)
            return a;
        found = a;
    }
    return found >= 0 ? found : garrison;
}

void ShowBuildingInfo(std::string_view scene, int32_t x, int32_t y, int32_t building) {
    if (!BuildingInfoPopup)
        return;
    // Buildings arrive as negative numbers: -4 means building 4. A positive number turns negative
    // here and is refused by the check below.
    const int32_t b = -building;
    if (!ValidBuilding(b))
        return;
    TBuildingInfoPopup& p = *BuildingInfoPopup;
    TGUI_GraphicWindow& window = *p.Window;
    p.Building = b;
    // The window goes back to its own corner so that the children keep their offsets.
    window.MoveTo(0, 0);
    const int32_t defenders = FindBuildingDefenders(building);
    // An army index of -1 leaves the panel without an army.
    SetArmyPanelArmy(p.Garrison, ValidArmyIndex(defenders) ? defenders : -1);
    p.Title->SetText(BuildingName(b));
    const TMapBuilding& d = MapBuildings[b];
    int32_t upperHeight = 0, width = 0, lowerHeight = 0;
    SizeOf(p.UpperBackground, width, upperHeight);
    SizeOf(p.LowerBackground, width, lowerHeight);
    // The garrison part is switched both ways on each call, since the same window serves all
    // buildings. The height has to be settled before OpenPopup, which centres and clamps the
    // window by it.
    if (HasGarrisonPart(d)) {
        p.Garrison.Enabled = 1;
        SetArmyPanelEnabled(p.Garrison, true);
        p.GarrisonCaption->Visible = true;
        p.GarrisonHidden = false;
        window.Height = upperHeight + lowerHeight;
    } else {
        p.Garrison.Enabled = 0;
        SetArmyPanelEnabled(p.Garrison, false);
        p.GarrisonCaption->Visible = false;
        p.GarrisonHidden = true;
        window.Height = upperHeight;
    }
    // The region follows the height, so that the pointer over the absent lower half counts as
    // outside and closes the pop-up.
    p.Region->Width = window.Width;
    p.Region->Height = window.Height;
    OpenPopup(window, scene, x, y);
    SetDescription(*p.Description, b <= MapBuildingTexts.Count ? MapBuildingTexts[b].Subtitle : u"", 130);

    const TBuildingState& state = BuildingState(b);
    // In the order of ServiceDefs: healing, hire, trade, income. The building's definition must
    // provide the first three and its current state must have them open; hire also needs at least
    // one slot from both counts. Income depends on the definition alone.
    const bool services[4] = {d.ServiceSettings[SettingHealing] != 0 && state.HealingOpen != 0,
                              d.ServiceFlags[ServiceHireSlots] != 0 && state.Byte280 != 0 &&
                                  CountActiveBuildingSlots(b, false) >= 1 &&
                                  CountHireSlots(b, PlayerArmyIndex) >= 1,
                              d.ServiceFlags[ServiceShop] != 0 && state.Byte281 != 0, d.Income != 0};
    for (size_t i = 0; i < p.Services.size(); ++i) {
        p.Services[i].Icon->Visible = services[i];
        p.Services[i].Icon->Enabled = services[i];
    }

    std::string key;
    uint32_t color = 0;
    // GetRelation takes a building as a negative number, hence -b next to the player's army index.
    BuildingRelationship(state.Owner == PlayerArmyIndex, GetRelation(PlayerArmyIndex, -b, false), key, color);
    p.Relationship->SetText(PartyText(key));
    p.Relationship->SetColor(color);

    // The label and the hint may differ: with EconomyPreRun set the label shows the stored gold,
    // while the income icon's hint still uses IncomeValue.
    p.IncomeValue = GetBuildingIncome(PlayerArmyIndex, b);
    const int32_t income = MapStoryHeader.EconomyPreRun != 0 ? state.StoredGold : p.IncomeValue;
    p.Income->SetText(NarrowToWide(std::to_string(income)));
    p.Access->SetText(NarrowToWide(std::to_string(GetBuildingAccess(PlayerArmyIndex, b))));
    RequestOpen(window);
}

void ShowArmyInfo(std::string_view scene, int32_t x, int32_t y, int32_t army) {
    if (!ArmyInfoPopup || !ValidArmyIndex(army))
        return;
    TArmyInfoPopup& p = *ArmyInfoPopup;
    TGUI_GraphicWindow& window = *p.Window;
    p.Army = army;
    OpenPopup(window, scene, x, y);
    // Done before the panel takes the army, so that the panel works from the checked formation.
    ValidateFormation(army);
    SetArmyPanelArmy(p.Panel, army);
    // An army without an entry in the texts gets an empty title and, below, an empty description.
    p.Title->SetText(army >= 1 && army <= MapArmyTexts.Count ? StripComment(MapArmyTexts[army].Title)
                                                             : std::u16string());
    SetDescription(*p.Description,
                   army >= 1 && army <= MapArmyTexts.Count ? MapArmyTexts[army].Subtitle : u"", 160);
    std::string key;
    uint32_t color = 0;
    ArmyRelationship(GetRelation(PlayerArmyIndex, army, false), key, color);
    p.Relationship->SetText(PartyText(key));
    p.Relationship->SetColor(color);
    RequestOpen(window);
}

// ---- Handlers ----

void PersonageInfoProc(int32_t code, TGUI_Window* w) {
    if (!PersonageInfoPopup || w == nullptr)
        return;
    TPersonageInfoPopup& p = *PersonageInfoPopup;
    // Only the active state is handled, so this pop-up, unlike the other two, plays no sound and
    // leaves the map clock alone on opening and closing.
    if (code != GUI_STATE_ACTIVE)
        return;
    // The order of drawing is the order of layers: background, horse picture, info panel, the
    // window's children, then the item slots on top.
    PartyDraw(w, p.Background, w->X, w->Y, -1);
    if (p.Info->HorseFlag)
        PartyDraw(w, p.HorseBackground, w->X + 472, w->Y + 237, -1);
    DrawPersInfoPanel(*p.Info);
    w->Draw();
    for (int32_t i = 1; i <= 14; ++i)
        DrawItemSlot(*p.Slots[static_cast<size_t>(i)]);
    FinishFrame(*w);
    // The pop-up lasts while the pointer stays on it and the right button isn't released.
    // Highlights and signs are put away here because both panels are reused for the next
    // personage.
    if (!PointerOnWindow(*w) || RightButtonReleased()) {
        ResetPersInfoHighlights(*p.Info);
        HideSignsPanel(*p.Signs);
        TGUI_Window::RequestState(w, GUI_STATE_CLOSE);
    }
}

void BuildingInfoProc(int32_t code, TGUI_Window* w) {
    if (!BuildingInfoPopup || w == nullptr)
        return;
    TBuildingInfoPopup& p = *BuildingInfoPopup;
    switch (code) {
    case GUI_STATE_OPEN:
        OpenSoundAndCursor();
        // By now ShowBuildingInfo has moved the window to its final corner, which the icon
        // positions are worked out from.
        PlaceServiceIcons(p);
        return;
    case GUI_STATE_CLOSE:
        CloseSoundAndClock();
        return;
    case GUI_STATE_ACTIVE:
        break;
    default:
        return;
    }
    PartyDraw(w, p.UpperBackground, w->X, w->Y, -1);
    // The gold and castle pictures are placed from the labels, so they follow when the labels
    // move.
    PartyDraw(w, p.GoldIcon, p.Income->X - 65, p.Income->Y - 2, -1);
    PartyDraw(w, p.CastleIcon, p.Access->X - 55, p.Access->Y - 2, -1);
    w->Draw();
    // The lower background is drawn after the window's children and before the army panel, which
    // has to lie on top of it.
    if (!p.GarrisonHidden)
        PartyDraw(w, p.LowerBackground, w->X, w->Y + 340, -1);
    UpdateArmyPanel(p.Garrison);
    // The number is checked again because the definition and the state are both indexed by it;
    // ruins, cemeteries, altars and caves show no coat.
    if (ValidBuilding(p.Building) && ShowsCoat(MapBuildings[p.Building].Kind))
        PartyDraw(w, CoatPicture(BuildingState(p.Building).Coat), w->X + 220, w->Y + 60, -1);
    FinishFrame(*w);
    if (!PointerOnWindow(*w) || RightButtonReleased())
        TGUI_Window::RequestState(w, GUI_STATE_CLOSE);
}

void ArmyInfoProc(int32_t code, TGUI_Window* w) {
    if (!ArmyInfoPopup || w == nullptr)
        return;
    TArmyInfoPopup& p = *ArmyInfoPopup;
    switch (code) {
    case GUI_STATE_OPEN:
        OpenSoundAndCursor();
        return;
    case GUI_STATE_CLOSE:
        CloseSoundAndClock();
        return;
    case GUI_STATE_ACTIVE:
        break;
    default:
        return;
    }
    PartyDraw(w, p.UpperBackground, w->X, w->Y, -1);
    w->Draw();
    // The lower half is drawn each frame here, since an army pop-up keeps both halves. It comes
    // before the panel so as not to cover it.
    PartyDraw(w, p.LowerBackground, w->X, w->Y + 340, -1);
    UpdateArmyPanel(p.Panel);
    if (ValidArmyIndex(p.Army))
        PartyDraw(w, CoatPicture(MapArmy(p.Army).Coat), w->X + 220, w->Y + 60, -1);
    FinishFrame(*w);
    if (!PointerOnWindow(*w) || RightButtonReleased())
        TGUI_Window::RequestState(w, GUI_STATE_CLOSE);
}

void ResetInfoPopups() {
    // The windows go first, while the pop-ups still own the labels, icons and panels that the
    // windows point to. Pop-ups that were not created give null, which delete accepts.
    for (TGUI_GraphicWindow* window : {PersonageInfoPopup ? PersonageInfoPopup->Window : nullptr,
                                       BuildingInfoPopup ? BuildingInfoPopup->Window : nullptr,
                                       ArmyInfoPopup ? ArmyInfoPopup->Window : nullptr})
        delete window;
    delete PersonageInfoPopup;
    delete BuildingInfoPopup;
    delete ArmyInfoPopup;
    // With the pointers null, late calls to Show or to a handler return at once, and the Create
    // functions can build the windows anew.
    PersonageInfoPopup = nullptr;
    BuildingInfoPopup = nullptr;
    ArmyInfoPopup = nullptr;
}
