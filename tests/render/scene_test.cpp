/*
 * Checks a scene through the renderer that owns it, reading the results from the scene's own
 * tables and from the call log of the recording device. The tests queue clip and sprite commands,
 * sort meshes for a pass, delete meshes and reuse their slots, and count frames under a clock they
 * move by hand. Where device calls are counted, the log is emptied just before the render in
 * question, so that the lines found come from that render. Sort keys, mesh slots and pass entries
 * refer to each other by slot index, and much of the file checks that they still agree after a
 * deletion.
 */
#include "render/scene.h"

#include "engine/game_clock.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "tests/render/scene_fixture.h"
#include "tests/support/halt_catcher.h"

using namespace d3d9;

namespace {

// The time in milliseconds that the fake clock reports. It keeps its value from one test to the
// next, so a test sets it before installing FakeTicks.
uint32_t FakeNow = 0;
uint32_t FakeTicks() {
    return FakeNow;
}

class SceneTest : public SceneFixture {
protected:
    // Runs after each test, also those that never installed the fake clock, so that FakeNow can't
    // reach a later test. The tick source is changed before the clock is reset, the same order as
    // when a test installs FakeTicks.
    void TearDown() override {
        SetTickSource(nullptr);
        ResetGameClock();
        SceneFixture::TearDown();
    }

    // The queued clip rectangles as "left,top,right,bottom", in order. CommandCount bounds the
    // walk, not the size of Commands, and other kinds of command are skipped.
    std::vector<std::string> ClipCommands() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < Scene->CommandCount; ++i) {
            const T3D_2DCommand& c = Scene->Commands[static_cast<size_t>(i)];
            if (c.Kind == COMMAND_CLIP)
                out.push_back(std::to_string(c.Left) + "," + std::to_string(c.Top) + "," +
                              std::to_string(c.Right) + "," + std::to_string(c.Bottom));
        }
        return out;
    }
};

// Each push and each pop queues one clip command, so five calls give five rectangles. The second
// push asks for intersection: 50,50,200,200 within 0,0,100,100 becomes 50,50,100,100. A pop queues
// the rectangle that applies again, and four times -1 stands for no clipping.
TEST_F(SceneTest, ClipStackIntersectsAndRestores) {
    Render->Scene_PushClip(SceneIndex, 0, 0, 100, 100, false);
    Render->Scene_PushClip(SceneIndex, 50, 50, 200, 200, true);
    Render->Scene_PopClip(SceneIndex);
    Render->Scene_PopClip(SceneIndex);
    Render->Scene_PopClip(SceneIndex); // nothing left to pop: still no clipping
    EXPECT_EQ(ClipCommands(), (std::vector<std::string>{"0,0,100,100", "50,50,100,100", "0,0,100,100",
                                                        "-1,-1,-1,-1", "-1,-1,-1,-1"}));
}

TEST_F(SceneTest, DrawCommandsNeedAValidSceneAndASpriteWithQuads) {
    const int32_t sprite = Render->Sprite_Add(8, 8);
    const int32_t empty = Render->Sprite_Add(8, 8);
    // A cleared sprite still has a valid index but no quads, so drawing it must queue nothing,
    // just like the unknown index 99.
    Render->Sprite_Get(empty)->Clear();
    Render->Scene_DrawSprite(SceneIndex, 99, 1, 2, -1);
    Render->Scene_DrawSprite(SceneIndex, empty, 1, 2, -1);
    Render->Scene_DrawSprite(7, sprite, 1, 2, -1);
    Render->Scene_DrawSprite(-1, sprite, 1, 2, -1);
    Render->Scene_PushClip(5, 0, 0, 1, 1, false);
    Render->Scene_PopClip(-3);
    EXPECT_EQ(Scene->CommandCount, 0);
    Render->Scene_DrawSprite(SceneIndex, sprite, 1.5f, 2, 40);
    ASSERT_EQ(Scene->CommandCount, 1);
    const T3D_2DCommand& c = Scene->Commands[0];
    EXPECT_EQ(c.Kind, COMMAND_SPRITE);
    // A sprite command reuses the rectangle fields: Left holds the sprite's index and Top the last
    // argument of the draw call.
    EXPECT_EQ(c.Left, sprite);
    EXPECT_EQ(c.Top, 40);
    EXPECT_EQ(c.X, 1.5f);
}

// Names are matched with case, and index -1 stands for the scene rendered last, which is null
// until one has been rendered.
TEST_F(SceneTest, SceneTableFindsAndGivesTheLastRenderedScene) {
    EXPECT_EQ(Render->Scene_Get(-1), nullptr);
    const int32_t map = Render->Scene_Add("MAP");
    EXPECT_EQ(Render->Scene_Find("MAP"), Render->Scene_Get(map));
    EXPECT_EQ(Render->Scene_Find("map"), nullptr);
    EXPECT_EQ(Render->Scene_Get(11), nullptr);
    Render->Scene_Get(map)->Render(false);
    EXPECT_EQ(Render->Scene_Get(-1), Render->Scene_Get(map));
}

