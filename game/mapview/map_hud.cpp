/*
 * Runs the campaign map's heads-up display: panel buttons and counters, name plates and coats over
 * the landscape, the minimap scroll, hint contents and ambient loops. CreateMapHud looks up the
 * layout's widgets by name, keeps them in MapInterfacePanels and adds widgets and sprites of its
 * own, so it comes before the drawing and the panel updates. UpdateMapScene then draws a frame,
 * projecting world positions to screen pixels, while the label functions turn map time and the
 * hero's army record into text. ResetMapHud forgets this shared state, after which the HUD has to
 * be created again.
 */
#include "game/mapview/map_hud.h"

#include "engine/file_utils.h"
#include "engine/records.h"
#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/content_module.h"
#include "game/core/personage.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_army_figures.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/mini_map_icons.h"
#include "game/menus/map_menu.h"
#include "game/menus/options.h"
#include "game/menus/scenario_loader.h"
#include "game/party/building_window.h"
#include "game/party/tent_window.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/presentation.h"
#include "gui/gui_check_box.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_state.h"
#include "render/shaders.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

// Borrowed pointers and sprite numbers. A pointer is null when the layout has no widget of that
// name and type, which is why users test each one before use.
TMapInterfacePanels MapInterfacePanels;
// Indexed by building number, so entry 0 is a filler and the size is one more than the buildings
// covered.
std::vector<TNamePlate> NamePlates;

namespace {

// Widgets the HUD makes by code; the window does not free them.
std::vector<std::unique_ptr<TGUI_Object>> MadeWidgets;

// Borrowed pointers to widgets that MadeWidgets owns, so both have to be cleared together.
struct TMiniMapScroll {
    TGUI_Object* Paper = nullptr;
    TGUI_Object* BottomRoll = nullptr;
    TGUI_Object* TopRoll = nullptr;
    TGUI_Label* Title = nullptr;
    TGUI_CheckBox* Toggle = nullptr;
};
TMiniMapScroll Scroll;

// The values last written to the labels. -1 is no minute of the day, so the first update writes
// the time.
int64_t LastMinuteShown = -1;
int64_t LastDayShown = -1;

bool AmbientOn = false;
// 1 for the day loops, 2 for the night loops, 0 before the first update.
int32_t AmbientPhase = 0;

int32_t SpinnerFrame = 0;
// Time of the last frame change in milliseconds; negative until the spinner is first drawn.
int32_t SpinnerLastStep = -1;

// The overlay pictures: plate backgrounds 1..4, the quest marker, the saving indicator and spinner.
int32_t PlateSprites[5] = {-1, -1, -1, -1, -1};
// -1 means no sprite, and Draw skips it.
int32_t QuestSprite = -1;
int32_t SavingSprite = -1;
int32_t SpinnerSprite = -1;
constexpr int32_t SpinnerFrames = 8;
constexpr int32_t SpinnerStepMs = 150;

// The window's own renderer comes first because sprite numbers belong to the renderer that made
// them; MainRender serves while there is no window.
T3D_Render* HudRender() {
    return MapInterfacePanels.Window != nullptr ? MapInterfacePanels.Window->Render : MainRender;
}

void Draw(int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
    if (sprite >= 0)
        GuiDrawSprite(HudRender(), MapScene, sprite, static_cast<float>(x), static_cast<float>(y), alpha);
}

int32_t RoundToInt(double v) {
    return static_cast<int32_t>(RoundToInt64(v));
}

std::u16string Wide(std::string_view s) {
    return NarrowToWide(s);
}

// Null both for a missing name and for a widget of another type, so a changed layout disables a
// control instead of misusing it.
template <class T> T* Find(TGUI_GraphicWindow& w, std::string_view name) {
    return dynamic_cast<T*>(w.FindObject(name));
}

// An army inside a building has no coat of its own on the map; its coat appears in the row under
// that building's name plate.
bool ArmyShownOnMap(int32_t a) {
    if (a < 0 || a >= static_cast<int32_t>(MapArmies.size()))
        return false;
    const TMapArmy& m = MapArmies[static_cast<size_t>(a)];
    return m.Active != 0 && m.Hidden == 0 && m.Defeated == 0 && m.Building == 0;
}

bool CoatValid(int32_t coat) {
    return coat >= 0 && coat < static_cast<int32_t>(CoatIcons.size());
}

// A building beyond the end of the state table counts as in play. The caller passes b >= 1, as
// negative numbers are not tested.
bool BuildingHidden(int32_t b) {
    return b < static_cast<int32_t>(BuildingStates.size()) &&
           BuildingStates[static_cast<size_t>(b)].OutOfPlay != 0;
}

// A widget without picture for a rectangle that shows a hint.
TGUI_Object* MakeArea(TGUI_GraphicWindow& window, int32_t x, int32_t y, int32_t width, int32_t height) {
    auto widget = std::make_unique<TGUI_Object>(window.Render);
    widget->X = x;
    widget->Y = y;
    widget->Width = width;
    widget->Height = height;
    TGUI_Object* raw = widget.get();
    // Ownership moves to MadeWidgets while the window receives the bare pointer, so the widget has
    // to outlive the window's use of it.
    MadeWidgets.push_back(std::move(widget));
    window.AddObject(raw, "", pmNone);
    return raw;
}

// Called before each of the three windows is opened, so the map is already held when the tent,
// journal or menu code runs.
void HoldMapForWindow() {
    MapHeld = true;
    MapClockStart = 0;
}

void ArmyClick(TGUI_Object*) {
    HoldMapForWindow();
    OpenTent();
}
void JournalClick(TGUI_Object*) {
    HoldMapForWindow();
    JournalButtonClick();
}
void MenuClick(TGUI_Object*) {
    HoldMapForWindow();
    OpenMapMenu();
}
// Speed moves by half a step for each press, starting from the current factor; no limit is applied
// here.
void MinusDown(TGUI_Object*) {
    SetGameSpeed(MapSpeedFactor - 0.5f);
}
void PlusDown(TGUI_Object*) {
    SetGameSpeed(MapSpeedFactor + 0.5f);
}
void GoClick(TGUI_Object*) {
    SetMapPause(false);
}
// A plain click sets the pause and leaves a paused map paused; leaving it is the Go button's part.
// Only when SpaceWentDown() reports true does this handler toggle.
void PauseClick(TGUI_Object*) {
    SetMapPause(SpaceWentDown() ? !MapPaused : true);
}
void CompanionsOpenClick(TGUI_Object*) {
    ShowCompanions(AdditionalPersonage);
}
void CompanionsCloseClick(TGUI_Object*) {
    HideCompanions(AdditionalPersonage);
}
// Relies on the number that Wire stored in Tag, so a control needs wiring before its hint can be
// chosen.
void ControlEnter(TGUI_Object* sender) {
    ShowMapControlHint(sender, sender->Tag);
}

// Overwrites both handlers, null included, so wiring a control again leaves no old handler behind
// and is harmless to repeat.
void Wire(TGUI_Object* control, int32_t number, TGUI_ObjectEvent click, TGUI_ObjectEvent down) {
    if (control == nullptr)
        return;
    control->Tag = number;
    control->OnClick = click;
    control->OnMouseDown = down;
    control->OnEnter = ControlEnter;
}

// Visibility and input change together, so a hidden widget is disabled as well.
void SetShown(TGUI_Object* w, bool shown) {
    if (w != nullptr)
        w->Visible = w->Enabled = shown;
}

// The overlay's own pictures and texts carry the interface's sprite shaders and blending, as a shader
// sprite does: a sprite without them borrows the shaders and states of the sprite drawn before it, and with
// no army coat drawn first in a frame (the hero standing inside a town) the plates' grounds and names
// showed nothing.
void UseOverlayLook(int32_t sprite) {
    T3D_Render* r = HudRender();
    T3D_Sprite* s = r != nullptr ? r->Sprite_Get(sprite) : nullptr;
    if (s == nullptr)
        return;
    s->SetShader(ShadersPath + "Sprite_VS.bin", GuiPassName, SHADER_VERTEX);
    s->SetShader(ShadersPath + "Sprite_PS.bin", GuiPassName, SHADER_PIXEL);
    namespace F = RenderStateField;
    s->SetState(StateMask{F::Filter(0)}, StateValue{0});
    s->SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)});
    GuiSpriteSetBlend(r, sprite, GuiBlendAlpha, GuiBlendAlpha);
    s->SetState(StateMask{F::Cull}, StateValue{0x4});
}

