// The minimap's icons, drawing and the journal map's handlers.
#include "game/mapview/mini_map_icons.h"

#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_module.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// Army a is at a - 1 and building b at MapArmyCount + b - 1; the hero, army 0, has no entry. The
// readers work out the building offset from the current MapArmyCount, so BuildMiniMapIcons has to
// run again when that count changes.
std::vector<TMiniMapIcon> MiniMapIcons;
// X and Y are the top left corner of the 32-pixel hero picture, not its centre.
TMiniMapHero MiniMapHero;
int32_t MiniMapTrapezoid[4][2] = {};

namespace {

// Besides the cell size, this value selects the background's margin: 12 pixels for an army, 16 for
// a building.
constexpr int32_t ArmyIconSize = 22;
constexpr int32_t BuildingIconSize = 32;
constexpr uint8_t BackAlpha = 170;

// An index of -1 means that there is no such sprite. Assigning a new TResources frees nothing, so
// sprites, effects and the hit object have to be released first, as FreeMiniMapResources does.
struct TResources {
    int32_t Hero = -1;
    int32_t Quest = -1;
    int32_t Sheet = -1; // the icon sheet; icons are clones of it
    int32_t Back = -1;  // the background picture; backgrounds are clones of it
    int32_t Trapezoid = -1;
    int32_t MapSprite = -1; // the map-mode picture of the map
    TParticleEffect QuestEffect;
    bool EffectLoaded = false;
    // The same effect for the journal button's marker on the map, running on its own.
    TParticleEffect MarkerEffect;
    // Borrowed from the caller of CreateJournalMapResources and not deleted here; the hit object
    // below is created and deleted by this module.
    TGUI_GraphicWindow* Journal = nullptr;
    TGUI_Object* HitObject = nullptr;
};
TResources res;

T3D_Render* Render() {
    return MainRender;
}

T3D_Sprite* SpriteOf(int32_t index) {
    return Render() != nullptr && index >= 0 ? Render()->Sprite_Get(index) : nullptr;
}

// The time the quest glitter of the tracked quests' marks and that of the journal button's marker were
// last moved to (DrawQuestGlitter); -1 after a start, so that a started effect moves at its next drawing.
int32_t QuestMoved = -1;
int32_t MarkerMoved = -1;

// Takes the index by reference and leaves it at -1, so freeing the same slot twice does nothing
// the second time.
void FreeSprite(int32_t& index) {
    if (SpriteOf(index) != nullptr)
        Render()->Sprite_Delete(index);
    index = -1;
}

int32_t Round(double v) {
    return static_cast<int32_t>(std::lround(v));
}

int32_t Picture(const std::string& file) {
    return Render() != nullptr ? NewImageSprite(file, 1) : -1;
}

// A background sprite: a copy of the background picture, filtered linearly, at alpha 170.
int32_t NewBack(int32_t width, int32_t height) {
    // Without the background picture the result is -1, which the drawing code skips; the icon
    // itself still appears.
    if (res.Back < 0)
        return -1;
    const int32_t index = CloneSprite(res.Back);
    if (T3D_Sprite* s = SpriteOf(index)) {
        s->SetSize(0, static_cast<float>(width), static_cast<float>(height));
        s->SetState(StateMask{RenderStateField::Filter(0)}, StateValue{FieldValue(TTextureFilter::Linear)});
        s->SetAlpha(BackAlpha, -1);
        s->UpdateSize();
    }
    return index;
}

void SetCell(TMiniMapIcon& icon, int32_t x, int32_t y, int32_t size) {
    // UpdateMiniMap asks for a cell for each shown icon at every update; the quad is rewritten
    // just when the cell differs.
    if (icon.CellX == x && icon.CellY == y)
        return;
    icon.CellX = x;
    icon.CellY = y;
    if (T3D_Sprite* s = SpriteOf(icon.Icon))
        s->SetQuadTexRect(size, size, x, y, 0);
}

// Overwrites the icon's sprite indexes without freeing them, so the icon must hold none.
// BuildMiniMapIcons makes sure of that by freeing the old icons and assigning new ones beforehand.
void MakeIconSprites(TMiniMapIcon& icon, int32_t size, const std::u16string& name) {
    if (Render() == nullptr || res.Sheet < 0)
        return;
    icon.Icon = CloneSprite(res.Sheet);
    // The neutral army cell as a start value; UpdateMiniMap picks the real cell, for buildings
    // too, before it shows the icon.
    SetCell(icon, 5, 101, size);
    // 22 + 12 = 34 pixels for an army and 32 + 16 = 48 for a building. DrawIcon repeats this sum
    // to centre the background, so the two must change together.
    icon.IconBack = NewBack(size + (size == ArmyIconSize ? 12 : 16), size + (size == ArmyIconSize ? 12 : 16));
    const int32_t font = UIFonts[24]; // 13 pixels
    if (font < 0 || name.empty())
        return;
    icon.Name = GuiSpriteAdd(Render());
    GuiPrint(Render(), font, name, icon.Name, -1000, 0);
    // The size can be measured once the text has been printed, and the name's background is made
    // from it.
    icon.NameWidth = GuiSpriteWidth(Render(), icon.Name);
    icon.NameHeight = GuiSpriteHeight(Render(), icon.Name);
    // 26 pixels of margin left and right, 2 above and below; DrawIcon places the background by the
    // same numbers.
    icon.NameBack = NewBack(icon.NameWidth + 52, icon.NameHeight + 4);
}

void FreeIconSprites(TMiniMapIcon& icon) {
    FreeSprite(icon.Icon);
    FreeSprite(icon.IconBack);
    // The name was made with GuiSpriteAdd, so it goes back through GuiSpriteDelete and not through
    // FreeSprite like the other three.
    if (icon.Name >= 0 && Render() != nullptr)
        GuiSpriteDelete(Render(), icon.Name);
    icon.Name = -1;
    FreeSprite(icon.NameBack);
}

std::u16string FirstText(const TTextInfo& text) {
    return StripComment(text.Title);
}

// Indexes MapArmies without a range check; UpdateMiniMap keeps a within the table. An army inside
// a building (Building not 0) does not count as being on the map.
bool ArmyOnMap(int32_t a) {
    const TMapArmy& m = MapArmies[static_cast<size_t>(a)];
    return m.Active != 0 && m.Defeated == 0 && m.Hidden == 0 && m.Building == 0;
}

bool BuildingShown(int32_t b) {
    // A building without a state record counts as shown.
    return static_cast<size_t>(b) >= BuildingStates.size() ||
           BuildingStates[static_cast<size_t>(b)].OutOfPlay == 0;
}

// The same four kinds as in MiniMapBuildingRow; a kind added to one list belongs in the other.
bool NeverOwned(int32_t kind) {
    return kind == bkRuin || kind == bkCementry || kind == bkAltar || kind == bkCave;
}

bool CoatValid(int32_t coat) {
    return coat >= 0 && coat < static_cast<int32_t>(CoatIcons.size());
}

// The icon's sprites drawn centred on (x, y); the name with its background under the icon.
void DrawIcon(const TMiniMapIcon& icon, int32_t size, int32_t scene) {
    T3D_Render* r = Render();
    auto at = [&](int32_t sprite, int32_t x, int32_t y) {
        if (sprite >= 0)
            GuiDrawSprite(r, scene, sprite, static_cast<float>(x), static_cast<float>(y), -1);
    };
    if (MiniMap.Titles && icon.Name >= 0) {
        // For a building icon at Y = 100 the icon ends at 116; the name starts there and its
        // background at 114.
        const int32_t nameTop = icon.Y + size / 2;
        at(icon.NameBack, icon.X - (icon.NameWidth + 52) / 2, nameTop - 2);
        at(icon.Name, icon.X - icon.NameWidth / 2, nameTop);
    }
    const int32_t back = size + (size == ArmyIconSize ? 12 : 16);
    at(icon.IconBack, icon.X - back / 2, icon.Y - back / 2);
    at(icon.Icon, icon.X - size / 2, icon.Y - size / 2);
}

// The journal's scene is used in journal mode alone; otherwise it is the map window's. -1, when
// there is no window, makes DrawMiniMap return before drawing.
int32_t Scene() {
    if (res.Journal != nullptr && !MiniMap.MapMode)
        return res.Journal->Scene;
    return MapWindow != nullptr ? MapWindow->Scene : -1;
}

// The tags come from the order of the box names in CreateJournalMapResources, and ShowLayerHint
// uses tag - 1 as the row of its text keys. The three orders have to agree.
bool* LayerOf(int32_t tag) {
    switch (tag) {
    case 1:
        return &MiniMap.Castles;
    case 2:
        return &MiniMap.Armies;
    case 3:
        return &MiniMap.Coats;
    case 4:
        return &MiniMap.Titles;
    default:
        return nullptr;
    }
}

void ShowLayerHint(TGUI_Object* box) {
    static const char* const keys[4][2] = {{"JournalBuildingsOff", "JournalBuildingsOn"},
                                           {"JournalArmiesOff", "JournalArmiesOn"},
                                           {"JournalCoatsOff", "JournalCoatsOn"},
                                           {"JournalTitulsOff", "JournalTitulsOn"}};
    const bool* layer = box != nullptr ? LayerOf(box->Tag) : nullptr;
    // This also guards the key table: a layer exists for tags 1 to 4 only, so the row index below
    // is 0 to 3.
    if (layer == nullptr)
        return;
    THint& hint = SharedHint();
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 2, box);
    ClearHint(hint, 4, 0);
    // The text follows the layer's present state: the second key when it is on, the first when it
    // is off.
    ShowTextHint(hint, InterfaceText("Hints", keys[box->Tag - 1][*layer ? 1 : 0]), HintFont());
}

