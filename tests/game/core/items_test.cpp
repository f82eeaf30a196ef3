/*
 * Loads items from small ini files written into a ContentFolder and checks the global tables that
 * LoadItems fills. With false it covers the item data and materials; with true it also lists icons
 * and loads models, and RecordingContentGraphics notes the resulting calls. Item numbers start at
 * 1, while icon and mesh numbers start at 0. ReadModelMaterial is also tested directly on
 * documents parsed in memory.
 */
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/core/content_keywords.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/fakes/recording_content_graphics.h"

#include <gtest/gtest.h>

namespace {

TEST(Items, SectionsBecomeItemsInFileOrder) {
    ContentFolder game;
    // EquipmentType is taken from the key for Unique=1, but the values 2 and -1 both force it to
    // 4, even where the section asks for 1. The last section also tries a wrongly cased keyword
    // and a number too large for its field.
    game.Write(
        "Config/Items.Ini",
        "[Sword]\nName=Long sword\nDescript=Sharp\nMainType=Sword\nAlignment=Good\nCost=120\nUnique=1\n"
        "EquipmentType=2\nMaxHits=5\nAbsAttackBlow=3\nPrcWill=-10\nBnsLive=Regeneration,eFear\n"
        "BnsSpirit=No,bSword\ndHit=4\n"
        "[Potion]\nName=Potion\nMainType=Potion\nCost=300\nUnique=2\nEquipmentType=1\ndMana=7\n"
        "[Odd]\nMainType=sword\nUnique=-1\nAbsDefense=70000\n");
    LoadItems(false);
    ASSERT_EQ(ItemCount, 3);
    const TItems& sword = Items[1];
    EXPECT_EQ(sword.Name.Str(), "Long sword");
    EXPECT_EQ(sword.Descript.Str(), "Sharp");
    EXPECT_EQ(ItemNames[1].Name, u"Long sword");
    EXPECT_EQ(sword.MainType, Ord(TItemType::Sword));
    EXPECT_EQ(sword.Alignment, 1);
    EXPECT_EQ(sword.EquipmentType, 2) << "Unique 1 keeps the key";
    // Each key has a fixed slot in its array: MaxHits goes to Max[0], AbsAttackBlow to Abs[2] and
    // PrcWill to Prc[7].
    EXPECT_EQ(sword.Max[0], 5);
    EXPECT_EQ(sword.Abs[2], 3);
    EXPECT_EQ(sword.Prc[7], -10);
    // A bonus list fills neighbouring slots from the start of its own range, 0 for BnsLive and 6
    // for BnsSpirit. The word No stores 0 but still uses up its slot, so bSword lands in 7 and not
    // in 6.
    EXPECT_EQ(sword.Bns[0], Ord(TBonusType::Regeneration));
    EXPECT_EQ(sword.Bns[1], Ord(TBonusType::eFear));
    EXPECT_EQ(sword.Bns[6], 0);
    EXPECT_EQ(sword.Bns[7], Ord(TBonusType::bSword));
    EXPECT_EQ(sword.dHit, 4);
    EXPECT_EQ(Items[2].EquipmentType, 4) << "Unique 2";
    EXPECT_EQ(Items[2].dMana, 7);
    EXPECT_EQ(Items[3].EquipmentType, 4) << "Unique -1";
    EXPECT_EQ(Items[3].MainType, 0) << "keywords compare case-sensitively";
    // The value is narrowed to 16 bits, not clamped: 70000 - 65536 = 4464.
    EXPECT_EQ(Items[3].Abs[5], static_cast<int16_t>(70000));
    EXPECT_EQ(MaxItemCost, 300);
}

TEST(Items, LongTextsAreCutAndOnlyTheNameIsLocalized) {
    ContentFolder game;
    std::string longName(60, 'n');
    std::string longText(300, 'd');
    game.Write("Config/Items.Ini", "[I]\nName=" + longName + "\nDescript=" + longText + "\n");
    // The translated description is there to show that it is ignored. The item keeps the first 250
    // characters of the base text, and ItemNames keeps all 300.
    game.Write("Config/Fra/Items.Fra", "[I]\nName=Nom\nDescript=Texte\n");
    // The language has to be chosen before loading, because the translated name is read during
    // LoadItems.
    SetContentLanguage(3);
    LoadItems(false);
    EXPECT_EQ(Items[1].Name.Str(), "Nom");
    EXPECT_EQ(Items[1].Descript.Str(), longText.substr(0, 250));
    EXPECT_EQ(ItemNames[1].Descript.size(), 300u);
}

TEST(Items, AtMost600ItemsAreRead) {
    ContentFolder game;
    std::string text;
    // Each cost equals the section's position, so a highest cost of 599 proves that the first 600
    // sections were kept and that the last three did not affect the maximum.
    for (int i = 0; i < 603; ++i)
        text += "[i" + std::to_string(i) + "]\nCost=" + std::to_string(i) + "\n";
    game.Write("Config/Items.Ini", text);
    LoadItems(false);
    EXPECT_EQ(ItemCount, 600);
    EXPECT_EQ(MaxItemCost, 599);
}

TEST(ModelMaterial, SectionsMatchByBareLowerCaseName) {
    TIniFile doc;
    doc.LoadFromText(
        "[Models\\Other.d3d]\nGamma=1\n"
        "[Models\\Sword_01.d3d]\nGamma=7\nAmbient=2\nColorization_Color=16711680\nSpecularType=Phong\n"
        "Shadow=Yes\nNormal=3\n"
        "[Red]\nColorization_Color=0\nSpecularType=phong\nSpecular_SRE=40\nScale=50\n"
        "[Teal]\nColorization_Color=32896\nSpecularType=Kook-Torrance\n");
    TModelMaterial m;
    // Folder, extension and letter case are ignored on both sides, so this name finds the second
    // section. The first section has another Gamma to show that the search does not just take the
    // first entry.
    ReadModelMaterial("sword_01.D3D", doc, m);
    EXPECT_EQ(m.Gamma, 7);
    EXPECT_EQ(m.Ambient, 2);
    // 16711680 is 0xFF0000, so red is full and green and blue are zero. The fourth component is 1.
    EXPECT_EQ(m.ColorizationColor[0], 1.0f);
    EXPECT_EQ(m.ColorizationColor[1], 0.0f);
    EXPECT_EQ(m.ColorizationColor[2], 0.0f);
    EXPECT_EQ(m.ColorizationColor[3], 1.0f);
    EXPECT_EQ(m.SpecularType, TSpecularType::Phong);
    EXPECT_EQ(m.SpecularSRE, 100) << "0 is stored as 100";
    EXPECT_EQ(m.Shadow, 1);
    EXPECT_EQ(m.Normal, 3);
    EXPECT_EQ(m.Scale, 100);

    // The same material object is read again, so values left from the sword, such as Shadow and
    // Normal, must not survive where the new section lacks the key.
    ReadModelMaterial("Weapons\\red.D3D", doc, m);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.ColorizationColor[i], 1.0f) << "colour 0 means white";
    EXPECT_EQ(m.SpecularType, TSpecularType::None) << "lower-case keyword";
    EXPECT_EQ(m.SpecularSRE, 40);
    EXPECT_EQ(m.Scale, 50);
    // A section without a Shadow key means no shadow, whereas a model without any section gets
    // Shadow 1.
    EXPECT_EQ(m.Shadow, 0);