int32_t NewPicture(std::string_view path) {
    T3D_Render* r = HudRender();
    if (r == nullptr)
        return -1;
    const int32_t sprite = r->Sprite_Add(1, 1);
    // The look is applied before the picture is known to exist, so an empty sprite carries the
    // same shaders and blending as the others.
    UseOverlayLook(sprite);
    // A picture the data set lacks leaves its sprite empty rather than stopping the map.
    const std::string file = InterfacePath + std::string(path);
    if (T3D_Sprite* s = r->Sprite_Get(sprite); s != nullptr && IsFilePresent(file))
        s->SetTextureFile(file, 0);
    return sprite;
}

TGUI_Object* ScrollPicture(TGUI_GraphicWindow& window, std::string_view path, int32_t width, int32_t height) {
    TGUI_Object* w = MakeArea(window, 0, 0, width, height);
    w->Sprite = NewPicture(path);
    // The sprite is stretched to the widget's size, whatever the pixel size of the file.
    if (T3D_Sprite* s = window.Render != nullptr ? window.Render->Sprite_Get(w->Sprite) : nullptr)
        s->SetSize(0, static_cast<float>(width), static_cast<float>(height));
    return w;
}

// Hangs the scroll from the top right corner, 320 pixels wide. At a GuiWidth of 1920, x is 1600,
// the paper starts at 1604 and the toggle at 1880.
void PlaceScroll() {
    const int32_t x = GuiWidth - 320, y = 0;
    auto place = [](TGUI_Object* w, int32_t px, int32_t py) {
        if (w != nullptr) {
            w->X = px;
            w->Y = py;
        }
    };
    place(Scroll.Paper, x + 4, y + 20);
    place(Scroll.BottomRoll, x - 3, y + 318);
    place(Scroll.TopRoll, x, y);
    // Centred on the roll's middle from the title's present width: a width of 100 puts it at x +
    // 110. A change of title text therefore needs another placement.
    if (Scroll.Title != nullptr) {
        Scroll.Title->X = x + 160 - Scroll.Title->Width / 2;
        Scroll.Title->Y = y + 5;
    }
    place(Scroll.Toggle, x + 280, y + 5);
}

} // namespace

// ---- Creation ----

void CreateMapHud(TGUI_GraphicWindow& window) {
    TMapInterfacePanels& p = MapInterfacePanels;
    // Cleared first so that no pointer from an earlier window survives a lookup that finds
    // nothing.
    p = {};
    p.Window = &window;
    p.Speed = Find<TGUI_Label>(window, "c_Speed");
    p.Time = Find<TGUI_Label>(window, "c_Time");
    p.Date = Find<TGUI_Label>(window, "c_Date");
    p.Gold = Find<TGUI_Label>(window, "c_Gold");
    p.Income = Find<TGUI_Label>(window, "c_Income");
    p.Castles = Find<TGUI_Label>(window, "c_Castles");
    p.Units = Find<TGUI_Label>(window, "c_Units");
    p.Units2 = Find<TGUI_Label>(window, "c_Units2");
    p.Companions = Find<TGUI_Label>(window, "c_Companions");
    p.Go = Find<TGUI_CheckBox>(window, "cb_Go");
    p.Pause = Find<TGUI_CheckBox>(window, "cb_Pause");
    // Looked up without a type, since Wire needs only the common widget base.
    p.Minus = window.FindObject("b_Minus");
    p.Plus = window.FindObject("b_Plus");
    p.Army = window.FindObject("b_Army");
    p.Journal = window.FindObject("b_Journal");
    p.Menu = window.FindObject("b_Menu");
    p.CompanionsOpen = window.FindObject("b_Companions");
    p.CompanionsClose = window.FindObject("b_Companions_Close");
    p.DayDial = window.FindSprite("s_time");
    p.PauseShadow = window.FindSprite("s_PauseShadow");
    p.PauseSprite = window.FindSprite("s_Pause");
    // The dial is drawn turned by the overlay, never by the layout.
    for (TGUI_SpriteElement& e : window.SpriteElements)
        if (e.Name == "s_time")
            e.Visible = 0;

    // Wiring needs the pointers gathered above and nothing from the arranged layout, so it can
    // precede Arrange.
    WireMapHudControls();

    // The layout's values are read below: the window is arranged first, as nothing has arranged it yet.
    window.Arrange();
    // An invisible rectangle over the resource panel, as the panel is a layout sprite and the hint
    // handlers belong to widgets.
    p.ResourceArea =
        MakeArea(window, window.GetValue("s_Panel_resource.X"), window.GetValue("s_Panel_resource.Y"),
                 window.GetValue("s_Panel_resource.Width"), window.GetValue("s_Panel_resource.Height"));
    p.ResourceArea->OnEnter = ShowResourcePanelHint;
    window.BringToFront(p.ResourceArea);
    p.TimeArea = MakeArea(window, window.GetValue("s_TimePanel.X"), window.GetValue("s_TimePanel.Y"),
                          window.GetValue("s_TimePanel.Width"), window.GetValue("s_TimePanel.Height"));
    p.TimeArea->OnEnter = ShowTimePanelHint;
    // Hovering has a handler besides entering because map time may move on while the pointer rests
    // here; the hint is then composed again.
    p.TimeArea->OnHover = UpdateTimePanelHint;

    CreateMiniMapScroll();

    // The input object lies behind every control: the pointer reaches it where no control is hit.
    p.Input = MakeArea(window, 0, 0, GuiWidth, GuiHeight);
    p.Input->OnMouseDown = MapLeftMouseDown;
    p.Input->OnRightMouseDown = MapRightMouseDown;
    p.Input->OnRightClick = EndCameraDrag;
    p.Input->OnHoldHover = MapDrag;
    p.Input->OnHover = MapHover;

    for (int32_t k = 1; k <= 4; ++k) {
        // The file number equals the plate's background number, so slot 0 stays -1 and is never
        // picked by PlateBackgroundForWidth.
        PlateSprites[k] = NewPicture("Windows\\Map\\Over_Title_" + std::to_string(k) + ".DDS");
        // Shifts the picture left by half its width, so that drawing it at a plate's px centres it
        // there. UpdateMapScene passes px without an offset for this reason.
        if (T3D_Sprite* s = window.Render != nullptr ? window.Render->Sprite_Get(PlateSprites[k]) : nullptr)
            s->SetPosition(-s->Width / 2, 0);
    }
    QuestSprite = NewPicture("Common\\Quest.DDS");
    SavingSprite = NewPicture("Windows\\Common\\Saving_Icon.DDS");
    SpinnerSprite = NewPicture("Windows\\Common\\Saving_Spinner.DDS");
}

