// Effect description files into the effect library, spells linked to effects, the shell's effect entries,
// and the effects manager's tasks against a fake clock.
#include "engine/game_clock.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_state.h"
#include "game/core/bonus_spells.h"
#include "game/shell/shell_services.h"
#include "gui/gui_drawing.h"
#include "tests/game/arena/model_fixture.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks battle effects from two sides, with one fixture for each. The first writes small effect
// files, lists their names in EffectFileNames and lets LoadBattleEffects fill EffectLibrary, from
// which the tests read objects, meshes and spell links. The second queues tasks on a manager and
// moves the clock by hand, so a test decides exactly which tasks are due. Both work on global
// state: what is written before the load or the frame decides the result, and the teardowns put
// the shared hooks back.
class EffectFilesTest : public ModelFixture {
protected:
    // The base fixture has to run first, because the mesh goes into the folder it prepares.
    // Sections built by Object name this Ball mesh.
    void SetUp() override {
        ModelFixture::SetUp();
        WriteBoxMesh("Effects/Ball.D3D", "Ball");
    }
    // The shell's entries are global and one test replaces them, so they are reset before another
    // test can call them.
    void TearDown() override {
        ResetShellServices();
        ModelFixture::TearDown();
    }

    // Writes Effects/<name>.kvs: the editor's section 0, then one section per entry.
    void WriteEffect(const std::string& name, const std::vector<std::string>& sections) {
        std::string text = "[Editor]\nCamera=1\n";
        // Numbers start at 1, so two sections become Object1 and Object2 after the editor's own
        // section.
        int n = 0;
        for (const std::string& s : sections)
            text += "\n[Object" + std::to_string(++n) + "]\n" + s;
        Dir.Write("Effects/" + name + ".kvs", text);
        // The list takes the bare name, without folder or extension. The tests expect
        // EffectLibrary in this order, so writing bolt before fireball gives fireball index 1.
        EffectFileNames.push_back(name);
    }

    static std::string Object(const std::string& extra) {
        return "Visible=Yes\nName=Ball\nMeshName=Ball\nTransparencyShowTo=200\nTransparencyHideTo=900\n" +
               extra;
    }
};

// A section with a missing or unknown Alpha keeps the mode of the section before it, even across a
// file boundary. Traced: alpha-blend gives 2 and linear-add gives 3; the second file starts
// without Alpha and keeps 3, bogus keeps 3 again, and alpha-test gives 1. Loading the files in
// another order would therefore change the modes.
TEST_F(EffectFilesTest, AlphaModeIsCarriedAcrossFiles) {
    WriteEffect("a_first", {Object("Alpha=alpha-blend\n"), Object("Alpha=linear-add\n")});
    WriteEffect("b_second", {Object(""), Object("Alpha=bogus\n"), Object("Alpha=alpha-test\n")});
    LoadBattleEffects();
    ASSERT_EQ(EffectLibrary.size(), 2u);
    std::vector<int32_t> modes;
    for (const TEffectDefinition& e : EffectLibrary)
        for (const TEffectObject& o : e.Objects)
            modes.push_back(o.Alpha);
    EXPECT_EQ(modes, (std::vector<int32_t>{2, 3, 3, 3, 1}));
}

