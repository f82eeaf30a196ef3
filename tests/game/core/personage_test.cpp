/*
 * Pins the stored byte layout of TPersonage and the rules for refreshing a unit from its type.
 * BytesOf takes a raw image of a record and ReadLE picks numbers out of it, so that the layout
 * tests compare fixed offsets with values set through the members. Further tests cover the
 * numbering of action codes, string lengths beyond their field, and which bytes
 * ApplyPersonageTemplate leaves alone.
 */
#include "game/core/personage.h"

#include "game/core/content_keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the object representation, padding included, so a comparison of two images also notices
// bytes that belong to no member.
std::vector<uint8_t> BytesOf(const TPersonage& p) {
    std::vector<uint8_t> bytes(sizeof(TPersonage));
    std::memcpy(bytes.data(), static_cast<const void*>(&p), bytes.size());
    return bytes;
}

// Puts the lowest byte first, then extends the sign of the top bit. Two bytes FF FF give 0xFFFF,
// bit 15 is set, the upper 48 bits are filled, and the result is -1. Unsigned fields with a high
// top bit therefore read as negative too. The width must be 1 to 8.
int64_t ReadLE(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
    // The width test comes first because a shift by 64 bits, which width 8 would need, is
    // undefined.
    if (width < 8 && (v >> (8 * width - 1)) != 0)
        v |= ~0ull << (8 * width);
    return static_cast<int64_t>(v);
}

// The code names and the keyword list of the unit files share one numbering: a unit type's "mShoot"
// must be the code the battle compares with acShoot.
TEST(Personage, ActionCodesMatchTheirKeywords) {
    struct Case {
        TActionCode Code;
        std::string_view Keyword;
    };
    const Case cases[] = {{acNone, "mNone"},
                          {acPass, "mSkip"},
                          {acMoveStep, "mMove"},
                          {acMove, "mMoveTo"},
                          {acMelee, "mFight"},
                          {acFightBack, "mFightBack"},
                          {acShoot, "mShoot"},
                          {acAbilityCell, "mSpell"},
                          {acAbilityEnemy, "mEnemy"},
                          {acAbilityFriend, "mAlly"},
                          {acDie, "mDie"},
                          {acNoAction, "mError"},
                          {acWait, "mWait"},
                          {acNotNow, "mBusy"},
                          {acRetreat, "mRetreat"},
                          {acPoint, "mPoint"},
                          {acHorseDie, "mHorseDie"},
                          {acStance, "mAction"},
                          {acItem, "mPotion"},
                          {acEnemyInstantly, "mEnemyInstantly"},
                          {acDieGhostHorse, "mDieGhostHorse"},
                          {acEndTurn, "mEndTurn"}};
    for (const Case& c : cases)
        EXPECT_EQ(ActionCodeNames.at(c.Code), c.Keyword) << int(c.Code);
    // Fails when a name is appended after acEndTurn, which the table above would not notice.
    EXPECT_EQ(ActionCodeNames.size(), size_t{acEndTurn} + 1);
}