void ZoomButton(TGUI_Object* sender) {
    // The plus button carries tag 1 and the minus button -1. From 1 to 3.5 takes five steps of
    // 0.5.
    const float step = sender != nullptr && sender->Tag > 0 ? 0.5f : -0.5f;
    // At either end of the range the click does nothing, so the map is not updated for an
    // unchanged zoom.
    if ((step > 0 && MiniMap.Zoom < MiniMapZoomMax) || (step < 0 && MiniMap.Zoom > 1)) {
        ZoomMiniMap(false, MiniMap.Zoom + step, 0, 0);
        UpdateMiniMap();
    }
}

} // namespace

// Hooks up the journal's map controls, then loads the pictures and effects. The resource indexes
// are overwritten without being freed, so FreeMiniMapResources has to come between two calls. The
// journal may be null; the pictures are loaded all the same.
void CreateJournalMapResources(TGUI_GraphicWindow* journal) {
    res.Journal = journal;
    // Set before the loop below, which copies these flags into the check boxes.
    MiniMap.Castles = MiniMap.Armies = MiniMap.Titles = true;
    MiniMap.Coats = false;
    if (journal != nullptr) {
        const char* boxes[] = {"cb_Castles", "cb_Armies", "cb_Coats", "cb_Tituls"};
        // A box that the window lacks, or that is no check box, is passed over; the tags of the
        // others do not shift.
        for (int32_t i = 0; i < 4; ++i)
            if (auto* box = dynamic_cast<TGUI_CheckBox*>(journal->FindObject(boxes[i]))) {
                box->Tag = i + 1;
                box->Ticked = *LayerOf(i + 1);
                box->OnClick = MiniMapLayerClick;
                box->OnHover = MiniMapLayerHover;
            }
        if (TGUI_Object* plus = journal->FindObject("b_Plus")) {
            plus->Tag = 1;
            plus->OnClick = ZoomButton;
        }
        if (TGUI_Object* minus = journal->FindObject("b_Minus")) {
            minus->Tag = -1;
            minus->OnClick = ZoomButton;
        }
        // An undrawn object over the map picture that receives the mouse. It is kept in
        // res.HitObject because FreeMiniMapResources has to take it out of the window and delete
        // it.
        auto* hit = new TGUI_Object(journal->Render);
        hit->X = journal->GetValue("s_Map.X");
        hit->Y = journal->GetValue("s_Map.Y");
        hit->Width = journal->GetValue("s_Map.Width");
        hit->Height = journal->GetValue("s_Map.Height");
        hit->AutoDraw = false;
        hit->OnMouseDown = MiniMapPress;
        hit->OnHoldHover = MiniMapDrag;
        hit->OnHover = MiniMapWheel;
        hit->OnClick = MiniMapRelease;
        // Leaving the map ends the drag just as releasing the button does, so a later hover does
        // not continue from an old press point.
        hit->OnLeave = MiniMapRelease;
        journal->AddObject(hit, "objJournalMap", pmByCode);
        res.HitObject = hit;
    }
    // The controls above work without a renderer; what follows needs one.
    if (Render() == nullptr)
        return;
    res.Hero = Picture(InterfacePath + "Common\\Hero.DDS");
    res.Quest = Picture(InterfacePath + "Common\\Quest.DDS");
    res.Sheet = Picture(WindowsPath + "Journal\\AllMapIcons.tga");
    res.Back = Picture(WindowsPath + "Journal\\Map_icon_bkg.tga");
    res.Trapezoid = Picture(WindowsPath + "Journal\\minimap_trapezoid.tga");
    res.MapSprite = NewShaderSprite();
    if (T3D_Sprite* s = SpriteOf(res.MapSprite)) {
        // The background picture goes into slot 1 here; slot 0 receives the map preview later, in
        // UpdateMiniMap.
        s->SetTextureSlotFile(WindowsPath + "Journal\\Map_bkg.dds", 1, true);
        s->SetShader(ShadersPath + "Sprite_MiniMap_PS.bin", GuiPassName, 0);
    }
    if (journal != nullptr)
        if (T3D_Sprite* s = SpriteOf(journal->FindSprite("s_Map"))) {
            s->SetTextureSlotFile(WindowsPath + "Journal\\Map_bkg.dds", 1, true);
            s->SetShader(ShadersPath + "Sprite_MiniMap_PS.bin", GuiPassName, 0);
        }
    const std::string effect = WindowsPath + "Journal\\2DEffects\\QuestMap.Psi";
    // Without the effect file EffectLoaded stays false, and the starting, drawing and freeing of
    // both effects are skipped.
    if (IsFilePresent(effect)) {
        Particles_Load(effect, ShadersPath + "Sprite_VS.bin", ShadersPath + "Sprite_PS.bin", res.QuestEffect,
                       GuiPassName);
        Particles_Load(effect, ShadersPath + "Sprite_VS.bin", ShadersPath + "Sprite_PS.bin", res.MarkerEffect,
                       GuiPassName);
        // A start time two seconds in the past makes the effect appear already under way at its
        // first drawing. The marker's effect starts here, while that of the quest marks waits for
        // StartQuestMapEffect.
        Particles_Start(res.MarkerEffect, GetTimeMs(false) - 2000, 0, 0);
        MarkerMoved = -1;
        res.EffectLoaded = true;
    }
}