    ReadModelMaterial("teal", doc, m);
    // 32896 is 0x008080: green and blue are both 128, and dividing by that maximum brings them to
    // 1 while red stays 0.
    EXPECT_EQ(m.ColorizationColor[0], 0.0f);
    EXPECT_EQ(m.ColorizationColor[1], 1.0f) << "normalized by the largest component";
    EXPECT_EQ(m.ColorizationColor[2], 1.0f);
    EXPECT_EQ(m.SpecularType, TSpecularType::KookTorrance);
}

TEST(ModelMaterial, ModelWithoutSectionGetsTheDefaults) {
    TIniFile doc;
    doc.LoadFromText("[a]\nGamma=1\n");
    TModelMaterial m;
    ReadModelMaterial("b.d3d", doc, m);
    EXPECT_EQ(m.Gamma, 0);
    EXPECT_EQ(m.SpecularSRE, 0) << "not 100 without a section";
    EXPECT_EQ(m.Shadow, 1);
    EXPECT_EQ(m.Scale, 100);
    EXPECT_EQ(m.ColorizationColor[1], 1.0f);
}

TEST(Items, ItemsTakeTheirMaterialFromTheWeaponSettings) {
    ContentFolder game;
    game.Write("Config/Items.Ini", "[I]\nFileName=Models\\Sword_01.d3d\n");
    game.Write("Personages/Settings/Weapons.kvs", "[sword_01.D3D]\nGamma=9\n");
    // Materials are filled even without graphics, and the section is found although its case and
    // folder differ from the item's FileName.
    LoadItems(false);
    EXPECT_EQ(Items[1].Material.Gamma, 9);
}

