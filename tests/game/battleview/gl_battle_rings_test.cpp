// The battle field's ring markers drawn for real on the OpenGL device into the ring pick target
// (CP_DIRECT) of a seeded battle on the sample PlainTown arena: a shown ring reads back its pick code
// under each of its pieces, a hidden one reads back nothing of its own, so that a shown unit ring is not
// covered by the hidden ring of the cell below it.
#include "engine/math_matrix.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/hex_geometry.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/render_content_graphics.h"
#include "game/shell/scene_2d.h"
#include "game/shell/shared_resources.h"
#include "gui/gui.h"
#include "programs/battle_sides/battle_sides.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/textures.h"
#include "tests/game/battleview/gl_battle_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace d3d9;

namespace {

class GlBattleRingsTest : public GlBattleTest {
protected:
    // Content, the PlainTown arena and a seeded battle whose first actor of the player's side waits for
    // its order.
    void StartBattleOnPlainTown() {
        StartSeededBattle(false);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    }

    // Every marker of the field hidden.
    static void HideAllMarkers() {
        for (int32_t c = -3; c <= 3; ++c)
            for (int32_t r = 1; r <= 6; ++r)
                if (IsCellOnField(c, r))
                    HideMarker(CellMarker(c, r));
        for (auto& markers : BattleUnitMarkers)
            for (TFieldMarker& marker : markers)
                HideMarker(marker);
    }

    // The passes prepared and drawn as a frame step does, and both pick targets copied into the read-back
    // copies the battle screen reads.
    static void RenderPickTargets() {
        T3D_Scene* scene = ArenaScene();
        T3D_Render& r = *MainRender;
        scene->EnablePass("CP_INDEX", true);
        scene->EnablePass("CP_DIRECT", true);
        UpdateBattleScene();
        RefreshPasses = PreparePipe = true;
        for (int frame = 0; frame < 2; ++frame) {
            HandleArenaFrameFlags();
            scene->Render(false);
        }
        r.Texture_CopyTarget(ArenaIndexTarget, ArenaPickTargets[0]);
        r.Texture_CopyTarget(ArenaDirectTarget, ArenaPickTargets[1]);
    }

    // Where the middle of the centre piece of side 1..6 of a marker lies on the screen, as fractions of
    // its width and height.
    static bool PiecePoint(const TFieldMarker& marker, int32_t side, float& fx, float& fy) {
        // The middle of a side's centre third lies at 60 x side degrees, 0.94 cos 30 from the centre.
        const float angle = std::numbers::pi_v<float> / 3 * static_cast<float>(side);
        const float distance = 0.94f * std::cos(std::numbers::pi_v<float> / 6);
        const TVector3 p{marker.Position.x + distance * std::cos(angle), marker.Position.y,
                         marker.Position.z + distance * std::sin(angle)};
        const TMatrix4 viewProjection = MatMultiply(MatMultiply(SceneInfo.CameraMatrix, SceneInfo.ViewMatrix),
                                                    SceneInfo.ProjectionMatrix);
        const TVector4 clip = Vec4Transform({p.x, p.y, p.z, 1.0f}, viewProjection);
        if (std::fabs(clip.w) < 1e-6f)
            return false;
        fx = (clip.x / clip.w + 1.0f) / 2.0f;
        fy = 1.0f - (clip.y / clip.w + 1.0f) / 2.0f;
        return true;
    }

    // The ring pick code under the middle of the centre piece of side 1..6 of a marker.
    static uint32_t RingCodeUnderSide(const TFieldMarker& marker, int32_t side) {
        float fx = 0, fy = 0;
        if (!PiecePoint(marker, side, fx, fy))
            return 0;
        const float size = static_cast<float>(ArenaSceneSettings.PickingSize);
        uint8_t bytes[4] = {};
        MainRender->Texture_ReadPixel(ArenaPickTargets[1], static_cast<int32_t>(size * fx),
                                      static_cast<int32_t>(size * fy), bytes);
        uint16_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // The empty cells of the middle column, nearest the field's middle first.
    static std::vector<TCellPos> EmptyMiddleCells() {
        std::vector<TCellPos> empty;
        for (int32_t r : {3, 4, 2, 5})
            if (BattleState.Field[static_cast<size_t>(hexfield::CellIndex(0, r))] == 0)
                empty.push_back({0, r});
        return empty;
    }
};

// Two empty cells: one shown as the target of an ability, one hidden. The shown ring reads back its
// cell under every side; the hidden one never does.
TEST_F(GlBattleRingsTest, AShownCellRingReadsBackItsCodeAndAHiddenOneDoesNot) {
    ASSERT_NO_FATAL_FAILURE(StartBattleOnPlainTown());
    HideAllMarkers();
    const std::vector<TCellPos> empty = EmptyMiddleCells();
    ASSERT_GE(empty.size(), 2u);
    const TCellPos shown = empty[0], hidden = empty[1];
    MarkCellTarget(16, shown.X, shown.Y);
    ASSERT_EQ(CellMarker(shown.X, shown.Y).Visible, 1);
    ASSERT_EQ(CellMarker(hidden.X, hidden.Y).Visible, 0);
    RenderPickTargets();

    for (int32_t side = 1; side <= 6; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        const TPickCode on =
            DecodeRingCode(BattleState, RingCodeUnderSide(CellMarker(shown.X, shown.Y), side));
        EXPECT_EQ(on.Kind, pkCell);
        EXPECT_EQ(on.Cell.X, shown.X);
        EXPECT_EQ(on.Cell.Y, shown.Y);
        const TPickCode off =
            DecodeRingCode(BattleState, RingCodeUnderSide(CellMarker(hidden.X, hidden.Y), side));
        EXPECT_FALSE(off.Kind == pkCell && off.Cell.X == hidden.X && off.Cell.Y == hidden.Y);
    }
}

// A unit's shown ring lies over the hidden ring of its own cell: it reads back the unit and the piece.
// Once hidden again, nothing of the unit's ring or the cell's is left in the target.
TEST_F(GlBattleRingsTest, AShownUnitRingIsNotCoveredByTheHiddenCellRingBelowIt) {
    ASSERT_NO_FATAL_FAILURE(StartBattleOnPlainTown());
    HideAllMarkers();
    const int32_t side = 3 - OrderArmy;
    const int32_t slot = 1;
    const TCellPos cell = UnitCell(BattleState.Unit(side, slot));
    MarkCellTarget(22, cell.X, cell.Y);
    TFieldMarker* marker = UnitMarker(side, slot);
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->Visible, 1);
    RenderPickTargets();