namespace {

// The quest glitter moves every frame while the campaign runs; while it stands (paused or held) it steps
// with the map's idle motion (MapIdleTime), so that the map is drawn again for the glitter and the
// standing figures together, never for the glitter alone between their steps.
void DrawQuestGlitter(TParticleEffect& effect, int32_t& moved, int32_t scene, int32_t x, int32_t y,
                      int32_t now) {
    const int32_t time = MapRunsThisFrame && !MapPaused ? now : MapIdleTime();
    // While the campaign stands, a second drawing at the same idle time repeats the picture
    // without advancing it. With idle time 5000 and now 5230, the first mark moves the effect to
    // 5000 and further marks just redraw it. While the campaign runs, time equals now and the
    // effect is processed at each call.
    if (time == moved && time != now) {
        Particles_Redraw(effect, scene, static_cast<float>(x), static_cast<float>(y), true);
        return;
    }
    Particles_Process(effect, scene, time, static_cast<float>(x), static_cast<float>(y), 1.0f, true);
    moved = time;
}

} // namespace

void DrawQuestMarkerEffect(int32_t x, int32_t y) {
    if (res.EffectLoaded && MapWindow != nullptr)
        DrawQuestGlitter(res.MarkerEffect, MarkerMoved, MapWindow->Scene, x, y, GetTimeMs(false));
}

