// The hero's route display on a recording renderer with the sample arrow mesh of the run folder: the
// chain built from the hero's path, trimmed while he walks and hidden at the end.
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/map_renderer.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class ArmyRouteMeshTest : public testing::Test {
protected:
    void SetUp() override {
        BindMainThreadJobs();
        ResetRenderDeviceModule();
        win32::SetSleepWaits(false);
        session_ = d3d9::InstallRecordingBackend();
        render_ = T3D_Render::Create();
        static int window;
        render_->InitDevice(reinterpret_cast<win32::HWND>(&window), 320, 200, false, 1, 0,
                            d3d9::D3DFMT_D24S8);
        MainRender = render_;
        savedInterface_ = InterfacePath;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        ResetArmyRouteDisplay();
        render_->Scene_Add("MAP");
    }
    void TearDown() override {
        ResetArmyRouteDisplay();
        ResetMovementWorld();
        InterfacePath = savedInterface_;
        MainRender = nullptr;
        render_->Destroy();
        d3d9::UninstallRecordingBackend();
    }
    // The route's object in the scene, made ahead as the first build makes it.
    T3D_SceneMesh* AddRouteObject() {
        T3D_Scene* scene = render_->Scene_Find("MAP");
        HeroRoutePath.SceneObject = scene->AddMesh(HeroRoutePath.Mesh, "ArmyPath");
        return scene->GetMesh(HeroRoutePath.SceneObject);
    }
    std::shared_ptr<d3d9::RecordingSession> session_;
    T3D_Render* render_ = nullptr;
    std::string savedInterface_;
};

TEST_F(ArmyRouteMeshTest, TheChainFollowsTheHerosPathAndDisappearsBehindHim) {
    LoadArmyRouteMesh();
    ASSERT_GE(ArmyRouteTemplateMesh, 0);
    ASSERT_GE(HeroRoutePath.Mesh, 0);
    const T3D_Mesh* arrow = render_->Mesh_Get(ArmyRouteTemplateMesh);
    ASSERT_NE(arrow, nullptr);
    ASSERT_GT(arrow->IndexCount, 0);
    EXPECT_EQ(arrow->Stride, 32);
    T3D_SceneMesh* object = AddRouteObject();
    ASSERT_NE(object, nullptr);

    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 160}});
    BuildArmyPath(HeroRoutePath, 0, ArmyRouteTemplateMesh);
    ASSERT_EQ(HeroRoutePath.Pieces.size(), 4u);
    EXPECT_FLOAT_EQ(HeroRoutePath.Pieces[0].Z, 151.25f);
    const T3D_Mesh* route = render_->Mesh_Get(HeroRoutePath.Mesh);
    EXPECT_EQ(route->IndexCount, 4 * arrow->IndexCount);
    EXPECT_EQ(route->VertexCount, 4 * arrow->VertexCount);
    EXPECT_EQ(HeroRoutePath.IndicesPerPiece, arrow->IndexCount);
    EXPECT_EQ(object->Visible, 1);

    // Between pieces 1 and 2, nearer 1: the chain is drawn from piece 2 on.
    MapArmy(0).Z = 154;
    UpdateArmyPathProgress(HeroRoutePath, 0);
    EXPECT_EQ(HeroRoutePath.CurrentPiece, 1);
    EXPECT_EQ(HeroRoutePath.DrawStart, 2 * arrow->IndexCount);
    EXPECT_EQ(HeroRoutePath.DrawCount, 2 * arrow->IndexCount);
    // At the last piece the chain is hidden.
    MapArmy(0).Z = 159;
    UpdateArmyPathProgress(HeroRoutePath, 0);
    EXPECT_EQ(HeroRoutePath.CurrentPiece, 3);
    EXPECT_EQ(HeroRoutePath.DrawCount, 0);
    EXPECT_EQ(object->Visible, 0);
}

