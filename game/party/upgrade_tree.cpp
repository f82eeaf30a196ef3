/*
 * Builds, lays out, marks and draws upgrade trees and handles the clicks on them; a tree is a flat
 * vector of nodes that name their children by index. A unit tree goes from UnitTreeFor through
 * BuildUnitTree, which finds the root and adds nodes recursively, to LinkUpgradeTree, which places
 * them; a skill tree takes its places from layout buttons and gets its links last.
 * MarkUpgradeStates then has to set the states, since drawing and learning go by them, and
 * ShowUpgradeTree has to tag the hot spots before a click can be traced to a node. The tree owns
 * its hot spots and portrait clones, which ClearUpgradeTree releases, so it must be cleared before
 * it is dropped.
 */
#include "game/party/upgrade_tree.h"

#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_hud.h"
#include "game/party/party_widgets.h"
#include "game/party/tent_window.h"
#include "game/shell/event_log.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"

#include <cstdio>
#include <cstdlib>
#include <set>

TUpgradeTree HeroSkillTree;
std::deque<TUpgradeTree> UnitTrees;

namespace {

// Kind is the index into BonusIndex that gives a skill its group and level; Button is the layout
// button whose rectangle and pictures the node takes over.
struct TSkillEntry {
    uint8_t Kind;
    const char* Button;
};

constexpr TSkillEntry CommonSkills[8] = {
    {171, "b_Commander"},      {172, "b_Inspiration"}, {173, "b_Front"},    {174, "b_Leader"},
    {175, "b_MasterOfSieges"}, {176, "b_Merchant"},    {177, "b_Wanderer"}, {178, "b_FeudalLord"},
};
constexpr TSkillEntry KnightSkills[6] = {
    {179, "b_IronConstitution"}, {180, "b_Lancer"},         {181, "b_TournamentsChampion"}, {182, "b_Rage"},
    {183, "b_TwoHandedWeapon"},  {184, "b_PowerfulStrike"},
};
constexpr TSkillEntry MysticSkills[6] = {
    {191, "b_Stream"},      {192, "b_Necromancy"},  {193, "b_Astrology"},
    {194, "b_Metaphysics"}, {195, "b_EnergyBurst"}, {196, "b_PunishingFire"},
};
constexpr TSkillEntry MarksmanSkills[6] = {
    {185, "b_PointBlankShot"}, {186, "b_AdjustmentFire"}, {187, "b_AimedShot"},
    {188, "b_PreparedShot"},   {189, "b_StunningShot"},   {190, "b_LongRange"},
};

constexpr int32_t UnitNodeWidth = 70;
constexpr int32_t UnitNodeHeight = 83;
// With nodes 83 high, rows 115 apart leave 32 pixels between a node and the one above it for the
// arrow.
constexpr int32_t RowSpacing = 115;
// Sideways distances from a parent to its child. They are chosen so that neighbouring leaves end
// up about 95 to 100 pixels apart, wide enough for 70-pixel nodes; a pair at 50 to either side,
// for example, stands 100 apart.
constexpr int32_t NearSpacing = 50;
constexpr int32_t MidSpacing = 97;
constexpr int32_t FarSpacing = 145;
constexpr int32_t HighestSkillKind = 207;
constexpr int32_t LearnActionCode = 45;

int32_t Layout(std::string_view name) {
    return TentLayoutValue(name);
}

int32_t TreePicture(std::string_view name) {
    return SharedPicture(name);
}

int32_t TreeSizedPicture(std::string_view name, int32_t width, int32_t height) {
    return SharedSizedPicture(name, width, height);
}

// The result guards indexing into UnitTypes, so a type has to be within both upper bounds. Zero
// and negative values fail as well, which is how an upgrade target that names no type ends a
// branch.
bool ValidUnitType(int32_t type) {
    return type >= 1 && type <= UnitTypeCount && type <= UnitTypeMax;
}

const int32_t* UpgradeTargets(int32_t type) {
    return UnitTypes[type].NextUnit;
}

// The type indexes UnitTypes unchecked: callers pass one within the table's bounds.
bool UpgradesInto(int32_t type, int32_t target) {
    const int32_t* next = UpgradeTargets(type);
    return next[0] == target || next[1] == target || next[2] == target;
}

// The bonus record of a place, nullptr outside the table.
const TBonusTTX* BonusRecord(int32_t group, int32_t level) {
    if (group < 1 || group > BonusGroupMax || level < 1 || level > BonusLevelMax)
        return nullptr;
    return &Bonuses[group][level];
}

// Makes the mouse area of a node, hidden and disabled until ShowUpgradeTree turns it on. A tree
// without an owner window gets nodes without hot spots, so the other functions test HotSpot for
// null.
TGUI_Object* NewHotSpot(TUpgradeTree& tree, int32_t width, int32_t height) {
    if (tree.Owner == nullptr)
        return nullptr;
    auto* spot = new TGUI_Object(tree.Owner->Render);
    spot->Width = width;
    spot->Height = height;
    spot->AutoDraw = false;
    spot->Visible = false;
    spot->Enabled = false;
    spot->OnMouseDown = LearnUpgrade;
    spot->OnEnter = ShowUpgradeHint;
    // The tree's kind is read here, so it has to be set before the first node is added;
    // AddSkillNode and BuildUnitTree both do that first.
    if (tree.Kind == TUpgradeTreeKind::Units)
        spot->OnRightMouseDown = ShowUpgradeUnitInfo;
    tree.Owner->AddObject(spot, "uc_Object", pmNone);
    // The pointer finds the first child under it: the hot spot goes first, ahead of the layout button a
    // skill node lies on (it draws nothing itself).
    tree.Owner->SendToBack(spot);
    return spot;
}

// Takes the first free of the three links, so the used ones stay packed at the front in the order
// they were added. A child that finds no free link is left unlinked, and the same child added
// twice would take two links.
void AddLink(TUpgradeNode& parent, int32_t child) {
    for (int32_t& link : parent.Child)
        if (link < 0) {
            link = child;
            return;
        }
}

// Appends the node of the type and its subtree. path holds the types from the root down; a type
// already on it (a cycle in the content's upgrade targets) becomes a leaf.
int32_t AddUnitNodeGuarded(TUpgradeTree& tree, int32_t type, int32_t depth, std::vector<int32_t>& path) {
    if (!ValidUnitType(type))
        return 0;
    // The node is remembered by index, not by reference, because the recursive calls below grow
    // the vector and may move its elements.
    const int32_t index = static_cast<int32_t>(tree.Nodes.size());
    TUpgradeNode node;
    node.Level = type;
    node.Depth = depth;
    node.Width = UnitNodeWidth;
    node.Height = UnitNodeHeight;
    node.Picture[0] = TreePicture("Tent\\slot_talent_inactive");
    node.Picture[1] = node.Picture[0];
    node.Picture[2] = TreePicture("Tent\\slot_talent_active");
    // The icon is cloned so that the node has a sprite of its own to resize and later delete.
    // Without an icon Portrait stays -1, and drawing and clearing skip it.
    const int32_t icon = UnitTypes[type].Portrait[0];
    if (icon > 0) {
        node.Portrait = PartyCloneSprite(icon);
        if (node.Portrait >= 0)
            PartySetSpriteSize(node.Portrait, UnitNodeWidth, UnitNodeHeight);
    }
    node.HotSpot = NewHotSpot(tree, UnitNodeWidth, UnitNodeHeight);
    tree.Nodes.push_back(node);
    for (int32_t seen : path)
        if (seen == type) {
            std::fprintf(stderr, "Upgrade tree: unit type %d upgrades back into itself; the loop is cut\n",
                         static_cast<int>(type));
            return 1;
        }
    path.push_back(type);
    int32_t leaves = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t target = UpgradeTargets(type)[i];
        // The child's index is the vector's size before the call, since a valid type appends
        // itself before its own subtree. If the call returns 0 nothing was appended and the index
        // is not used.
        const int32_t child = static_cast<int32_t>(tree.Nodes.size());
        const int32_t sub = AddUnitNodeGuarded(tree, target, depth + 1, path);
        if (sub > 0)
            AddLink(tree.Nodes[static_cast<size_t>(index)], child);
        leaves += sub;
    }
    path.pop_back();
    // A node none of whose targets is valid is itself one leaf.
    if (leaves == 0)
        leaves = 1;
    tree.Nodes[static_cast<size_t>(index)].Leaves = leaves;
    return leaves;
}