// Restarts the shared effect of the tracked quests' marks; the journal button's marker runs on
// undisturbed.
void StartQuestMapEffect() {
    if (res.EffectLoaded)
        Particles_Start(res.QuestEffect, GetTimeMs(false) - 2000, 0, 0);
    QuestMoved = -1;
}

void BuildMiniMapIcons() {
    // Takes over the current map's size and returns to zoom 1, keeping the rectangle's width, so
    // the positions calculated later fit the new map.
    ResetMiniMapExtent();
    // The old sprites must go before assign below, which drops their indexes.
    for (TMiniMapIcon& icon : MiniMapIcons)
        FreeIconSprites(icon);
    // A negative count becomes 0; cast to size_t it would ask for a huge list.
    const int32_t armies = std::max(0, MapArmyCount);
    const int32_t buildings = std::max(0, BuildingCount);
    MiniMapIcons.assign(static_cast<size_t>(armies + buildings), TMiniMapIcon{});
    // Starts at 1 because the hero has a picture of his own (MiniMapHero). With 3 armies and 2
    // buildings, the armies fill entries 0 to 2 and the buildings 3 and 4.
    for (int32_t a = 1; a <= armies; ++a) {
        TMiniMapIcon& icon = MiniMapIcons[static_cast<size_t>(a - 1)];
        icon.Kind = TMiniMapIconKind::Army;
        const std::u16string name = a <= MapArmyTexts.Count ? FirstText(MapArmyTexts[a]) : std::u16string();
        MakeIconSprites(icon, ArmyIconSize, name);
    }
    for (int32_t b = 1; b <= buildings; ++b) {
        TMiniMapIcon& icon = MiniMapIcons[static_cast<size_t>(armies + b - 1)];
        if (b > MapBuildings.Count)
            continue;
        const std::u16string name =
            b <= MapBuildingTexts.Count ? FirstText(MapBuildingTexts[b]) : std::u16string();
        // A building needs both a sheet column and a name to get an icon, whereas an army without
        // a name still gets one. The skipped entry stays in the list so that later buildings keep
        // their index.
        if (MiniMapBuildingColumn(MapBuildings[b].Kind) < 0 || name.empty())
            continue;
        icon.Kind = TMiniMapIconKind::Building;
        MakeIconSprites(icon, BuildingIconSize, name);
    }
}

