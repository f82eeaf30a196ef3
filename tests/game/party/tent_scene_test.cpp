// The member's figure in the tent scene, with the arena scene on the recording device: the hero stands
// framed by the camp camera, the scene follows the time of day, and a member switched, dismissed or
// without a model shows the right figure.
#include "tests/game/party/tent_fixture.h"

#include <gtest/gtest.h>

namespace {

std::string SceneFile(int32_t ambient) {
    return "[Scene]\nUseShadow=No\nFixCamera=No\nAmbient=" + std::to_string(ambient) +
           "\nSunPower=20\nGamma=100\nBkgColor=1710618\nAngle_X=0\nAngle_Y=0\nDistance=-0.2\n"
           "Target_pos=0,-1.5,4.278\n\n[Ground]\nUID=1\nName=Ground\nMesh_Type=NormalMapped\nMeshName="
           "Ground\n"
           "Visible=Yes\nX=0\nY=0\nZ=-3.5\nScale=20\n";
}

class TentScene : public TentScreen {
protected:
    void SetUp() override {
        TentScreen::SetUp();
        if (HasFatalFailure())
            return;
        ResetArenaModule();
        GamePath = dir.Folder();
        ArenasPath = GamePath + "Arenas\\";
        ArenaShadersPath = ArenasPath + "Shaders\\";
        LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
        PersonagesPath = GamePath + "Personages\\";
        WeaponsPath = PersonagesPath + "Weapons\\";
        for (const std::string& name : ArenaShaderNames())
            dir.Write("Arenas/Shaders/" + name, "// shader\n");
        dir.Write("Arenas/Shaders/Over_PS.bin", "// shader\n");
        dir.Write("Landscape/Shaders/Screen_VS.bin", "// shader\n");
        dir.Write("Landscape/Shaders/Screen_PS.bin", "// shader\n");
        // The scene's ground takes the arena's slot 0, as every scene's first object does.
        T3D_VertexArray ground(4, ZeroInputVertex());
        ground[1].Position = {1, 0, 0};
        ground[2].Position = {1, 0, 1};
        ground[3].Position = {0, 0, 1};
        dir.Write("Arenas/Tent/Ground.D3D",
                  WriteMeshFile({MakeMeshBlock("Ground", MESH_NORMALMAPPED, ground, {0, 1, 2, 0, 2, 3})}));
        dir.Write("Arenas/Tent/Tent_Day.kvs", SceneFile(45));
        dir.Write("Arenas/Tent/Tent_Night.kvs", SceneFile(12));
        dir.Write("Personages/Hero.D3D",
                  WriteMeshFile({SkinnedBlock("Hero", {"HP_right"}, {{"na_stand"}, {"na_relax", 2000}})}));
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(Render->Width, Render->Height);
        UpdateArenaCamera(true, true);
        Tent_Window->Scene = ArenaScene()->Index;
        TPersonage& type = UnitTypes[ArmyUnit(0, 1).Index];
        type.FileName = "Hero.D3D";
        type.ModelHandle = type.ModelHandle2 = -1;
        // Noon: the tent's day scene (the battle loading's choice by the time of day).
        savedMapTime = MapTime;
        MapTime = 12 * 60 * TicksPerMinute;
    }
    void TearDown() override {
        ResetWindowStack();
        DestroyTentWindow();
        FreeBattleScene();
        MapTime = savedMapTime;
        ResetArenaModule();
        TentScreen::TearDown();
    }
    // A second member at army slot 2 (panel place 2) of a new unit type with the model file given.
    void AddMember(const std::string& model) {
        TPersonage& member = ArmyUnit(0, 2);
        member = world.NewUnit(world.AddType());
        UnitTypes[member.Index].FileName = model;
        UnitTypes[member.Index].ModelHandle = UnitTypes[member.Index].ModelHandle2 = -1;
        member.FormationRow = 1;
        member.FormationPlace = 3;
        MapArmy(0).Formation[2] = 2;
        MapArmy(0).UnitCount = 2;
    }
    static bool Visible(const TPersRenderAnimationData* figure) {
        const T3D_SceneMesh* mesh = figure != nullptr ? ArenaScene()->GetMesh(figure->SceneMesh) : nullptr;
        return mesh != nullptr && mesh->Visible != 0;
    }