TEST_F(EffectFilesTest, SectionsAreObjectsTargetsOrIgnored) {
    Dir.Write("Effects/Glow.TGA", WriteSolidTga(4, 4, 0x80));
    // Six sections leave three objects. The Target section only fills the effect's own texture and
    // border fields, and the hidden section is dropped.
    WriteEffect("fireball",
                {
                    Object("Y=0\nScale=0\nColorization_Color=0\n"),
                    "Visible=Yes\nName=Ball\nTransparencyShowTo=500\nTags=Target\nTextureModification=Glow\n"
                    "TextureShowFrom=10\nTextureHideTo=90\nGlowBorder=Yes\nBorderHardPercent=40\n",
                    "Visible=Yes\nName=Ball\nAnimation=Spin.dae\nAlpha=alpha-test\n",
                    "Visible=Yes\nName=Ball\nMeshName=Ball\nAnimation=Spin.dae\nAlpha=alpha-blend\n",
                    "Visible=No\nName=Ball\nTransparencyShowTo=200\nTransparencyHideTo=900\n",
                    Object("X=1\nY=2\nZ=3\nScale=50\n"),
                });
    LoadBattleEffects();
    ASSERT_EQ(EffectLibrary.size(), 1u);
    const TEffectDefinition& e = EffectLibrary[0];
    EXPECT_EQ(e.Name, "fireball");
    ASSERT_EQ(e.Objects.size(), 3u);
    // A written 0 for scale or colour counts as not set: the scale becomes 100 percent and the
    // colour white.
    EXPECT_EQ(e.Objects[0].Scale, 100);
    EXPECT_EQ(e.Objects[0].Colorization_Color, 0xFFFFFF);
    EXPECT_EQ(e.TextureShowFrom, 10);
    EXPECT_EQ(e.TextureHideTo, 90);
    EXPECT_EQ(e.GlowBorder, 1);
    EXPECT_EQ(e.BorderHardPercent, 40);
    EXPECT_GE(e.TargetTexture, 0);

    const T3D_Mesh* first = Render->Mesh_Get(e.Objects[0].MeshIndex);
    ASSERT_NE(first, nullptr);
    // The number in the mesh name counts the objects kept, not the sections in the file: the
    // Target section is skipped, yet the next object is still MESH[1].
    EXPECT_EQ(first->Name, "fireball.MESH[0]");
    EXPECT_EQ(first->Format, MESH_NORMALMAPPED);
    // Heights are raised by 0.1, so Y=0 ends at 0.1 here and Y=2 ends at 2.1 below.
    EXPECT_NEAR(first->World.m[1][3], 0.1f, 1e-6f);
    const T3D_Mesh* animated = Render->Mesh_Get(e.Objects[1].MeshIndex);
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->Name, "fireball.MESH[1]");
    const T3D_Mesh* placed = Render->Mesh_Get(e.Objects[2].MeshIndex);
    // Scale is a percentage, so 50 puts 0.5 on the diagonal. The position is not scaled with it:
    // X=1 stays 1.0.
    EXPECT_NEAR(placed->World.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(placed->World.m[0][3], 1.0f, 1e-6f);
    EXPECT_NEAR(placed->World.m[1][3], 2.1f, 1e-6f);
    EXPECT_NEAR(placed->World.m[2][3], 3.0f, 1e-6f);
}

// Spells are numbered from 1, so SpellCount = 4 covers entries 1 to 4. Several spells may share
// one effect, and a name that matches no effect gives -1.
TEST_F(EffectFilesTest, SpellsAreLinkedByNameAfterLoading) {
    WriteEffect("bolt", {Object("")});
    WriteEffect("fireball", {Object("")});
    SpellCount = 4;
    Spells[1].VideoEffect = "fireball";
    Spells[2].VideoEffect = "fireball";
    Spells[3].VideoEffect = "nothing";
    Spells[4].VideoEffect = "";
    LoadBattleEffects();
    EXPECT_EQ(Spells[1].EffectIndex, 1);
    EXPECT_EQ(Spells[2].EffectIndex, 1);
    EXPECT_EQ(Spells[3].EffectIndex, -1);
    EXPECT_EQ(Spells[4].EffectIndex, -1);
}

// An effect file without object sections still takes a place in the library, so bolt keeps index 0
// and fireball index 1.
TEST_F(EffectFilesTest, ShellEntriesReachTheLibrary) {
    WriteEffect("bolt", {});
    WriteEffect("fireball", {Object("")});
    LoadBattleEffects();
    InstallEffectLibraryServices();
    // A fresh TShellServices holds the default entry. The test stops here if the installation left
    // it in place, since the calls below would then say nothing about the library.
    ASSERT_NE(ShellServices.EffectCount, TShellServices{}.EffectCount);
    EXPECT_EQ(ShellServices.EffectCount(), 2);
    EXPECT_EQ(ShellServices.EffectName(1), "fireball");
    EXPECT_EQ(ShellServices.EffectName(2), "");
    ShellServices.SetEffectSound(1, 17);
    // Index 9 lies beyond the two effects, and the call must be ignored without disturbing the
    // sound already stored at index 1.
    ShellServices.SetEffectSound(9, 17);
    EXPECT_EQ(EffectLibrary[1].SoundEntry, 17);
    EXPECT_TRUE(EffectLibrary[0].Objects.empty());
}