// Uses the current zoom and origin, so it has to run after they are set; UpdateMiniMap keeps that
// order.
void UpdateMiniMapTrapezoid() {
    // The ground corners in the order first, second, fourth, third: the quad's corners clockwise.
    static constexpr size_t order[4] = {0, 1, 3, 2};
    for (size_t i = 0; i < 4; ++i) {
        const TVector3& c = MapGroundCorners[order[i]];
        MiniMapTrapezoid[i][0] = MapToMiniMapX(c.x);
        MiniMapTrapezoid[i][1] = MapToMiniMapY(c.z);
    }
    T3D_Sprite* s = SpriteOf(res.Trapezoid);
    // Without a quad there are no four vertices to write to; the screen corners above are set
    // regardless.
    if (s == nullptr || s->QuadCount() < 1)
        return;
    for (size_t i = 0; i < 4; ++i) {
        // The vertices are relative to the first corner, where DrawMiniMap places the sprite.
        // Corners at (300, 200) and (340, 210) give vertices (0, 0) and (40, 10).
        s->Vertices[i].X = static_cast<float>(MiniMapTrapezoid[i][0] - MiniMapTrapezoid[0][0]);
        s->Vertices[i].Y = static_cast<float>(MiniMapTrapezoid[i][1] - MiniMapTrapezoid[0][1]);
    }
}

bool UpdateMiniMapHero() {
    // Without armies there is no hero: the mark is hidden and the function returns false.
    if (MapArmies.empty())
        return MiniMapHero.Visible = false;
    const TMapArmy& hero = MapArmies[0];
    const int32_t cx = MapToMiniMapX(static_cast<float>(hero.CellX));
    const int32_t cy = MapToMiniMapY(static_cast<float>(hero.CellZ));
    // 16 is half of the 32-pixel picture, which centres it on the hero's cell.
    MiniMapHero.X = cx - 16;
    MiniMapHero.Y = cy - 16;
    const TMiniMapView& m = MiniMap;
    // The test uses the picture's top left corner and includes both edges; DrawMiniMap's clip cuts
    // off what reaches over the right or bottom edge.
    MiniMapHero.Visible = MiniMapHero.X >= m.X && MiniMapHero.X <= m.X + m.Width && MiniMapHero.Y >= m.Y &&
                          MiniMapHero.Y <= m.Y + m.Height;
    if (T3D_Sprite* s = SpriteOf(res.Hero)) {
        s->SetQuad(255, 0, 32, 32, 0, 0, 1, 1);
        // Heading holds ten-thousandths of the angle, so 15708 turns the picture by 1.5708 about
        // its middle (16, 16).
        s->Rotate(16, 16, static_cast<float>(static_cast<double>(hero.Heading) / 10000.0));
    }
    return MiniMapHero.Visible;
}