int32_t ChildCount(const TUpgradeNode& node) {
    int32_t count = 0;
    for (int32_t link : node.Child)
        if (link >= 0)
            ++count;
    return count;
}

// X is set before the recursion because LayoutUnitTree reads it to place the next generation.
void Place(TUpgradeTree& tree, int32_t child, int32_t x, int32_t arrow) {
    tree.Nodes[static_cast<size_t>(child)].X = x;
    LayoutUnitTree(tree, child, arrow);
}

// Joins each skill to the ones in its group whose record names it as the previous level: if the
// record of level 2 has Previous 1, the level 2 node becomes a child of the level 1 node. Links
// are appended without a check for existing ones, so this runs once, after all nodes have been
// added.
void LinkSkillTree(TUpgradeTree& tree) {
    for (size_t i = 0; i < tree.Nodes.size(); ++i)
        for (size_t j = 0; j < tree.Nodes.size(); ++j) {
            if (i == j || tree.Nodes[j].Group != tree.Nodes[i].Group)
                continue;
            const TBonusTTX* record = BonusRecord(tree.Nodes[j].Group, tree.Nodes[j].Level);
            if (record != nullptr && record->Previous == tree.Nodes[i].Level)
                AddLink(tree.Nodes[i], static_cast<int32_t>(j));
        }
}