// Loading on a second thread fills the library and links the spells at once, but leaves the work
// on the device in the renderer's queue for this thread. The spell says Fireball and the file is
// fireball, so the link ignores case.
TEST_F(EffectFilesTest, ALoaderThreadReadsTheLibraryWhileTheDeviceWorkWaits) {
    Dir.Write("Effects/Glow.TGA", WriteSolidTga(4, 4, 0x80));
    WriteEffect("fireball", {Object(""), "Visible=Yes\nName=Ball\nTags=Target\nTextureModification=Glow\n"});
    SpellCount = 1;
    Spells[1].VideoEffect = "Fireball";
    std::thread loader([] { LoadBattleEffects(); });
    // Joining first means the library is complete and no longer being written when the checks read
    // it.
    loader.join();
    ASSERT_EQ(EffectLibrary.size(), 1u);
    ASSERT_EQ(EffectLibrary[0].Objects.size(), 1u);
    EXPECT_EQ(Spells[1].EffectIndex, 0);
    T3D_Mesh* mesh = Render->Mesh_Get(EffectLibrary[0].Objects[0].MeshIndex);
    ASSERT_NE(mesh, nullptr);
    // The mesh object already exists and has its index, but its vertex buffer is made only when
    // the queue is processed.
    EXPECT_EQ(mesh->VertexBuffer, nullptr);
    EXPECT_FALSE(Render->IsDeferredQueueEmpty());
    // One call need not finish the queue, so it is repeated until nothing waits. The buffer and
    // the target texture are checked only after that.
    while (!Render->IsDeferredQueueEmpty())
        Render->ProcessDeferred(10000000);
    EXPECT_NE(mesh->VertexBuffer, nullptr);
    EXPECT_GE(EffectLibrary[0].TargetTexture, 0);
}

// ---- Effects manager ----

int32_t FakeNow = 0;
uint32_t FakeTicks() {
    return static_cast<uint32_t>(FakeNow);
}

// Runs the manager against FakeNow, which starts at 10000, with drawing calls recorded. The
// previous tick source is kept in SavedTicks and must be put back, or later tests would read a
// clock that stands still.
class EffectsManagerTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        FakeNow = 10000;
        SavedTicks = SetTickSource(FakeTicks);
        CreateEffectsManager(M);
        ResetBattleState(BattleState);
        recorded_drawing::Attach(Render);
    }
    void TearDown() override {
        recorded_drawing::Uninstall();
        SetTickSource(SavedTicks);
        ResetBattleState(BattleState);
        ClearEffects(M);
        ModelFixture::TearDown();
    }
    // Sets the clock before processing, because the manager compares task times with it.
    // Processing also draws the sprites, so one call stands for a whole frame.
    void Frame(int32_t now) {
        FakeNow = now;
        ProcessEffectTasks(M);
    }
    TEffectsManager M;
    TickSource SavedTicks = nullptr;
};

// At 10000 the task for 5000 is overdue and still runs, while the one for 12000 stays queued and
// leaves the offset untouched.
TEST_F(EffectsManagerTest, APastTaskRunsInTheNextFrameAndIsRemoved) {
    const int32_t e = AddEffect(M, EFFECT_SPRITE, "icon", 3);
    AddPositionedEffectTask(M, TEffectTaskKind::SetPosition, 5000, 0, {1, 2, 3}, e);
    AddPositionedEffectTask(M, TEffectTaskKind::SetOffset, 12000, 0, {4, 5, 6}, e);
    Frame(10000);
    EXPECT_FLOAT_EQ(M.Effects[0].Position.y, 2.0f);
    EXPECT_FLOAT_EQ(M.Effects[0].Offset.x, 0.0f);
    ASSERT_EQ(M.Tasks.size(), 1u);
    EXPECT_EQ(M.Tasks[0].Kind, TEffectTaskKind::SetOffset);
}

