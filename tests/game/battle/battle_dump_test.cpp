/*
 * Checks the file that StartBattle writes about a battle: its bytes, its name, and the report when
 * it cannot be written. The file is 672 zero bytes and then both armies as raw memory, 26024 bytes
 * each, 52720 in all. Its name comes from the title of one of the sides, and its folder from the
 * global SaveFolderPath.
 */
#include "game/battle/battle_dump.h"
#include "tests/game/battle/battle_start_fixture.h"

#include <cstring>

namespace {

template <class T> T At(const std::string& bytes, size_t offset) {
    T value{};
    // Copied because an offset into a string need not be aligned for T. Nothing checks the bounds,
    // so the size has to be asserted before the first call.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

class BattleDump : public BattleStartTest {};

TEST_F(BattleDump, HoldsBothSidesAsPassedWithTheAssaultValues) {
    inputs.DumpTitles[1] = u"Raiders";
    b.Place(1, 1, -1, 3);
    b.Place(2, 1, 1, 3);
    TBattleArmy s1 = Side(1, 7);
    TBattleArmy s2 = Side(2, 2);
    // A hero factor of 0 has to reach the file as 1.0, while the 2.5 below is kept as it is.
    s1.ExpFactorHero = 0.0f;
    s1.ExpFactorOther = 2.5f;
    s1.WallValue = 1;
    s2.FireValue = 9;
    // The number given to side 1, so the assault values go into that army: its wall value of 1
    // gives way to 40. Side 2 does not match and keeps its own fire value of 9.
    inputs.Assault.Attacker = 7;
    inputs.Assault.WallValue = 40;
    inputs.Assault.FireValue = 120;
    inputs.Assault.FortValue = 2;
    StartBattle(*state, s1, s2, TArenaKind::Plain, 0, bmPlayerSide1, inputs);

    std::string bytes = dir.Read("Saves/Raiders.Bgd");
    ASSERT_EQ(bytes.size(), 52720u);
    EXPECT_EQ(bytes.substr(0, 672), std::string(672, '\0'));
    EXPECT_EQ(At<int32_t>(bytes, 672), 7);
    // The second army starts at 672 + 26024 = 26696; the offsets added to either start below are
    // positions within one army.
    EXPECT_EQ(At<int32_t>(bytes, 26696), 2);
    EXPECT_EQ(At<float>(bytes, 672 + 25940), 1.0f);
    EXPECT_EQ(At<float>(bytes, 672 + 25944), 2.5f);
    EXPECT_EQ(At<float>(bytes, 26696 + 25940), 1.0f);
    EXPECT_EQ(At<int32_t>(bytes, 672 + 25924), 40);
    EXPECT_EQ(At<int32_t>(bytes, 672 + 25928), 2);
    EXPECT_EQ(At<int32_t>(bytes, 672 + 25932), 120);
    EXPECT_EQ(At<int32_t>(bytes, 26696 + 25932), 9);
    // The rest of each block is the caller's, byte for byte.
    s1.ExpFactorHero = 1.0f;
    s1.WallValue = 40;
    s1.FortValue = 2;
    s1.FireValue = 120;
    s2.ExpFactorHero = s2.ExpFactorOther = 1.0f;
    // memcmp takes in the whole army, so a change to any field not adjusted above would show up
    // here.
    EXPECT_EQ(std::memcmp(bytes.data() + 672, &s1, sizeof(TBattleArmy)), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 26696, &s2, sizeof(TBattleArmy)), 0);
    // A dump written in full replaces an older, longer file.
    dir.Write("Saves/Raiders.Bgd", std::string(60000, 'x'));
    StartBattle(*state, s1, s2, TArenaKind::Plain, 0, bmPlayerSide1, inputs);
    EXPECT_EQ(dir.Read("Saves/Raiders.Bgd").size(), 52720u);
}

TEST_F(BattleDump, NamedAfterTheArmyFought) {
    struct Case {
        const char* name;
        std::u16string title1;
        std::u16string title2;
        uint8_t mode;
        bool error;
        const char* file;
    };
    const Case cases[] = {
        {"side 2 when the player fights side 1", u"Border Guard", u"Raiders", bmPlayerSide1, false,
         "Raiders.Bgd"},
        {"side 1 in other modes", u"Border Guard", u"Raiders", bmPlayerSide2, false, "Border Guard.Bgd"},
        {"error dump", u"Border Guard", u"Raiders", bmPlayerSide1, true, "Error! Raiders.Bgd"},
        {"no name", u"Border Guard", u"", bmPlayerSide1, false, "Army9.Bgd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s1 = std::make_unique<TBattleArmy>();
        auto s2 = std::make_unique<TBattleArmy>();
        // The owners differ so that a fallback name shows its side: without a title, side 2's
        // owner gives Army9.
        s1->Owner = 3;
        s2->Owner = 9;
        inputs.DumpTitles[0] = c.title1;
        inputs.DumpTitles[1] = c.title2;
        EXPECT_EQ(BattleDumpPath(*s1, *s2, c.mode, c.error, inputs), SaveFolderPath + c.file);
    }
}

TEST(BattleDumpName, OneSafeFileNameComponent) {
    struct Case {
        std::u16string name;
        std::string safe;
    };
    // Leading dots are dropped and each unusable character becomes one underscore:
    // "../../etc/passwd" loses its first two dots, and its three slashes turn into underscores.
    // The length limit is 64 bytes of UTF-8, not characters, so 40 letters of two bytes each are
    // cut to 32. A lone surrogate has no UTF-8 form and is replaced too. If nothing is left, the
    // number passed in gives Army7.
    const Case cases[] = {
        {u"Raiders", "Raiders"},
        {u"../../etc/passwd", "_.._etc_passwd"},
        {u"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {u"...hidden", "hidden"},
        {u"line\nbreak\t", "line_break_"},
        {u"", "Army7"},
        {u"...", "Army7"},
        {u"\u0414\u0440\u0443\u0436\u0438\u043d\u0430",
         "\xd0\x94\xd1\x80\xd1\x83\xd0\xb6\xd0\xb8\xd0\xbd\xd0\xb0"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "_x"},
        {std::u16string(100, u'w'), std::string(64, 'w')},
        {std::u16string(40, u'\u0416'),
         [] {
             std::string s;
             for (int k = 0; k < 32; ++k)
                 s += "\xd0\x96";
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.safe);
        EXPECT_EQ(SafeDumpName(c.name, 7), c.safe);
    }
}

TEST_F(BattleDump, FailedWriteIsReported) {
    b.Place(1, 1, -1, 3);
    b.Place(2, 1, 1, 3);
    // The save folder is a file: nothing can be written below it.
    dir.Write("NotAFolder", "x");
    SaveFolderPath = dir.Folder() + "NotAFolder/";
    EXPECT_FALSE(SaveBattleDump(Side(1, 1), Side(2, 2), bmPlayerSide1, false, inputs));
    StartBattle(*state, Side(1, 1), Side(2, 2), TArenaKind::Plain, 0, bmPlayerSide1, inputs);
    // The direct call above tells of its failure by returning false; both calls together must
    // leave exactly one report.
    ASSERT_EQ(ReportsSeen().size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests the
    // beginning of the text.
    EXPECT_EQ(ReportsSeen()[0].Text.rfind("Battle dump not written: ", 0), 0u);
}

} // namespace