TEST_F(SceneTest, ChangingScenesEmptiesTheDeviceConstantsAndStatistics) {
    FakeNow = 100; // frames are counted, not restarted
    SetTickSource(FakeTicks);
    ResetGameClock();
    T3D_Scene& map = *Render->Scene_Get(Render->Scene_Add("MAP"));
    map.Constants.SetVector4(CONSTANT_VERTEX, 4, "SUN", 1, 2, 3, 4, 1);
    T3D_RenderPass& pass = *map.Pass(map.AddPass("MAIN", 0, 0, 0, 0));
    pass.SetConstantName(CONSTANT_VERTEX, 4, 1, "SUN");
    map.Render(false);
    EXPECT_EQ(Render->DeviceConstants.size(), 1u);
    // Set by hand so that a kept count (5 + 1 = 6) can be told from a restarted one (1).
    map.Statistics.Frames = 5;
    map.Render(false); // the same scene: kept
    EXPECT_EQ(map.Statistics.Frames, 6);
    Scene->Render(false);
    EXPECT_EQ(Render->DeviceConstants.size(), 0u);
    map.Render(false);
    EXPECT_EQ(map.Statistics.Frames, 1);
}

TEST_F(SceneTest, SortOrdersByLayerShadersTextureThenState) {
    T3D_RenderPass& first = *Scene->Pass(Scene->AddPass("FIRST", 0, 0, 0, 0));
    T3D_RenderPass& last = *Scene->Pass(Scene->AddPass("LAST", 0, 0, 0, 0));
    // The mesh's mask selects the pixel shader: meshes with mask 2 get B_PS, which sorts after
    // A_PS.
    last.SetShader(ShaderFile("A_PS.bin"), SHADER_PIXEL, 1);
    last.SetShader(ShaderFile("B_PS.bin"), SHADER_PIXEL, 2);
    const int32_t high = AddSceneMesh("HighLayer"); // layer 1, smallest shader
    const int32_t b = AddSceneMesh("ShaderB");
    const int32_t a = AddSceneMesh("ShaderA");
    const int32_t stated = AddSceneMesh("ShaderAWithState");
    const int32_t textured = AddSceneMesh("ShaderATexture5");
    Scene->AddMesh(-1, "NoMesh");
    Scene->GetMesh(high)->Layer = 1;
    Scene->GetMesh(b)->Mask = 2;
    Scene->GetMesh(stated)->SetState(StateMask{RenderStateField::DepthWrite},
                                     StateValue{FieldValue(TDepthWrite::On)});
    Scene->GetMesh(textured)->Textures = {{5, 0, 0, 1}};
    Scene->SortByPass("NO_SUCH_PASS"); // sorts for the last pass
    std::vector<int32_t> order;
    for (const T3D_SortKey& key : Scene->SortKeys)
        order.push_back(key.Index);
    EXPECT_EQ(order, (std::vector<int32_t>{a, stated, textured, b, high, 5}));
    // A slot without a mesh still has a sort key, which goes behind all real meshes, even those of
    // a higher layer.
    EXPECT_TRUE(Scene->GetMesh(5)->Empty);
    // The first pass names no shaders: only layer and texture count.
    Scene->SortForPass(0);
    // Without shaders to compare, ShaderB no longer stands behind the textured mesh. That one
    // moves from third to fourth place, just before the higher layer.
    EXPECT_EQ(Scene->SortKeys[3].Index, textured);
    EXPECT_EQ(Scene->SortKeys[4].Index, high);
    (void)first;
}

// The material decides first and the state breaks ties, both compared as signed numbers: key 6
// (-3, -1) comes before key 1 (-3, 9), and both before key 3 (0, 4). The bounds given to the sort
// are inclusive, hence 8 for nine keys.
TEST(SceneSort, QuicksortOrdersKeysAsSignedPairs) {
    T3D_Sorting_Array keys;
    const int64_t materials[] = {5, -3, 5, 0, 7, 5, -3, 100, 2};
    const int64_t states[] = {1, 9, 0, 4, 4, 1, -1, 0, 8};
    for (int32_t i = 0; i < 9; ++i)
        keys.push_back(T3D_SortKey{i, states[i], materials[i]});
    QuickSortKeys(keys, 0, 8);
    std::vector<int32_t> order;
    for (const T3D_SortKey& key : keys)
        order.push_back(key.Index);
    // Equal keys (0 and 5) stay in the order the procedure leaves them.
    EXPECT_EQ(order, (std::vector<int32_t>{6, 1, 3, 8, 2, 5, 0, 4, 7}));
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_TRUE(keys[i - 1] <= keys[i]);
}

