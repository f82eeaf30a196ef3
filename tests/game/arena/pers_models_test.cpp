// Personage figures: the weapon animation prefix, equipment on the hard points and whether it is current,
// starting animations on the body and the equipment, blending, placement and the shared arena meshes.
#include "game/arena/arena_models.h"
#include "game/core/content_keywords.h"
#include "tests/game/arena/model_fixture.h"

#include <gtest/gtest.h>

namespace {

// Item numbers of the tests.
enum : int32_t {
    // Counting starts at 1 because 0 stands for an empty hand or slot in the units and expected
    // tables below.
    Sword = 1,
    Dagger,
    Shield,
    BackShield,
    LongSword,
    Lance,
    Bow,
    Arrows,
    Pike,
    Helmet,
    Horse,
    Head,
    Staff,
    Unmodelled,
};

// Gives every test the same small item table. The second number of each item is its main type, and
// together with the subtype it decides the animation prefix and the slot an item goes to.
class PersModelsTest : public ModelFixture {
protected:
    void SetUp() override {
        // The base set-up resets the content module, so it has to run before the items are
        // written.
        ModelFixture::SetUp();
        MakeItem(Sword, 0);
        MakeItem(Dagger, 4);
        MakeItem(Shield, 23, 0);
        // Differs from Shield by its subtype alone: with Sword, subtype 0 gives the prefix
        // "shield_" and subtype 3 gives "sword_".
        MakeItem(BackShield, 23, 3);
        MakeItem(LongSword, 8);
        MakeItem(Lance, 12);
        MakeItem(Bow, 15);
        MakeItem(Arrows, 22);
        MakeItem(Pike, 11);
        MakeItem(Helmet, 30);
        MakeItem(Horse, 31);
        MakeItem(Head, 32);
        MakeItem(Staff, 19);
        // Mesh -1 means there is no model, so attaching this item must leave its slot empty.
        MakeItem(Unmodelled, 0, 0, -1);
    }

    // Builds a unit straight from item numbers, without the unit type table. Hands are items 0 and
    // 1, the helmet is item 2 and the horse item 12; the value initialisation leaves all other
    // fields at zero, so a test has just the equipment it names.
    static TPersonage Unit(int32_t w1, int32_t w2, int32_t helmet = 0, int32_t horse = 0,
                           bool mounted = false, bool quiver = false, int32_t head = 0) {
        TPersonage u{};
        u.Item[0] = w1;
        u.Item[1] = w2;
        u.Item[2] = helmet;
        u.Item[12] = horse;
        u.Mounted = mounted ? 1 : 0;
        u.UseQuiver = quiver ? 1 : 0;
        u.ReplaceHead = static_cast<int16_t>(head);
        return u;
    }

    // Turns name and length pairs into a clip list. Each clip is numbered by its position, so the
    // indices expected for Current, Previous or StandIndex can be counted off the list in the
    // test.
    static TAllAnimData List(const std::vector<std::pair<std::string, int32_t>>& clips) {
        TAllAnimData list;
        for (size_t i = 0; i < clips.size(); ++i)
            list.List.push_back({clips[i].first, static_cast<int32_t>(i), clips[i].second, 0, 0});
        return list;
    }
};

// The rows fix which hand wins. A dagger in the second hand gives "double_" even beside a long
// sword, but not when the main hand is empty; a lance stays "horse_" with a shield. Item 999 is
// not in the table and counts like an empty second hand.
TEST_F(PersModelsTest, PrefixFollowsTheWeaponsHeld) {
    const struct {
        int32_t A, B;
        const char* Prefix;
    } rows[] = {
        {Sword, Shield, "shield_"},     {Sword, Dagger, "double_"}, {Sword, BackShield, "sword_"},
        {LongSword, Dagger, "double_"}, {LongSword, 0, "2hsword_"}, {Lance, 0, "horse_"},
        {Lance, Shield, "horse_"},      {0, Shield, "na_"},         {0, Dagger, "na_"},
        {Bow, Arrows, "bow_"},          {Pike, 0, "pike_"},         {Staff, Shield, "shield_"},
        {Sword, 0, "sword_"},           {Dagger, Sword, "double_"}, {Sword, 999, "sword_"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.A) + " + " + std::to_string(row.B));
        EXPECT_EQ(GetWeaponAnimPrefix(row.A, row.B), row.Prefix);
    }
}

