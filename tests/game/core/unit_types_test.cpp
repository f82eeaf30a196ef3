/*
 * Checks how Config/Units.Ini becomes the global UnitTypes table and how each type gets its
 * portrait. A test creates a ContentFolder, writes the file into it, calls LoadUnitTypes and then
 * reads the templates, which are numbered from 1 in the order of the sections. Links between types
 * are resolved by tag, and values are narrowed, limited or cut to fit their fields. The portrait
 * test passes true to LoadUnitTypes and inspects the sprites through a recording graphics object.
 */
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/content_keywords.h"
#include "game/core/content_paths.h"
#include "game/core/unit_types.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/fakes/recording_content_graphics.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitTypes, SectionsFillTheTemplates) {
    ContentFolder game;
    game.Write(
        "Config/Units.Ini",
        "[Knight]\nName=Knight\nTagName=Knight\nFileName=Knight_01\nVoiceTag=Male1\nLevel=3\nCost=500\n"
        "Strength=70000\nReplaceHead=-2\nSurrender=300\nStrengthMultipler=0\nUsed=Yes\nHorse=Yes\n"
        "Nature=People\nKind=Hero\nLevelUp=Fight\nArmor=HeavyArmor\nShield=BigShield\nSex=Female\n"
        "Alignment=MaxEvil\nSortGroup=Bosses\nGarrisonUnit=guCaptain\nWeapon=Sword,AllShot,Bogus\n"
        "EquipRightHand=4,9\nEquipArmor=7\nHits=30,1.5\nInitiative=8,-0.5\nWill=5,2.25\n"
        "Bonus=HorseMaster,No,bSword\nBonusAdd=Pavise\n"
        "[Mystic]\nName=Mystic\nLevelUp=MagicNecromancy\nStrengthMultipler=150\n"
        "[Archer]\nName=Archer\nLevelUp=Shoot\n");
    LoadUnitTypes(false);
    ASSERT_EQ(UnitTypeCount, 3);
    const TPersonage& k = UnitTypes[1];
    EXPECT_EQ(k.id, 1);
    EXPECT_EQ(k.Index, 1);
    EXPECT_EQ(k.Name.Str(), "Knight");
    EXPECT_EQ(k.NameWide.Str(), u"Knight");
    EXPECT_EQ(k.TagName.Str(), "Knight");
    EXPECT_EQ(k.VoiceTag.Str(), "Male1");
    EXPECT_EQ(k.Level, 3);
    // Numbers too large for their field wrap instead of being limited: 70000 - 65536 = 4464 here,
    // and Surrender 300 becomes 300 - 256 = 44.
    EXPECT_EQ(k.Strength, static_cast<uint16_t>(70000));
    EXPECT_EQ(k.ReplaceHead, -2);
    EXPECT_EQ(k.Surrender, static_cast<uint8_t>(300));
    // The file says 0, but a zero multiplier is replaced by 100. The Mystic's 150 is kept, as
    // checked at the end.
    EXPECT_EQ(k.StrengthMultipler, 100);
    EXPECT_EQ(k.Used, 1);
    EXPECT_EQ(k.Horse, 1);
    EXPECT_EQ(k.Nature, 1);
    EXPECT_EQ(k.Kind, 8);
    EXPECT_EQ(k.Armor, 5);
    EXPECT_EQ(k.Shield, 2);
    EXPECT_EQ(k.Sex, 1);
    EXPECT_EQ(k.Alignment, 4);
    EXPECT_EQ(k.SortGroup, 13);
    EXPECT_EQ(k.GarrisonUnit, 3);
    EXPECT_EQ(k.WeaponSkill[0], 1);
    EXPECT_EQ(k.WeaponSkill[1], 27);
    // The unknown word Bogus is read as 0 and does not stop the load.
    EXPECT_EQ(k.WeaponSkill[2], 0);
    EXPECT_EQ(k.DefaultItem[0], 4);
    // The 9 in EquipRightHand=4,9 does not spill over into the left hand.
    EXPECT_EQ(k.DefaultItem[1], 0);
    EXPECT_EQ(k.DefaultItem[3], 7);
    EXPECT_EQ(k.BaseStat[0], 30);
    EXPECT_EQ(k.GrowthWhole[0], 1);
    EXPECT_EQ(k.GrowthTenths[0], 5);
    EXPECT_EQ(k.GrowthWhole[1], 0);
    // Growth is split into a whole part and tenths. For -0.5 the whole part is 0 and cannot carry
    // a sign, so the tenths must hold it as -5.
    EXPECT_EQ(k.GrowthTenths[1], -5);
    EXPECT_EQ(k.GrowthWhole[7], 2);
    EXPECT_EQ(k.GrowthTenths[7], 2) << "2.5 tenths round to even";
    EXPECT_EQ(k.Bonus[0], Ord(TBonusType::HorseMaster));
    // The word No keeps its position in the list, so bSword stays in entry 2 and does not move up.
    EXPECT_EQ(k.Bonus[1], 0);
    EXPECT_EQ(k.Bonus[2], Ord(TBonusType::bSword));
    EXPECT_EQ(k.BonusAdd[0], Ord(TBonusType::Pavise));
    EXPECT_EQ(k.WoundLimit, 4);
    EXPECT_EQ(k.ModelHandle, -1);
    EXPECT_EQ(k.ModelHandle2, -1);
    EXPECT_EQ(k.Material.Scale, 100);
    EXPECT_EQ(PersonageTemplateSize, 624);

    struct Case {
        int32_t type;
        uint8_t action;
        uint8_t school;
    };
    const Case cases[] = {{1, 4, 0}, {2, 16, 6}, {3, 13, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(UnitTypes[c.type].MainAction, c.action) << c.type;
        EXPECT_EQ(UnitTypes[c.type].MagicSchool, c.school) << c.type;
    }
    EXPECT_EQ(UnitTypes[2].StrengthMultipler, 150);
}