// Marks the current type and everything it was upgraded from as learned, and its direct upgrades
// as learnable. In a chain 4, 9, 12 with value 9, nodes 4 and 9 become learned and 12 learnable,
// or 12 stays unavailable when canLearn is false.
void MarkUnitTree(TUpgradeTree& tree, int32_t value, bool canLearn) {
    for (TUpgradeNode& node : tree.Nodes)
        if (node.Level == value) {
            node.State = UpgradeLearned;
            if (canLearn)
                for (int32_t link : node.Child)
                    if (link >= 0)
                        tree.Nodes[static_cast<size_t>(link)].State = UpgradeLearnable;
            break;
        }
    // The ancestors, once each (a cycle in the content ends the walk).
    std::set<int32_t> visited{value};
    // Each turn steps from a type to one that upgrades into it; when several nodes do, the last in
    // the vector is taken.
    for (;;) {
        int32_t found = -1;
        for (size_t i = 0; i < tree.Nodes.size(); ++i)
            if (ValidUnitType(tree.Nodes[i].Level) && UpgradesInto(tree.Nodes[i].Level, value))
                found = static_cast<int32_t>(i);
        if (found < 0)
            break;
        TUpgradeNode& node = tree.Nodes[static_cast<size_t>(found)];
        node.State = UpgradeLearned;
        if (!visited.insert(node.Level).second)
            break;
        value = node.Level;
    }
}

// Learned skills come from the bonuses of the personage in slot 1. When canLearn is false the rest
// stay unavailable.
void MarkSkillTree(TUpgradeTree& tree, bool canLearn) {
    const TPersonage* hero = nullptr;
    if (PlayerArmyIndex < static_cast<int32_t>(ArmyUnits.size()))
        hero = &ArmyUnit(PlayerArmyIndex, 1);
    for (TUpgradeNode& node : tree.Nodes)
        if (hero != nullptr && node.BonusKind <= HighestSkillKind && hero->BonusSet.Has(node.BonusKind))
            node.State = UpgradeLearned;
    if (!canLearn)
        return;
    // Skills with no predecessor are open from the start, and the loop after this one opens the
    // children of learned skills. A node made learnable does not open its own children, so a chain
    // is learned one step at a time.
    for (TUpgradeNode& node : tree.Nodes) {
        const TBonusTTX* record = BonusRecord(node.Group, node.Level);
        if (node.State != UpgradeLearned && record != nullptr && record->Previous == 0)
            node.State = UpgradeLearnable;
    }
    for (size_t i = 0; i < tree.Nodes.size(); ++i)
        if (tree.Nodes[i].State == UpgradeLearned)
            for (int32_t link : tree.Nodes[i].Child)
                if (link >= 0 && tree.Nodes[static_cast<size_t>(link)].State != UpgradeLearned)
                    tree.Nodes[static_cast<size_t>(link)].State = UpgradeLearnable;
}

