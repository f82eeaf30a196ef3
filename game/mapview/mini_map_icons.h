// The minimap's icons and drawing: one icon per army and per named building with its background and
// printed name, the hero's icon turned to his heading, the trapezoid of the ground the camera shows,
// coats of arms and the quest marks of tracked quests, drawn into the active rectangle over the map
// picture (the map renderer's preview target). The journal's map also gets its layer boxes, zoom
// buttons and a hit object for dragging and the wheel.
#pragma once

#include <cstdint>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Object;

// What a minimap icon or a quest mark stands for; the minimap draws no other kinds.
enum class TMiniMapIconKind : uint8_t { None = 0, Army = 1, Building = 2, MapPoint = 5 };

struct TMiniMapIcon {
    TMiniMapIconKind Kind = TMiniMapIconKind::None;
    int32_t Icon = -1;
    int32_t IconBack = -1;
    int32_t X = 0, Y = 0; // screen, the icon's centre
    int32_t Name = -1;
    int32_t NameBack = -1;
    bool Visible = false;
    // The icon sheet's cell shown (pixels), -1 until set; the name's printed size.
    int32_t CellX = -1, CellY = -1;
    int32_t NameWidth = 0, NameHeight = 0;
};
// Armies 1..MapArmyCount first (element a - 1), then buildings 1..BuildingCount.
extern std::vector<TMiniMapIcon> MiniMapIcons;

struct TMiniMapHero {
    int32_t X = 0, Y = 0; // top-left corner of the 32 x 32 icon
    bool Visible = false;
};
extern TMiniMapHero MiniMapHero;
// The trapezoid's four screen corners, in drawing order.
extern int32_t MiniMapTrapezoid[4][2];

// Loads the icon sheet, backgrounds, hero and quest icons, trapezoid and quest effect, and hooks the
// journal's layer boxes, zoom buttons and map hit object (journal nullptr: the resources only).
void CreateJournalMapResources(TGUI_GraphicWindow* journal);
// The quest-map effect started 2000 ms in the past (when the journal opens).
void StartQuestMapEffect();
// The quest marker's glitter at the journal button of the map (the map window's scene).
void DrawQuestMarkerEffect(int32_t x, int32_t y);
void BuildMiniMapIcons();
void UpdateMiniMap();
void UpdateMiniMapTrapezoid();
bool UpdateMiniMapHero();
void DrawMiniMap(bool journalMode);

// One coat drawn by the coats layer: the coat number and where.
struct TMiniMapCoat {
    int32_t Coat = 0;
    int32_t X = 0, Y = 0;
};
// The coats the coats layer draws now (none while it is off); coat numbers outside CoatIcons are left
// out.
std::vector<TMiniMapCoat> MiniMapCoats();

// The journal map's handlers.
void MiniMapPress(TGUI_Object* sender);
void MiniMapDrag(TGUI_Object* sender);
void MiniMapRelease(TGUI_Object* sender);
void MiniMapWheel(TGUI_Object* sender);
// A move of the mouse to (x, y) while dragging.
void MiniMapDragTo(int32_t x, int32_t y);
void MiniMapLayerClick(TGUI_Object* sender);
void MiniMapLayerHover(TGUI_Object* sender);

// Test support: icons, sprites and hooks freed.
void FreeMiniMapResources();