// The vector is a total distance, not a speed. With 10 over 1000 ticks from 10000, the frame at
// 10400 gives 10 * 400 / 1000 = 4. The frame at 11100 is past the end at 11000, so the movement
// stops at 10 instead of reaching 11, and the task is removed.
TEST_F(EffectsManagerTest, MovingTasksCoverTheirVectorOverTheDuration) {
    const int32_t e = AddEffect(M, EFFECT_SPRITE, "icon", 3);
    AddPositionedEffectTask(M, TEffectTaskKind::MovePosition, 10000, 1000, {10, 0, 0}, e);
    const struct {
        int32_t At;
        float X;
        size_t Tasks;
    } frames[] = {{10000, 0, 1}, {10400, 4, 1}, {11100, 10, 0}};
    for (const auto& f : frames) {
        Frame(f.At);
        EXPECT_NEAR(M.Effects[0].Position.x, f.X, 1e-4f) << f.At;
        EXPECT_EQ(M.Tasks.size(), f.Tasks) << f.At;
    }
    // Duration 0: the whole vector in the first frame that processes it.
    AddPositionedEffectTask(M, TEffectTaskKind::MoveOffset, 11100, 0, {0, 7, 0}, e);
    Frame(11200);
    EXPECT_FLOAT_EQ(M.Effects[0].Offset.y, 7.0f);
    EXPECT_TRUE(M.Tasks.empty());
}

// Asking again for the same side and unit returns the existing effect, while another side gets a
// new one.
TEST_F(EffectsManagerTest, EffectsAreFoundAndReused) {
    EXPECT_EQ(FindIdleEffect(M), -1);
    const int32_t a = AddAttachedEffect(M, 1, 3);
    EXPECT_EQ(AddAttachedEffect(M, 1, 3), a);
    EXPECT_NE(AddAttachedEffect(M, 2, 3), a);
    EXPECT_EQ(FindIdleEffect(M), -1);
    EXPECT_EQ(M.Effects.size(), 2u);
    const int32_t sprite = AddEffect(M, EFFECT_SPRITE, "icon", 3);
    AddNamedEffectTask(M, TEffectTaskKind::Release, 0, "", sprite);
    Frame(10000);
    EXPECT_FALSE(M.Effects[static_cast<size_t>(sprite)].Active);
    // The search also claims what it finds: the released slot is returned and is active again, so
    // a caller must use it or release it.
    EXPECT_EQ(FindIdleEffect(M), sprite);
    EXPECT_TRUE(M.Effects[static_cast<size_t>(sprite)].Active);
}

// Tasks are all due at 0 and run in a single frame. Bad link, effect, sound and mesh numbers must
// be passed over, and the tasks must still leave the queue, or they would be tried again in each
// frame.
TEST_F(EffectsManagerTest, TasksWithIndicesOutOfRangeDoNothing) {
    const int32_t e = AddEffect(M, EFFECT_MESH, "ball", 9999);
    AddEffectTask(M, TEffectTaskKind::Attach, 0, false, false, "Head", 77, e);
    AddEffectTask(M, TEffectTaskKind::Detach, 0, false, false, "", -4, e);
    AddPositionedEffectTask(M, TEffectTaskKind::SetPosition, 0, 0, {1, 1, 1}, 55);
    AddNamedEffectTask(M, TEffectTaskKind::Sound, 0, "", 123456);
    AddNamedEffectTask(M, TEffectTaskKind::AnimationPrefix, 0, "sword_", e);
    AddVisibilityTask(M, TEffectTaskKind::Visibility, 0, true, e);
    AddEffectTask(M, TEffectTaskKind::MeshAnimation, 0, false, false, "anim", 9000, e);
    Frame(10000);
    EXPECT_TRUE(M.Tasks.empty());
    EXPECT_EQ(M.Effects[0].Link, -1);
    EXPECT_TRUE(M.Effects[0].AnimPlaying);
}