TEST_F(PersModelsTest, EquipmentGoesToItsSlotsAndIsThenCurrent) {
    const struct {
        const char* Name;
        TPersonage Unit;
        std::array<int32_t, PersSlotCount> Slots; // right, left, back, shield, Head, horse, head
    } rows[] = {
        {"sword and shield", Unit(Sword, Shield), {Sword, 0, 0, Shield, 0, 0, 0}},
        {"shield on the back", Unit(Sword, BackShield), {Sword, 0, 0, BackShield, 0, 0, 0}},
        {"two blades", Unit(Sword, Dagger), {Sword, Dagger, 0, 0, 0, 0, 0}},
        {"bow with quiver", Unit(Bow, Arrows, 0, 0, false, true), {0, Bow, Arrows, 0, 0, 0, 0}},
        {"bow without quiver", Unit(Bow, Arrows), {0, Bow, 0, 0, 0, 0, 0}},
        {"pike keeps no second item", Unit(Pike, Shield), {Pike, 0, 0, 0, 0, 0, 0}},
        {"horse when mounted", Unit(Lance, 0, Helmet, Horse, true), {Lance, 0, 0, 0, Helmet, Horse, 0}},
        {"no horse on foot", Unit(Lance, 0, 0, Horse, false), {Lance, 0, 0, 0, 0, 0, 0}},
        {"replaced head", Unit(0, Shield, 0, 0, false, false, Head), {0, 0, 0, Shield, 0, 0, Head}},
        {"item without a model", Unit(Unmodelled, 0), {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TPersRenderAnimationData figure;
        InitPersRenderAnimation("", row.Unit, figure);
        // 37 is an arbitrary pick code; the loop after the rows checks that it reaches the loader
        // unchanged for each piece.
        AttachPersEquipment("", row.Unit, figure, 37, RecordingLoader);
        // All slots are compared, the empty ones too, so an item that lands in a second or wrong
        // slot fails the row. The bow, for example, must be in the left slot with the right one at
        // 0.
        for (int32_t k = 0; k < PersSlotCount; ++k)
            EXPECT_EQ(figure.Slots[static_cast<size_t>(k)].Item, row.Slots[static_cast<size_t>(k)])
                << PersSlotNames[static_cast<size_t>(k)];
        // The check must follow the same rules as attaching. A pike unit's shield, a horse on foot
        // and an item without a model are carried by the unit but have no slot, and the figure
        // still has to count as current.
        EXPECT_TRUE(IsPersEquipmentCurrent(row.Unit, figure));
    }
    // The list is cleared in SetUp and not between rows, so this covers the calls of all rows
    // together.
    for (const LoadCall& call : Loaded)
        EXPECT_EQ(call.Code, 37);
}

TEST_F(PersModelsTest, ChangedEquipmentIsNotCurrent) {
    TPersonage unit = Unit(Bow, Arrows);
    TPersRenderAnimationData figure;
    AttachPersEquipment("", unit, figure, 1, RecordingLoader);
    // Arrows without a quiver: whatever the back slot holds is accepted.
    figure.Slots[SLOT_HP_BACK].Item = Arrows;
    EXPECT_TRUE(IsPersEquipmentCurrent(unit, figure));
    // With the quiver in use the back slot counts again, and an empty one no longer matches the
    // arrows.
    unit.UseQuiver = 1;
    figure.Slots[SLOT_HP_BACK].Item = 0;
    EXPECT_FALSE(IsPersEquipmentCurrent(unit, figure));
    // The quiver is switched off again so that the back slot is ignored and the changed main hand
    // alone makes the figure outdated.
    unit.UseQuiver = 0;
    unit.Item[0] = Sword;
    EXPECT_FALSE(IsPersEquipmentCurrent(unit, figure));
    unit = Unit(Lance, 0, 0, Horse, false);
    TPersRenderAnimationData onFoot;
    AttachPersEquipment("", unit, onFoot, 1, RecordingLoader);
    // The figure was equipped on foot, so its horse slot is empty; mounting makes the same unit
    // need the horse.
    unit.Mounted = 1;
    EXPECT_FALSE(IsPersEquipmentCurrent(unit, onFoot));
}

TEST_F(PersModelsTest, LoaderNamesFollowTheBodyAndPiecesHangOnTheirBones) {
    MakeUnitType(5, "Knight");
    Dir.Write("Personages/Knight.D3D", WriteMeshFile({SkinnedBlock("Knight", {"HP_right"}, {{"na_stand"}})}));
    TPersRenderAnimationData figure;
    // The scene-mesh name given here is the one that the equipment names end with after "_of_".
    LoadPersonageModel("Unit_1_3", 5, figure, 35);
    // Slot 0 belongs to the ground mesh of the fixture, so a loaded body must have an index above
    // 0.
    ASSERT_GT(figure.SceneMesh, 0);
    const TPersonage unit = Unit(Sword, BackShield, Helmet);
    AttachPersEquipment("ARENA", unit, figure, 35, RecordingLoader);
    // The order of the calls is fixed as well: main weapon, helmet, then second weapon. The shield
    // is named as the second weapon although its subtype differs from that of a plain shield.
    ASSERT_EQ(Loaded.size(), 3u);
    EXPECT_EQ(Loaded[0].Name, "Weapon1_of_Unit_1_3");
    EXPECT_EQ(Loaded[1].Name, "Helmet_of_Unit_1_3");
    EXPECT_EQ(Loaded[2].Name, "Weapon2_of_Unit_1_3");
    // 7 is the mesh that MakeItem gives when a test names none.
    EXPECT_EQ(Loaded[0].Mesh, 7);
}

TEST_F(PersModelsTest, StartingAnimationsKeepsThePreviousOnlyForAFreshTime) {
    TPersRenderAnimationData figure;
    figure.Prefix = "sword_";
    // Body clips carry the weapon prefix and equipment clips do not: "stand" is looked up as
    // "sword_stand" here and as plain "stand" in the slot below.
    figure.Body = List({{"sword_stand", 1000}, {"sword_attack", 800}, {"sword_death", 1200}});
    figure.Slots[SLOT_HP_RIGHT].HasAnimations = true;
    figure.Slots[SLOT_HP_RIGHT].Animations = List({{"stand", 500}, {"hurt", 300}});
    // Set by hand because no equipment is attached in this test; it is the clip the weapon falls
    // back to.
    figure.Slots[SLOT_HP_RIGHT].StandIndex = 0;

    EXPECT_EQ(PlayPersAnimation(figure, "stand", 100, false), 1000);
    // The call returns the clip's length, and the end is start plus length: 500 + 800 = 1300. The
    // stand clip began at 100, a different time, so it moves into Previous.
    EXPECT_EQ(PlayPersAnimation(figure, "attack", 500, false), 800);
    EXPECT_EQ(figure.Body.Current, 1);
    EXPECT_EQ(figure.Body.Previous, 0);
    EXPECT_EQ(figure.Body.List[1].End, 1300);
    // The weapon lacks "attack": it falls back to its stand pose at the same moment.
    EXPECT_EQ(figure.Slots[SLOT_HP_RIGHT].Animations.Current, 0);
    EXPECT_EQ(figure.Slots[SLOT_HP_RIGHT].Animations.List[0].Start, 500);

    // A second call at the same time does not move the first into Previous.
    EXPECT_EQ(PlayPersAnimation(figure, "death", 500, false), 1200);
    // Attack also began at 500, so death replaces it and Previous stays at stand (0) instead of
    // becoming attack (1). A blend therefore starts from the pose that was really shown.
    EXPECT_EQ(figure.Body.Current, 2);
    EXPECT_EQ(figure.Body.Previous, 0);

    // Restarting the current one at a fresh time forgets the previous.
    EXPECT_EQ(PlayPersAnimation(figure, "death", 900, true), 1200);
    EXPECT_EQ(figure.Body.Previous, -1);
    EXPECT_EQ(figure.Body.List[2].Start, 900);

    // A name the body lacks changes nothing, even where a weapon has it.
    const TPersRenderAnimationData before = figure;
    // The weapon has a "hurt" clip but the body has no "sword_hurt", so the result is 0 and
    // neither of them changes clip.
    EXPECT_EQ(PlayPersAnimation(figure, "hurt", 1000, true), 0);
    EXPECT_EQ(figure.Body.Current, before.Body.Current);
    EXPECT_EQ(figure.Slots[SLOT_HP_RIGHT].Animations.Current, before.Slots[SLOT_HP_RIGHT].Animations.Current);

    // The prefix is added here too, and a name without a clip has length 0.
    EXPECT_EQ(GetAnimationLength(figure, "attack"), 800);
    EXPECT_EQ(GetAnimationLength(figure, "nothing"), 0);
}

TEST_F(PersModelsTest, PikeUnitsChooseTheirSetByReadiness) {
    for (const bool ready : {true, false}) {
        TPersRenderAnimationData figure;
        // The plain clips are at 0 and 3 and the "_far" clips at 1 and 2, so a set mixed from both
        // kinds would show in the indices.
        figure.Body =
            List({{"pike_stand", 1}, {"pike_stand_far", 1}, {"pike_death_far", 1}, {"pike_death", 1}});
        TPersonage unit = Unit(Pike, 0);
        // The pike bonus is present in both passes, so PikeReady alone makes the difference: ready
        // units use the plain names, the others the "_far" ones.
        unit.UnitBonus[2] = static_cast<uint8_t>(TBonusType::bPike);
        unit.PikeReady = ready ? 1 : 0;
        InitPersRenderAnimation("", unit, figure);
        EXPECT_EQ(figure.SetKind, ready ? TAnimationSet::ReadyPike : TAnimationSet::Normal);
        EXPECT_EQ(figure.StandIndex, ready ? 0 : 1);
        EXPECT_EQ(figure.DeathIndex, ready ? 3 : 2);
        EXPECT_EQ(figure.StandName, ready ? "stand" : "stand_far");
    }
}

// Bone 1 of a body posed by UpdatePersAnimation: x is 0 in "stand", 1 in "attack", 3 in "death".
class BlendTest : public PersModelsTest {
protected:
    void SetUp() override {
        PersModelsTest::SetUp();
        MakeUnitType(5, "Knight");
        Dir.Write("Personages/Knight.D3D",
                  WriteMeshFile({SkinnedBlock(
                      "Knight", {"HP_right"},
                      {{"na_stand", 1000, 0.0f}, {"na_attack", 1000, 1.0f}, {"na_death", 1000, 3.0f}})}));
        // The figure must have its clips before the next call, which picks the stand and death
        // clips from them. Empty hands give the prefix "na_", as the clips are named.
        LoadPersonageModel("Knight_1", 5, Figure, 33);
        InitPersRenderAnimation("ARENA", Unit(0, 0), Figure);
    }
    // Bone 1 is "HP_right", the one bone the test clips move; the x offset is in the last column
    // of the first matrix row.
    float BoneX() { return Scene().GetMesh(Figure.SceneMesh)->BonePose.at(1).m[0][3]; }
    TPersRenderAnimationData Figure;
};

// The weight of the new clip is the time since the switch divided by 300 ms. At 1150 it is 150 /
// 300 = 0.5, so x is halfway from 0 to 1. Leaving death, a blend would give (3 + 1) / 2 = 2; the
// expected 1 shows that attack applies at once.
TEST_F(BlendTest, SwitchingBlendsOverThreeHundredMillisecondsExceptOutOfDeath) {
    const struct {
        const char* From;
        int32_t At;
        float X;
    } rows[] = {
        {"stand", 1150, 0.5f},
        {"stand", 1000, 0.0f},
        {"stand", 1300, 1.0f},
        {"death", 1150, 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.From) + " " + std::to_string(row.At));
        // Without this the attack of the row before would still be the current clip and could
        // enter the blend.
        Figure.Body.Current = Figure.Body.Previous = -1;
        PlayPersAnimation(Figure, row.From, 0, true);
        // The start time differs from that of the first clip, which is what moves that clip into
        // Previous.
        PlayPersAnimation(Figure, "attack", 1000, true);
        UpdatePersAnimation("ARENA", Figure, row.At, 0);
        EXPECT_NEAR(BoneX(), row.X, 1e-4f);
    }
}

TEST_F(BlendTest, PlacementScalesByTheTypeMaterial) {
    UnitTypes[5].Material.Scale = 150;
    // The material scale is a percentage multiplied with the last argument: 2 * 150 / 100 = 3.
    PlacePersModel("ARENA", Figure, 2, 0, 3, 0, 2);
    const TMatrix4& world = Scene().GetMesh(Figure.SceneMesh)->World;
    EXPECT_NEAR(world.m[0][0], 3.0f, 1e-5f);
    EXPECT_NEAR(world.m[0][3], 2.0f, 1e-5f);
    EXPECT_NEAR(world.m[2][3], 3.0f, 1e-5f);
    // A scale of 0 counts as 100 percent, so the figure keeps the factor 2 instead of shrinking to
    // nothing.
    UnitTypes[5].Material.Scale = 0;
    PlacePersModel("ARENA", Figure, 0, 0, 0, 0, 2);
    EXPECT_NEAR(Scene().GetMesh(Figure.SceneMesh)->World.m[0][0], 2.0f, 1e-5f);
}

TEST_F(PersModelsTest, DetachingClearsTheSlotAndDeletesOnRequest) {
    MakeUnitType(5, "Knight");
    Dir.Write("Personages/Knight.D3D", WriteMeshFile({SkinnedBlock("Knight", {"HP_right"}, {{"na_stand"}})}));
    Dir.Write("Personages/Weapons/Blade.D3D", WriteMeshFile({SkinnedBlock("Blade", {}, {{"stand"}})}));
    const int32_t blade = Render->Mesh_Add(MESH_SKINNED, "Blade", 1);
    Render->Mesh_Load(blade, WeaponsPath + "Blade.D3D", "Blade", TANGENT_RADIAL);
    // Replaces the item from SetUp, whose mesh number 7 suits only the recording loader; the real
    // loader needs a mesh that has been loaded.
    MakeItem(Sword, 0, 0, blade);
    TPersRenderAnimationData figure;
    LoadPersonageModel("Knight_1", 5, figure, 33);
    AttachPersEquipment("ARENA", Unit(Sword, 0), figure, 33, LoadEquipmentMesh);
    const int32_t weapon = figure.Slots[SLOT_HP_RIGHT].SceneMesh;
    ASSERT_GT(weapon, 0);
    EXPECT_TRUE(figure.Slots[SLOT_HP_RIGHT].HasAnimations);
    EXPECT_EQ(figure.Slots[SLOT_HP_RIGHT].StandIndex, 0);
    // An unknown hard point changes nothing, even with deletion asked for.
    DetachHardPoint("ARENA", figure, "Nowhere", true);
    EXPECT_EQ(figure.Slots[SLOT_HP_RIGHT].Item, Sword);
    // Without deletion the slot is emptied but the scene mesh lives on, so its index has to be
    // kept by whoever still wants to remove it.
    DetachHardPoint("ARENA", figure, "HP_right", false);
    EXPECT_EQ(figure.Slots[SLOT_HP_RIGHT].Item, 0);
    EXPECT_NE(Scene().GetMesh(weapon), nullptr);
    AttachPersEquipment("ARENA", Unit(Sword, 0), figure, 33, LoadEquipmentMesh);
    const int32_t again = figure.Slots[SLOT_HP_RIGHT].SceneMesh;
    // With deletion the scene mesh goes too, and the slot's index returns to -1 so that it cannot
    // point at a freed mesh.
    DetachAllHardPoints("ARENA", figure, true);
    EXPECT_EQ(Scene().GetMesh(again), nullptr);
    EXPECT_EQ(figure.Slots[SLOT_HP_RIGHT].SceneMesh, -1);
}

} // namespace