// The shown tree whose node the hot spot is (its tag is the node); nullptr when none. Several unit trees
// may be shown at once (a type in two families), so the hot spot itself tells which tree it is in.
TUpgradeTree* TreeOf(const TGUI_Object* sender, int32_t& node) {
    node = -1;
    if (sender == nullptr || sender->Tag < 0)
        return nullptr;
    const int32_t tag = sender->Tag;
    // Tags are only positions within a tree, so spots of two shown trees can both carry tag 3.
    // Comparing the hot spot pointer settles which tree the sender is in.
    auto holds = [&](const TUpgradeTree& tree) {
        return tree.Shown != 0 && tag < static_cast<int32_t>(tree.Nodes.size()) &&
               tree.Nodes[static_cast<size_t>(tag)].HotSpot == sender;
    };
    TUpgradeTree* found = nullptr;
    if (holds(HeroSkillTree))
        found = &HeroSkillTree;
    for (TUpgradeTree& tree : UnitTrees)
        if (found == nullptr && holds(tree))
            found = &tree;
    if (found != nullptr)
        node = tag;
    return found;
}

// A triangle wave with a period of 1200 ms that starts at its peak, base + span / 2, and falls to
// base halfway. For span 380 and base 65 it gives 255 at t = 0, 160 at 300 and 65 at 600. The
// double remainder keeps the phase within 0..1199 for negative t too.
int32_t PulseAlpha(int32_t t, int32_t span, int32_t base) {
    const int64_t phase = static_cast<int64_t>(((t % 1200) + 1200) % 1200) * span / 1200;
    return base + static_cast<int32_t>(std::llabs(phase - span / 2));
}

} // namespace

// Drops the nodes without releasing their hot spots or portraits, so it is meant for a tree that
// has none yet, such as the one UnitTreeFor has just added.
void InitUpgradeTree(TUpgradeTree& tree, TGUI_GraphicWindow* owner) {
    tree.Kind = TUpgradeTreeKind::Empty;
    tree.Shown = 0;
    tree.Nodes.clear();
    tree.Owner = owner;
}

// Leaves Owner as it was, so BuildSkillTree can clear the hero tree and then make new hot spots in
// the same window.
void ClearUpgradeTree(TUpgradeTree& tree) {
    for (TUpgradeNode& node : tree.Nodes) {
        // The hot spot leaves the window before it is deleted, so the window does not keep a
        // pointer to a freed object.
        if (node.HotSpot != nullptr) {
            if (tree.Owner != nullptr)
                tree.Owner->RemoveObject(node.HotSpot);
            delete node.HotSpot;
            node.HotSpot = nullptr;
        }
        // Only the portrait is deleted, being the node's own clone; the slot and button pictures
        // were not made for this node.
        if (node.Portrait >= 0)
            PartyDeleteSprite(node.Portrait);
    }
    tree.Nodes.clear();
    tree.Kind = TUpgradeTreeKind::Empty;
    tree.Shown = 0;
}

void FreeUpgradeTree(TUpgradeTree& tree) {
    ClearUpgradeTree(tree);
}

void AddSkillNode(TUpgradeTree& tree, uint8_t bonusKind, std::string_view button) {
    tree.Kind = TUpgradeTreeKind::Skills;
    TSkillButtonPlace place;
    TentSkillButton(button, place);
    TUpgradeNode node;
    node.X = place.X;
    node.Y = place.Y;
    node.Width = place.Width;
    node.Height = place.Height;
    for (int32_t i = 0; i < 3; ++i)
        node.Picture[i] = place.Picture[i];
    node.BonusKind = bonusKind;
    // The group and level found here are what LinkSkillTree, MarkSkillTree and the hint use to
    // look the bonus up.
    node.Group = BonusIndex[bonusKind].Group;
    node.Level = BonusIndex[bonusKind].Level;
    node.HotSpot = NewHotSpot(tree, place.Width, place.Height);
    // A skill node's place is final as soon as it is made, so its hot spot is placed at once;
    // those of unit nodes wait for the layout.
    if (node.HotSpot != nullptr) {
        node.HotSpot->X = place.X;
        node.HotSpot->Y = place.Y;
    }
    tree.Nodes.push_back(node);
}

