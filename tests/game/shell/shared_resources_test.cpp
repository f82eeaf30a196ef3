// The loading thread's shared meshes and sprites made from the sample data of the run folder: every
// picture is the generator's own (none falls back to the stand-in), the hex parts and arrows are placed
// as the battle field needs them, and the cursor sprites carry their offsets.
#include "game/shell/shared_resources.h"

#include "engine/support_folders.h"
#include "game/core/items.h"
#include "game/shell/frame_tick.h"
#include "render/mesh.h"
#include "render/render_state.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Points the engine's global path variables at the run folder and gives each test empty shared
// tables. The order in the two overrides matters: the base fixture is set up first and torn down
// last, so the resets run while its renderer is still in place.
class SharedResourcesTest : public MainRenderFixture {
protected:
    void SetUp() override {
        MainRenderFixture::SetUp();
        // Each path is a prefix that already ends in a separator, because file names are appended
        // to it directly.
        GamePath = std::string(VELMORA_RUN_FOLDER) + "/";
        InterfacePath = GamePath + "Interface\\";
        WindowsPath = InterfacePath + "Windows\\";
        ShadersPath = InterfacePath + "Shaders\\";
        ResetSharedResources();
        // Sprite ids start at 0, so -1 marks a cursor that has no sprite. A kind that
        // LoadCursorSprites leaves out then fails the first check in ExpectGenerated instead of
        // showing an id from an earlier test.
        CursorSprites.fill(-1);
    }
    void TearDown() override {
        ResetSharedResources();
        CursorSprites.fill(-1);
        MainRenderFixture::TearDown();
    }
    // The picture file a sprite shows (lower case, as the texture table keeps it).
    std::string PictureOf(int32_t sprite) {
        // Both lookups can give null, and the answer is then a text in brackets rather than a file
        // name. ExpectGenerated searches for that bracket.
        const T3D_Sprite* s = Render->Sprite_Get(sprite);
        if (s == nullptr)
            return "(no sprite)";
        const T3D_Texture* t = Render->Textures.Get(s->MainTexture);
        return t != nullptr ? t->FileName : "(no texture)";
    }
    void ExpectGenerated(int32_t sprite, const std::string& what) {
        SCOPED_TRACE(what);
        // A failed ASSERT leaves only this helper, not the calling test, so a loop over many
        // sprites goes on and reports each bad one under its own trace name.
        ASSERT_GE(sprite, 0);
        const std::string file = PictureOf(sprite);
        EXPECT_EQ(file.find("unknown.tga"), std::string::npos) << file;
        // An opening bracket catches both of PictureOf's replies for a lost sprite or texture,
        // which the search for unknown.tga would let through.
        EXPECT_EQ(file.find('('), std::string::npos) << file;
    }
};

TEST_F(SharedResourcesTest, EverySharedSpriteShowsItsGeneratedPicture) {
    LoadSharedSprites();
    const TSharedSprites& s = SharedSprites;
    // The name beside each id serves only as the trace text of a failure; it is not compared with
    // the picture's file name.
    const std::pair<int32_t, const char*> named[] = {
        {s.ArmyLocked, "ArmyLocked"},
        {s.ArmySelection, "ArmySelection"},
        {s.ArmySelectionMiddle, "ArmySelectionMiddle"},
        {s.ArmySelectionSmall, "ArmySelectionSmall"},
        {s.SlotArmy, "SlotArmy"},
        {s.SlotArmyActive, "SlotArmyActive"},
        {s.SlotMelee, "SlotMelee"},
        {s.SlotRange, "SlotRange"},
        {s.SlotSupport, "SlotSupport"},
        {s.SavingIcon, "SavingIcon"},
        {s.Gold, "Gold"},
        {s.Trophy, "Trophy"},
        {s.HexGrid, "HexGrid"},
        {s.HexGridCopy, "HexGridCopy"},
        {s.Dead, "Dead"},
        {s.Wounded, "Wounded"},
        {s.NoMoney, "NoMoney"},
        {s.SlotTalentInactive, "SlotTalentInactive"},
        {s.SlotTalentActive, "SlotTalentActive"},
        {s.NewLevelSign, "NewLevelSign"},
        {s.ArmySelectionGlow, "ArmySelectionGlow"},
        {s.InventSelectionGlow, "InventSelectionGlow"},
        {s.SlotCharacter, "SlotCharacter"},
        {s.SlotAmulets, "SlotAmulets"},
        {s.SlotDefault, "SlotDefault"},
        {s.SlotInventory, "SlotInventory"},
        {s.SlotInventoryCopy, "SlotInventoryCopy"},
        {s.SlotInventoryGreen, "SlotInventoryGreen"},
        {s.SlotInventoryRed, "SlotInventoryRed"},
        {s.ItemLocked, "ItemLocked"},
        {s.InventSelection, "InventSelection"},
        {s.InventSelectionSmall, "InventSelectionSmall"},
        {s.InventSelectionLong, "InventSelectionLong"},
        {s.InventSelectionList, "InventSelectionList"},
        {s.SlotSave, "SlotSave"},
        {s.SlotSaveGlow, "SlotSaveGlow"},
        {s.NoIcon, "NoIcon"},
    };
    for (const auto& [sprite, name] : named)
        ExpectGenerated(sprite, name);
    // Icons and SharedIconNames are read with the same index, so both have to keep the same order.
    for (size_t i = 0; i < s.Icons.size(); ++i)
        ExpectGenerated(s.Icons[i], SharedIconNames[i]);
    for (size_t i = 0; i < 6; ++i) {
        ExpectGenerated(s.Abilities[i], "ability " + std::to_string(i));
        ExpectGenerated(s.TalentArrows[i], "talent arrow " + std::to_string(i));
        ExpectGenerated(s.TalentArrowsMirrored[i], "mirrored talent arrow " + std::to_string(i));
        ExpectGenerated(s.SlotShop[i], "shop slot " + std::to_string(i));
    }
    for (const auto& set : s.TradeButtons)
        for (int32_t sprite : set)
            ExpectGenerated(sprite, "trade button");
    // The copies are sprites of their own.
    EXPECT_NE(s.ArmySelectionMiddle, s.ArmySelection);
    // Compares ids, not pictures: two sprites may show the same file, and the picture checks above
    // could not tell a copy from the same sprite used twice.
    EXPECT_NE(s.TradeButtons[0][0], s.TradeButtons[1][0]);
}

