// A seeded battle's first frame on the OpenGL device: the sample PlainTown arena of the run folder, the
// sample content's units standing on the field with their rings, the first actor waiting for the player's
// order under its active ring, and the health bars. The picture is written as gl_battle_first_frame.tga
// beside the test program for a person to look at.
#include "game/battleview/battle_view.h"

#include "engine/math_matrix.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/arena/arena_snapshot.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/render_content_graphics.h"
#include "programs/battle_sides/battle_sides.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/screenshot.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/gl_window_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace {

// One colour channel (shift 16 red, 8 green, 0 blue) of a ReadRgb value.
int32_t Channel(uint32_t rgb, int32_t shift) {
    return static_cast<int32_t>((rgb >> shift) & 0xFF);
}

// Screen points along the middle of a marker's ring (radius 0.42 of the ring picture on a square of side
// 2, scaled by 0.8), 24 around it, those inside the picture.
std::vector<std::pair<int32_t, int32_t>> RingPoints(const TFieldMarker& marker, int32_t width,
                                                    int32_t height) {
    const TMatrix4 viewProjection =
        MatMultiply(MatMultiply(SceneInfo.CameraMatrix, SceneInfo.ViewMatrix), SceneInfo.ProjectionMatrix);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t k = 0; k < 24; ++k) {
        const float angle = std::numbers::pi_v<float> / 12 * static_cast<float>(k);
        const float radius = 0.84f * 0.8f;
        const TVector4 clip = Vec4Transform({marker.Position.x + radius * std::cos(angle), marker.Position.y,
                                             marker.Position.z + radius * std::sin(angle), 1.0f},
                                            viewProjection);
        if (!(clip.w > 1e-6f))
            continue;
        const auto x = static_cast<int32_t>(static_cast<float>(width) * (clip.x / clip.w + 1.0f) / 2.0f);
        const auto y =
            static_cast<int32_t>(static_cast<float>(height) * (1.0f - (clip.y / clip.w + 1.0f) / 2.0f));
        if (x >= 0 && x < width && y >= 0 && y < height)
            points.emplace_back(x, y);
    }
    return points;
}

class GlBattleFrameTest : public GlRenderTest {
protected:
    GlBattleFrameTest() : GlRenderTest(480, 270) {}
    void SetUp() override {
        GlRenderTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRenderSettings();
        ResetSupportFolders();
        ResetArenaModule();
        ResetContentModule();
        ResetBattleView();
        ResetBattleModule();
        MainRender = Render;
        MainRenderExists = true;
        ArenaSceneSettings.ShadowMapSize = 512;
        GameClockProc = [](bool) -> uint32_t { return 5000; };
    }
    void TearDown() override {
        FreeBattleScene();
        ResetBattleView();
        ResetBattleModule();
        ResetBattleStart();
        ResetContentModule();
        ResetArenaModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlRenderTest::TearDown();
    }
};