void BuildSkillTree() {
    // Destroying a tree does not release its hot spots and portraits, so each one is freed before
    // the deque is cleared.
    for (TUpgradeTree& tree : UnitTrees)
        FreeUpgradeTree(tree);
    UnitTrees.clear();
    ClearUpgradeTree(HeroSkillTree);
    for (const TSkillEntry& skill : CommonSkills)
        AddSkillNode(HeroSkillTree, skill.Kind, skill.Button);
    int32_t heroType = 0;
    if (PlayerArmyIndex < static_cast<int32_t>(ArmyUnits.size()))
        heroType = ArmyUnit(PlayerArmyIndex, 1).Index;
    // A hero of another type, or a missing army, leaves this null and the tree keeps just the
    // eight common skills.
    const TSkillEntry* classSkills = nullptr;
    if (heroType == hcKnight)
        classSkills = KnightSkills;
    else if (heroType == hcMystic)
        classSkills = MysticSkills;
    else if (heroType == hcBaroness)
        classSkills = MarksmanSkills;
    if (classSkills != nullptr)
        for (int32_t i = 0; i < 6; ++i)
            AddSkillNode(HeroSkillTree, classSkills[i].Kind, classSkills[i].Button);
    LinkUpgradeTree(HeroSkillTree);
}

// If type 4 upgrades into 9 and 9 into 12, building for 12 walks down to root 4 and then adds the
// whole family upward. When several types upgrade into the same one, the highest-numbered is
// followed, so only that line of ancestors appears in the tree.
int32_t BuildUnitTree(TUpgradeTree& tree, int32_t unitType) {
    tree.Kind = TUpgradeTreeKind::Units;
    // The root: the last type upgrading into the current one, followed down; each type once.
    std::set<int32_t> visited{unitType};
    int32_t root = unitType;
    for (;;) {
        int32_t parent = 0;
        for (int32_t type = 1; type <= UnitTypeCount && type <= UnitTypeMax; ++type)
            if (UpgradesInto(type, root))
                parent = type;
        if (parent == 0)
            break;
        if (!visited.insert(parent).second) {
            std::fprintf(stderr, "Upgrade tree: the upgrades of unit type %d form a loop; it is cut\n",
                         static_cast<int>(unitType));
            break;
        }
        root = parent;
    }
    std::vector<int32_t> path;
    return AddUnitNodeGuarded(tree, root, 0, path);
}

void LinkUpgradeTree(TUpgradeTree& tree) {
    if (tree.Kind == TUpgradeTreeKind::Skills) {
        LinkSkillTree(tree);
        return;
    }
    if (tree.Kind != TUpgradeTreeKind::Units || tree.Nodes.empty())
        return;
    // Children were linked as the nodes were added (a repeated type is a leaf without links).
    tree.Nodes[0].X = Layout("TreeDownCenter.X") + Layout("Window.X");
    LayoutUnitTree(tree, 0, 0);
    for (TUpgradeNode& node : tree.Nodes)
        if (node.HotSpot != nullptr) {
            node.HotSpot->X = node.X;
            node.HotSpot->Y = node.Y;
        }
}