TEST_F(SharedResourcesTest, SizesPositionsAndAlphaOfTheSlotPictures) {
    LoadSharedSprites();
    const TSharedSprites& s = SharedSprites;
    const struct {
        int32_t Sprite;
        float Width, Height;
        const char* Name;
    } sized[] = {{s.ArmyLocked, 86, 71, "ArmyLocked"},
                 {s.ArmySelection, 95, 75, "ArmySelection"},
                 {s.ArmySelectionMiddle, 85, 70, "ArmySelectionMiddle"},
                 {s.ArmySelectionSmall, 80, 70, "ArmySelectionSmall"},
                 {s.ArmySelectionGlow, 90, 76, "ArmySelectionGlow"},
                 {s.InventSelectionGlow, 77, 77, "InventSelectionGlow"},
                 {s.Trophy, 89, 89, "Trophy"},
                 {s.SlotDefault, 52, 52, "SlotDefault"},
                 {s.ItemLocked, 91, 91, "ItemLocked"},
                 {s.InventSelection, 96, 96, "InventSelection"},
                 {s.InventSelectionSmall, 70, 70, "InventSelectionSmall"},
                 {s.InventSelectionLong, 96, 375, "InventSelectionLong"}};
    for (const auto& c : sized) {
        SCOPED_TRACE(c.Name);
        const T3D_Sprite& sprite = *Render->Sprite_Get(c.Sprite);
        EXPECT_FLOAT_EQ(sprite.Width, c.Width);
        EXPECT_FLOAT_EQ(sprite.Height, c.Height);
    }
    // The list's hover picture is see-through; the slot frames are not.
    EXPECT_EQ(Render->Sprite_Get(s.InventSelectionList)->Vertices[0].Color >> 24, 140u);
    // Alpha is the top byte of the packed colour, so the shift by 24 leaves 255 for an opaque
    // frame and 140, a little over half, for the hover picture. The mask used for the glow below
    // drops that byte and keeps red, green and blue: 0xFF, 0xC4, 0x61 are 255, 196, 97.
    EXPECT_EQ(Render->Sprite_Get(s.SlotInventory)->Vertices[0].Color >> 24, 255u);
    // The warm glow is tinted (255, 196, 97).
    EXPECT_EQ(Render->Sprite_Get(s.ArmySelectionGlow)->Vertices[0].Color & 0xFFFFFFu, 0xFFC461u);
}

// Every item icon is shown 89 x 89, filtered anisotropically; the other render states stay as they were.
TEST_F(SharedResourcesTest, ItemIconsAreSizedAndFiltered) {
    // ItemIcons is a global table, so its content is kept here and put back at the end.
    const std::vector<int32_t> saved = ItemIcons;
    // Entry 0 is -1, an item without a sprite, which SizeItemIcons has to pass over. The other two
    // start at different sizes, 64 x 64 and 128 x 100, so neither can match 89 x 89 by chance.
    ItemIcons = {-1, Render->Sprite_Add(64, 64), Render->Sprite_Add(128, 100)};
    // The second sprite gets a state under mask 0x300 beforehand, so the checks cover a sprite
    // that was already changed as well as a freshly added one.
    Render->Sprite_Get(ItemIcons[2])->SetState(StateMask(0x300), StateValue(1));
    SizeItemIcons();
    for (size_t i = 1; i < ItemIcons.size(); ++i) {
        SCOPED_TRACE(i);
        const T3D_Sprite& sprite = *Render->Sprite_Get(ItemIcons[i]);
        EXPECT_FLOAT_EQ(sprite.Width, 89);
        EXPECT_FLOAT_EQ(sprite.Height, 89);
        // Mask tells which state bits the sprite sets itself and Value holds their content. Both
        // bits of 0x300 must be claimed, and 0x200 is the number 2 in that two-bit field.
        EXPECT_EQ(sprite.States.Mask & 0x300u, 0x300u);
        EXPECT_EQ(sprite.States.Value & 0x300u, 0x200u);
    }
    // The sprites are deleted before the table is restored, since afterwards their ids would be
    // lost.
    for (size_t i = 1; i < ItemIcons.size(); ++i)
        Render->Sprite_Delete(ItemIcons[i]);
    ItemIcons = saved;
}