    TempDir dir;
    int64_t savedMapTime = 0;
};

TEST_F(TentScene, TheHeroStandsInTheCampSceneFramedByTheCampCamera) {
    Open();
    ASSERT_TRUE(TentOnTop());
    EXPECT_TRUE(CampSceneLoaded);
    EXPECT_EQ(SceneInfo.Ambient, 45);
    const TPersRenderAnimationData* hero = TentMemberFigure(1);
    ASSERT_NE(hero, nullptr);
    ASSERT_GE(hero->SceneMesh, 1);
    EXPECT_TRUE(Visible(hero));
    EXPECT_EQ(ArenaScene()->GetMesh(hero->SceneMesh)->Name, "Tent[1]");
    EXPECT_FLOAT_EQ(SceneInfo.Angle_X, TentCameraPitch);
    EXPECT_FLOAT_EQ(SceneInfo.Angle_Y, TentCameraYaw);
    // The figure's frame work has run: PIPE rendered and the passes refreshed.
    EXPECT_FALSE(RenderPipe);
    EXPECT_FALSE(RefreshPasses);
    // Closing frees the figure; the scene stays loaded.
    Click("b_Exit");
    RunFrame();
    EXPECT_TRUE(MapOpen());
    EXPECT_LT(TentMemberFigure(1)->SceneMesh, 1);
    EXPECT_TRUE(CampSceneLoaded);
}

TEST_F(TentScene, ALaterOpeningAtNightRereadsTheSettingsOnly) {
    Open();
    ASSERT_EQ(SceneInfo.Ambient, 45);
    // A scene load would set the folder again.
    SceneInfo.SceneFolder = "kept";
    Click("b_Exit");
    RunFrame();
    MapTime = 60 * TicksPerMinute; // one in the night
    Open();
    ASSERT_TRUE(TentOnTop());
    EXPECT_EQ(SceneInfo.Ambient, 12);
    // The scene was not loaded again.
    EXPECT_EQ(SceneInfo.SceneFolder, "kept");
    EXPECT_GE(TentMemberFigure(1)->SceneMesh, 1);
}

TEST_F(TentScene, TheIdlePhaseLeavesTheSharedGeneratorAlone) {
    SetRandomSeed(12345);
    Open();
    EXPECT_EQ(GetRandomSeed(), 12345u);
    const TPersRenderAnimationData* hero = TentMemberFigure(1);
    ASSERT_GE(hero->Body.Current, 0);
    const TAnimData& relax = hero->Body.List.at(static_cast<size_t>(hero->Body.Current));
    EXPECT_EQ(relax.Name, "na_relax");
    const int32_t now = GetTimeMs(true);
    EXPECT_LE(relax.Start, now);
    EXPECT_GT(relax.Start, now - TentIdlePhaseMs - 1000);
}

TEST_F(TentScene, AMemberWhoseModelFailsLeavesThePreviousMemberOnScreen) {
    AddMember("Missing.D3D");
    Open();
    ASSERT_EQ(Tent.CurrentMember, 1);
    testing::internal::CaptureStderr();
    SelectTentMember(2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tent: the figure of army-panel place 2"), std::string::npos) << said;
    EXPECT_EQ(Tent.CurrentMember, 1);
    EXPECT_EQ(TentArmyPanel()->Selected, 1);
    EXPECT_TRUE(Visible(TentMemberFigure(1)));
    EXPECT_LT(TentMemberFigure(2)->SceneMesh, 1);
    // It is not tried again in every frame.
    testing::internal::CaptureStderr();
    SelectTentMember(2);
    RunFrame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TentScene, SwitchingMembersShowsOnlyTheCurrentFigure) {
    AddMember("Hero.D3D");
    Open();
    SelectTentMember(2);
    RunFrame();
    EXPECT_EQ(Tent.CurrentMember, 2);
    EXPECT_TRUE(Visible(TentMemberFigure(2)));
    EXPECT_FALSE(Visible(TentMemberFigure(1)));
    SelectTentMember(1);
    EXPECT_TRUE(Visible(TentMemberFigure(1)));
    EXPECT_FALSE(Visible(TentMemberFigure(2)));
}

// A dismissed member's figure leaves the tent scene with it and the hero stands there again; a member put
// on that place later is not shown with the dismissed member's figure.
TEST_F(TentScene, ADismissedMembersFigureGoesAndTheHeroStandsAgain) {
    AddMember("Hero.D3D");
    Open();
    SelectTentMember(2);
    RunFrame();
    ASSERT_TRUE(Visible(TentMemberFigure(2)));
    ASSERT_TRUE(TentArmyPanel()->DismissButton->Enabled);
    Click("b_Dismiss");
    ASSERT_EQ(ArmyUnit(0, 2).Index, 0) << "the member stayed";
    EXPECT_EQ(Tent.CurrentMember, 1);
    EXPECT_LT(TentMemberFigure(2)->SceneMesh, 1) << "the dismissed member's figure is kept";
    EXPECT_TRUE(Visible(TentMemberFigure(1))) << "the hero's figure is not shown again";
    for (int32_t mesh = 1; mesh < ArenaScene()->MeshSlotCount(); ++mesh) {
        const T3D_SceneMesh* m = ArenaScene()->GetMesh(mesh);
        if (m != nullptr && m->Name == "Tent[2]") {
            EXPECT_EQ(m->Visible, 0) << "a figure of the dismissed member still shows";
        }
    }
}

} // namespace