    // The figure stands in the ring's middle and may hide a piece behind it from the camera: the pieces
    // in sight read back the unit, and at least half of them are in sight.
    int32_t unitPieces = 0;
    for (int32_t s = 1; s <= 6; ++s) {
        SCOPED_TRACE("side " + std::to_string(s));
        const TPickCode code = DecodeRingCode(BattleState, RingCodeUnderSide(*marker, s));
        EXPECT_NE(code.Kind, pkCell) << "the hidden cell ring covers the unit's ring";
        if (code.Kind == pkUnit) {
            EXPECT_EQ(code.Side, side);
            EXPECT_EQ(code.Slot, slot);
            EXPECT_EQ(code.Piece, 3 * (s - 1) + 1);
            ++unitPieces;
        }
    }
    EXPECT_GE(unitPieces, 3);

    HideMarker(*marker);
    RenderPickTargets();
    for (int32_t s = 1; s <= 6; ++s) {
        SCOPED_TRACE("hidden, side " + std::to_string(s));
        const TPickCode code = DecodeRingCode(BattleState, RingCodeUnderSide(*marker, s));
        EXPECT_FALSE(code.Kind == pkUnit && code.Side == side && code.Slot == slot);
        EXPECT_NE(code.Kind, pkCell);
    }
}

// The acting unit holds an ability aimed at an empty cell: the pointer over the shown ring of an empty
// cell picks that cell, and over a hidden cell's ring picks nothing.
TEST_F(GlBattleRingsTest, AnAbilityOnAnEmptyCellPicksTheShownCell) {
    ASSERT_NO_FATAL_FAILURE(StartBattleOnPlainTown());
    int32_t spell = 0;
    for (int32_t i = 1; i <= SpellCount && spell == 0; ++i)
        for (uint8_t c : Spells[i].Condition)
            if (c == Ord(TSpellTarget::cEmpty))
                spell = i;
    ASSERT_GT(spell, 0) << "no ability of the content aims at an empty cell";
    TPersonage& actor = BattleState.Unit(CurrentAction.Army, CurrentAction.Unit);
    actor.MainAction = acAbilityCell;
    actor.SpellBook[0][0] = spell;
    CurrentAction.Ability = 1;

    HideAllMarkers();
    const std::vector<TCellPos> empty = EmptyMiddleCells();
    ASSERT_GE(empty.size(), 2u);
    const TCellPos shown = empty[0], hidden = empty[1];
    MarkCellTarget(16, shown.X, shown.Y);
    RenderPickTargets();

    const auto pointAt = [](const TCellPos& cell, int32_t side) {
        float fx = 0, fy = 0;
        ASSERT_TRUE(PiecePoint(CellMarker(cell.X, cell.Y), side, fx, fy));
        MouseState.GuiX = static_cast<int32_t>(static_cast<float>(GuiWidth) * fx);
        MouseState.GuiY = static_cast<int32_t>(static_cast<float>(GuiHeight) * fy);
    };
    int32_t a = 0, b = 0;
    float angle = 0.0f;
    TCellPos from;
    // A figure standing in front of a piece takes the pointer there (its body is picked first): only
    // the pieces with no figure in front count, and at least half of them have none.
    const auto bodyUnder = [] {
        uint8_t bytes[4] = {};
        const int32_t size = ArenaSceneSettings.PickingSize;
        MainRender->Texture_ReadPixel(ArenaPickTargets[0], MouseState.GuiX * size / GuiWidth,
                                      MouseState.GuiY * size / GuiHeight, bytes);
        return DecodeBodyCode(BattleState, bytes[0] | bytes[1] << 8).Kind == pkUnit;
    };
    int32_t picked = 0, missed = 0;
    for (int32_t side = 1; side <= 6; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        pointAt(shown, side);
        if (!bodyUnder()) {
            ASSERT_TRUE(PickFieldTarget(a, b, angle, from));
            EXPECT_EQ(a, -(shown.X + 3));
            EXPECT_EQ(b, -shown.Y);
            ++picked;
        }
        pointAt(hidden, side);
        if (!bodyUnder()) {
            EXPECT_FALSE(PickFieldTarget(a, b, angle, from));
            ++missed;
        }
    }
    EXPECT_GE(picked, 3);
    EXPECT_GE(missed, 3);
}

} // namespace