// The numbers become the controls' tags and choose their hints. Speed buttons act on the press,
// the others on the click. Nothing here creates widgets, so it can be called again to refresh the
// captions from InterfaceText.
void WireMapHudControls() {
    TMapInterfacePanels& p = MapInterfacePanels;
    Wire(p.Army, 1, ArmyClick, nullptr);
    Wire(p.Journal, 2, JournalClick, nullptr);
    Wire(p.Menu, 3, MenuClick, nullptr);
    Wire(p.Minus, 4, nullptr, MinusDown);
    Wire(p.Plus, 5, nullptr, PlusDown);
    Wire(p.Go, 6, GoClick, nullptr);
    Wire(p.Pause, 7, PauseClick, nullptr);
    Wire(p.CompanionsOpen, 11, CompanionsOpenClick, nullptr);
    Wire(p.CompanionsClose, 12, CompanionsCloseClick, nullptr);
    if (p.Companions != nullptr)
        p.Companions->SetText(InterfaceText("Texts", "Companions"));
    // The words of the army, journal and menu buttons, whose pictures carry none.
    if (p.Window != nullptr)
        for (const auto& [caption, key] :
             {std::pair{"c_Army", "MapArmy"}, std::pair{"c_Journal", "MapJournal"},
              std::pair{"c_Menu", "MapMenu"}})
            if (auto* label = Find<TGUI_Label>(*p.Window, caption))
                label->SetText(InterfaceText("Texts", key));
    // The counters are widgets themselves, so they carry the panel's hint too and it also opens
    // when the pointer enters a counter.
    for (TGUI_Label* counter : {p.Gold, p.Income, p.Castles, p.Units, p.Units2})
        if (counter != nullptr)
            counter->OnEnter = ShowResourcePanelHint;
}

// ---- Overlay ----

TMatrix4 MapOverlayMatrix() {
    // World to clip space: camera view, second camera matrix, then projection. UpdateMapScene
    // computes it once and uses it for the frame's coats and plates.
    return MatMultiply(MatMultiply(MapCameraView, MapCameraSecond), MapCameraProjection);
}

// Gives the position as fractions of the screen, with y growing downwards, and tells whether it is
// strictly inside the view. The fractions are also written for a point that fails the last test,
// so callers must heed the result.
bool ProjectMapPoint(const TMatrix4& t, float x, float y, float z, float& sx, float& sy) {
    const TVector4 c = Vec4Transform(TVector4{x, y, z, 1.0f}, t);
    // Dividing by the absolute value keeps the signs of x, y and z. A point with z = -3 and w = -2
    // gets the depth (-1.5 + 1) / 2 = -0.25 and is refused.
    const float w = std::fabs(c.w);
    // Phrased this way to catch NaN as well as zero before the division.
    if (!(w > 0))
        return false;
    sx = (c.x / w + 1) / 2;
    sy = 1 - (c.y / w + 1) / 2;
    const float d = (c.z / w + 1) / 2;
    return sx > 0 && sx < 1 && sy > 0 && sy < 1 && d > 0 && d < 1;
}

// Scales an opacity down near the screen's edges, using the smaller of the horizontal and vertical
// factors. Note the parameter order: x, both margins, then y. Base 150 at x = 10 with a margin of
// 20 gives 75, provided y is clear of its margin.
int32_t EdgeFadeAlpha(int32_t base, int32_t x, int32_t mx, int32_t my, int32_t y) {
    const double w = GuiWidth, h = GuiHeight;
    auto factor = [](double v, double margin, double size) {
        // A margin of zero turns the fade off for that axis and avoids dividing by it.
        if (margin <= 0)
            return 1.0;
        if (v < margin)
            return v / margin;
        if (v > size - margin)
            return 1 - (v - (size - margin)) / margin;
        return 1.0;
    };
    const double f = std::min({1.0, factor(x, mx, w), factor(y, my, h)});
    // Clamping lets a base exceed 255: with 300 the result stays fully opaque until the factor
    // drops below 0.85. Beyond the edge the factor is negative and the result is 0.
    return std::clamp(RoundToInt(base * f), 0, 255);
}