TEST(Items, IconsMergeWithModsDedupeSortAndMatch) {
    ContentFolder game;
    // The names vary in case, folder and extension, because an icon is matched by its bare name.
    // Two items have no usable icon: one names a file that does not exist and one has no key.
    game.Write("Config/Items.Ini", "[a]\nIconFileName=Axe.dds\n[b]\nIconFileName=Icons\\sword\n"
                                   "[c]\nIconFileName=Aaa_Placeholder.DDS\n[d]\nIconFileName=Missing\n[e]\n"
                                   "[f]\nIconFileName=Bow.DDS\n");
    for (const char* icon : {"Sword.DDS", "Axe.DDS", "Aaa_Placeholder.DDS", "Helm.DDS"})
        game.Write(std::string("Interface/Common/Icons/Items/") + icon, "x");
    // This differs from the base game's Axe.DDS just in case, so it replaces that entry instead of
    // adding a second. The mod's spelling is kept, which moves the icon to the end of the sorted
    // list.
    game.Write("Mods/M/Interface/Common/Icons/Items/axe.dds", "x");
    game.Write("Mods/M/Interface/Common/Icons/Items/Bow.DDS", "x");
    game.UseMods({"M"});
    RecordingContentGraphics graphics;
    LoadItems(true);
    // Byte order: upper-case letters sort before lower-case ones.
    EXPECT_EQ(ItemIconFiles,
              (TStringArray{"Aaa_Placeholder.DDS", "Bow.DDS", "Helm.DDS", "Sword.DDS", "axe.dds"}));
    EXPECT_EQ(ItemIconLast, 4);
    ASSERT_EQ(ItemIcons.size(), 5u);
    EXPECT_EQ(LowerCaseText(graphics.RelativeFile(ItemIcons[4])),
              "mods/m/interface/common/icons/items/axe.dds");
    EXPECT_EQ(graphics.RelativeFile(ItemIcons[2]), "Interface/Common/Icons/Items/Helm.DDS");
    EXPECT_EQ(graphics.At(ItemIcons[0]).Flags, 3u);
    // Values are positions in the sorted icon list: axe.dds is 4, Sword.DDS is 3 and Bow.DDS is 1.
    // An item without a match gets 0, the same number as the placeholder, which sorts first here.
    const int32_t expected[] = {4, 3, 0, 0, 0, 1};
    for (int32_t n = 1; n <= 6; ++n)
        EXPECT_EQ(Items[n].Image, expected[n - 1]) << n;
}