TEST(UnitTypes, GrowthValuesFromTheFileStayWithinSixteenBits) {
    ContentFolder game;
    // Converting a float outside the range of an integer type is undefined in C++, so the limit
    // must apply before the cast. Values too large or too small stop at the ends of the 16-bit
    // range, and nan gives 0 tenths.
    game.Write("Config/Units.Ini",
               "[a]\nHits=1,1e+30\nInitiative=1,-1e+30\nDefense=1,nan\nWill=1,99999.97\n");
    LoadUnitTypes(false);
    const TPersonage& t = UnitTypes[1];
    EXPECT_EQ(t.GrowthWhole[0], INT16_MAX);
    EXPECT_EQ(t.GrowthWhole[1], INT16_MIN);
    EXPECT_EQ(t.GrowthTenths[5], 0);
    EXPECT_EQ(t.GrowthWhole[7], INT16_MAX);
}

TEST(UnitTypes, NamesAreCutToTheirFields) {
    ContentFolder game;
    std::string name(50, 'x');
    game.Write("Config/Units.Ini", "[a]\nName=" + name + "\nTagName=" + std::string(40, 't') + "\n");
    LoadUnitTypes(false);
    const TPersonage& t = UnitTypes[1];
    // Each field has its own length: 40 characters for the name, 20 for the short name and 32 for
    // the tag. The wide copies are cut to the same lengths as their narrow ones, while
    // UnitTypeNames keeps all 50 characters.
    EXPECT_EQ(t.Name.Str(), name.substr(0, 40));
    EXPECT_EQ(t.ShortName.Str(), name.substr(0, 20));
    EXPECT_EQ(t.NameWide.Str().size(), 40u);
    EXPECT_EQ(t.ShortNameWide.Str().size(), 20u);
    EXPECT_EQ(t.TagName.Str().size(), 32u);
    EXPECT_EQ(UnitTypeNames[1].Name.size(), 50u);
}

TEST(UnitTypes, NextUnitsMayNameLaterTypesAndTheLastEqualTagWins) {
    ContentFolder game;
    game.Write("Config/Units.Ini",
               "[a]\nTagName=Recruit\nNextUnit1=Veteran\nNextUnit2=Nobody\nNextUnit3=Recruit\n"
               "[b]\nTagName=Veteran\n[c]\nTagName=Veteran\nMapFigure=Recruit\nTexturePrefix=Red\n"
               "[d]\n");
    LoadUnitTypes(false);
    // Type 1 refers to a tag that appears only further down, so the links can be resolved only
    // after the sections have been read. Types 2 and 3 share the tag Veteran, and 3 wins.
    EXPECT_EQ(UnitTypes[1].NextUnit[0], 3);
    EXPECT_EQ(UnitTypes[1].NextUnit[1], 0);
    EXPECT_EQ(UnitTypes[1].NextUnit[2], 1);
    EXPECT_EQ(FindUnitTypeByName("Veteran"), 3);
    // The last section has no tag, yet looking up an empty name returns 0 and not type 4.
    EXPECT_EQ(FindUnitTypeByName(""), 0) << "an empty tag never matches";
    EXPECT_EQ(MapFigureType[1], 1);
    EXPECT_EQ(MapFigureType[3], 1);
    EXPECT_EQ(MapTexturePrefix[3], "Red");
    // An index without a MapFigure entry maps to itself, and this holds for negative indices too.
    // Type 3 names Recruit and therefore maps to 1.
    EXPECT_EQ(MapFigureType[-4], -4);
}