// Side 1, unit 1 maps to BattleUnitModels[0][0], as both numbers count from 1. Growing the list
// from 1 to 64 can move its elements, so the figure has to be looked up from side and unit at each
// use.
TEST_F(EffectsManagerTest, PersonageEffectsFindTheirFigureAfterTheListGrows) {
    BattleUnitModels[0].resize(1);
    const int32_t e = AddAttachedEffect(M, 1, 1);
    // A summoned unit enlarges the list: the effect must not keep the old element.
    BattleUnitModels[0].resize(64);
    BattleUnitModels[0][0].Body.List = {{"shield_stand", 0, 500, 0, 0}, {"shield_walk", 1, 700, 0, 0}};
    // The prefix is queued before the animation and both run in one frame. Walk is then looked up
    // as shield_walk, entry 1, and the stand index becomes 0 for shield_stand.
    AddNamedEffectTask(M, TEffectTaskKind::AnimationPrefix, 0, "shield_", e);
    AddEffectTask(M, TEffectTaskKind::PersonageAnimation, 0, false, true, "walk", 9500, e);
    Frame(10000);
    const TPersRenderAnimationData& figure = BattleUnitModels[0][0];
    EXPECT_EQ(figure.Prefix, "shield_");
    EXPECT_EQ(figure.StandIndex, 0);
    EXPECT_EQ(figure.Body.Current, 1);
    // The clip starts at the 9500 given in the task, not at the frame's time of 10000.
    EXPECT_EQ(figure.Body.List[1].Start, 9500);
    EXPECT_EQ(EffectFigure(M, e), &BattleUnitModels[0][0]);
}

// Three sprites are ready to draw, but only 42 is linked to a personage's effect. Sprite 43 has no
// link and 44 hangs on a mesh effect, so neither may appear in either row.
TEST_F(EffectsManagerTest, SpritesAreDrawnOnlyOverAPersonageInFrontOfTheCamera) {
    Render->CurrentScene = Scene().Index;
    for (int32_t sprite : {42, 43, 44})
        recorded_drawing::AddSprite(sprite, 8, 8);
    const int32_t unit = AddAttachedEffect(M, 1, 2);
    BattleUnitModels[0].resize(2);
    const int32_t linked = AddEffect(M, EFFECT_SPRITE, "number", 42);
    const int32_t loose = AddEffect(M, EFFECT_SPRITE, "loose", 43);
    const int32_t onMesh = AddEffect(M, EFFECT_SPRITE, "on mesh", 44);
    const int32_t mesh = AddEffect(M, EFFECT_MESH, "ball", -1);
    // Links hold the index of another effect in the manager, not a unit number.
    M.Effects[static_cast<size_t>(linked)].Link = unit;
    M.Effects[static_cast<size_t>(onMesh)].Link = mesh;
    (void)loose;
    const TVector3 target = SceneInfo.Target_pos;
    const struct {
        const char* Name;
        TVector3 At;
        bool Drawn;
    } rows[] = {
        {"at the camera target", {target.x + 1.0f, target.y, target.z}, true},
        {"behind the camera",
         Vec3Add(SceneInfo.CameraPos, Vec3Scale(Vec3Sub(SceneInfo.CameraPos, target), 0.5f)), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TPersonage& u = BattleState.Unit(1, 2);
        u.Position[0] = row.At.x;
        u.Position[1] = row.At.y;
        u.Position[2] = row.At.z;
        // Clearing the record keeps the sprite drawn in the first row from being counted in the
        // second.
        recorded_drawing::ClearDraws();
        Frame(FakeNow + 16);
        int32_t drawn = 0;
        for (const std::string& line : recorded_drawing::Draws()) {
            // The space after the number matters: without it, a sprite such as 420 would match as
            // well.
            EXPECT_NE(line.find("sprite 42 "), std::string::npos) << line;
            ++drawn;
        }
        EXPECT_EQ(drawn, row.Drawn ? 1 : 0);
    }
}

} // namespace