// Draws one frame from back to front. The order is the layering: coats and plates lie under the
// window's panels, the minimap and indicators lie over them, and the presentation fade covers
// everything drawn before it.
void UpdateMapScene() {
    const TMatrix4 t = MapOverlayMatrix();
    const int32_t w = GuiWidth, h = GuiHeight;
    float sx = 0, sy = 0;
    // 1. Army coats.
    for (int32_t a = 0; a <= MapArmyCount && a < static_cast<int32_t>(MapArmies.size()); ++a) {
        const TMapArmy& m = MapArmies[static_cast<size_t>(a)];
        // The coat index is checked here because it is used on CoatIcons below without another
        // test.
        if (!ArmyShownOnMap(a) || !CoatValid(m.Coat))
            continue;
        if (!ArmyModelLoaded(a))
            continue;
        // A mounted first unit raises the coat from 5 to 7.25 above the army's position, to clear
        // the taller figure.
        const bool rides =
            a < static_cast<int32_t>(ArmyUnits.size()) && ArmyUnits[static_cast<size_t>(a)][0].Horse != 0;
        if (!ProjectMapPoint(t, m.X, m.Y + (rides ? 7.25f : 5.0f), m.Z, sx, sy))
            continue;
        // Centres a 24-pixel coat on the point and lifts it above. The fade below uses y + 12, the
        // coat's middle, so it does not begin at the top edge.
        const int32_t x = RoundToInt(sx * w) - 12, y = RoundToInt(sy * h) - 27;
        Draw(CoatIcons[static_cast<size_t>(m.Coat)].Small, x, y, EdgeFadeAlpha(150, x, 20, 20, y + 12));
    }
    // 2. Building plates.
    const int32_t plates = std::min<int32_t>(MapBuildings.Count, static_cast<int32_t>(NamePlates.size()) - 1);
    for (int32_t b = 1; b <= plates; ++b) {
        TNamePlate& plate = NamePlates[static_cast<size_t>(b)];
        // BuildNamePlates sets the width to 0 for a building without a title, which switches the
        // whole plate off, owner's coat and visiting armies included.
        if (plate.Width <= 0 || BuildingHidden(b))
            continue;
        if (!BuildingModelShown(b))
            continue;
        const TMapBuilding& building = MapBuildings[b];
        if (!ProjectMapPoint(t, building.X, building.Y + plate.Height, building.Z, sx, sy))
            continue;
        // px is the plate's centre and left is where its text begins. The background sprite is
        // already shifted by half its width, but the text sprite is not.
        const int32_t px = RoundToInt(sx * w), py = RoundToInt(sy * h) - 20, left = px - plate.Width / 2;
        // The parts of a plate fade by the same position and margins, so they vanish together;
        // only their base opacities differ.
        Draw(PlateSprites[plate.Background], px, py, EdgeFadeAlpha(100, px, 80, 60, py + 12));
        Draw(plate.TextSprite, left, py + 4, EdgeFadeAlpha(300, px, 80, 60, py + 12));
        // A building without a state entry gets coat 0, which is not drawn. Coat 0 is a valid
        // index for armies, hence the separate test for coat > 0.
        const int32_t coat =
            b < static_cast<int32_t>(BuildingStates.size()) ? BuildingStates[static_cast<size_t>(b)].Coat : 0;
        const int32_t kind = building.Kind;
        // The owner's coat stands left of the name, 38 pixels before it: the 26-pixel coat, centred on the
        // plate's height, leaves a gap of 12; the 54-pixel one covered the name's first letters.
        if (coat > 0 && CoatValid(coat) && kind != bkRuin && kind != bkCementry && kind != bkAltar &&
            kind != bkCave)
            Draw(CoatIcons[static_cast<size_t>(coat)].Medium, left - 38, py + 3,
                 EdgeFadeAlpha(150, px, 80, 60, py + 12));
        // Armies that left, were hidden or became inactive are dropped here, when the plate is
        // about to be drawn, so nobody has to report a departure. It must stay ahead of the loop
        // below, which indexes MapArmies without a range check.
        std::erase_if(plate.Armies, [b](int32_t a) {
            return a < 0 || a >= static_cast<int32_t>(MapArmies.size()) ||
                   MapArmies[static_cast<size_t>(a)].Building != b ||
                   MapArmies[static_cast<size_t>(a)].Active == 0 ||
                   MapArmies[static_cast<size_t>(a)].Hidden != 0;
        });
        const auto n = static_cast<int32_t>(plate.Armies.size());
        for (int32_t k = 0; k < n; ++k) {
            const int32_t ac = MapArmies[static_cast<size_t>(plate.Armies[static_cast<size_t>(k)])].Coat;
            if (CoatValid(ac)) {
                // Coats are 24 pixels wide with gaps of 4, centred under the name. Two of them
                // span 52 pixels and start at px - 26 and px + 2. A coat with an invalid index
                // keeps its place in the row as a gap.
                const int32_t x = px + 28 * k - (28 * n - 4) / 2;
                Draw(CoatIcons[static_cast<size_t>(ac)].Small, x, py + 30,
                     EdgeFadeAlpha(150, px, 80, 60, py + 12));
            }
        }
    }
    // 3. The day dial.
    TMapInterfacePanels& p = MapInterfacePanels;
    if (T3D_Sprite* dial = HudRender() != nullptr ? HudRender()->Sprite_Get(p.DayDial) : nullptr) {
        // The quad is laid out anew before each turn, and the angle is absolute, so the frames do
        // not depend on each other. The pivot (93, 93) is the middle of the 186-pixel dial.
        dial->SetQuad(255, 0, 186, 186, 0, 0, 1, 1);
        dial->Rotate(93, 93, DayDialAngle(MapTime));
        if (p.Window != nullptr)
            Draw(p.DayDial, p.Window->GetValue("s_Time.X"), p.Window->GetValue("s_Time.Y"), -1);
    }
    // 4. The window.
    if (p.Window != nullptr)
        p.Window->Draw();
    // 5. The minimap.
    if (MiniMapScrollOpen())
        DrawMiniMap(false);
    // 6. The quest marker.
    // The quest marker shows while the journal has stages its last rebuild did not see.
    if (p.Journal != nullptr && JournalUpdates != JournalUpdatesSeen) {
        // Placed relative to the journal button, so it follows the button if the layout moves it.
        const int32_t x = p.Journal->X + 32, y = p.Journal->Y + 7;
        DrawQuestMarkerEffect(x, y);
        Draw(QuestSprite, x, y, -1);
    }
    // 7. The saving indicator.
    if (SaveWriteState.load() != TSaveWriteState::Idle) {
        // The 40 pixels reserve room for the spinner to the left of the icon, and the two are
        // centred as one group.
        const int32_t x = (w - GuiSpriteWidth(HudRender(), SavingSprite) - 40) / 2, y = h - 120;
        // The spinner advances only while a save is in progress and keeps its frame in between, so
        // the next save carries on from there.
        const int32_t frame = AdvanceSavingSpinner(MapInputNow());
        if (T3D_Sprite* s = HudRender() != nullptr ? HudRender()->Sprite_Get(SpinnerSprite) : nullptr)
            s->SetQuadFrame(32, 32, frame, 0);
        Draw(SavingSprite, x + 40, y, 160);
        Draw(SpinnerSprite, x + 16, y, 160);
    }
    // 8. The presentation fade.
    DrawPresentationFade();
}