TEST_F(SceneTest, DeletingAllMeshesEmptiesEntriesAndTheNextRenderRebuilds) {
    T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("MAIN", 0, 0, 0, 0));
    pass.SetShader(ShaderFile("M_VS.bin"), SHADER_VERTEX, 1);
    pass.SetShader(ShaderFile("M_PS.bin"), SHADER_PIXEL, 1);
    AddSceneMesh("A");
    AddSceneMesh("B");
    Scene->Render(false);
    EXPECT_EQ(pass.EntryCount, 2);
    // Mask 0 deletes every mesh. The slots and the pass's entries go at once, whereas deleting by
    // another mask leaves the slots in place until the next render.
    Scene->DeleteMeshes(0);
    EXPECT_EQ(Scene->MeshSlotCount(), 0);
    EXPECT_TRUE(pass.Entries.empty());
    EXPECT_EQ(pass.EntryCount, 0);
    AddSceneMesh("C");
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(pass.EntryCount, 1);
    EXPECT_EQ(Lines("DrawIndexedPrimitive ").size(), 1u);
}

TEST_F(SceneTest, DeletingByMaskAndTrailingSlotsShrinkAtTheRender) {
    Scene->AddPass("MAIN", 0, 0, 0, 0);
    const int32_t a = AddSceneMesh("A");
    const int32_t b = AddSceneMesh("B");
    const int32_t c = AddSceneMesh("C");
    Scene->GetMesh(b)->Mask = 4;
    Scene->GetMesh(c)->Mask = 4;
    Scene->DeleteMeshes(4);
    // Slots 1 and 2 are empty but still counted. The render drops them because no live mesh
    // follows, which leaves slot 0 alone.
    EXPECT_EQ(Scene->MeshSlotCount(), 3);
    EXPECT_EQ(Scene->GetMesh(b), nullptr);
    Scene->Render(false);
    EXPECT_EQ(Scene->MeshSlotCount(), 1);
    EXPECT_EQ(Scene->Pass(0)->Entries.size(), 1u);
    // The freed slot is taken again.
    EXPECT_EQ(AddSceneMesh("D"), 1);
    Scene->DeleteMesh(42); // invalid: nothing
    Scene->DeleteMesh(a);
    // Slot 0 is now empty with a live mesh behind it, so its key stays in the table and is marked
    // with -1.
    EXPECT_EQ(Scene->SortKeys[0].Index, -1);
}

// After a sort the keys no longer stand at their slots' positions: a slot taken again, or a trailing
// slot dropped at the render, must keep every live mesh in the drawing order.
TEST_F(SceneTest, SortedKeysKeepNamingLiveSlotsThroughReuseAndShrink) {
    T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("MAIN", 0, 0, 0, 0));
    pass.SetShader(ShaderFile("M_VS.bin"), SHADER_VERTEX, 1);
    pass.SetShader(ShaderFile("M_PS.bin"), SHADER_PIXEL, 1);
    // Renders once and gives the slots in drawing order, checking that the device got one draw
    // call per entry. Only the first EntryCount entries belong to the pass's current list.
    auto drawnSlots = [&] {
        Session->TakeLog();
        Scene->Render(false);
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < pass.EntryCount; ++i)
            slots.push_back(pass.Entries[static_cast<size_t>(i)].Index);
        EXPECT_EQ(Lines("DrawIndexedPrimitive ").size(), slots.size());
        return slots;
    };
    struct Case {
        const char* name;
        bool reuse; // add a mesh into the freed slot, else let the render drop the trailing slot
        int32_t deleted;
        std::vector<int32_t> drawn;
    };
    const Case cases[] = {
        {"reuse of the first slot", true, 0, {1, 2, 0}},
        {"reuse of the middle slot", true, 1, {1, 2, 0}},
        {"trailing slot dropped", false, 2, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene->DeleteMeshes(0);
        // Layers 2, 0, 1: the sort puts the keys of slots 1, 2, 0 first to last.
        for (int32_t layer : {2, 0, 1})
            Scene->GetMesh(AddSceneMesh("M"))->Layer = layer;
        Scene->SortByPass("MAIN");
        EXPECT_EQ(drawnSlots(), (std::vector<int32_t>{1, 2, 0}));
        Scene->DeleteMesh(c.deleted);
        if (c.reuse) {
            const int32_t slot = AddSceneMesh("New");
            ASSERT_EQ(slot, c.deleted);
            // The new mesh takes the layer of the one it replaces (slot 0 had 2, slot 1 had 0), so
            // the expected order remains 1, 2, 0. A stale key would show as a missing or misplaced
            // slot.
            Scene->GetMesh(slot)->Layer = c.deleted == 0 ? 2 : 0;
        }
        drawnSlots(); // a trailing slot is dropped after this render's drawing
        EXPECT_EQ(drawnSlots(), c.drawn);
        // One key per slot must hold after reuse and after shrinking alike.
        EXPECT_EQ(Scene->SortKeys.size(), static_cast<size_t>(Scene->MeshSlotCount()));
    }
}

