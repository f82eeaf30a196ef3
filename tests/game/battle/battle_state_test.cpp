/*
 * Checks the battle state as a block of memory and as a set of guarded accessors. The army tests
 * treat TBattleArmy as the exact bytes that are stored, with fixed size, offsets and zeroed gaps.
 * The others check that one-based indexes are refused outside their range, that a reset restores
 * the built-in rules, and that the arena and divisor tables give their values.
 */
#include "engine/file_utils.h"
#include "game/battle/battle_error.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_state.h"
#include "tests/support/temp_dir.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

bool AllZero(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(BattleArmy, WriteThenReadKeepsEveryByte) {
    TempDir dir;
    auto army = std::make_unique<TBattleArmy>();
    army->Owner = 7;
    army->AliveCount = 2;
    army->UnitCount = 2;
    army->SideResult = srFighting;
    army->LivingSlot(1) = 1;
    army->LivingSlot(2) = 2;
    army->SourceSlot(2) = 5;
    army->Unit(2).id = 42;
    army->Unit(2).CurHits = 17;
    // Slot 15 is the last one, so this value shows that the far end of the unit array survives as
    // well.
    army->Unit(15).EarnedExp = -3;
    army->Strength = 900;
    army->FormationSlot(3, 6) = 2;
    army->TestStrike = 1;
    army->FireValue = -1;
    army->ExpFactorHero = 1.5f;
    army->ExpPoolFactor = 1.0f;
    army->Stat(bsMaxTurnDamage) = 33;
    army->PredictedStat(6) = 4;

    std::string bytes(reinterpret_cast<const char*>(army.get()), sizeof(TBattleArmy));
    // The stored size is fixed: a field added or widened without using up reserved bytes would
    // shift the layout and fail here.
    ASSERT_EQ(bytes.size(), 26024u);
    std::string path = dir.Folder() + "side.bin";
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    std::string read;
    ASSERT_TRUE(ReadWholeFile(path, read));
    ASSERT_EQ(read.size(), sizeof(TBattleArmy));
    auto back = std::make_unique<TBattleArmy>();
    std::memcpy(static_cast<void*>(back.get()), read.data(), read.size());
    EXPECT_EQ(std::memcmp(back.get(), army.get(), sizeof(TBattleArmy)), 0);

    // Fields land at the offsets of the stored block.
    const auto* raw = reinterpret_cast<const uint8_t*>(read.data());
    int32_t v = 0;
    std::memcpy(&v, raw + 0, 4);
    EXPECT_EQ(v, 7);
    // Units start at 144 and take 1712 bytes each, so slot 2 begins at 144 + 1712 = 1856, with id
    // as its first field.
    std::memcpy(&v, raw + 144 + 1712 + 0, 4);
    EXPECT_EQ(v, 42);
    // The formation is stored row by row with six places in a row: (3, 6) becomes index 2 * 6 + 5
    // = 17, four bytes each, at 25840 + 68 = 25908.
    std::memcpy(&v, raw + 25840 + (2 * 6 + 5) * 4, 4);
    EXPECT_EQ(v, 2);
    std::memcpy(&v, raw + 25996 + 3 * 4, 4);
    EXPECT_EQ(v, 33);
    EXPECT_EQ(raw[25914], 1);
}

TEST(BattleArmy, ReservedBytesStartZero) {
    auto army = std::make_unique<TBattleArmy>();
    // Fills the memory with ones first, so a gap that the construction leaves untouched shows up
    // as 0xFF instead of passing by luck.
    std::memset(static_cast<void*>(army.get()), 0xFF, sizeof(TBattleArmy));
    new (army.get()) TBattleArmy();
    const auto* raw = reinterpret_cast<const uint8_t*>(army.get());
    // Pairs of offset and size. The gaps matter because an army is written and compared as a whole
    // block; the last one, 26020 + 4, ends exactly at 26024.
    const std::pair<size_t, size_t> reserved[] = {{17, 3},    {140, 4},   {25837, 3}, {25916, 8},
                                                  {25938, 2}, {25964, 8}, {26020, 4}};
    for (const auto& [offset, size] : reserved)
        EXPECT_TRUE(AllZero(raw + offset, size)) << offset;
}

TEST(BattleState, AccessorsCheckSidesAndSlots) {
    // Indexes start at 1, so 0 is refused just like one past the end: sides go to 2, slots to 15,
    // the formation to 3 by 6 and the stats to 6.
    auto state = std::make_unique<TBattleState>();
    EXPECT_NO_THROW(state->Unit(2, 15));
    EXPECT_THROW(state->Unit(0, 1), EBattleError);
    EXPECT_THROW(state->Unit(3, 1), EBattleError);
    EXPECT_THROW(state->Unit(1, 0), EBattleError);
    EXPECT_THROW(state->Unit(1, 16), EBattleError);
    EXPECT_THROW(state->Army(1).LivingSlot(16), EBattleError);
    EXPECT_THROW(state->Army(1).FormationSlot(4, 1), EBattleError);
    EXPECT_THROW(state->Army(1).FormationSlot(1, 7), EBattleError);
    EXPECT_THROW(state->Army(1).Stat(7), EBattleError);
    EXPECT_THROW(state->Record(1, 16), EBattleError);
    EXPECT_THROW(state->VisualEntry(VisualQueueSize + 1), EBattleError);
    EXPECT_THROW(state->SideTurnDamage(0), EBattleError);
    EXPECT_THROW(AIDivisor(16), EBattleError);
    EXPECT_THROW(BattleRules.ExpCorrectionItem(0), EBattleError);
}

TEST(BattleState, ResetClearsEverythingAndPutsTheBuiltInRules) {
    auto state = std::make_unique<TBattleState>();
    state->CurTurn = 9;
    state->Unit(1, 3).CurHits = 5;
    state->Field[4] = 3;
    state->Rules.MinDamage = 77;
    state->Side(2).Record(1).CreditRefs[3] = -2;
    ResetBattleState(*state);
    EXPECT_EQ(state->CurTurn, 0);
    EXPECT_EQ(state->Unit(1, 3).CurHits, 0);
    EXPECT_EQ(state->Field[4], 0);
    // The rules are not cleared to zero like the other fields but return to the built-in 5.
    EXPECT_EQ(state->Rules.MinDamage, 5);
    EXPECT_EQ(state->Side(2).Record(1).CreditRefs[3], 0);
}

TEST(BattleTables, ArenaKindsAndDivisors) {
    struct Case {
        TArenaKind kind;
        const char* scene;
        bool stone;
    } cases[] = {{TArenaKind::Plain, "Plain", false},     {TArenaKind::Castle, "Castle", true},
                 {TArenaKind::Tower, "Tower", true},      {TArenaKind::Ruins, "Ruins", true},
                 {TArenaKind::Wood, "Forest", false},     {TArenaKind::LakeOther, "Lake", false},
                 {TArenaKind::RuinsOther, "Ruins", true}, {TArenaKind::None, "", false},
                 {static_cast<TArenaKind>(16), "", false}};
    for (const Case& c : cases) {
        EXPECT_STREQ(ArenaSceneName(c.kind), c.scene);
        EXPECT_EQ(ArenaHasStoneGround(c.kind), c.stone);
    }
    EXPECT_EQ(AIDivisor(1), 1);
    EXPECT_EQ(AIDivisor(8), 22);
    EXPECT_EQ(AIDivisor(15), 57);
}

} // namespace