// Moves one frame at most per call, however much time has passed. After a step at 1000, a call at
// 1149 changes nothing and one at 1150 steps; a gap of 900 still gives a single step. Frame 7 is
// followed by 0.
int32_t AdvanceSavingSpinner(int32_t now) {
    // The first call only starts the clock, so frame 0 gets its full time.
    if (SpinnerLastStep < 0) {
        SpinnerLastStep = now;
    } else if (now - SpinnerLastStep >= SpinnerStepMs) {
        SpinnerLastStep = now;
        SpinnerFrame = (SpinnerFrame + 1) % SpinnerFrames;
    }
    return SpinnerFrame;
}

// ---- Name plates ----

// Black at full opacity: a colour of 0 would print in the font's own colour.
constexpr uint32_t PlateTextColor = 0xFF000000u;

// Picks the narrowest background for a text width, both limits included: 92 gives 1, 93 gives 2,
// 177 gives 4. The result indexes PlateSprites.
int32_t PlateBackgroundForWidth(int32_t width) {
    return width <= 92 ? 1 : width <= 134 ? 2 : width <= 176 ? 3 : 4;
}

// May be called again when titles or armies change: existing text sprites are printed over, and
// only buildings beyond the earlier count get new ones. The list never shrinks here, and
// UpdateMapScene limits itself to the current number of buildings.
void BuildNamePlates() {
    const int32_t count = MapBuildings.Count;
    T3D_Render* render = HudRender();
    // The plates are printed in the 15-pixel interface font.
    const int32_t font = UIFonts[25];
    if (static_cast<int32_t>(NamePlates.size()) < count + 1) {
        const size_t old = NamePlates.size();
        NamePlates.resize(static_cast<size_t>(count) + 1);
        // Starts at the first new entry, or at 1 on the first run, since entry 0 belongs to no
        // building and gets no sprite.
        for (size_t k = std::max<size_t>(old, 1); k < NamePlates.size(); ++k) {
            NamePlates[k].TextSprite = GuiSpriteAdd(render);
            UseOverlayLook(NamePlates[k].TextSprite);
        }
    }
    for (int32_t b = 1; b <= count; ++b) {
        TNamePlate& plate = NamePlates[static_cast<size_t>(b)];
        // The title table can be shorter than the building table; buildings past its end count as
        // nameless.
        const std::u16string name =
            b <= MapBuildingTexts.Count ? MapBuildingTexts[b].Title : std::u16string();
        if (name.empty()) {
            // Leaves before anything is printed, so the old text remains in the sprite but is no
            // longer drawn.
            plate.Width = 0;
            continue;
        }
        // Emptied here and filled again from the army records after this loop.
        plate.Armies.clear();
        plate.Height = BuildingModelHeight(b) * MapBuildings[b].Scale;
        GuiPrint(render, font, StripComment(name), plate.TextSprite, -1000, PlateTextColor);
        // Measured after printing, since the width comes from the sprite's contents; the
        // background then follows from the width.
        plate.Width = GuiSpriteWidth(render, plate.TextSprite);
        plate.Background = PlateBackgroundForWidth(plate.Width);
    }
    for (int32_t a = 0; a < static_cast<int32_t>(MapArmies.size()); ++a) {
        const TMapArmy& m = MapArmies[static_cast<size_t>(a)];
        if (m.Active == 0 || m.Hidden != 0 || m.Building < 1 || m.Building > count || !CoatValid(m.Coat))
            continue;
        std::vector<int32_t>& inside = NamePlates[static_cast<size_t>(m.Building)].Armies;
        // The lists of nameless buildings are not cleared above, so a repeated call would add the
        // same army twice without this test.
        if (std::find(inside.begin(), inside.end(), a) == inside.end())
            inside.push_back(a);
    }
}

// Adds a single arriving army without a rebuild. The army number is not checked: UpdateMapScene
// removes entries that name no active, visible army in this building before it uses them.
void AddArmyToNamePlate(int32_t army, int32_t building) {
    if (building < 1 || static_cast<size_t>(building) >= NamePlates.size())
        return;
    std::vector<int32_t>& inside = NamePlates[static_cast<size_t>(building)].Armies;
    if (std::find(inside.begin(), inside.end(), army) == inside.end())
        inside.push_back(army);
}

// ---- Time texts ----

TMapDayTime MapDayTime() {
    // 10000 units of MapTime make one minute, rounded to the nearest. A MapTime of 14750000 gives
    // minute 1475, which is 0:35 on the day after the start day.
    const int64_t m = RoundToInt64(static_cast<long double>(MapTime) / 10000.0L);
    TMapDayTime t;
    // The second modulo keeps the minute in 0..1439 for negative times too: -1 becomes 1439.
    t.MinuteOfDay = ((m % 1440) + 1440) % 1440;
    // Only the whole days of the start are added; the minutes of MapStartMinutes within its day
    // have no effect on the clock.
    t.Day = m / 1440 + MapStartMinutes / 1440;
    return t;
}

// Minute 425 splits into 7 and 5 and reads 7:05, with only the minutes padded.
std::u16string FormatMapClockText() {
    const TMapDayTime t = MapDayTime();
    return Wide(IntToText((t.MinuteOfDay / 60) % 24) + ":" + IntToTextZero(t.MinuteOfDay % 60, 2));
}

std::u16string CanonicalHourName(int64_t hour) {
    static constexpr const char16_t* Names[8] = {u"Matins", u"Lauds", u"Prime",   u"Terce",
                                                 u"Sext",   u"None",  u"Vespers", u"Compline"};
    // Each name covers three hours from midnight: hour 7 gives 7 / 3 = 2, Prime, and hour 23 gives
    // 7, Compline. Hours outside 0..23 are wrapped first, so the index stays within the eight
    // names.
    return Names[((hour % 24) + 24) % 24 / 3];
}