TEST(Items, ModelsLoadWithTheirFirstSixTextures) {
    ContentFolder game;
    game.Write("Config/Items.Ini", "[a]\nName=Blade\nFileName=Models\\Sword_01.d3d\n[b]\nName=Ring\n");
    game.Write("Personages/Weapons/Sword_01.D3D", "x");
    RecordingContentGraphics graphics;
    graphics.ModelMeshes["sword_01"] = {"Blade", "Scabbard"};
    // Six slots are used, one of them unnamed, so five textures are created. Folder and extension
    // are replaced: Tex\Steel.tga is loaded as Steel.DDS from Textures_Small.
    graphics.ModelTextures["sword_01"] = {"Tex\\Steel.tga", "", "Wood", "c", "d", "e", "seventh", "eighth"};
    LoadItems(true);
    const TItems& blade = Items[1];
    EXPECT_EQ(blade.Mesh, 0);
    EXPECT_EQ(Items[2].Mesh, -1);
    EXPECT_EQ(graphics.Meshes[0], "IID[1] Blade");
    // The item stores the recorder's position plus one, so that 0 can mean no texture: Steel is at
    // 0 and stored as 1, Wood at 1 and stored as 2.
    EXPECT_EQ(blade.Textures[0], 1);
    EXPECT_EQ(blade.Textures[1], 0) << "a slot without a name";
    EXPECT_EQ(blade.Textures[2], 2);
    EXPECT_EQ(graphics.Textures.size(), 5u) << "slots past six are not used";
    EXPECT_EQ(graphics.Textures[0], WeaponsPath + "Textures_Small\\Steel.DDS");
    std::string model = WeaponsPath + "Sword_01.D3D";
    // The order matters: the defaults call comes before the mesh is created, textures are attached
    // after it is loaded, and a second defaults call closes the sequence. Slot 1 has no name and
    // so no call, but the later slots keep their numbers.
    const std::vector<std::string> expected = {
        "defaults 1 0",
        "mesh 0 format 5 IID[1] Blade",
        "load 0 " + model + " Blade 2",
        "meshtexture 0 0 " + WeaponsPath + "Textures_Small\\Steel.DDS",
        "meshtexture 0 2 " + WeaponsPath + "Textures_Small\\Wood.DDS",
        "meshtexture 0 3 " + WeaponsPath + "Textures_Small\\c.DDS",
        "meshtexture 0 4 " + WeaponsPath + "Textures_Small\\d.DDS",
        "meshtexture 0 5 " + WeaponsPath + "Textures_Small\\e.DDS",
        "defaults 0 0",
    };
    // This has to stop the test when there are too few calls, because the next line forms an
    // iterator nine places in, which would be undefined past the end.
    ASSERT_GE(graphics.Calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(graphics.Calls.begin(), graphics.Calls.begin() + 9), expected);
}

// An item whose model is not there (a FileName mistyped or damaged, "Sword_01" become a huge number)
// has no model, as an item without FileName, and one line names Items.Ini, the item's section, its
// FileName and the missing model; the other items keep theirs.
TEST(Items, AMissingModelLeavesTheItemWithoutOneAndNamesTheEntry) {
    ContentFolder game;
    game.Write("Config/Items.Ini",
               "[Blade]\nFileName=Sword_01.D3D\n[Club]\nFileName=Sword_99999999999999999999.D3D\n"
               "[Star]\nFileName=Sword_0*\n");
    game.Write("Personages/Weapons/Sword_01.D3D", "x");
    RecordingContentGraphics graphics;
    graphics.ModelMeshes["sword_01"] = {"Blade"};
    testing::internal::CaptureStderr();
    LoadItems(true);
    // The capture is ended before any assertion, since a failing ASSERT returns at once and would
    // leave stderr redirected for later tests.
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ItemCount, 3);
    EXPECT_EQ(Items[1].Mesh, 0);
    EXPECT_EQ(Items[2].Mesh, -1);
    EXPECT_EQ(Items[3].Mesh, -1) << "a name with wildcards never matches another file";
    EXPECT_EQ(graphics.Meshes.size(), 1u);
    const std::string ini = ResolvePath(GamePath + "Config\\Items.Ini");
    // Searching for the line instead of comparing the whole output lets the test pass when loading
    // prints other messages too.
    EXPECT_NE(printed.find(ini + ": item [Club] FileName=Sword_99999999999999999999.D3D: the model " +
                           ResolvePath(WeaponsPath + "Sword_99999999999999999999.D3D") +
                           " is missing; the item has none\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find(ini + ": item [Star] FileName=Sword_0*: the model"), std::string::npos) << printed;
}

TEST(Items, MissingFileStillListsTheIcons) {
    ContentFolder game;
    game.Write("Interface/Common/Icons/Items/A.DDS", "x");
    // No Items.Ini was written, which counts as an empty item list and not as an error. The icon
    // list comes from the folder, so it is still filled.
    LoadItems(true);
    EXPECT_EQ(ItemCount, 0);
    EXPECT_EQ(ItemIconFiles.size(), 1u);
    EXPECT_EQ(ItemIcons[0], -1) << "no picture seam installed";
}

} // namespace