TEST_F(SharedResourcesTest, HexPartsArrowAndRouteMeshesAreLoadedAndPlaced) {
    LoadBattleFieldMeshes();
    LoadRouteArrowMesh();
    ASSERT_GE(HexCircleMesh, 0);
    EXPECT_GT(Render->Mesh_Get(HexCircleMesh)->VertexCount, 0);
    const char* kinds[3] = {"R", "C", "L"};
    for (int32_t i = 0; i < HexPartCount; ++i) {
        const T3D_Mesh* part = Render->Mesh_Get(HexPartMeshes[static_cast<size_t>(i)]);
        ASSERT_NE(part, nullptr) << i;
        char name[32];
        // The letter changes fastest and the number goes up after every third part: i = 0 gives
        // HexPart_R01, i = 4 gives HexPart_C02 and i = 17 gives HexPart_L06.
        std::snprintf(name, sizeof name, "HexPart_%s%02d", kinds[i % 3], static_cast<int>(i / 3 + 1));
        EXPECT_EQ(part->Name, name);
        EXPECT_GT(part->VertexCount, 0) << name;
        // Scaled by 0.8 and turned a quarter about the vertical axis: x and z trade places.
        EXPECT_NEAR(std::fabs(part->World.m[0][2]), 0.8f, 1e-5f) << name;
        // A quarter turn has a cosine of 0, which empties the diagonal, and a sine of 1 or -1,
        // which moves the whole scale into m[0][2]. The sign depends on the turning direction,
        // hence the fabs above.
        EXPECT_NEAR(part->World.m[0][0], 0.0f, 1e-5f) << name;
    }
    const T3D_Mesh& arrow = *Render->Mesh_Get(HexFlatArrowMesh);
    EXPECT_NEAR(arrow.World.m[0][0], 0.33f, 1e-6f);
    // The fourth column of the matrix holds the shift: the arrow is scaled to 0.33, then moved
    // 0.15 along x and raised 0.02 along y.
    EXPECT_NEAR(arrow.World.m[0][3], 0.15f, 1e-6f);
    EXPECT_NEAR(arrow.World.m[1][3], 0.02f, 1e-6f);
    const T3D_Mesh& way = *Render->Mesh_Get(WayArrowMesh);
    EXPECT_EQ(way.Name, "Way_Arrow");
    EXPECT_GT(way.VertexCount, 0);
    // The direction tables pair each part with its side.
    EXPECT_EQ(HexPartDirection[0], 5);
    // By the naming rule in the loop above, entry 0 belongs to HexPart_R01 and entry 17 to
    // HexPart_L06.
    EXPECT_EQ(HexPartDirection[17], 4);
    EXPECT_EQ(HexPartSecond[0], 10);
    EXPECT_EQ(HexPartSecond[17], 10);
}

TEST_F(SharedResourcesTest, CursorSpritesOfTheEightKindsWithTheirOffsets) {
    LoadCursorSprites();
    // Kinds are numbered from 1 but stored from 0, so kind k sits at CursorSprites[k - 1], here
    // and in the offset check below.
    for (size_t k = 0; k < CursorSprites.size(); ++k)
        ExpectGenerated(CursorSprites[k], "cursor kind " + std::to_string(k + 1));
    const struct {
        size_t Kind;
        float X, Y;
    } offsets[] = {{1, 0, 0}, {2, -17, -10}, {3, -18, -17}, {5, -15, -17}};
    for (const auto& c : offsets) {
        const T3D_Sprite& sprite = *Render->Sprite_Get(CursorSprites[c.Kind - 1]);
        // The offset is part of the sprite's own vertices, so the first vertex shows it directly:
        // kind 2 starts at (-17, -10), while kind 1 stays at (0, 0).
        EXPECT_FLOAT_EQ(sprite.Vertices[0].X, c.X) << c.Kind;
        EXPECT_FLOAT_EQ(sprite.Vertices[0].Y, c.Y) << c.Kind;
    }
}

} // namespace