// Months have 30 days and the year has twelve of them. Days count from 0, so day 45 is the 16th of
// the second month; negative days are shown as day 0.
std::u16string MapDateText(int64_t day) {
    const int64_t d = day < 0 ? 0 : day;
    // The twelve names are items 1..12 of the list: (day div 30) mod 12 is the 0-based position.
    const std::u16string& month = MonthNames[static_cast<size_t>((d / 30) % 12)];
    return Wide(IntToText(d % 30 + 1)) + u" " + month;
}

std::u16string FormatMapTimeHint(bool withHourName) {
    const TMapDayTime t = MapDayTime();
    const std::u16string first = withHourName ? CanonicalHourName(t.MinuteOfDay / 60) : FormatMapClockText();
    return first + u" " + MapDateText(t.Day);
}

// Compares before writing, so frequent calls cost little and the label texts change only when the
// minute or day does. The value is recorded even when the label is missing.
void UpdateMapTimeLabels() {
    const TMapDayTime t = MapDayTime();
    if (t.MinuteOfDay != LastMinuteShown) {
        LastMinuteShown = t.MinuteOfDay;
        if (MapInterfacePanels.Time != nullptr)
            MapInterfacePanels.Time->SetText(FormatMapClockText());
    }
    if (t.Day != LastDayShown) {
        LastDayShown = t.Day;
        if (MapInterfacePanels.Date != nullptr)
            MapInterfacePanels.Date->SetText(MapDateText(t.Day));
    }
}

// Forgets what was shown, without writing anything itself; the texts follow at the next
// UpdateMapTimeLabels.
void ForceMapTimeLabels() {
    LastMinuteShown = LastDayShown = -1;
}

// One day is 14400000 units, which divided by 720 gives 20000, or a full turn of 2 pi. The added
// 10000 is half a turn: the dial stands at pi at time 0 and at 2 pi at noon.
float DayDialAngle(int64_t mapTime) {
    return static_cast<float>((static_cast<double>(mapTime) / 720.0 + 10000.0) * std::numbers::pi / 10000.0);
}

// ---- Hero panel ----

std::u16string FormatArmySizeText() {
    if (MapArmies.empty())
        return u"0/0";
    // Units of the first class against the army's support, the number of recruits it carries
    // without extra upkeep.
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    return Wide(IntToText(hero.ClassCounts[0]) + "/" + IntToText(hero.Support));
}

// Refreshes the counters from the hero's army record. It also writes to that record: the unit
// count is taken anew from the roster, and AddCostRows later uses it as its limit.
void UpdateHeroPanel() {
    if (MapArmies.empty())
        return;
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    TMapInterfacePanels& p = MapInterfacePanels;
    if (p.Gold != nullptr)
        p.Gold->SetText(Wide(IntToText(hero.Gold)));
    if (p.Income != nullptr)
        p.Income->SetText(Wide(IntToText(hero.Income, hero.Income > 0)));
    if (p.Castles != nullptr)
        p.Castles->SetText(Wide(IntToText(hero.CastleCount)));
    if (!ArmyUnits.empty()) {
        int32_t units = 0;
        // A slot with index 0 is empty and is not counted.
        for (const TPersonage& u : ArmyUnits[PlayerArmyIndex])
            units += u.Index != 0 ? 1 : 0;
        hero.UnitCount = static_cast<uint8_t>(units);
    }
    if (p.Units != nullptr)
        p.Units->SetText(FormatArmySizeText());
    // Mercenaries and followers share this one counter; the resource hint lists them separately.
    if (p.Units2 != nullptr)
        p.Units2->SetText(Wide(IntToText(hero.ClassCounts[1] + hero.ClassCounts[2])));
    // While the building window is open the gold labels stand in its layout.
    if (BuildingWindow != nullptr && BuildingWindow->IsOpen) {
        PlaceGoldLabels();
    } else {
        LayoutGoldCounters();
    }
}

// Returns the counters to their places in the map layout after the building window has used them.
// Only the gold label has its X restored here; the others just take the common Y.
void LayoutGoldCounters() {
    TMapInterfacePanels& p = MapInterfacePanels;
    if (p.Window == nullptr)
        return;
    const int32_t y = p.Window->GetValue("c_Gold.Y");
    if (p.Gold != nullptr) {
        p.Gold->X = p.Window->GetValue("c_Gold.X");
        p.Gold->Y = y;
    }
    for (TGUI_Label* counter : {p.Income, p.Castles, p.Units, p.Units2})
        if (counter != nullptr)
            counter->Y = y;
    for (TGUI_Label* counter : {p.Gold, p.Income, p.Castles, p.Units, p.Units2})
        SetShown(counter, true);
    // Time and date stay hidden beside the counters; the hint of the time area composes the same
    // information from MapDayTime.
    SetShown(p.Time, false);
    SetShown(p.Date, false);
}

