// The decisions of the building window that need no widgets: the background picture and music of a
// building, night, the camera poses of the opening and closing moves, the default tab, the actions tab's
// rows and the hire refusal codes.
#pragma once

#include "game/campaign/scenario_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Night: the minute of the day is 405 or less, or 1210 or more.
bool IsNightMinute(int32_t minuteOfDay);

// The background and music of a visit.
struct TBuildingBackground {
    int32_t Picture = 1;  // 1..14
    std::string Name;     // "town", "castle" ...; empty when the previous picture is kept
    bool Night = false;   // "_night" is inserted before ".dds"
    bool Kept = false;    // Bridge, Object, None: previous picture, no music change
    int32_t Theme = -1;   // special theme; -1 no change
    int32_t Phase = 0;    // 1 day, 2 night, 0 none
    std::string FileName; // "Common\Images\<name>[_night].dds"; empty when kept
};
// previous: the picture shown at the last visit (kept by Bridge, Object and None).
TBuildingBackground ChooseBuildingBackground(uint8_t kind, int32_t modelType, int32_t modelVariant,
                                             int32_t minuteOfDay, int32_t previous);

// ---- Camera moves ----
// Distance, yaw, pitch, target x, y, z.
using TBuildingPose = std::array<float, 6>;
// Into (-2 pi, 2 pi).
float NormaliseTurn(float angle);
// The two poses of the opening move: pose 0 the camera as it is (its yaw normalised, and shifted by
// 2 pi when that makes the turn to the building the short one); pose 1 the view of the building.
struct TBuildingPoses {
    TBuildingPose From{};
    TBuildingPose To{};
};
TBuildingPoses BuildingCameraPoses(const TBuildingPose& camera, float buildingFacing, float x, float y,
                                   float z);
// from + t (to - from); t below 0 gives from, above 1 gives to.
TBuildingPose InterpolatePose(const TBuildingPose& from, const TBuildingPose& to, float t);

// ---- Tabs ----
enum : int32_t { TabNone = 0, TabEncounters, TabHire, TabTrade, TabActions, TabGarrison };
struct TBuildingTabs {
    bool Encounters = false, Hire = false, Trade = false, Actions = false, Garrison = false;
    bool HasActiveSlot = false; // the building has an active hire slot
};
int32_t DefaultBuildingTab(uint8_t kind, const TBuildingTabs& tabs);

// ---- Actions tab ----
inline constexpr uint16_t ServiceTreatWounded = 0x1;
inline constexpr uint16_t ServiceTreatNobody = 0x2;
inline constexpr uint16_t ServiceServageDue = 0x8;
inline constexpr uint16_t ServiceServageLater = 0x10;
inline constexpr uint16_t ServiceCoffers = 0x4000;
inline constexpr uint16_t ServiceActionsMask = 0x401B;

enum : uint8_t { ActionTreatOne = 0, ActionTreatAll = 1, ActionServage = 7, ActionCoffers = 8 };
enum : uint8_t { RowHidden = 0, RowShown = 1, RowDisabled = 2 };
struct TActionRow {
    uint8_t State = RowHidden;
    bool HasEntry = false;
    uint8_t Kind = 0;
    int32_t Parameter = 0;
    std::string Cost;                // the cost label
    std::array<std::string, 3> Keys; // Texts keys of the row's lines ("" unused)
    bool NoMoney = false;            // "BA_NoMoney" in red under the lines
    uint8_t SecondLinePixels = 19;   // the second line's font: 19 or 15 pixels
};
struct TActionInput {
    uint16_t Services = 0;
    int32_t Gold = 0;
    int32_t TreatAllCost = 0;  // summed over the occupied unit slots
    int32_t MemberSlot = 0;    // 0 no member selected
    int32_t MemberCost = 0;    // treatment of the selected member
    int32_t ServageAmount = 0; // what collecting pays
    int32_t CoffersGold = 0;   // the building's stored gold
    int32_t Building = 0;
};
// The seven rows (index 0 is row 1).
std::array<TActionRow, 7> PlanBuildingActions(const TActionInput& in);

// ---- Hire ----
enum : int32_t { HireOk = 0, HireNotAvailable = 1, HireNoMoney = 2, HireNoSupport = 3, HireNoSpace = 4 };
inline constexpr int32_t MaxArmyUnits = 12;
struct THireCheck {
    int32_t Building = 0;
    int32_t HireSlot = 0;
    int32_t UnitsLeft = 0;
    int32_t Price = 0;
    int32_t Gold = 0;
    THireCategory HireCategory = THireCategory::Recruit;
    bool FreeSupport = true;
    int32_t ArmyUnits = 0;
};
int32_t HireRefusalCode(const THireCheck& c);
// The Hints key of a refusal; empty for code 0.
std::string_view HireRefusalKey(int32_t code);
// The wheel over the hire band: the new scroll position (0..1) for n active slots.
float HireWheelStep(int32_t activeSlots, float position, int32_t wheel);
// The band's scroll range in pixels.
int32_t HireScrollRange(int32_t activeSlots, int32_t step);