// Brings the view and the results that DrawMiniMap reads up to date. Zoom, origin and picture come
// first because the positions of the outline, the hero and the icons are mapped through them. Call
// it after a change of view or after armies have moved, and before drawing.
void UpdateMiniMap() {
    TMiniMapView& m = MiniMap;
    if (m.MapMode && !MapArmies.empty()) {
        FollowHeroOnMiniMap(MapArmies[0].CellX, MapArmies[0].CellZ);
        if (T3D_Sprite* s = SpriteOf(res.MapSprite)) {
            // A negative preview target leaves the present texture in place, and an unchanged one
            // is not set again.
            if (s->MainTexture != MapPreviewTarget && MapPreviewTarget >= 0)
                s->SetTextureSlot(MapPreviewTarget, 0, true);
            // The texture rectangle is given as fractions of 2048: origin 512 with View 1024 shows
            // 0.25 to 0.75. Both sides use Width here, so the map-mode picture is square.
            s->SetQuad(255, 0, static_cast<float>(m.Width), static_cast<float>(m.Width),
                       static_cast<float>(m.OriginX) / MiniMapTexture,
                       static_cast<float>(m.OriginY) / MiniMapTexture,
                       static_cast<float>(m.OriginX + m.View) / MiniMapTexture,
                       static_cast<float>(m.OriginY + m.View) / MiniMapTexture);
        }
    } else if (!m.MapMode) {
        // Zooming leaves the origin unclamped, so it is brought back here before the picture and
        // the icons use it.
        ClampMiniMapOrigin();
        if (res.Journal != nullptr) {
            if (T3D_Sprite* s = SpriteOf(res.Journal->FindSprite("s_Map"))) {
                if (s->MainTexture != MapPreviewTarget && MapPreviewTarget >= 0)
                    s->SetTextureSlot(MapPreviewTarget, 0, true);
                s->SetQuad(255, 0, static_cast<float>(m.Width), static_cast<float>(m.Height),
                           static_cast<float>(m.OriginX) / MiniMapTexture,
                           static_cast<float>(m.OriginY) / MiniMapTexture,
                           static_cast<float>(m.OriginX + m.View) / MiniMapTexture,
                           static_cast<float>(m.OriginY + m.View) / MiniMapTexture);
                // The window draws its sprite elements where their vertices lie.
                s->SetPosition(static_cast<float>(m.X), static_cast<float>(m.Y));
            }
            if (auto* zoom = dynamic_cast<TGUI_Label*>(res.Journal->FindObject("c_Zoom"))) {
                char text[32];
                // %g drops trailing zeros: the label reads x2 or x1.5.
                std::snprintf(text, sizeof text, "x%g", static_cast<double>(m.Zoom));
                // The text is plain ASCII, so widening it character by character gives valid
                // UTF-16.
                zoom->SetText(std::u16string(text, text + std::char_traits<char>::length(text)));
            }
        }
    }
    UpdateMiniMapTrapezoid();
    UpdateMiniMapHero();

    // MapArmies also holds the hero at 0, so its last army is size - 1. An empty table gives -1
    // and the loop does not run.
    const int32_t armies = std::min<int32_t>(MapArmyCount, static_cast<int32_t>(MapArmies.size()) - 1);
    const uint8_t heroGroup = MapArmies.empty() ? 0 : MapArmies[0].Group;
    for (int32_t a = 1; a <= armies && static_cast<size_t>(a - 1) < MiniMapIcons.size(); ++a) {
        TMiniMapIcon& icon = MiniMapIcons[static_cast<size_t>(a - 1)];
        // Cleared first, so an army skipped below does not keep the mark of an earlier update.
        icon.Visible = false;
        if (icon.Kind != TMiniMapIconKind::Army || !ArmyOnMap(a) || !IsArmyVisibleToHero(a))
            continue;
        const TMapArmy& army = MapArmies[static_cast<size_t>(a)];
        const bool same = army.Group == heroGroup;
        // The relation is looked up for another group's army within the relation matrix. In the
        // other cases 0 is passed, which gives the neutral cell, or y = 5 for the hero's own
        // group.
        SetCell(icon, 5,
                MiniMapArmyCellY(same, same || static_cast<size_t>(a) >= RelationMatrix.size()
                                           ? 0
                                           : GetRelation(a, PlayerArmyIndex, false)),
                ArmyIconSize);
        icon.X = MapToMiniMapX(static_cast<float>(army.CellX));
        icon.Y = MapToMiniMapY(static_cast<float>(army.CellZ));
        icon.Visible = MiniMapIconShown(icon.X, icon.Y);
    }
    const size_t first = static_cast<size_t>(std::max(0, MapArmyCount));
    for (int32_t b = 1; b <= BuildingCount && first + static_cast<size_t>(b - 1) < MiniMapIcons.size(); ++b) {
        TMiniMapIcon& icon = MiniMapIcons[first + static_cast<size_t>(b - 1)];
        icon.Visible = false;
        if (icon.Kind != TMiniMapIconKind::Building || b > MapBuildings.Count || !BuildingShown(b))
            continue;
        const TMapBuilding& building = MapBuildings[b];
        // Without a state record the owner reads as -1, so the building gets the unowned row 3.
        const TBuildingState* state = static_cast<size_t>(b) < BuildingStates.size()
                                          ? &BuildingStates[static_cast<size_t>(b)]
                                          : nullptr;
        const int32_t owner = state != nullptr ? state->Owner : -1;
        // A building can belong to a group without an owning army: Owner -1 with OwnerGroup 0 or
        // more still counts as owned.
        const bool owned = owner >= 0 || (state != nullptr && state->OwnerGroup >= 0);
        const bool hero = owner == PlayerArmyIndex;
        // The relation tables hold the field armies; an owner beyond them reads as neutral.
        const bool known =
            owner <= MapArmyCount && static_cast<size_t>(std::max(owner, 0)) < RelationMatrix.size();
        // The building is passed to GetRelation as -b, apart from the positive army numbers. In
        // the cases excluded here the relation is 0, and MiniMapBuildingRow then settles on row 0
        // for the hero's building and row 3 otherwise.
        const int32_t relation = owned && !hero && !NeverOwned(building.Kind) && known
                                     ? GetRelation(PlayerArmyIndex, -b, true)
                                     : 0;
        const int32_t row = MiniMapBuildingRow(building.Kind, owned, hero, relation);
        // Cell numbers become sheet pixels: column 14 in row 2 starts at (448, 64).
        SetCell(icon, MiniMapBuildingColumn(building.Kind) * BuildingIconSize, row * BuildingIconSize,
                BuildingIconSize);
        icon.X = MapToMiniMapX(building.X);
        icon.Y = MapToMiniMapY(building.Z);
        icon.Visible = MiniMapIconShown(icon.X, icon.Y);
    }
}

