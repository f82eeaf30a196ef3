// The companion panel on the map window: the portraits and names of the non-combatant companions who
// travel with the hero (items of main type "NPC" in the hero army's bag), up to nine in a row under the
// "b_Companions" button, each with its name as a hint.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Object;
class TGUI_StringList;

inline constexpr int32_t CompanionPlaceCount = 9;
// A companion's name under the portrait: a list of two rows, 78 pixels wide.
inline constexpr int32_t CompanionNameRows = 2;
inline constexpr int32_t CompanionNameWidth = 78;
int32_t CompanionNameFont();

struct TAdditionalPersonage {
    std::array<std::unique_ptr<TGUI_Object>, CompanionPlaceCount> Portraits;
    std::array<std::unique_ptr<TGUI_StringList>, CompanionPlaceCount> Names;
    std::array<std::u16string, CompanionPlaceCount> NameTexts;
    std::array<int32_t, CompanionPlaceCount> Sprites{};
    TGUI_GraphicWindow* Window = nullptr;
};
extern TAdditionalPersonage& AdditionalPersonage;

// The "NPC" items of the hero army's bag in bag order, at most nine: the row has nine places.
std::vector<int32_t> HeroCompanionItems();
struct TCompanionPlace {
    bool Shown = false;
    int32_t X = 0, Y = 0;
};
// Places 0..8 for `shown` companions: (step * i + first + 3, 10) with step = second - first; hidden
// places at (0, 0).
std::array<TCompanionPlace, CompanionPlaceCount> PlaceCompanions(int32_t shown, int32_t first,
                                                                 int32_t second);

void CreateCompanionPanel(TAdditionalPersonage& panel, TGUI_GraphicWindow* window);
void ShowCompanions(TAdditionalPersonage& panel);
void HideCompanions(TAdditionalPersonage& panel);
void ShowCompanionHint(TGUI_Object* portrait);
// Test support: the widgets taken out of their window and freed.
void DestroyCompanionPanel(TAdditionalPersonage& panel);