TEST_F(GlBattleFrameTest, FirstFrameOfASeededBattleOnPlainTown) {
    UseGameFolder(std::string(VELMORA_RUN_FOLDER) + "/");
    LoadContentDatabase(
        {.Language = 0, .LanguageKeys = true, .ItemModels = true, .Graphics = &RenderContentGraphics()});

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(Width, Height);
    UpdateArenaCamera(true, true);
    LoadSceneInfo(ArenaScenePath("PlainTown", 720 * 10000));
    SetArenaObjectTags(BattleTagText(0, "PlainTown"));
    ASSERT_FALSE(SceneInfo.Objects.empty());

    TBattleSideOptions options;
    options.Units = 3;
    options.FromContent = true;
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(3, options);
    ASSERT_GT(setup->Side1.UnitCount, 0);
    ASSERT_GT(setup->Side2.UnitCount, 0);
    StartBattle(BattleState, setup->Side1, setup->Side2, TArenaKind::Plain, 0, bmPlayerSide1, setup->Inputs);
    PrepareBattleField();
    ResetBattleScreenState();
    if (SceneInfo.HexFieldObject >= 0) {
        SceneInfo.Objects[static_cast<size_t>(SceneInfo.HexFieldObject)].Visible = 1;
        SetArenaObjectShader(SceneInfo.HexFieldObject, TArenaShaderMode::RenderStates);
    }
    int32_t figures = 0;
    for (const auto& list : BattleUnitModels)
        for (const TPersRenderAnimationData& figure : list)
            figures += figure.SceneMesh > 0 ? 1 : 0;
    EXPECT_EQ(figures, setup->Side1.UnitCount + setup->Side2.UnitCount);

    // The first actor of the player's side, given the AI's proposal, waits for its order under the active
    // ring.
    for (int frame = 0; frame < 20 && BattleTurnState != TBattleTurnState::AwaitsOrder; ++frame)
        BattleTurnStep();
    ASSERT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    const TFieldMarker* active = UnitMarker(OrderArmy, OrderUnit);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Kind, TFieldMarkerKind::ActiveUnit);
    EXPECT_EQ(active->Visible, 1);
    UpdateBattleScene();
    RefreshPasses = PreparePipe = RenderPipe = true;

    const int32_t copy = RenderArenaToTexture();
    ASSERT_GE(copy, 0);
    EXPECT_TRUE(SaveTextureTGA(copy, "gl_battle_first_frame.tga", win32::RECT{0, 0, Width, Height}));
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < Height; y += 9)
        for (int32_t x = 0; x < Width; x += 9)
            colours.insert(ReadRgb(*Render, copy, x, y));
    // Ground, sky, figures and rings: far more than a cleared target's one colour.
    EXPECT_GT(colours.size(), 20u);

    // The active ring lies on the ground around the actor: the same frame drawn with the ring hidden
    // differs there, and the shown ring turns the ground under it yellower. Its darkening ring alone (the
    // border left out of the picture) blends: it darkens the ground to about half, never to black.
    const TFieldMarker ring = *active;
    ArenaScene()->GetMesh(ring.BorderMesh)->Mask = 16 | 64;
    RefreshPasses = PreparePipe = true;
    const int32_t shadow = RenderArenaToTexture();
    ASSERT_GE(shadow, 0);
    HideMarker(*UnitMarker(OrderArmy, OrderUnit));
    const int32_t bare = RenderArenaToTexture();
    ASSERT_GE(bare, 0);
    int32_t onRing = 0;
    int32_t yellower = 0;
    int32_t darker = 0;
    const std::vector<std::pair<int32_t, int32_t>> points = RingPoints(ring, Width, Height);
    for (const auto& [x, y] : points) {
        SCOPED_TRACE("at " + std::to_string(x) + ", " + std::to_string(y));
        const uint32_t with = ReadRgb(*Render, copy, x, y);
        const uint32_t without = ReadRgb(*Render, bare, x, y);
        const uint32_t darkened = ReadRgb(*Render, shadow, x, y);
        if (with == without)
            continue;
        ++onRing;
        // The border adds red and green over the darkening ring.
        EXPECT_GE(Channel(with, 16), Channel(without, 16));
        EXPECT_GE(Channel(with, 8), Channel(without, 8));
        if (Channel(with, 16) - Channel(with, 0) > Channel(without, 16) - Channel(without, 0))
            ++yellower;
        int32_t before = 0, after = 0;
        for (int32_t shift : {0, 8, 16}) {
            EXPECT_LE(Channel(darkened, shift), Channel(without, shift));
            before += Channel(without, shift);
            after += Channel(darkened, shift);
        }
        EXPECT_GE(3 * after, before);
        darker += after < before ? 1 : 0;
    }
    // The figure stands in the ring's middle and hides a part of it from the camera; where the hex
    // grid's line crosses the ring, the two together may stay white.
    EXPECT_GE(onRing, static_cast<int32_t>(points.size()) / 3);
    EXPECT_GT(yellower, onRing / 2);
    EXPECT_GT(darker, onRing / 2);
    Render->Texture_Delete(bare, true);
    Render->Texture_Delete(shadow, true);
    Render->Texture_Delete(copy, true);
}

} // namespace
