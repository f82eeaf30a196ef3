// The upgrade trees of the tent's upgrade page: the hero's skill tree (eight common skills and six of
// the hero's class, placed on the tent's layout buttons) and the unit upgrade trees (the family of unit
// types reachable by upgrades from a root type, drawn growing upward). Both share TUpgradeTree and one
// set of node operations. The skill tree is rebuilt at every scenario load (BuildSkillTree); unit trees
// are made by the tent on demand and kept until the next scenario load. Main thread only.
#pragma once

#include "game/core/unit_rules.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Object;

inline constexpr int32_t UpgradeLearned = 0;
inline constexpr int32_t UpgradeLearnable = 1;
inline constexpr int32_t UpgradeUnavailable = 2;
// The hero learns at most this many skills.
inline constexpr int32_t MaxHeroSkills = 24;

struct TUpgradeNode {
    int32_t X = 0; // top-left corner on the screen
    int32_t Y = 0;
    // Skill nodes: the button's inactive, active and pressed pictures; unit nodes: "slot_talent_inactive"
    // twice and "slot_talent_active".
    int32_t Picture[3] = {-1, -1, -1};
    int32_t Portrait = -1; // unit nodes: the type's icon sized 70 x 83
    uint8_t State = UpgradeUnavailable;
    int32_t Child[3] = {-1, -1, -1};
    // Skill nodes: the bonus's place in Bonuses; unit nodes: Level holds the unit type.
    int32_t Group = 0;
    int32_t Level = 0;
    int32_t Depth = 0;
    int32_t Leaves = 1;
    TGUI_Object* HotSpot = nullptr; // "uc_Object" over the node
    int32_t Arrow = 0;              // 0 straight up, -1..-3 leaning in from the left, 1..3 from the right
    uint8_t BonusKind = 0;          // skill nodes: the TBonusType of the skill
    // Hot spot size (the button's rectangle for skill nodes, 70 x 83 for unit nodes).
    int32_t Width = 0;
    int32_t Height = 0;
};

// What an upgrade tree holds: nothing yet, the hero's skills, or a unit type's upgrades.
enum class TUpgradeTreeKind : uint8_t { Empty = 0, Skills = 1, Units = 2 };

struct TUpgradeTree {
    TUpgradeTreeKind Kind = TUpgradeTreeKind::Empty;
    uint8_t Shown = 0;
    std::vector<TUpgradeNode> Nodes;
    TGUI_GraphicWindow* Owner = nullptr;
};

// A layout button of the tent window a skill node is made from.
struct TSkillButtonPlace {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Picture[3] = {-1, -1, -1}; // inactive, active, pressed
};

// The hero skill tree and the unit trees, kept until the next scenario load.
extern TUpgradeTree HeroSkillTree;
extern std::deque<TUpgradeTree> UnitTrees; // stable addresses

// Rebuilds the hero skill tree for the hero army's first personage and frees every unit tree.
void BuildSkillTree();

void InitUpgradeTree(TUpgradeTree& tree, TGUI_GraphicWindow* owner);
// Takes the hot spots out of the window, frees them and empties the nodes.
void ClearUpgradeTree(TUpgradeTree& tree);
void FreeUpgradeTree(TUpgradeTree& tree);

void AddSkillNode(TUpgradeTree& tree, uint8_t bonusKind, std::string_view button);
// Builds the unit tree holding the type: from its root (the type no other type upgrades into) up.
// Returns the root's leaf count.
int32_t BuildUnitTree(TUpgradeTree& tree, int32_t unitType);
// Links children and, for a unit tree, lays it out.
void LinkUpgradeTree(TUpgradeTree& tree);
void LayoutUnitTree(TUpgradeTree& tree, int32_t node, int32_t arrow);
void MarkUpgradeStates(TUpgradeTree& tree, int32_t value, bool canLearn);
// The unit tree holding the type, made on first use and kept; nullptr for types outside the table.
TUpgradeTree* UnitTreeFor(int32_t unitType, TGUI_GraphicWindow* owner);

void ShowUpgradeTree(TUpgradeTree& tree);
void HideUpgradeTree(TUpgradeTree& tree);
void DrawUpgradeTree(const TUpgradeTree& tree);

// Hot-spot handlers; the hot spot's tag is its node in the shown tree.
void LearnUpgrade(TGUI_Object* sender);
void ShowUpgradeHint(TGUI_Object* sender);
void ShowUpgradeUnitInfo(TGUI_Object* sender);
// LearnUpgrade for a node of a tree.
void LearnUpgradeNode(TUpgradeTree& tree, int32_t node);

// The routines behind ShowSkillHint and ShowUnitPreview: the shared hint frame, owned by the hot spot,
// with the description of the bonus at (group, level); the personage pop-up at the pointer, over the
// tent's scene, showing the hero army's member of that slot (not the hero) turned into the unit type.
// Nothing for a bonus or type outside the tables, or an empty slot.
void ShowSkillNodeHint(TGUI_Object* hotSpot, int32_t group, int32_t level);
void ShowUnitNodePreview(int32_t slot, int32_t unitType);

// Drawing alphas at game time t (ms): the pulse of a learnable unit node (65..255), of a learnable
// skill node (128..255) and of the glow (0..140).
int32_t UnitNodePulseAlpha(int32_t t);
int32_t SkillNodePulseAlpha(int32_t t);
int32_t UpgradeGlowAlpha(int32_t t);

// Test support: the trees freed and the procedures unset.
void ResetUpgradeTrees();