TEST(UnitTypes, AtMost255TypesAreRead) {
    ContentFolder game;
    std::string text;
    // Writes 257 sections, two more than are kept. Numbering in the table starts at 1, so type 255
    // comes from section u254, and the tag T0 resolves to type 1.
    for (int i = 0; i < 257; ++i)
        text += "[u" + std::to_string(i) + "]\nTagName=T" + std::to_string(i) + "\nNextUnit1=T0\n";
    game.Write("Config/Units.Ini", text);
    LoadUnitTypes(false);
    EXPECT_EQ(UnitTypeCount, 255);
    EXPECT_EQ(UnitTypes[255].TagName.Str(), "T254");
    EXPECT_EQ(UnitTypes[255].NextUnit[0], 1);
}

TEST(UnitTypes, MissingFileLeavesNoTypes) {
    ContentFolder game;
    // Leaves a stale value at a negative index, which lies inside the table. A load that cleared
    // only the entries from 0 upward would miss it.
    UnitTypes[-2].Index = -2;
    LoadUnitTypes(true);
    EXPECT_EQ(UnitTypeCount, 0);
    EXPECT_EQ(UnitTypes[-2].Index, 0) << "the whole table is zeroed";
    EXPECT_EQ(PersonageTemplateSize, 624);
}

TEST(UnitTypes, PortraitPictureFollowsReplaceHead) {
    struct Case {
        const char* file;
        int16_t head;
        const char* picture;
    };
    // Folder and extension are dropped, and an empty file name gives NotModel. In the DukeArmor
    // rows the name is matched without regard to case, and the file's own number gives way to one
    // chosen by the head, so dukearmor_07 with 283 becomes DukeArmor0208. Head 999 leaves the name
    // unchanged, as head 260 does for Baron, although the same head adds 01 to Duke_Coat.
    const Case cases[] = {
        {"", 262, "NotModel"},
        {"Models\\Knight_01.d3d", 0, "Knight_01"},
        {"DukeArmor03", 262, "DukeArmor0103"},
        {"dukearmor_07", 283, "DukeArmor0208"},
        {"DukeArmor01", 999, "DukeArmor01"},
        {"Duke_Coat", 260, "Duke_Coat01"},
        {"Baron", 260, "Baron"},
    };
    for (const Case& c : cases) {
        TPersonage t{};
        t.FileName = c.file;
        t.ReplaceHead = c.head;
        EXPECT_EQ(PortraitPictureName(t), c.picture) << c.file << " " << c.head;
    }
}

TEST(UnitTypes, PortraitsAreALargeSpriteAndTwoClones) {
    ContentFolder game;
    // The three types cover three outcomes: a picture that exists, no file name at all, and a file
    // name whose picture is absent. The second gets NotModel and the third gets Empty.
    game.Write("Config/Units.Ini", "[a]\nFileName=Knight\n[b]\n[c]\nFileName=Ghost\n");
    game.Write("Interface/Common/Icons/Personages/Knight.DDS", "x");
    RecordingContentGraphics graphics;
    LoadUnitTypes(true);
    const TPersonage& a = UnitTypes[1];
    EXPECT_EQ(graphics.RelativeFile(a.Portrait[2]), "Interface/Common/Icons/Personages/Knight.DDS");
    EXPECT_EQ(graphics.At(a.Portrait[2]).Width, 190);
    EXPECT_EQ(graphics.At(a.Portrait[2]).Height, 230);
    // The middle portrait is a clone of the large sprite, so entry 2 has to be created before
    // entry 1. Replacing the large sprite alone would leave the clone tied to the old one.
    EXPECT_EQ(graphics.At(a.Portrait[1]).Source, a.Portrait[2]);
    EXPECT_EQ(graphics.At(a.Portrait[1]).Width, 146);
    EXPECT_TRUE(graphics.At(a.Portrait[1]).Anisotropic);
    EXPECT_EQ(graphics.At(a.Portrait[0]).Height, 104);
    EXPECT_TRUE(graphics.At(a.Portrait[0]).Anisotropic);
    EXPECT_EQ(graphics.RelativeFile(UnitTypes[2].Portrait[2]),
              "Interface/Common/Icons/Personages/NotModel.DDS");
    EXPECT_EQ(graphics.RelativeFile(UnitTypes[3].Portrait[2]), "Interface/Common/Icons/Personages/Empty.DDS");
}

} // namespace