// Places node n's children around its own X and descends into each. The offsets depend on how many
// leaves each child carries, so the Leaves counts must be complete beforehand. The vector does not
// grow here, which keeps the node reference valid through the recursion.
void LayoutUnitTree(TUpgradeTree& tree, int32_t n, int32_t arrow) {
    if (n < 0 || n >= static_cast<int32_t>(tree.Nodes.size()))
        return;
    TUpgradeNode& node = tree.Nodes[static_cast<size_t>(n)];
    node.Arrow = arrow;
    // The root stands lowest and each further depth lies 115 pixels higher: relative to Window.Y,
    // depth 0 is at 905 and depth 2 at 675.
    node.Y = Layout("Window.Y") + 905 - node.Depth * RowSpacing;
    const int32_t x = node.X;
    const int32_t a = node.Child[0];
    const int32_t b = node.Child[1];
    const int32_t c = node.Child[2];
    auto leaves = [&tree](int32_t child) { return tree.Nodes[static_cast<size_t>(child)].Leaves; };
    // The leaf count of the whole tree tells whether a pair may spread: two leaves that are the
    // entire tree stand 97 to either side, while a pair inside a larger tree stays at 50 to leave
    // room for its neighbours.
    const int32_t rootLeaves = tree.Nodes[0].Leaves;
    // Links are packed at the front, so a count of 2 means Child[0] and Child[1] are set and no
    // set link lies beyond them.
    switch (ChildCount(node)) {
    case 1:
        Place(tree, a, x, 0);
        break;
    case 2: {
        const int32_t la = leaves(a);
        const int32_t lb = leaves(b);
        if (la == 1 && lb == 1) {
            if (rootLeaves == 2) {
                Place(tree, a, x - MidSpacing, -2);
                Place(tree, b, x + MidSpacing, 2);
            } else {
                Place(tree, a, x - NearSpacing, -1);
                Place(tree, b, x + NearSpacing, 1);
            }
        } else if (la == lb) {
            // With four leaves in all, the two parents stand 97 to either side and their leaves 50
            // from them, at -147, -47, +47 and +147 from this node. Larger trees need 145.
            if (rootLeaves == 4) {
                Place(tree, a, x - MidSpacing, -2);
                Place(tree, b, x + MidSpacing, 2);
            } else {
                Place(tree, a, x - FarSpacing, -3);
                Place(tree, b, x + FarSpacing, 3);
            }
        } else if (la == 1) {
            // The child with more leaves stays nearer and the single leaf moves out. For one leaf
            // against two, the leaf goes to -97 and the other child to +50, whose leaves then land
            // at 0 and +100. Against three it goes to -145, as they reach from about -47 to +150.
            if (lb == 2)
                Place(tree, a, x - MidSpacing, -2);
            else
                Place(tree, a, x - FarSpacing, -3);
            Place(tree, b, x + NearSpacing, 1);
        } else if (lb == 1) {
            Place(tree, a, x - NearSpacing, -1);
            if (la == 2)
                Place(tree, b, x + MidSpacing, 2);
            else
                Place(tree, b, x + FarSpacing, 3);
        } else if (la == 2) {
            Place(tree, a, x - MidSpacing, -2);
            Place(tree, b, x + FarSpacing, 3);
        } else {
            Place(tree, a, x - FarSpacing, -3);
            Place(tree, b, x + MidSpacing, 2);
        }
        break;
    }
    case 3:
        // A child with a single leaf takes the middle, straight above, and the other two go to the
        // sides in their order. With three single leaves the first child is therefore in the
        // middle, the second on the left and the third on the right.
        if (leaves(a) == 1) {
            Place(tree, a, x, 0);
            Place(tree, b, x - MidSpacing, -2);
            Place(tree, c, x + MidSpacing, 2);
        } else if (leaves(c) == 1) {
            Place(tree, a, x - MidSpacing, -2);
            Place(tree, b, x + MidSpacing, 2);
            Place(tree, c, x, 0);
        } else {
            // B has one leaf, or none of the three has (laid out as if B had, so no child is lost).
            Place(tree, a, x - MidSpacing, -2);
            Place(tree, b, x, 0);
            Place(tree, c, x + MidSpacing, 2);
        }
        break;
    default:
        break;
    }
}

// One unit tree serves every type in its family, so the states are reset and set again for the
// member being shown. The value is that member's unit type and plays no part for a skill tree.
void MarkUpgradeStates(TUpgradeTree& tree, int32_t value, bool canLearn) {
    for (TUpgradeNode& node : tree.Nodes)
        node.State = UpgradeUnavailable;
    if (tree.Kind == TUpgradeTreeKind::Units)
        MarkUnitTree(tree, value, canLearn);
    else if (tree.Kind == TUpgradeTreeKind::Skills)
        MarkSkillTree(tree, canLearn);
}

TUpgradeTree* UnitTreeFor(int32_t unitType, TGUI_GraphicWindow* owner) {
    if (!ValidUnitType(unitType))
        return nullptr;
    // A type found in a tree already made returns that tree, with the owner it was created with;
    // the owner passed in counts only for a new tree.
    for (TUpgradeTree& tree : UnitTrees)
        for (const TUpgradeNode& node : tree.Nodes)
            if (node.Level == unitType)
                return &tree;
    // The tree is built in place inside the deque, so the address returned stays good when more
    // trees are appended.
    UnitTrees.emplace_back();
    TUpgradeTree& tree = UnitTrees.back();
    InitUpgradeTree(tree, owner);
    BuildUnitTree(tree, unitType);
    LinkUpgradeTree(tree);
    return &tree;
}