// Relies on Visible, X and Y from the last UpdateMiniMap. A coat needs its own layer and that of
// its icon: with castles switched off, the buildings' coats disappear too.
std::vector<TMiniMapCoat> MiniMapCoats() {
    std::vector<TMiniMapCoat> coats;
    if (!MiniMap.Coats)
        return coats;
    const size_t first = static_cast<size_t>(std::max(0, MapArmyCount));
    if (MiniMap.Castles)
        for (int32_t b = 1; b <= BuildingCount && first + static_cast<size_t>(b - 1) < MiniMapIcons.size();
             ++b) {
            const TMiniMapIcon& icon = MiniMapIcons[first + static_cast<size_t>(b - 1)];
            if (icon.Kind != TMiniMapIconKind::Building || !icon.Visible || b > MapBuildings.Count ||
                NeverOwned(MapBuildings[b].Kind) || static_cast<size_t>(b) >= BuildingStates.size())
                continue;
            const TBuildingState& state = BuildingStates[static_cast<size_t>(b)];
            // An owning army is required, so a building held just by a group shows no coat. The
            // coat starts 8 pixels left of the icon's centre and 32 above it.
            if (state.Owner >= 0 && CoatValid(state.Coat))
                coats.push_back({state.Coat, icon.X - 8, icon.Y - 32});
        }
    if (MiniMap.Armies)
        for (int32_t a = 1; a <= MapArmyCount && static_cast<size_t>(a - 1) < MiniMapIcons.size() &&
                            static_cast<size_t>(a) < MapArmies.size();
             ++a) {
            const TMiniMapIcon& icon = MiniMapIcons[static_cast<size_t>(a - 1)];
            const int32_t coat = MapArmies[static_cast<size_t>(a)].Coat;
            // Armies have no ownership test; a visible icon and a coat number within CoatIcons are
            // enough.
            if (icon.Kind == TMiniMapIconKind::Army && icon.Visible && CoatValid(coat))
                coats.push_back({coat, icon.X - 8, icon.Y - 32});
        }
    return coats;
}

// Draws icons, hero and outline where the last UpdateMiniMap put them; quest marks alone are
// mapped here. Both returns on missing renderer or scene come before the clip is pushed, so push
// and pop stay paired.
void DrawMiniMap(bool journalMode) {
    T3D_Render* r = Render();
    const int32_t scene = Scene();
    if (r == nullptr || scene < 0)
        return;
    const TMiniMapView& m = MiniMap;
    // The journal's map is wider than high: the clip takes the rectangle's own height.
    GuiPushClip(r, scene, m.X, m.Y, m.X + m.Width, m.Y + (m.Height > 0 ? m.Height : m.Width));
    auto at = [&](int32_t sprite, int32_t x, int32_t y) {
        if (sprite >= 0)
            GuiDrawSprite(r, scene, sprite, static_cast<float>(x), static_cast<float>(y), -1);
    };
    // In journal mode the window draws the map itself, as its element s_Map.
    if (!journalMode)
        at(res.MapSprite, m.X, m.Y);
    const size_t first = static_cast<size_t>(std::max(0, MapArmyCount));
    // The order of drawing is buildings, armies, coats, quest marks, hero and finally the outline
    // of the camera's view.
    if (m.Castles)
        for (size_t i = first; i < MiniMapIcons.size(); ++i)
            if (MiniMapIcons[i].Kind == TMiniMapIconKind::Building && MiniMapIcons[i].Visible)
                DrawIcon(MiniMapIcons[i], BuildingIconSize, scene);
    if (m.Armies)
        for (size_t i = 0; i < first && i < MiniMapIcons.size(); ++i)
            if (MiniMapIcons[i].Kind == TMiniMapIconKind::Army && MiniMapIcons[i].Visible)
                DrawIcon(MiniMapIcons[i], ArmyIconSize, scene);
    // MiniMapCoats has already checked the coat numbers, so the index needs no further test.
    for (const TMiniMapCoat& coat : MiniMapCoats())
        at(CoatIcons[static_cast<size_t>(coat.Coat)].Small, coat.X, coat.Y);
    // The marks of the tracked quests with the glitter of the quest effect.
    const int32_t now = GetTimeMs(false);
    // Entry 0 is passed over; the quests are read from 1 on.
    for (size_t e = 1; e < EventStructures.size(); ++e) {
        const TEventStructure& quest = EventStructures[e];
        if (!quest.Tracked)
            continue;
        for (const TQuestMark& mark : quest.Marks) {
            if (mark.Kind == TMiniMapIconKind::None)
                continue;
            const int32_t x = MapToMiniMapX(static_cast<float>(mark.X));
            const int32_t y = MapToMiniMapY(static_cast<float>(mark.Z));
            // A mark shows only while its centre lies within the rectangle, edges included, unlike
            // the icons, which have a margin around it.
            if (x < m.X || x > m.X + m.Width || y < m.Y || y > m.Y + m.Height)
                continue;
            if (res.EffectLoaded)
                DrawQuestGlitter(res.QuestEffect, QuestMoved, scene, x, y, now);
            // Centred by the picture's own size and drawn after the glitter at the same point.
            at(res.Quest, x - GuiSpriteWidth(r, res.Quest) / 2, y - GuiSpriteHeight(r, res.Quest) / 2);
        }
    }
    if (MiniMapHero.Visible)
        at(res.Hero, MiniMapHero.X, MiniMapHero.Y);
    // Placed at the first corner because the sprite's vertices are relative to it.
    at(res.Trapezoid, MiniMapTrapezoid[0][0], MiniMapTrapezoid[0][1]);
    GuiPopClip(r, scene);
}