TEST_F(SceneTest, DeletingOneMeshRedrawsThePassesWithoutIt) {
    T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("MAIN", 0, 0, 0, 0));
    pass.SetShader(ShaderFile("M_VS.bin"), SHADER_VERTEX, 1);
    pass.SetShader(ShaderFile("M_PS.bin"), SHADER_PIXEL, 1);
    AddSceneMesh("A");
    const int32_t b = AddSceneMesh("B");
    AddSceneMesh("C");
    Scene->Render(false);
    EXPECT_EQ(pass.EntryCount, 3);
    // The middle mesh is deleted, so its slot can't be dropped as a trailing one and the rebuilt
    // entries have to pass over it.
    Scene->DeleteMesh(b); // no Invalidate by the caller
    EXPECT_TRUE(pass.Dirty);
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(pass.EntryCount, 2);
    EXPECT_EQ(Lines("DrawIndexedPrimitive ").size(), 2u);
}

// The rate is frames times 1000 over the span, in whole numbers: 30 frames in 600 ms give 50, and
// 31 in 2001 ms give 15 (15.49 cut off). The 600 ms span leaves the count running, while the one
// of 2001 ms ends it: Frames returns to 0 and FrameStart moves to the present time.
TEST_F(SceneTest, FrameRateUnderAFakeClock) {
    FakeNow = 1000;
    SetTickSource(FakeTicks);
    ResetGameClock();
    Scene->Statistics.FrameStart = static_cast<int32_t>(GetGameTime());
    for (int i = 0; i < 29; ++i)
        Scene->Render(false);
    FakeNow += 600;
    Scene->Render(false);
    EXPECT_EQ(Scene->Statistics.FrameSpan, 600);
    EXPECT_EQ(Scene->Statistics.FramesPerSecond, 50);
    EXPECT_EQ(Scene->Statistics.Frames, 30);
    FakeNow += 1401;
    Scene->Render(false);
    EXPECT_EQ(Scene->Statistics.Frames, 0);
    EXPECT_EQ(Scene->Statistics.FrameStart, static_cast<int32_t>(GetGameTime(false)));
    EXPECT_EQ(Scene->Statistics.FramesPerSecond, 15); // 31 frames in 2001 ms
}

TEST_F(SceneTest, RenderPassByNameDrawsOnePassWithoutPresent) {
    Scene->AddPass("SHADOW", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 256, 256);
    Scene->AddPass("MAIN", 0, 0, 0, 0);
    Session->TakeLog();
    Scene->RenderPassByName("SHADOW");
    EXPECT_EQ(Lines("SetRenderTarget"), std::vector<std::string>{"SetRenderTarget 0 Texture#1.Level0"});
    EXPECT_TRUE(Lines("Present").empty());
    // An unknown name draws nothing, unlike SortByPass, which falls back to the last pass. The log
    // isn't emptied in between, so the one BeginScene is that of SHADOW.
    Scene->RenderPassByName("NONE");
    EXPECT_EQ(Lines("BeginScene").size(), 1u);
}

// Passes may share a name, so the limit counts passes and not distinct names. The halt comes
// before anything is added, and the count stays at the maximum.
TEST_F(SceneTest, AScenePassesLimitIsGuarded) {
    for (int32_t i = 0; i < MaxScenePasses; ++i)
        Scene->AddPass("P", 0, 0, 0, 0);
    EXPECT_HALT(Scene->AddPass("ONE_MORE", 0, 0, 0, 0),
                "T3D_Scene(ARENA).AddPass(ONE_MORE) -> TOO MANY PASSES!");
    EXPECT_EQ(Scene->PassCount(), MaxScenePasses);
}

// The first rectangle is the source and the second the destination in the window, here twice as
// large (400 x 300 to 800 x 600). Both must reach the device unchanged.
TEST_F(SceneTest, PresentUsesTheViewRectanglesInAWindow) {
    Scene->SetViewRects(RECT{0, 0, 400, 300}, RECT{10, 10, 810, 610});
    Session->TakeLog();
    Scene->Render(true);
    EXPECT_EQ(Lines("Present"), std::vector<std::string>{"Present 0,0,400,300 10,10,810,610"});
}

} // namespace