TEST_F(ArmyRouteMeshTest, APathTooShortForAPieceKeepsTheOldChain) {
    LoadArmyRouteMesh();
    T3D_SceneMesh* object = AddRouteObject();
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 160}});
    BuildArmyPath(HeroRoutePath, 0, ArmyRouteTemplateMesh);
    const int32_t indices = render_->Mesh_Get(HeroRoutePath.Mesh)->IndexCount;
    GiveArmyPath(0, {{150, 151}});
    BuildArmyPath(HeroRoutePath, 0, ArmyRouteTemplateMesh);
    EXPECT_TRUE(HeroRoutePath.Pieces.empty());
    EXPECT_EQ(render_->Mesh_Get(HeroRoutePath.Mesh)->IndexCount, indices);
    EXPECT_EQ(object->Visible, 1);
    HideArmyPath(HeroRoutePath);
    EXPECT_EQ(object->Visible, 0);
}

// The map's frames prepare the PIPE pass again whenever the view changes, and a prepared pass takes each
// mesh's visibility and draw ranges from its own culling: the chain trimmed behind the walking hero and
// hidden at his goal stays so through those preparations. (The chain stands in sight: it is not culled.)
TEST_F(ArmyRouteMeshTest, TheTrimmedAndHiddenChainStaysSoWhenThePassesArePreparedAgain) {
    LoadArmyRouteMesh();
    T3D_SceneMesh* object = AddRouteObject();
    object->NoCulling = 1;
    T3D_Scene* scene = render_->Scene_Find("MAP");
    T3D_RenderPass* pipe = scene->Pass(scene->AddPass("PIPE", 0, d3d9::D3DFMT_D24S8, 0, 0));
    // The chain's entry in the prepared PIPE pass: its drawn index ranges, none when it is not drawn.
    const auto drawn = [&] {
        pipe->Invalidate();
        pipe->Prepare();
        std::vector<std::pair<int32_t, int32_t>> ranges;
        for (int32_t i = 0; i < pipe->EntryCount; ++i) {
            const T3D_RenderPass_PipelineEntry& entry = pipe->Entries[static_cast<size_t>(i)];
            if (entry.Index != HeroRoutePath.SceneObject || entry.Visible == 0)
                continue;
            for (const T3D_BoundPart& part : entry.Parts)
                if (part.Kind != DRAW_RANGE_HIDDEN && part.Count > 0)
                    ranges.emplace_back(part.Start, part.Count);
        }
        return ranges;
    };
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 160}});
    BuildArmyPath(HeroRoutePath, 0, ArmyRouteTemplateMesh);
    const int32_t piece = HeroRoutePath.IndicesPerPiece;
    using Ranges = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(drawn(), (Ranges{{0, 4 * piece}}));
    MapArmy(0).Z = 154;
    UpdateArmyPathProgress(HeroRoutePath, 0);
    EXPECT_EQ(drawn(), (Ranges{{2 * piece, 2 * piece}}));
    MapArmy(0).Z = 159;
    UpdateArmyPathProgress(HeroRoutePath, 0);
    EXPECT_EQ(drawn(), Ranges{});
    // A new route shows the whole chain again.
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 160}});
    BuildArmyPath(HeroRoutePath, 0, ArmyRouteTemplateMesh);
    EXPECT_EQ(drawn(), (Ranges{{0, 4 * piece}}));
    HideArmyPath(HeroRoutePath);
    EXPECT_EQ(drawn(), Ranges{});
}

} // namespace

// The first build adds the chain to a map scene whose interface quad is already there: the chain is
// drawn before the quad, which stays the last thing drawn.
TEST_F(ArmyRouteMeshTest, TheFirstBuildPutsTheChainBeforeTheInterfaceQuad) {
    const std::string savedShaders = LandscapeShadersPath;
    LandscapeShadersPath = std::string(VELMORA_RUN_FOLDER) + "/Landscape/Shaders/";
    LoadArmyRouteMesh();
    T3D_Scene* scene = render_->Scene_Find("MAP");
    const int32_t quad = scene->AddMesh(render_->Mesh_Add(3, "Quad", 0), "Quad");
    scene->GetMesh(quad)->Mask = MapGroup::GuiQuad;
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 160}});
    BuildArmyPath(HeroRoutePath, 0, ArmyRouteTemplateMesh);
    ASSERT_GE(HeroRoutePath.SceneObject, 0);
    std::vector<int32_t> order;
    for (const T3D_SortKey& key : scene->SortKeys)
        if (scene->GetMesh(key.Index) != nullptr)
            order.push_back(key.Index);
    EXPECT_EQ(order, (std::vector<int32_t>{HeroRoutePath.SceneObject, quad}));
    LandscapeShadersPath = savedShaders;
}