// Writes each node's index into its hot spot's tag, which TreeOf reads to find the node again.
void ShowUpgradeTree(TUpgradeTree& tree) {
    tree.Shown = 1;
    for (size_t i = 0; i < tree.Nodes.size(); ++i)
        if (TGUI_Object* spot = tree.Nodes[i].HotSpot) {
            spot->Visible = true;
            spot->Enabled = true;
            spot->Tag = static_cast<int32_t>(i);
        }
}

// Clearing Shown also makes TreeOf ignore this tree, so its hot spots no longer lead to a node.
void HideUpgradeTree(TUpgradeTree& tree) {
    tree.Shown = 0;
    for (TUpgradeNode& node : tree.Nodes)
        if (node.HotSpot != nullptr) {
            node.HotSpot->Visible = false;
            node.HotSpot->Enabled = false;
        }
}

int32_t UnitNodePulseAlpha(int32_t t) {
    return PulseAlpha(t, 380, 65);
}
int32_t SkillNodePulseAlpha(int32_t t) {
    return PulseAlpha(t, 254, 128);
}
int32_t UpgradeGlowAlpha(int32_t t) {
    return PulseAlpha(t, 280, 0);
}

void DrawUpgradeTree(const TUpgradeTree& tree) {
    if (tree.Shown == 0 || tree.Owner == nullptr)
        return;
    const int32_t t = PartyNow();
    const int32_t pulse = PartyPulseNow();
    const TGUI_Window* window = tree.Owner;
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        const TUpgradeNode& node = tree.Nodes[i];
        // A HoverStart of zero or more means the pointer is on the spot. A learnable node then
        // stops pulsing and is drawn at full strength.
        const bool entered = node.HotSpot != nullptr && node.HotSpot->HoverStart >= 0;
        const int32_t hover = node.HotSpot != nullptr ? HoverFadeAlpha(*node.HotSpot, 255, t) : 0;
        if (tree.Kind == TUpgradeTreeKind::Skills) {
            if (node.State == UpgradeUnavailable)
                PartyDraw(window, node.Picture[0], node.X, node.Y, 180);
            else if (node.State == UpgradeLearned) {
                PartyDraw(window, node.Picture[2], node.X, node.Y, 255);
                // The pressed picture alone hardly differs from the others: a learned skill carries the
                // steady frame of a chosen place around its button.
                const int32_t mark = node.Width > 0 && node.Height > 0
                                         ? TreeSizedPicture("Army_Selection", node.Width, node.Height)
                                         : TreePicture("Army_Selection");
                PartyDraw(window, mark, node.X, node.Y, 255);
            } else {
                PartyDraw(window, node.Picture[1], node.X, node.Y,
                          entered ? 255 : SkillNodePulseAlpha(pulse));
                // The glow frames the skill's button, whatever its size.
                const int32_t glow = node.Width > 0 && node.Height > 0
                                         ? TreeSizedPicture("Invent_Selection", node.Width, node.Height)
                                         : TreePicture("Invent_Selection");
                // The frame is drawn twice, once with the steady pulse and once with the hover
                // fade, so the pointer brightens it without disturbing the pulse.
                PartyDraw(window, glow, node.X, node.Y, UpgradeGlowAlpha(pulse));
                PartyDraw(window, glow, node.X, node.Y, hover);
            }
            continue;
        }
        const bool learned = node.State == UpgradeLearned;
        // The first alpha is for the slot and its arrow, the second for the portrait, which fades
        // further on an unavailable node: 96 against 190. Learned nodes use 255 for all of them.
        int32_t a = 255;
        int32_t b = 255;
        if (node.State == UpgradeUnavailable) {
            a = 190;
            b = 96;
        } else if (node.State == UpgradeLearnable && !entered) {
            a = UnitNodePulseAlpha(pulse);
            b = a;
        }
        PartyDraw(window, TreePicture(learned ? "Tent\\slot_talent_active" : "Tent\\slot_talent_inactive"),
                  node.X, node.Y, learned ? 255 : a);
        if (node.Portrait >= 0)
            PartyDraw(window, node.Portrait, node.X, node.Y, learned ? 255 : b);
        // Node 0 is the root and has no parent to be joined to. The arrow starts 84 pixels below
        // the node's top, just under the 83-pixel slot.
        if (i > 0) {
            const char* link = learned ? "Tent\\talent_arrow_active" : "Tent\\talent_arrow_inactive";
            if (node.Arrow == 0)
                PartyDraw(window, TreePicture(link), node.X + 22, node.Y + 84, learned ? 255 : a);
        }
        if (node.State == UpgradeLearnable) {
            const int32_t glow = TreePicture("Army_Selection");
            PartyDraw(window, glow, node.X, node.Y, UpgradeGlowAlpha(pulse));
            PartyDraw(window, glow, node.X, node.Y, hover);
        }
    }
}

