// The info pop-ups: small windows built in code that show facts about the thing under the pointer while
// the player holds it: a personage (equipment, parameters and signs), a building (name, relationship,
// description, services, income, garrison) and an army (name, relationship, description, units). Each
// is made once during loading, opened over the caller's screen centred on the pointer and drawn into
// the caller's scene; it closes when the pointer leaves it or the right button is released.
// Main thread only.
#pragma once

#include "game/core/personage.h"
#include "game/party/army_panel.h"
#include "game/party/pers_info_panel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;
class TGUI_StringList;
struct TItemSlot;
struct TPersonage;

struct TPersonageInfoPopup {
    TPersonageInfoPopup();
    ~TPersonageInfoPopup();
    int32_t Background = -1;
    int32_t HorseBackground = -1;
    TGUI_GraphicWindow* Window = nullptr;
    std::unique_ptr<TGUI_Object> Region;
    std::unique_ptr<TGUI_Object> Portrait;
    std::unique_ptr<TPersInfoPanel> Info;
    std::unique_ptr<TSignsPanel> Signs;
    TPersonage Shown{}; // the personage shown (the caller's record may not outlive the pop-up)
    std::array<std::unique_ptr<TItemSlot>, 15> Slots; // 1..14
};

struct TServiceIcon {
    std::unique_ptr<TGUI_Object> Icon;
    std::u16string Hint;
};

struct TBuildingInfoPopup {
    TBuildingInfoPopup();
    ~TBuildingInfoPopup();
    int32_t UpperBackground = -1;
    int32_t LowerBackground = -1;
    int32_t Building = 0;
    TArmyPanel Garrison;
    std::unique_ptr<TGUI_Label> Title;
    std::unique_ptr<TGUI_StringList> Description;
    TGUI_GraphicWindow* Window = nullptr;
    std::unique_ptr<TGUI_Object> Region;
    bool GarrisonHidden = false;
    std::unique_ptr<TGUI_Label> Relationship;
    std::unique_ptr<TGUI_Label> GarrisonCaption;
    int32_t GoldIcon = -1;
    std::unique_ptr<TGUI_Label> Income;
    int32_t CastleIcon = -1;
    std::unique_ptr<TGUI_Label> Access;
    std::array<TServiceIcon, 4> Services; // healing, hiring, trade, income
    int32_t IncomeValue = 0;              // base income x difficulty percentage / 100
};

struct TArmyInfoPopup {
    TArmyInfoPopup();
    ~TArmyInfoPopup();
    int32_t UpperBackground = -1;
    int32_t LowerBackground = -1;
    int32_t Army = 0;
    TArmyPanel Panel;
    std::unique_ptr<TGUI_Label> Title;
    std::unique_ptr<TGUI_Label> Relationship;
    std::unique_ptr<TGUI_StringList> Description;
    TGUI_GraphicWindow* Window = nullptr;
    std::unique_ptr<TGUI_Object> Region;
    std::unique_ptr<TGUI_Label> ArmyCaption;
};

// Made once by the creators and kept to the end of the program (never freed at exit: their widgets and
// sprites belong to the renderer, which is gone by then); nullptr before.
extern TPersonageInfoPopup* PersonageInfoPopup;
extern TBuildingInfoPopup* BuildingInfoPopup;
extern TArmyInfoPopup* ArmyInfoPopup;

void CreatePersonageInfoWindow();
void CreateBuildingInfoWindow();
void CreateArmyInfoWindow();

void ShowPersonageInfo(std::string_view scene, int32_t x, int32_t y, const TPersonage& personage);
// building: the map object number, minus the building index.
void ShowBuildingInfo(std::string_view scene, int32_t x, int32_t y, int32_t building);
void ShowArmyInfo(std::string_view scene, int32_t x, int32_t y, int32_t army);
// The army the building pop-up shows for a building (map object number; its absolute value is the
// building index); -1 for a building that does not exist.
int32_t FindBuildingDefenders(int32_t building);

// The pop-up's corner for a pointer: centred on it, kept inside the GUI space.
void PlaceInfoPopup(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& left, int32_t& top);
// The income hint: "[#]" replaced by the income; with an overlord the first "<>" removed and its name
// appended after a blank, else everything from the first "<>" on cut.
std::u16string IncomeHintText(std::u16string_view text, int32_t income, std::u16string_view overlordName);
// The relationship key and colour (ARGB) of the building pop-up (own: the hero owns it) and the army
// pop-up.
void BuildingRelationship(bool own, int32_t relation, std::string& key, uint32_t& color);
void ArmyRelationship(int32_t relation, std::string& key, uint32_t& color);

// The window handlers.
void PersonageInfoProc(int32_t code, class TGUI_Window* window);
void BuildingInfoProc(int32_t code, class TGUI_Window* window);
void ArmyInfoProc(int32_t code, class TGUI_Window* window);

// Test support: the pop-ups and the links forgotten.
void ResetInfoPopups();