namespace {

// Owned by the hero's army. The range check also makes it the guard for the helpers below, which
// index BuildingStates directly.
bool HeroBuilding(int32_t b) {
    return b >= 1 && b < static_cast<int32_t>(BuildingStates.size()) &&
           BuildingStates[static_cast<size_t>(b)].Owner == PlayerArmyIndex;
}
std::u16string BuildingTitle(int32_t b) {
    return b <= MapBuildingTexts.Count ? MapBuildingTexts[b].Title : std::u16string();
}
// A treasury row's amount: "+income" while nothing is stored, else "stored  +income".
std::u16string TreasuryAmount(int32_t b) {
    // Needs a building that HeroBuilding accepted. With an income of 40, a store of 0 reads "+40"
    // and a store of 250 reads "250  +40".
    const int32_t stored = BuildingStates[static_cast<size_t>(b)].StoredGold;
    const int32_t income = MapBuildings[b].Income;
    return Wide(stored < 1 ? "+" + IntToText(income) : IntToText(stored) + "  +" + IntToText(income));
}
// Rests on the order of the building kinds, as does PaysIntoTreasuries below: inserting or moving
// a kind changes which buildings count.
bool Treasury(int32_t b) {
    return MapBuildings[b].Kind <= bkChurch;
}
bool PaysIntoTreasuries(int32_t b) {
    return MapBuildings[b].Kind >= bkVillage && MapBuildings[b].Kind <= bkMarket;
}
// The hero building a hero earner of kinds 6 to 10 pays its income into; 0 none.
int32_t PaidInto(int32_t b) {
    if (!PaysIntoTreasuries(b) || MapBuildings[b].Income == 0)
        return 0;
    // The target must be the hero's own treasury building. When it is anyone else's or missing, 0
    // is returned and AddTreasuryRows shows the earner in its closing list instead.
    const int32_t target = BuildingStates[static_cast<size_t>(b)].InfluenceSource;
    return target >= 1 && target <= MapBuildings.Count && HeroBuilding(target) && Treasury(target) ? target
                                                                                                   : 0;
}

// Groups the hero's buildings: each treasury is followed by the earners paying into it, then come
// the earners without one. Since PaidInto names a single target, an earner appears under one
// treasury only.
void AddTreasuryRows(std::vector<TResourceHintRow>& rows) {
    rows.push_back({InterfaceText("Texts", "MapTreasure"), u"", true, 0, 3});
    // Indexed by building number, so it has one entry more than there are buildings.
    std::vector<bool> listed(static_cast<size_t>(MapBuildings.Count) + 1, false);
    for (int32_t t = 1; t <= MapBuildings.Count; ++t) {
        if (!HeroBuilding(t) || !Treasury(t))
            continue;
        std::vector<int32_t> earners;
        for (int32_t b = 1; b <= MapBuildings.Count; ++b)
            if (HeroBuilding(b) && PaidInto(b) == t)
                earners.push_back(b);
        // A treasury that neither earns nor receives is left out, even if it has gold stored.
        if (MapBuildings[t].Income == 0 && earners.empty())
            continue;
        rows.push_back({StripComment(BuildingTitle(t)), TreasuryAmount(t), false, 0, 0});
        listed[static_cast<size_t>(t)] = true;
        for (const int32_t b : earners) {
            rows.push_back({StripComment(BuildingTitle(b)), TreasuryAmount(b), false, 10, 0});
            listed[static_cast<size_t>(b)] = true;
        }
    }
    // The hero's other earners, which pay into no treasury building.
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        if (HeroBuilding(b) && !listed[static_cast<size_t>(b)] && !Treasury(b) && MapBuildings[b].Income > 0)
            rows.push_back({BuildingTitle(b), TreasuryAmount(b), false, 0, 0});
}

// Mercenaries and leaders pay their maintenance; recruits beyond the army's support pay the recruits'
// upkeep (the extra upkeep), counted in slot order as the campaign charges it.
void AddCostRows(std::vector<TResourceHintRow>& rows, const TMapArmy& hero) {
    if (static_cast<size_t>(PlayerArmyIndex) >= ArmyUnits.size())
        return;
    const TArmyRoster& roster = ArmyUnits[static_cast<size_t>(PlayerArmyIndex)];
    // Counts down over the recruits in slot order. With a support of 2 the third recruit brings it
    // to -1 and is the first to cost extra, so the order of the roster decides who is charged.
    int32_t freeRecruits = hero.Support;
    bool title = false;
    // UnitCount limits the slots read, and ArmySlots keeps a larger count from running past the
    // roster.
    for (int32_t q = 1; q <= std::min<int32_t>(hero.UnitCount, ArmySlots); ++q) {
        const TPersonage& u = roster[static_cast<size_t>(q - 1)];
        if (u.Index == 0)
            continue;
        const bool paid =
            u.HireCategory == THireCategory::Mercenary || u.HireCategory == THireCategory::Leader;
        int32_t extra = 0;
        if (u.HireCategory == THireCategory::Recruit || u.HireCategory == THireCategory::CarriedRecruit) {
            --freeRecruits;
            // A percentage of the unit's cost in whole numbers, rounded down: cost 250 at 15
            // percent is 37.
            if (freeRecruits < 0)
                extra = u.Cost * UnitCostOptions.RecruitMaintenance / 100;
        }
        // Recruits within the support cost nothing and get no row.
        if (!paid && extra <= 0)
            continue;
        // The heading is added with the first paying unit, so an army without costs shows no empty
        // section.
        if (!title) {
            rows.push_back({InterfaceText("Texts", "MapCosts"), u"", true, 0, 3});
            title = true;
        }
        // A unit has one hire category, so either the maintenance or the extra is zero and the sum
        // never charges both.
        const int32_t upkeep = (paid ? GetUnitMaintenance(u, false) : 0) + extra;
        rows.push_back({u.NameWide.Str() + u" (" + u.ShortNameWide.Str() + u")",
                        u"-" + Wide(IntToText(upkeep)), false, 0, 0});
    }
}

} // namespace

std::vector<TResourceHintRow> ResourceHintRows() {
    std::vector<TResourceHintRow> rows;
    if (MapArmies.empty())
        return rows;
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    // Prefers the text already on the panel, so hint and counter agree even if the record has
    // changed since the last UpdateHeroPanel. The number from the record serves when the layout
    // lacks the label.
    auto label = [](TGUI_Label* l, const std::u16string& fallback) {
        return l != nullptr ? l->GetText() : fallback;
    };
    const TMapInterfacePanels& p = MapInterfacePanels;
    rows.push_back({InterfaceText("Texts", "MapGold") + u" " + label(p.Gold, Wide(IntToText(hero.Gold))), u"",
                    false, 0, 3});
    // With EconomyPreRun set, gold gathers in treasuries and is listed by building with its stock;
    // otherwise each earning building gets one row with its income adjusted for difficulty.
    if (MapStoryHeader.EconomyPreRun != 0) {
        AddTreasuryRows(rows);
    } else {
        // The difficulty is clamped to 1..4 before it indexes the table. An income of 50 at 80
        // percent is listed as +40.
        const int32_t percent =
            DifficultyOptions[static_cast<size_t>(std::clamp(CampaignDifficulty(), 1, 4))].HeroIncome;
        for (int32_t b = 1; b <= MapBuildings.Count; ++b)
            if (HeroBuilding(b) && MapBuildings[b].Income > 0)
                rows.push_back({BuildingTitle(b),
                                u"+" + Wide(IntToText(MapBuildings[b].Income * percent / 100)), false, 0, 0});
    }
    AddCostRows(rows, hero);
    rows.push_back(
        {InterfaceText("Texts", "MapCastles") + u" " + label(p.Castles, Wide(IntToText(hero.CastleCount))),
         u"", true, 0, 3});
    rows.push_back({InterfaceText("Texts", "MapPersonages") + u" " + label(p.Units, FormatArmySizeText()),
                    u"", true, 0, 0});
    // Taken from the record rather than from a label, because the panel shows this number only as
    // part of a sum.
    rows.push_back({InterfaceText("Texts", "MapMercenaries") + u" " + Wide(IntToText(hero.ClassCounts[1])),
                    u"", true, 0, 3});
    rows.push_back({InterfaceText("Texts", "MapFollowers") + u" " + Wide(IntToText(hero.ClassCounts[2])), u"",
                    true, 0, 3});
    return rows;
}