void MiniMapPress(TGUI_Object*) {
    MiniMap.DragX = MouseState.GuiX;
    MiniMap.DragY = MouseState.GuiY;
}

void MiniMapDragTo(int32_t x, int32_t y) {
    TMiniMapView& m = MiniMap;
    // DragX is -1 while no button is held. At zoom 1 the whole texture is visible and there is
    // nothing to drag.
    if (m.DragX < 0 || m.Zoom <= 1)
        return;
    const int32_t dx = x - m.DragX, dy = y - m.DragY;
    // Small movements are ignored, but the press point stays, so slow ones add up: at zoom 2 the
    // map moves once the mouse is 3 pixels away.
    if (std::abs(dx) <= m.Zoom && std::abs(dy) <= m.Zoom)
        return;
    // Screen pixels become texels: 10 pixels at Width 512 and zoom 2 are 10 / 512 * 2048 / 2 = 20.
    // Subtracting them makes the map follow the mouse.
    if (m.Width > 0)
        m.OriginX -= Round(static_cast<double>(dx) / m.Width * MiniMapTexture / m.Zoom);
    if (m.Height > 0)
        m.OriginY -= Round(static_cast<double>(dy) / m.Height * MiniMapTexture / m.Zoom);
    ClampMiniMapOrigin();
    // Moved on even if the clamp stopped the origin at an edge, so dragging back takes effect from
    // the turning point.
    m.DragX = x;
    m.DragY = y;
    UpdateMiniMap();
}

void MiniMapDrag(TGUI_Object*) {
    MiniMapDragTo(MouseState.GuiX, MouseState.GuiY);
}

void MiniMapRelease(TGUI_Object*) {
    MiniMap.DragX = MiniMap.DragY = -1;
}

void MiniMapWheel(TGUI_Object*) {
    // One wheel notch counts 120; a smaller value divides to 0 and is ignored. Two notches, 240,
    // change the zoom by 1.
    const int32_t notches = MouseState.Wheel / 120;
    if (notches == 0)
        return;
    // No limit is needed here, as ZoomMiniMap keeps the result within 1 to 3.5.
    ZoomMiniMap(true, MiniMap.Zoom + 0.5f * static_cast<float>(notches), MouseState.GuiX, MouseState.GuiY);
    UpdateMiniMap();
}

void MiniMapLayerClick(TGUI_Object* sender) {
    bool* layer = sender != nullptr ? LayerOf(sender->Tag) : nullptr;
    if (layer == nullptr)
        return;
    // A check box brings its new state in Ticked, which is copied; any other sender with a layer
    // tag flips the layer.
    const auto* box = dynamic_cast<const TGUI_CheckBox*>(sender);
    *layer = box != nullptr ? box->Ticked : !*layer;
    // Comes after the change, so the hint describes the new state.
    ShowLayerHint(sender);
}

void MiniMapLayerHover(TGUI_Object* sender) {
    ShowLayerHint(sender);
}

// Returns the module to its state before CreateJournalMapResources. The journal window must still
// exist if the hit object is in it, since the object is removed from there.
void FreeMiniMapResources() {
    for (TMiniMapIcon& icon : MiniMapIcons)
        FreeIconSprites(icon);
    MiniMapIcons.clear();
    for (int32_t* s : {&res.Hero, &res.Quest, &res.Sheet, &res.Back, &res.Trapezoid, &res.MapSprite})
        FreeSprite(*s);
    // Both effects are loaded together, so one flag covers freeing them.
    if (res.EffectLoaded) {
        Particles_Free(res.QuestEffect);
        Particles_Free(res.MarkerEffect);
    }
    // Taken out of the window before the delete below, so that the window keeps no pointer to a
    // deleted object.
    if (res.Journal != nullptr && res.HitObject != nullptr)
        res.Journal->RemoveObject(res.HitObject);
    delete res.HitObject;
    // Also clears Journal and EffectLoaded: Scene then falls back to the map window, and the
    // effect functions do nothing until the next load.
    res = TResources{};
    QuestMoved = MarkerMoved = -1;
    MiniMapHero = TMiniMapHero{};
    for (auto& corner : MiniMapTrapezoid)
        corner[0] = corner[1] = 0;
}
