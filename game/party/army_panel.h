// Army panels: the first twelve units of one army in formation order (five melee, four range and three
// support places) as personage slot widgets. The tent and the building window select, rearrange, move
// and exchange personages with them, dismiss a personage, pay its debt and equip it with an item dropped
// on its portrait; the battle-result window and the info pop-ups show them read-only. Styles 0 (army) and
// 1 (garrison) have every action; styles 2 (victory) and 3 (info) only the hints and the info pop-up.
// Main thread only.
#pragma once

#include "game/party/pers_slot.h"

#include <array>
#include <cstdint>
#include <string>

class TGUI_GraphicWindow;
class TGUI_Object;
struct TInventoryList;

constexpr uint8_t ArmyPanelArmy = 0;
constexpr uint8_t ArmyPanelGarrison = 1;
constexpr uint8_t ArmyPanelVictory = 2;
constexpr uint8_t ArmyPanelInfo = 3;
constexpr int32_t ArmyPanelPlaces = 12;

struct TArmyPanel;

// The Tag of a place's region points back here.
struct TArmyPlaceTag {
    int32_t Place = 0;
    TArmyPanel* Panel = nullptr;
    int32_t ExperienceText = -1; // style 2
    uint8_t Marked = 0;
    int32_t TextX = 0; // the experience text's offset below the place
    int32_t TextY = 0;
};

struct TArmyPanel {
    TArmyPanel();
    ~TArmyPanel();
    TArmyPanel(const TArmyPanel&) = delete;
    TArmyPanel& operator=(const TArmyPanel&) = delete;

    int32_t Army = -1;
    uint8_t Style = 0;
    TGUI_GraphicWindow* Owner = nullptr;
    std::array<TPersSlot, ArmyPanelPlaces> Slots;
    int32_t Hovered = -1;
    int32_t Selected = -1;
    int32_t PressX = 0;
    int32_t PressY = 0;
    TGUI_Object* DismissButton = nullptr;
    TGUI_Object* PaymentButton = nullptr;
    uint8_t Enabled = 1;
    uint8_t Greyed = 0;
    int32_t ExperiencePlace = -1;
    std::array<TArmyPlaceTag, ArmyPanelPlaces> Tags;
    int32_t TagId = 0; // the Tag of place i is TagId + i
};

// The place of a formation cell (row 1..3, column 1..6); -1 for a cell without a place.
int32_t ArmyPanelPlace(int32_t row, int32_t column);
// The formation column of a place (0..11); 0 for no place.
int32_t ArmyPanelColumn(int32_t place);
// The panel of a region's Tag and the place; nullptr for other tags.
TArmyPanel* ArmyPanelOfTag(int32_t tag, int32_t& place);

void CreateArmyPanel(TArmyPanel& panel, TGUI_GraphicWindow* ownerWindow, uint8_t style);
void SetArmyPanelArmy(TArmyPanel& panel, int32_t army);
// fromWidget: a hire panel widget the place slides in from; nullptr none.
void FillArmyPanelSlot(TArmyPanel& panel, int32_t army, int32_t unitSlot, const TPersSlot* fromWidget);
void MarkArmyPanelSlot(TArmyPanel& panel, int32_t unitSlot, int32_t amount);
void LayoutArmyPanel(TArmyPanel& panel, int32_t x, int32_t y, int32_t flag, int32_t rowStep,
                     int32_t rowShift);
void SetArmyPanelEnabled(TArmyPanel& panel, bool on);
void UpdateArmyPanel(TArmyPanel& panel);
void BindArmyPanel(TArmyPanel& panel, TGUI_Object* button);
void BindGarrisonPanel(TArmyPanel& panel, TGUI_Object* button);
void ShowBanishHint(TGUI_Object* button);

// The region and button procedures.
void ArmySlotEnter(TGUI_Object* sender);
void ArmySlotLeave(TGUI_Object* sender);
void ArmySlotMouseDown(TGUI_Object* sender);
void ArmySlotHoldHover(TGUI_Object* sender);
void ArmySlotDrop(TGUI_Object* sender);
void ArmySlotClick(TGUI_Object* sender);
void DismissSelectedPersonage(TGUI_Object* sender);
void PaySelectedPersonage(TGUI_Object* sender);
void DismissButtonEnter(TGUI_Object* sender);
void PaymentButtonEnter(TGUI_Object* sender);

// The panel's actions without a region (the procedures above find the panel and call these).
void DismissPanelPersonage(TArmyPanel& panel);
void PayPanelPersonage(TArmyPanel& panel);