// Applies the upgrade to the member now selected in the tent. Whether a level-up is available is
// not asked here: that went into canLearn when the states were marked, so the states must belong
// to this same member.
void LearnUpgradeNode(TUpgradeTree& tree, int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(tree.Nodes.size()))
        return;
    const int32_t slot = TentMemberSlot();
    if (slot < 1 || slot > 15 || PlayerArmyIndex >= static_cast<int32_t>(ArmyUnits.size()))
        return;
    TPersonage& member = ArmyUnit(PlayerArmyIndex, slot);
    const bool hero = slot == 1;
    // Level minus pending level-ups, plus one, is the level this choice would fill. At level 25
    // with one pending it is 25, above the limit of 24, and nothing is learned; at level 24 with
    // one pending it is 24 and passes.
    if (hero && member.Level - member.PendingLevelUps + 1 > MaxHeroSkills)
        return;
    const TUpgradeNode& node = tree.Nodes[static_cast<size_t>(n)];
    if (node.State != UpgradeLearnable)
        return;
    // Logged only once every check has passed, so a refused click leaves no entry.
    LogPlayerUnitAction(slot, static_cast<int32_t>(0xC0000000u), LearnActionCode);
    // A skill is passed as one number made of group and level, so group 3, level 2 becomes 302;
    // for other members the choice is the target unit type.
    const int32_t choice = hero ? node.Group * 100 + node.Level : node.Level;
    // The tent's moves since it opened live in its list: the bag gets them first, so that reading the list
    // back after the level-up neither doubles an item put on nor loses one taken off.
    StoreTentItems();
    TItemList displaced;
    ApplyUnitLevelUps(PlayerArmyIndex, slot, choice, displaced);
    // The level-up puts what the unit can no longer carry into the bag: the tent's list is read again
    // from it, so closing the tent (which stores the list over the bag) keeps those items.
    ReloadTentItems();
    for (int32_t item : displaced)
        if (item != 0)
            AddTentItem(item);
    TentMemberUpgraded(slot);
    RecalcArmySupport(PlayerArmyIndex, -1);
    UpdateHeroPanel();
}

void LearnUpgrade(TGUI_Object* sender) {
    int32_t node = -1;
    if (TUpgradeTree* tree = TreeOf(sender, node))
        LearnUpgradeNode(*tree, node);
}

void ShowUpgradeHint(TGUI_Object* sender) {
    int32_t node = -1;
    const TUpgradeTree* tree = TreeOf(sender, node);
    if (tree == nullptr || tree->Kind != TUpgradeTreeKind::Skills)
        return;
    const int32_t slot = TentMemberSlot();
    // A skill tree belongs to the hero, who is slot 1, so no hint appears while another member is
    // selected.
    if (slot != 1)
        return;
    const TUpgradeNode& n = tree->Nodes[static_cast<size_t>(node)];
    ShowSkillNodeHint(sender, n.Group, n.Level);
}

void ShowUpgradeUnitInfo(TGUI_Object* sender) {
    int32_t node = -1;
    const TUpgradeTree* tree = TreeOf(sender, node);
    if (tree == nullptr || tree->Kind != TUpgradeTreeKind::Units)
        return;
    const int32_t slot = TentMemberSlot();
    // The preview turns the selected member into the node's type, so it needs a slot above the
    // hero's.
    if (slot <= 1)
        return;
    ShowUnitNodePreview(slot, tree->Nodes[static_cast<size_t>(node)].Level);
}

void ResetUpgradeTrees() {
    for (TUpgradeTree& tree : UnitTrees)
        FreeUpgradeTree(tree);
    UnitTrees.clear();
    ClearUpgradeTree(HeroSkillTree);
    // The owner is unset last because ClearUpgradeTree needs it to take the hot spots out of the
    // window. Skill nodes added after this get no hot spots until an owner is set again.
    HeroSkillTree.Owner = nullptr;
}
