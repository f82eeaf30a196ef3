/*
 * Covers the coat icon list, the achievement list, and the start and release of the content
 * tables, all through the globals they fill. The active mods and the language are shared state
 * too, so a test sets them before it calls a loader. The coat test also creates its
 * RecordingContentGraphics beforehand, to look up the stored handles afterwards.
 */
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/unit_types.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/fakes/recording_content_graphics.h"

#include <gtest/gtest.h>

namespace {

TEST(CoatIcons, ModCoatsAppendAndReplaceAtTheModsPosition) {
    ContentFolder game;
    for (const char* coat : {"Coat01.DDS", "Coat02.DDS", "Coat03.DDS", "Other.DDS"}) {
        // A coat needs two pictures: the large one here, and the one under 32 from which the
        // smaller sizes are made. Other.DDS is in both folders but does not become a coat.
        game.Write(std::string("Interface/Common/Icons/Coats/") + coat, "x");
        game.Write(std::string("Interface/Common/Icons/Coats/32/") + coat, "x");
    }
    game.Write("Mods/M/Interface/Common/Icons/Coats/Coat99.DDS", "x");
    game.Write("Mods/M/Interface/Common/Icons/Coats/coat01.dds", "x");
    game.UseMods({"M"});
    RecordingContentGraphics graphics;
    LoadCoatIcons();
    // The mod's coat01.dds matches Coat01.DDS despite the case. The game's entry leaves the front
    // and the mod's file joins the mod's part of the list, so indexes of the game's own coats
    // shift down by one.
    EXPECT_EQ(CoatIconFiles, (TStringArray{"Coat02.DDS", "Coat03.DDS", "coat01.dds", "Coat99.DDS"}));
    ASSERT_EQ(CoatIcons.size(), 4u);
    const TCoatIcon& moved = CoatIcons[2];
    EXPECT_EQ(LowerCaseText(graphics.RelativeFile(moved.Large)),
              "mods/m/interface/common/icons/coats/coat01.dds");
    EXPECT_EQ(graphics.At(moved.Large).Width, 54);
    EXPECT_TRUE(graphics.At(moved.Large).Anisotropic);
    EXPECT_EQ(graphics.RelativeFile(CoatIcons[0].Source), "Interface/Common/Icons/Coats/32/Coat02.DDS");
    EXPECT_EQ(graphics.At(CoatIcons[0].Source).Width, 0) << "the source keeps its own size";
    EXPECT_EQ(graphics.At(CoatIcons[0].Medium).Source, CoatIcons[0].Source);
    EXPECT_EQ(graphics.At(CoatIcons[0].Medium).Width, 26);
    EXPECT_EQ(graphics.At(CoatIcons[0].Small).Width, 16);
    EXPECT_TRUE(graphics.At(CoatIcons[0].Small).Anisotropic);
}

TEST(CoatIcons, NoPicturesGiveNoCoats) {
    ContentFolder game;
    LoadCoatIcons();
    EXPECT_TRUE(CoatIcons.empty());
}

TEST(Achievements, SectionsInFileOrderWithEnglishFallback) {
    ContentFolder game;
    // A comma splits FileName into two names but stays part of UID. Name has no German key and
    // falls back to English, while Text has one and keeps it.
    game.Write("Config/Achievements.Ini", "[A1]\nUID=ACH_FIRST, one\nFileName=a.dds,b.dds\nNameRus=Pervyi\n"
                                          "NameEng=First\nTextDeu=Erster\nTextEng=First one\n"
                                          "[A2]\nUID=ACH_SECOND\n");
    SetContentLanguage(LangDeu);
    LoadAchievements();
    ASSERT_EQ(Achievements.size(), 2u);
    EXPECT_EQ(Achievements[0].UID, "ACH_FIRST, one");
    EXPECT_EQ(Achievements[0].FileName1, "a.dds");
    EXPECT_EQ(Achievements[0].FileName2, "b.dds");
    EXPECT_EQ(Achievements[0].Name, u"First");
    EXPECT_EQ(Achievements[0].Text, u"Erster");
    EXPECT_EQ(Achievements[1].Name, u"");
}

TEST(Achievements, MissingFileEmptiesTheList) {
    ContentFolder game;
    // Filled beforehand, so that an empty list can only come from the load.
    Achievements.resize(3);
    LoadAchievements();
    EXPECT_TRUE(Achievements.empty());
}

TEST(ContentModule, StartUpSetsTheArenaKindsAndReleaseEmptiesTheTables) {
    ContentFolder game;
    InitContentGlobals();
    for (int kind = 0; kind < 16; ++kind) {
        // Bits 1 to 12 without bit 11 make the mask 0x17FE.
        bool accepted = kind >= 1 && kind <= 12 && kind != 11;
        EXPECT_EQ((BattlePlaceArenaKinds >> kind) & 1, accepted ? 1 : 0) << kind;
    }
    EXPECT_EQ(DefaultLanguage, LangEng);
    game.Write("Config/Units.Ini", "[a]\nTagName=A\n");
    LoadUnitTypes(false);
    ASSERT_EQ(UnitTypeCount, 1);
    ReleaseContentTables();
    EXPECT_EQ(UnitTypeCount, 0);
    // Release has to clear the entries as well as the count, or the tag "A" would still be
    // readable in slot 1.
    EXPECT_EQ(UnitTypes[1].TagName.Str(), "");
}

} // namespace