void ShowResourcePanelHint(TGUI_Object* sender) {
    ShowResourceHintRows(sender, ResourceHintRows());
}

void ShowTimePanelHint(TGUI_Object* sender) {
    // TimeLiturgiaOption chooses between the canonical hour's name and the clock time; the date
    // follows in both cases.
    ShowMapHintLines(sender, {FormatMapTimeHint(TimeLiturgiaOption != 0)}, 80);
}

void UpdateTimePanelHint(TGUI_Object* sender) {
    // Every hover event composes the hint anew and shows it at once: recomposed while it waits, it would
    // never reach the shown state.
    RefreshMapHintLines(sender, {FormatMapTimeHint(TimeLiturgiaOption != 0)}, 80);
}

// ---- Minimap scroll ----

void CreateMiniMapScroll() {
    TGUI_GraphicWindow* window = MapInterfacePanels.Window;
    if (window == nullptr)
        return;
    Scroll = {};
    Scroll.Paper = ScrollPicture(*window, "Windows\\Journal\\quest_texture_paper512.DDS", 312, 333);
    // Disabled so that clicks on the open scroll go through to the input object behind it.
    Scroll.Paper->Enabled = false;
    Scroll.BottomRoll = ScrollPicture(*window, "Windows\\Common\\scroll_quest_dawn.DDS", 326, 64);
    Scroll.TopRoll = ScrollPicture(*window, "Windows\\Common\\scroll_quest_up.DDS", 320, 53);
    // The rolls are pictures only: the pointer passes them to the toggle and the map.
    Scroll.BottomRoll->Enabled = Scroll.TopRoll->Enabled = false;
    auto title = std::make_unique<TGUI_Label>(window->Render);
    Scroll.Title = title.get();
    MadeWidgets.push_back(std::move(title));
    window->AddObject(Scroll.Title, "", pmNone);
    Scroll.Title->SetText(InterfaceText("Texts", "MiniMapScrollTitle"));
    auto toggle = std::make_unique<TGUI_CheckBox>(window->Render);
    Scroll.Toggle = toggle.get();
    MadeWidgets.push_back(std::move(toggle));
    window->AddObject(Scroll.Toggle, "", pmNone);
    // One picture for each mix of ticked and pressed. A missing file leaves an empty sprite and
    // the toggle still works.
    Scroll.Toggle->OffImage = NewPicture("Windows\\Journal\\button_turn_off.DDS");
    Scroll.Toggle->OffDownImage = NewPicture("Windows\\Journal\\button_turn_off_click.DDS");
    Scroll.Toggle->OnImage = NewPicture("Windows\\Journal\\button_turn_on.DDS");
    Scroll.Toggle->OnDownImage = NewPicture("Windows\\Journal\\button_turn_on_click.DDS");
    Scroll.Toggle->OnClick = MiniMapScrollToggleClick;
    // The tick is the scroll's only record of being open. It is set here directly, so the matching
    // show call below is needed to bring the pictures in line and give them their positions.
    Scroll.Toggle->Ticked = true;
    ShowMiniMapScroll();
}

void ShowMiniMapScroll() {
    if (Scroll.Paper != nullptr)
        Scroll.Paper->Visible = true;
    if (Scroll.BottomRoll != nullptr)
        Scroll.BottomRoll->Visible = true;
    PlaceScroll();
}

// Only the paper and the bottom roll disappear. The top roll, title and toggle remain, so the
// closed scroll can be opened again.
void HideMiniMapScroll() {
    if (Scroll.Paper != nullptr)
        Scroll.Paper->Visible = false;
    if (Scroll.BottomRoll != nullptr)
        Scroll.BottomRoll->Visible = false;
    PlaceScroll();
}

// Reads the tick as the state to apply, so it counts on the check box having changed it before
// calling the handler.
void MiniMapScrollToggleClick(TGUI_Object*) {
    if (MiniMapScrollOpen())
        ShowMiniMapScroll();
    else
        HideMiniMapScroll();
}

// Without a toggle the answer is no, so UpdateMapScene draws no minimap before the scroll exists.
bool MiniMapScrollOpen() {
    return Scroll.Toggle != nullptr && Scroll.Toggle->Ticked;
}

// ---- Ambient sounds ----

int32_t UpdateMapAmbientSounds(bool on) {
    // Minutes are cut off here, not rounded as in MapDayTime, and negative times wrap into the
    // day.
    const int64_t minute = (static_cast<int64_t>(MapTime / 10000) % 1440 + 1440) % 1440;
    // Day runs from minute 406 to 1209, that is 6:46 to 20:09; the rest is night.
    const int32_t phase = minute < 406 || minute >= 1210 ? 2 : 1;
    // The day and night loops of the scenario's ambient sources.
    for (const TMapAmbientSource& source : MapAmbientSources) {
        const int32_t day = source.DaySlot, night = source.NightSlot;
        // Acts only on a change. Switching off stops both loops of a source; switching on, or
        // passing between day and night, starts one and stops the other. Otherwise the sounds are
        // left alone, so a loop is not started over on every call.
        if (!on && AmbientOn) {
            Sound_Stop(day);
            Sound_Stop(night);
        } else if (on && (!AmbientOn || phase != AmbientPhase)) {
            Sound_Play(phase == 1 ? day : night, true, true);
            Sound_Stop(phase == 1 ? night : day);
        }
    }
    // Stored after the loop because every source has to be compared with the previous state; set
    // earlier, no source would see a change.
    AmbientOn = on;
    AmbientPhase = phase;
    return phase;
}

// Stops no sound itself. It makes the next call with on set start the loops for the current phase,
// even if the phase is the same as before.
void ResetMapAmbientUpdate() {
    AmbientOn = false;
    AmbientPhase = 0;
}

// Returns the HUD to its state before CreateMapHud. The window still holds bare pointers to the
// widgets freed here, so it must not be drawn or given input afterwards.
void ResetMapHud() {
    MapInterfacePanels = {};
    NamePlates.clear();
    MadeWidgets.clear();
    Scroll = {};
    LastMinuteShown = LastDayShown = -1;
    AmbientOn = false;
    AmbientPhase = 0;
    SpinnerFrame = 0;
    SpinnerLastStep = -1;
    for (int32_t& s : PlateSprites)
        s = -1;
    // Only the numbers are forgotten; no sprite is released here.
    QuestSprite = SavingSprite = SpinnerSprite = -1;
}
