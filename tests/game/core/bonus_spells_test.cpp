/*
 * Loads bonuses and spells from small content trees and checks the global tables that result. A
 * test makes its ContentFolder first, writes the Ini files and pictures through it, then calls
 * LoadBonuses or LoadSpells and reads the shared tables. A false argument leaves the pictures out.
 * The two icon tests pass true and create a RecordingContentGraphics before the load, so that the
 * picture handles stored in the tables can be traced back to a file, a size and a source picture.
 */
#include "engine/support_folders.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_paths.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/fakes/recording_content_graphics.h"

#include <gtest/gtest.h>

namespace {

// Eight school sections close every Spells.Ini.
std::string Schools(const std::string& necromancy = "") {
    std::string text;
    // The order fixes the school numbers that the tests index by: Healing is third and so 3,
    // Necromancy is sixth and so 6. Extra text goes in right after its own header, because keys
    // belong to the last header above them.
    for (const char* school : {"Alchemy", "Thaumaturgy", "Healing", "Witchcraft", "Demonology", "Necromancy",
                               "BloodMagic", "GhostForce"}) {
        text += std::string("[") + school + "]\n";
        if (std::string(school) == "Necromancy")
            text += necromancy;
    }
    return text;
}

// The body must be whole "Key=Value" lines, each ending in a newline, since the next section
// header is appended directly behind it.
std::string Spell(const std::string& name, const std::string& body) {
    return "[" + name + "]\nName=" + name + "\n" + body;
}

TEST(BonusTypes, NamesMapToTheirOrdinalsAndNoIsNone) {
    struct Case {
        const char* text;
        uint8_t expected;
    };
    // Matching is exact: a different case or a trailing space gives 0. That is also the ordinal of
    // "No", so a caller cannot tell an unknown name from an intended none.
    const Case cases[] = {{"No", 0},     {"Regeneration", 1}, {"bSword", 114}, {"pMagicRecoil", 203},
                          {"bsword", 0}, {"bSword ", 0},      {"", 0},         {"eWillLost", 38}};
    for (const Case& c : cases)
        EXPECT_EQ(BonusTypeFromName(c.text), c.expected) << c.text;
}

TEST(Bonuses, SectionsFillGroupsInFileOrder) {
    ContentFolder game;
    // Sections c and d carry no usable mode and take no level, so e becomes level 2 of group 14,
    // not level 4. Groups 22 and 0 are skipped whole.
    game.Write("Config/Bonuses.Ini", "[a]\nGroup=14\nMode=Pavise\nValue=5\nPrevious=0\nActive=Yes\n"
                                     "[b]\nGroup=15\nMode=Pavise\nValue=9\n"
                                     "[c]\nGroup=14\nMode=No\nValue=1\n"
                                     "[d]\nGroup=14\nMode=Unknown\n"
                                     "[e]\nGroup=14\nMode=bSword\nValue=3\n"
                                     "[f]\nGroup=22\nMode=bAxe\n"
                                     "[g]\nGroup=0\nMode=bAxe\n");
    LoadBonuses(false);
    EXPECT_EQ(BonusGroupCounts[14], 2);
    EXPECT_EQ(BonusGroupCounts[15], 1);
    EXPECT_EQ(Bonuses[14][1].Kind, Ord(TBonusType::Pavise));
    EXPECT_TRUE(Bonuses[14][1].Active);
    EXPECT_EQ(Bonuses[14][2].Kind, Ord(TBonusType::bSword));
    EXPECT_EQ(BonusValues[Ord(TBonusType::Pavise)], 9) << "the later entry wins";
    // The index leads from a kind back to its place in the tables. Pavise was first entered at
    // group 14, level 1, and the later section b moves it to group 15, level 1.
    EXPECT_EQ(BonusIndex[Ord(TBonusType::Pavise)].Group, 15);
    EXPECT_EQ(BonusIndex[Ord(TBonusType::Pavise)].Level, 1);
    // A set flag holds the ordinal of the bonus, not 1, so bSword shows up here as its own number.
    EXPECT_EQ(BonusPresenceFlags[0], Ord(TBonusType::bSword));
    EXPECT_EQ(BonusPresenceFlags[1], 0) << "bAxe only in skipped sections";
    EXPECT_EQ(BonusIndex[Ord(TBonusType::bAxe)].Group, 0);
}

TEST(Bonuses, AGroupHoldsAtMost203Levels) {
    ContentFolder game;
    std::string text;
    // The values run from 0 to 204. With room for 203 levels the last one stored is 202, and the
    // two sections left over must not reach BonusValues either.
    for (int i = 0; i < 205; ++i)
        text += "[s" + std::to_string(i) + "]\nGroup=3\nMode=Evasive\nValue=" + std::to_string(i) + "\n";
    game.Write("Config/Bonuses.Ini", text);
    LoadBonuses(false);
    EXPECT_EQ(BonusGroupCounts[3], 203);
    EXPECT_EQ(BonusValues[Ord(TBonusType::Evasive)], 202);
}

TEST(Bonuses, MissingFileLeavesEmptyTables) {
    ContentFolder game;
    // The tables are global, so counts from an earlier test in the same run would still be here if
    // a load without a file did not clear them.
    LoadBonuses(true);
    for (int32_t g = 1; g <= BonusGroupMax; ++g)
        EXPECT_EQ(BonusGroupCounts[g], 0);
}

TEST(Bonuses, IconsForActiveAndPassiveEntries) {
    ContentFolder game;
    game.Write("Config/Bonuses.Ini", "[a]\nGroup=1\nMode=Pavise\nActive=Yes\nFileName=Icons\\Pavise.dds\n"
                                     "[b]\nGroup=1\nMode=Ambush\nActive=Yes\nFileName=Ambush\n"
                                     "[c]\nGroup=1\nMode=Evasive\nActive=True\n"
                                     "[d]\nGroup=2\nMode=eFear\nFileName=Fear\n"
                                     "[e]\nGroup=2\nMode=eCourage\nFileName=Courage\n");
    // Only Ambush and Fear have a window picture on disk. The active entry is looked up with the
    // "Ability_" prefix and the passive one without it; Courage has no picture and ends at -1.
    game.Write("Interface/Windows/Common/Icons/Ability_Ambush.TGA", "x");
    game.Write("Interface/Windows/Common/Icons/Fear.tga", "x");
    RecordingContentGraphics graphics;
    LoadBonuses(true);
    const TBonusTTX& pavise = Bonuses[1][1];
    // The folder and extension of "Icons\Pavise.dds" are dropped, and the bare name gives three
    // file names. They are registered although none of these files was written.
    EXPECT_EQ(graphics.RelativeFile(pavise.SimpleIcon), "Interface/Common/Icons/Abilities/Pavise_Simple.DDS");
    EXPECT_EQ(graphics.RelativeFile(pavise.LightenIcon),
              "Interface/Common/Icons/Abilities/Pavise_Lighten.DDS");
    EXPECT_EQ(graphics.RelativeFile(pavise.PuttedIcon), "Interface/Common/Icons/Abilities/Pavise_Putted.DDS");
    // With no Ability_Pavise picture on disk, the window icon is made from the simple icon at a
    // width of 32.
    EXPECT_EQ(graphics.At(pavise.WindowIcon).Source, pavise.SimpleIcon);
    EXPECT_EQ(graphics.At(pavise.WindowIcon).Width, 32);
    EXPECT_EQ(graphics.RelativeFile(Bonuses[1][2].WindowIcon),
              "Interface/Windows/Common/Icons/Ability_Ambush.TGA");
    EXPECT_EQ(Bonuses[1][3].WindowIcon, -1) << "active without a file name";
    EXPECT_EQ(graphics.RelativeFile(Bonuses[2][1].WindowIcon), "Interface/Windows/Common/Icons/Fear.TGA");
    EXPECT_EQ(Bonuses[2][2].WindowIcon, -1);
    EXPECT_EQ(graphics.At(pavise.SimpleIcon).Flags, 3u);
    EXPECT_EQ(graphics.At(pavise.SimpleIcon).Group, 2u);
    // The pictures above carry flags 3 and group 2. The last recorded call sets the defaults to 0
    // and 0, so these values do not carry over to pictures made later.
    EXPECT_EQ(graphics.Calls.back(), "defaults 0 0");
}

TEST(Spells, ActionFollowsTheFirstCondition) {
    ContentFolder game;
    // Schools() has to come last: the closing eight sections are not counted as spells, so 13
    // sections give 5. In s1 the two cNone entries after cMag change nothing, and in s4 cNearby
    // only sets NearbyTarget. An absent condition acts like cEmpty, with action 31.
    std::string text = Spell("s1", "Condition=cMag,cNone,cNone\n") + Spell("s2", "Condition=cEnemyShoot\n") +
                       Spell("s3", "Condition=cEmpty\n") + Spell("s4", "Condition=cAllySpell,cNearby\n") +
                       Spell("s5", "") + Schools();
    game.Write("Config/Spells.Ini", text);
    LoadSpells(false);
    ASSERT_EQ(SpellCount, 5);
    const uint8_t expected[] = {19, 17, 31, 19, 31};
    for (int32_t s = 1; s <= 5; ++s)
        EXPECT_EQ(Spells[s].Action, expected[s - 1]) << s;
    EXPECT_TRUE(Spells[4].NearbyTarget);
    EXPECT_FALSE(Spells[1].NearbyTarget);
}

TEST(Spells, EffectsAndTheirDerivedFlags) {
    ContentFolder game;
    std::string text =
        Spell("drain", "Mode=Necromancy\nGlobal=BattleSpell\nEffect1=eDamage,10,-20,70000,No\n"
                       "Effect2=eWill,1,2,3,eWillLost\nEffect3=eSummonGhost,0,0,0\nVideoEffect=Dark_Cloud\n"
                       "SpellPower=1,2,3,4\nSpellStrength=5,6\n") +
        Schools();
    game.Write("Config/Spells.Ini", text);
    LoadSpells(false);
    ASSERT_EQ(SpellCount, 1);
    const TSpell& s = Spells[1];
    EXPECT_EQ(s.School, 6);
    EXPECT_EQ(s.Global, 9);
    EXPECT_EQ(s.Effect[0], Ord(TSpellEffect::eDamage));
    EXPECT_EQ(s.EffectA[0], 10);
    EXPECT_EQ(s.EffectB[0], -20);
    // 70000 does not fit and wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(s.EffectC[0], static_cast<int16_t>(70000)) << "stored in 16 bits";
    EXPECT_TRUE(s.TakesWill);
    // This field counts effects from 1 while the Effect arrays start at 0, so Effect2 gives 2 here
    // but sits at Effect[1].
    EXPECT_EQ(s.TakesWillEffect, 2);
    EXPECT_TRUE(s.Summons);
    // The name is lowered on loading, in the same form as the entries of EffectFileNames. No
    // effect file exists in this tree, so the index stays at -1.
    EXPECT_EQ(s.VideoEffect, "dark_cloud");
    EXPECT_EQ(s.EffectIndex, -1);
    EXPECT_EQ(s.SpellPower[3], 4);
    // Only two numbers were given, and the places after them read as 0.
    EXPECT_EQ(s.SpellStrength[2], 0);
    EXPECT_EQ(SpellsBySchool[6].Count, 1);
    EXPECT_EQ(SpellsBySchool[6].Spell[1], 1);
}

TEST(Spells, EightSectionsAreAllSchools) {
    ContentFolder game;
    // The first field is the preset's name and the numbers after it are stored from index 1, so
    // the ninth number is found at [9].
    game.Write("Config/Spells.Ini", Schools("Preset1=Raiser,1,2,3,4,5,6,7,8,9,10\n"));
    LoadSpells(false);
    EXPECT_EQ(SpellCount, 0);
    EXPECT_EQ(SpellPresetNames[6][1], u"Raiser");
    EXPECT_EQ(SpellPresetValues[6][1][1], 1);
    EXPECT_EQ(SpellPresetValues[6][1][9], 9);
    EXPECT_EQ(SpellPresetNames[6][2], u"");
}

TEST(Spells, FewerThanEightSectionsGiveNoSpells) {
    ContentFolder game;
    // Two sections less the eight schools would be -6; the count has to stop at 0.
    game.Write("Config/Spells.Ini", "[a]\n[b]\n");
    LoadSpells(false);
    EXPECT_EQ(SpellCount, 0);
}

TEST(Spells, TablesBoundSpellsAndSchoolLists) {
    ContentFolder game;
    std::string text;
    // Both limits keep the first entries in file order. Spells 101 to 103 are dropped, while
    // spells 21 to 100 are loaded but do not appear in the Healing list, which is full at 20.
    for (int i = 1; i <= 103; ++i)
        text += Spell("s" + std::to_string(i), "Mode=Healing\nGlobal=BattleSpell\n");
    game.Write("Config/Spells.Ini", text + Schools());
    LoadSpells(false);
    EXPECT_EQ(SpellCount, 100);
    EXPECT_EQ(SpellsBySchool[3].Count, 20);
    EXPECT_EQ(SpellsBySchool[3].Spell[20], 20);
}

TEST(Spells, IconsComeFromTheModWhenTheGameLacksThem) {
    ContentFolder game;
    // Fire has pictures only in the mod, and Frost has only a window picture in the game folder,
    // so each takes a different fallback.
    game.Write("Config/Spells.Ini", Spell("s", "File=Fire\n") + Spell("t", "File=Frost\n") + Schools());
    game.Write("Mods/M/Interface/Common/Icons/Spells/Fire.DDS", "x");
    game.Write("Mods/M/Interface/Common/Icons/Spells/Fire_putted.DDS", "x");
    game.Write("Interface/Windows/Common/Icons/Spell_Frost.tga", "x");
    game.UseMods({"M"});
    RecordingContentGraphics graphics;
    LoadSpells(true);
    const TSpell& fire = Spells[1];
    EXPECT_EQ(LowerCaseText(graphics.RelativeFile(fire.Icon)),
              "mods/m/interface/common/icons/spells/fire.dds");
    // The other three are named from the base resolved without extension: the mod has no such file.
    EXPECT_EQ(graphics.RelativeFile(fire.PuttedIcon), "Interface/Common/Icons/Spells/Fire_putted.DDS");
    // No Spell_Fire window picture exists, so the window icon is cut from the large icon, 27 wide
    // and starting at x 4.
    EXPECT_EQ(graphics.At(fire.WindowIcon).Source, fire.Icon);
    EXPECT_EQ(graphics.At(fire.WindowIcon).Width, 27);
    EXPECT_EQ(graphics.At(fire.WindowIcon).X, 4);
    const TSpell& frost = Spells[2];
    // A spell without a picture of its own gets the common unknown picture and no copy, yet its
    // window picture is still searched for separately and found.
    EXPECT_EQ(graphics.RelativeFile(frost.Icon), "Interface/Unknown.tga");
    EXPECT_EQ(frost.IconCopy, 0);
    EXPECT_EQ(graphics.RelativeFile(frost.WindowIcon), "Interface/Windows/Common/Icons/Spell_Frost.tga");
}

TEST(Spells, EffectFilesAreListedInLowerCase) {
    ContentFolder game;
    game.Write("Config/Spells.Ini", Schools());
    // The extension matches in either case and is cut off; notes.txt is left out.
    game.Write("Effects/Dark_Cloud.KVS", "");
    game.Write("Effects/fire.kvs", "");
    game.Write("Effects/notes.txt", "");
    LoadSpells(false);
    EXPECT_EQ(EffectFileCount, 2);
    EXPECT_EQ(EffectFileNames, (TStringArray{"dark_cloud", "fire"}));
}

TEST(Spells, OverlayNamesReplaceTheMainText) {
    ContentFolder game;
    game.Write("Config/Spells.Ini", Spell("s", "Descript=Burns\n") + Schools());
    game.Write("Config/Deu/Spells.Deu", "[s]\nName=Feuer\nDescript=\n");
    game.Write("Config/Eng/Spells.Eng", "[s]\nDescript=Burns well\n");
    // The language must be set before the load, because the overlay texts are merged into the
    // table while it is filled. The empty German Descript then passes on to the English overlay,
    // not to "Burns" in the main file.
    SetContentLanguage(LangDeu);
    LoadSpells(false);
    EXPECT_EQ(Spells[1].Name, u"Feuer");
    EXPECT_EQ(Spells[1].Descript, u"Burns well");
}

} // namespace