TEST(Personage, FieldsLandAtTheirStoredOffsets) {
    TPersonage p{};
    p.id = 0x01020304;
    p.Index = -7;
    p.Name = "Knight";
    p.NameWide = u"Kn";
    p.ShortNameWide = u"K";
    p.NextLevelExp = 150;
    // Using the last index pins the start and the element size together: four-byte elements with
    // number 13 at offset 488 put number 0 at 436.
    p.DefaultItem[13] = 99;
    p.Strength = 65535;
    p.CurHits = -3;
    p.SpellBook[6][1] = 12;
    p.BattleHits = 41;
    p.Stat[7] = 8;
    p.UnitBonus[2] = 121;
    p.Item[13] = 600;
    // Bit 203 lies in byte 203 / 8 = 25 of the set, as bit 3. The set starts at 852, so byte 877
    // must hold 1 << 3 = 8.
    p.BonusSet.Include(203);
    p.DefinitionTag[3] = 5;
    p.BoundToHero = 1;
    p.HireCategory = THireCategory::TransferTaken;
    p.WoundTime = -2;
    p.Portrait[2] = 17;
    p.Mounted = 1;
    p.LanceCharges = 3;
    p.WoundsTaken = 4;
    p.Material.Scale = 100;
    p.StanceListCount = 2;
    p.BeltCount = 4;
    p.Belt[3] = 10;
    p.UsedItemsCount = 1;
    p.UsedItems[3] = 9;
    p.WoundedInBattle = 1;
    p.RageLevel = 6;
    p.LanceChargeCount = 3;
    std::vector<uint8_t> b = BytesOf(p);
    struct Case {
        size_t offset;
        size_t width;
        int64_t value;
    };
    // Rows follow the order of the assignments above. Strength 65535 is expected as -1 because
    // ReadLE extends the sign, and TransferTaken is stored as -1 in two bytes.
    const Case cases[] = {
        {0, 4, 0x01020304}, {4, 4, -7},     {16, 1, 6},    {17, 1, 'K'},  {78, 2, 2},    {80, 2, 'K'},
        {160, 2, 1},        {360, 4, 150},  {488, 4, 99},  {624, 2, -1},  {634, 2, -3},  {692, 4, 12},
        {696, 2, 41},       {742, 2, 8},    {746, 1, 121}, {812, 4, 600}, {877, 1, 8},   {909, 1, 5},
        {910, 1, 1},        {916, 2, -1},   {928, 8, -2},  {952, 4, 17},  {977, 1, 1},   {1272, 4, 3},
        {1524, 4, 4},       {1612, 4, 100}, {1616, 4, 2},  {1626, 2, 4},  {1634, 2, 10}, {1636, 2, 1},
        {1644, 2, 9},       {1646, 1, 1},   {1648, 4, 6},  {1681, 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLE(b, c.offset, c.width), c.value) << "offset " << c.offset;
}

TEST(Personage, EveryByteSurvivesACopyThroughRawBytes) {
    std::vector<uint8_t> original(sizeof(TPersonage));
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a shifted,
    // skipped or normalised byte shows up.
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<uint8_t>(i * 7 + 3);
    TPersonage p;
    std::memcpy(static_cast<void*>(&p), original.data(), original.size());
    TPersonage copy = p;
    EXPECT_EQ(BytesOf(copy), original);
}

TEST(Personage, DamagedLengthsNeverReadPastTheirField) {
    TPersonage p{};
    p.Name.Length = 255;
    p.NameWide.Length = 60000;
    EXPECT_EQ(p.Name.Str().size(), 40u);
    EXPECT_EQ(p.NameWide.Str().size(), 40u);
}

TEST(Personage, TemplateCopyKeepsIdIndexAndACustomName) {
    TPersonage type{};
    type.id = 3;
    type.Index = 3;
    type.Name = "Knight";
    type.ShortName = "Knight";
    type.NameWide = u"Knight";
    type.Cost = 100;
    type.NextUnit[0] = 4;
    type.Strength = 500;

    // Starting from a copy gives the unit the type's own names, so the first refresh runs without
    // a custom name.
    TPersonage unit = type;
    unit.id = 77;
    unit.Index = 3;
    unit.Cost = 1;
    unit.Strength = 9;
    ApplyPersonageTemplate(unit, type);
    EXPECT_EQ(unit.id, 77);
    EXPECT_EQ(unit.Cost, 100);
    EXPECT_EQ(unit.Name.Str(), "Knight");
    EXPECT_EQ(unit.Strength, 9) << "per-unit bytes stay";

    unit.Name = "Sir Alda";
    unit.NameWide = u"Sir Alda";
    ApplyPersonageTemplate(unit, type);
    EXPECT_EQ(unit.Name.Str(), "Sir Alda");
    EXPECT_EQ(unit.NameWide.Str(), u"Sir Alda");
    EXPECT_EQ(unit.ShortName.Str(), "Knight");
    std::vector<uint8_t> a = BytesOf(unit), t = BytesOf(type);
    for (size_t i = 0; i < PersonageTemplateBytes; ++i) {
        // Bytes 0 to 7 are id and Index, 16 to 56 the length byte and 40 characters of Name, 78 to
        // 159 the two-byte length and 40 wide characters of NameWide. Other bytes of the template
        // part must equal the type's.
        bool kept = i < 8 || (i >= 16 && i < 57) || (i >= 78 && i < 160);
        if (!kept) {
            EXPECT_EQ(a[i], t[i]) << "byte " << i;
        }
    }
}

} // namespace
