#include "render/render_pass.h"

#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/render/scene_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/image_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace d3d9;

namespace {

class RenderPassTest : public SceneFixture {
protected:
    // A pass that draws every scene mesh with one shader pair.
    T3D_RenderPass& AddDrawingPass(const std::string& name, int32_t format = 0) {
        T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass(name, format, 0, 0, 0));
        pass.SetShader(ShaderFile(name + "_VS.bin"), SHADER_VERTEX, 0xFFFFFFFFu);
        pass.SetShader(ShaderFile(name + "_PS.bin"), SHADER_PIXEL, 0xFFFFFFFFu);
        return pass;
    }

    // A sprite with shaders for the pass.
    int32_t AddSprite(const std::string& passName, float width = 10, float height = 10) {
        const int32_t sprite = Render->Sprite_Add(width, height);
        Render->Sprite_Get(sprite)->SetShader(ShaderFile("Sprite_VS.bin"), passName, SHADER_VERTEX);
        Render->Sprite_Get(sprite)->SetShader(ShaderFile("Sprite_PS.bin"), passName, SHADER_PIXEL);
        return sprite;
    }

    // The x of the first vertex of every sprite draw in the log since the last TakeLog.
    int SpriteDraws() { return static_cast<int>(Lines("DrawIndexedPrimitiveUP").size()); }
};

TEST_F(RenderPassTest, TargetSizeAndNonSquareCorrection) {
    struct Case {
        int32_t Width, Height;
        int32_t TargetWidth, TargetHeight;
        uint8_t NonSquare;
        float ScaleY, ShiftY;
        PassTargetSize Size = PassTargetSize::Padded;
    } cases[] = {
        {1920, 1080, 1920, 1920, 1, 0.5625f, 0.4375f},
        {1024, 512, 1024, 512, 1, 1.0f, 0.0f},
        {256, 256, 256, 256, 0, 1.0f, 0.0f},
        // Made as shown: the target is the pass's size, the correction none.
        {1866, 1050, 1866, 1050, 1, 1.0f, 0.0f, PassTargetSize::AsShown},
    };
    for (const Case& c : cases) {
        T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("P" + std::to_string(c.Width), D3DFMT_A8R8G8B8,
                                                           D3DFMT_D24S8, c.Width, c.Height, c.Size));
        const T3D_Texture& target = *Render->Textures.Get(pass.Target);
        EXPECT_EQ(target.Width, c.TargetWidth);
        EXPECT_EQ(target.Height, c.TargetHeight);
        EXPECT_EQ(target.FileName, "ARENA.P" + std::to_string(c.Width));
        EXPECT_EQ(pass.NonSquare, c.NonSquare);
        EXPECT_FLOAT_EQ(pass.TargetCorrection.m[0][0], 1.0f);
        EXPECT_FLOAT_EQ(pass.TargetCorrection.m[1][1], c.ScaleY);
        EXPECT_FLOAT_EQ(pass.TargetCorrection.m[1][3], c.ShiftY);
    }
    // Size 0 takes the renderer's; format 0 has no target of its own.
    const T3D_RenderPass& frame = *Scene->Pass(Scene->AddPass("FRAME", 0, 0, 0, 0));
    EXPECT_EQ(frame.Width, 800);
    EXPECT_EQ(frame.Height, 600);
    EXPECT_EQ(frame.Target, -1);
}

TEST_F(RenderPassTest, RenderIssuesTargetClearScissorThenPerMeshStateToDraw) {
    T3D_RenderPass& shadow =
        *Scene->Pass(Scene->AddPass("SHADOW", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 1920, 1080));
    T3D_RenderPass& main = *Scene->Pass(Scene->AddPass("MAIN", 0, 0, 0, 0));
    for (T3D_RenderPass* pass : {&shadow, &main}) {
        pass->SetShader(ShaderFile(pass->Name + "_VS.bin"), SHADER_VERTEX, 1);
        pass->SetShader(ShaderFile(pass->Name + "_PS.bin"), SHADER_PIXEL, 1);
        pass->SetConstantName(CONSTANT_VERTEX, 0, 4, "WORLD");
        pass->ResetView();
    }
    main.SetTexture(shadow.Target, 1, 1, 1);
    main.SetTargetRect(0, 0, 800, 600, "WORLD");
    main.SetDraw2D(true);
    const int32_t a = AddSceneMesh("A");
    const int32_t b = AddSceneMesh("B");
    Scene->GetMesh(a)->TranslateXYZ(1, 2, 3);
    Scene->GetMesh(a)->SetState(StateMask{RenderStateField::Cull},
                                StateValue{FieldValue(TCullMode::Clockwise)});
    for (int32_t slot : {a, b})
        Scene->GetMesh(slot)->Constants.DeclareMatrix(CONSTANT_VERTEX, 0, "WORLD", 0xEFFFFFFFu);
    Render->Scene_DrawSprite(SceneIndex, AddSprite("MAIN"), 5, 6, -1);
    Session->TakeLog();

    Scene->Render(true);
    EXPECT_EQ(Session->TakeLog(), (std::vector<std::string>{
                                      "BeginScene",
                                      // The target pass: target, clear, scissor off.
                                      "SetRenderTarget 0 Texture#1.Level0",
                                      "SetDepthStencilSurface DepthSurface#1",
                                      "Clear 0 3 FF000000 1.000000 0",
                                      "SetRenderState SCISSORTESTENABLE FALSE",
                                      // Mesh A: state, declaration, shaders, constants, stream, draw.
                                      "SetRenderState CULLMODE CW",
                                      "SetVertexDeclaration Declaration#2",
                                      "SetVertexShader VertexShader#1",
                                      "SetPixelShader PixelShader#1",
                                      "SetVertexShaderConstantF 0 4",
                                      "SetStreamSource 0 VertexBuffer#2 0 24",
                                      "SetIndices IndexBuffer#2",
                                      "DrawIndexedPrimitive TRIANGLELIST 0 0 3 0 1",
                                      // Mesh B: only what differs.
                                      "SetVertexShaderConstantF 0 4",
                                      "SetStreamSource 0 VertexBuffer#4 0 24",
                                      "SetIndices IndexBuffer#4",
                                      "DrawIndexedPrimitive TRIANGLELIST 0 0 3 0 1",
                                      // The frame pass with its scissor rectangle.
                                      "SetRenderTarget 0 BackBuffer",
                                      "SetDepthStencilSurface AutoDepth",
                                      "Clear 0 3 FF000000 1.000000 0",
                                      "SetRenderState SCISSORTESTENABLE TRUE",
                                      "SetScissorRect 0,0,800,600",
                                      "SetVertexShader VertexShader#2",
                                      "SetPixelShader PixelShader#2",
                                      "SetTexture 1 Texture#1",
                                      "SetSamplerState 1 ADDRESSU CLAMP",
                                      "SetSamplerState 1 ADDRESSV CLAMP",
                                      "SetVertexShaderConstantF 0 4",
                                      "SetStreamSource 0 VertexBuffer#2 0 24",
                                      "SetIndices IndexBuffer#2",
                                      "DrawIndexedPrimitive TRIANGLELIST 0 0 3 0 1",
                                      "SetVertexShaderConstantF 0 4",
                                      "SetStreamSource 0 VertexBuffer#4 0 24",
                                      "SetIndices IndexBuffer#4",
                                      "DrawIndexedPrimitive TRIANGLELIST 0 0 3 0 1",
                                      // The 2D list.
                                      "SetVertexDeclaration Declaration#6",
                                      "SetVertexShader VertexShader#3",
                                      "SetPixelShader PixelShader#3",
                                      "DrawIndexedPrimitiveUP TRIANGLELIST 0 4 2 INDEX16 28",
                                      "EndScene",
                                      "Present NULL NULL",
                                  }));
    EXPECT_EQ(Scene->Statistics.Draws, 5);
    EXPECT_EQ(Scene->Statistics.Primitives, 6);
    EXPECT_EQ(Scene->Statistics.PassesRendered, 2);
    EXPECT_EQ(Scene->Statistics.ShaderChanges, 6);
    EXPECT_EQ(Scene->Statistics.TextureChanges, 1);
    // The sprite was drawn at (5, 6) less half a pixel.
    const auto& vertices = Session->Device()->LastUserVertices();
    ASSERT_EQ(vertices.size(), 4 * sizeof(T3D_SpriteVertex));
    T3D_SpriteVertex first;
    std::memcpy(&first, vertices.data(), sizeof first);
    EXPECT_EQ(first.X, 4.5f);
    EXPECT_EQ(first.Y, 5.5f);
}

TEST_F(RenderPassTest, TexturePrioritiesPassOverSceneMeshOverMesh) {
    T3D_RenderPass& pass = AddDrawingPass("MAIN");
    const int32_t slot = AddSceneMesh("A");
    T3D_SceneMesh& s = *Scene->GetMesh(slot);
    T3D_Mesh& mesh = *s.GetMesh();
    mesh.Textures = {{30, 0, 0, 0}, {31, 0, 1, 0}, {32, 0, 2, 0}};
    s.Textures = {{20, 0, 0, 1}, {21, 1, 0, 1}};
    pass.SetTexture(10, 0, 0, 1);
    pass.SetTexture(11, 3, 1, 2); // mask without the scene mesh's bit: ignored
    pass.SetTexture(12, 3, 1, 1); // clamped
    pass.SetTexture(13, 3, 0, 1); // equal priority on the same stage: the later one wins
    pass.Prepare();
    ASSERT_EQ(pass.EntryCount, 1);
    const auto& slots = pass.Entries[0].TextureSlots;
    EXPECT_EQ(slots[0], 11); // pass texture 10
    EXPECT_EQ(slots[1], 22); // scene mesh's 21
    EXPECT_EQ(slots[2], 33); // the mesh's own 32 where nothing else is set
    EXPECT_EQ(slots[3], 14);
    EXPECT_EQ(slots[4], 0);
    // The entry moved to stage 5 keeps its clamp.
    pass.SetTexture(12, 5, 0, 1);
    pass.Invalidate();
    pass.Prepare();
    EXPECT_EQ(pass.Entries[0].TextureSlots[5], -13);
}

TEST_F(RenderPassTest, ExcludeMaskLeavesSceneMeshesOutAfterARebuild) {
    T3D_RenderPass& pass = AddDrawingPass("MAIN");
    AddSceneMesh("A");
    const int32_t b = AddSceneMesh("B");
    Scene->GetMesh(b)->Mask = 6;
    pass.SetExcludeMask(2);
    pass.Prepare();
    ASSERT_EQ(pass.EntryCount, 1);
    EXPECT_EQ(pass.Entries[0].Index, 0);
    pass.SetExcludeMask(8);
    pass.Prepare(); // not rebuilt yet
    EXPECT_EQ(pass.EntryCount, 1);
    pass.Invalidate();
    pass.Prepare();
    EXPECT_EQ(pass.EntryCount, 2);
}

TEST_F(RenderPassTest, SourcePassCopiesTheChosenParts) {
    T3D_RenderPass& first = AddDrawingPass("FIRST");
    T3D_RenderPass& copy = AddDrawingPass("COPY");
    for (int i = 0; i < 3; ++i)
        AddSceneMesh("M" + std::to_string(i));
    Scene->GetMesh(1)->NoCulling = 0; // no projection constant: not visible
    first.SetTexture(7, 0, 0, 1);
    copy.SetSourcePass("FIRST", COPY_VISIBILITY | COPY_SHADERS);
    EXPECT_EQ(copy.SourcePass, 0);
    first.Prepare();
    copy.Prepare();
    // Only visible entries are copied when visibility is copied.
    ASSERT_EQ(copy.EntryCount, 2);
    EXPECT_EQ(copy.Entries[0].Index, 0);
    EXPECT_EQ(copy.Entries[1].Index, 2);
    EXPECT_EQ(copy.Entries[1].Parts, first.Entries[2].Parts);
    EXPECT_EQ(copy.Entries[0].VertexShader, first.Entries[0].VertexShader);
    EXPECT_EQ(copy.Entries[0].TextureSlots[0], 0); // textures are its own
    EXPECT_EQ(first.Entries[0].TextureSlots[0], 8);
    // Its own name switches copying off; an unknown name changes nothing.
    copy.SetSourcePass("NOPE", 0);
    EXPECT_EQ(copy.SourcePass, 0);
    copy.SetSourcePass("COPY", 0);
    EXPECT_EQ(copy.SourcePass, -1);
}

TEST_F(RenderPassTest, ParallelPreparationEqualsSerialPreparation) {
    T3D_RenderPass& pass = AddDrawingPass("MAIN");
    pass.SetConstantName(CONSTANT_VERTEX, 0, 4, "WORLD");
    pass.ResetView();
    pass.SetTargetRect(0, 0, 400, 300, "WORLD");
    for (int i = 0; i < 40; ++i) {
        const int32_t slot = Scene->AddMesh(AddMesh(MESH_TEXTURED, 3, 0.5f), "M" + std::to_string(i));
        T3D_SceneMesh& s = *Scene->GetMesh(slot);
        s.Mask = 1u << (i % 3);
        s.TranslateXYZ(0.1f * static_cast<float>(i) - 2.0f, 0, 0);
        s.Textures = {{i, i % 4, static_cast<uint8_t>(i % 2), 1}};
        if (i % 5 == 0)
            s.SetState(StateMask{RenderStateField::DepthWrite}, StateValue{FieldValue(TDepthWrite::On)});
    }
    pass.SetTexture(3, 2, 0, 2);
    Scene->SortByPass("MAIN");
    ASSERT_GT(Render->WorkerPool.ThreadCount, 1);
    pass.Prepare();
    const std::vector<T3D_RenderPass_PipelineEntry> parallel(pass.Entries.begin(),
                                                             pass.Entries.begin() + pass.EntryCount);
    Render->WorkerPool.Done(); // without threads the pool runs every index on the caller
    pass.Invalidate();
    pass.Prepare();
    ASSERT_EQ(pass.EntryCount, static_cast<int32_t>(parallel.size()));
    int visible = 0;
    for (size_t i = 0; i < parallel.size(); ++i) {
        const T3D_RenderPass_PipelineEntry& e = pass.Entries[i];
        EXPECT_EQ(e.Index, parallel[i].Index);
        EXPECT_EQ(e.Visible, parallel[i].Visible);
        EXPECT_EQ(e.Parts, parallel[i].Parts);
        EXPECT_EQ(e.TextureSlots, parallel[i].TextureSlots);
        EXPECT_EQ(e.State, parallel[i].State);
        EXPECT_EQ(e.VertexShader, parallel[i].VertexShader);
        visible += e.Visible;
    }
    // The rectangle is the left half of the viewport: some meshes are out.
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, 40);
}

TEST_F(RenderPassTest, DeletingASceneMeshRebuildsThePassEntries) {
    T3D_RenderPass& pass = AddDrawingPass("MAIN");
    AddSceneMesh("A");
    const int32_t b = AddSceneMesh("B");
    pass.Prepare();
    EXPECT_EQ(pass.EntryCount, 2);
    Scene->DeleteMesh(b); // the caller does not invalidate the pass
    pass.Prepare();
    EXPECT_EQ(pass.EntryCount, 1);
    EXPECT_EQ(pass.Entries[0].Index, 0);
}

// A figure's joints reach the device from the scene mesh's own matrices. Deleting the mesh while its scene
// goes on drawing (a member sent away in the camp) leaves the device's constants holding nothing of it: the
// next frame's check for an unchanged pass reads no freed matrix (the sanitizer build catches that read),
// and the constants are sent again for what is drawn then.
TEST_F(RenderPassTest, DeletingASkinnedSceneMeshLeavesNoConstantReadingItsJoints) {
    Render->SkipUnchangedPasses = true;
    T3D_RenderPass& pass = AddDrawingPass("MAIN");
    pass.SetConstantName(CONSTANT_VERTEX, 32, 3, "Joint0");
    AddSceneMesh("A");
    const int32_t b = AddSceneMesh("B");
    T3D_SceneMesh& figure = *Scene->GetMesh(b);
    figure.BoneSkin.assign(4, MatTranslation(1, 2, 3));
    figure.Constants.Declare(CONSTANT_VERTEX, 32, "Joint0", &figure.BoneSkin[0].m[0][0], 0xFFFFFFFFu);
    Scene->Render(false);
    const auto first = reinterpret_cast<uintptr_t>(figure.BoneSkin.data());
    const auto last = first + figure.BoneSkin.size() * sizeof(TMatrix4);
    const auto intoTheFigure = [&] {
        return std::any_of(Render->DeviceConstants.begin(), Render->DeviceConstants.end(),
                           [&](const T3D_Constant& c) {
                               const auto at = reinterpret_cast<uintptr_t>(c.Source);
                               return at >= first && at < last;
                           });
    };
    ASSERT_TRUE(intoTheFigure()) << "the joints were not sent from the figure's matrices";
    Scene->DeleteMesh(b);
    EXPECT_FALSE(intoTheFigure());
    Session->TakeLog();
    Scene->Render(false);
    Scene->Render(false);
    EXPECT_FALSE(intoTheFigure());
}

TEST_F(RenderPassTest, AnEntryOnASlotEmptiedBehindTheSceneHaltsWithThePassAndSceneNamed) {
    T3D_RenderPass& pass = AddDrawingPass("MAIN");
    AddSceneMesh("A");
    AddSceneMesh("B");
    pass.Prepare();
    Scene->Meshes[1].reset(); // not through DeleteMesh: the pass is not told
    try {
        pass.Prepare();
        ADD_FAILURE() << "no halt";
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Log, "\n\rT3D_RenderPass_Pipeline_CalculateEntry(1) -> INVALID MESH POINTER!\n\r\t"
                         "Pass[MAIN]._rp_Cache[1].Index=1\n\r\tScene[ARENA]._s_Meshes[1]=Nil");
    }
    pass.Invalidate();
    pass.Prepare();
    EXPECT_EQ(pass.EntryCount, 1);
}

TEST_F(RenderPassTest, ASceneMeshWhoseMeshWasDeletedIsSkipped) {
    AddDrawingPass("MAIN");
    const int32_t slot = AddSceneMesh("A");
    AddSceneMesh("B");
    Scene->Render(false);
    Render->Mesh_Delete(Scene->GetMesh(slot)->Mesh);
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(Lines("DrawIndexedPrimitive ").size(), 1u);
    Scene->Pass(0)->Invalidate();
    Scene->Render(false);
    EXPECT_EQ(Scene->Pass(0)->EntryCount, 1);
}

TEST_F(RenderPassTest, ClearOfATargetWithoutDepthSurfaceLeavesDepthOut) {
    T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("GLOW", D3DFMT_A8R8G8B8, 0, 256, 256));
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(Lines("Clear"), std::vector<std::string>{"Clear 0 1 FF000000 1.000000 0"});
    pass.SetClearValues(2, 0, 1.0f);
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_TRUE(Lines("Clear").empty());
}

TEST_F(RenderPassTest, ScreenQuadPassDrawsItsQuadWithItsShadersAndTextures) {
    T3D_RenderPass& glow = *Scene->Pass(Scene->AddPass("GLOW", D3DFMT_A8R8G8B8, 0, 512, 256));
    T3D_RenderPass& blur = *Scene->Pass(Scene->AddPass("BLUR", 0, 0, 0, 0));
    blur.SetShader(ShaderFile("Screen_VS.bin"), SHADER_VERTEX, 0);
    blur.SetShader(ShaderFile("Blur_PS.bin"), SHADER_PIXEL, 0);
    blur.SetTextureFile("GLOW", 0, 1, 0);
    blur.SetTextureFile("NO_SUCH_THING", 1, 1, 0); // refused
    blur.CreateScreenQuad(true);
    EXPECT_EQ(blur.Textures.size(), 1u);
    EXPECT_EQ(blur.Textures[0].Texture, glow.Target);
    EXPECT_EQ(blur.QuadVertices[2].X, 799.5f);
    EXPECT_EQ(blur.QuadVertices[2].V, 0.75f);
    AddSceneMesh("NotDrawnByTheQuadPass");
    Session->TakeLog();
    Scene->EnablePass("GLOW", false);
    Scene->Render(false);
    EXPECT_EQ(Lines("Draw"), std::vector<std::string>{"DrawIndexedPrimitive TRIANGLELIST 0 0 4 0 2"});
    EXPECT_EQ(Lines("SetTexture"), std::vector<std::string>{"SetTexture 0 Texture#1"});
    EXPECT_EQ(Lines("SetStreamSource").size(), 1u);

    // A device reset releases the quad's default-pool buffers and makes them again.
    Session->LoseDevice();
    while (!Render->CheckDevice()) {
    }
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(Lines("DrawIndexedPrimitive").size(), 1u);
}

TEST_F(RenderPassTest, ClipCommandsSwitchScissoringAndHideSprites) {
    T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("GUI", 0, 0, 0, 0));
    pass.SetDraw2D(true);
    const int32_t sprite = AddSprite("GUI");
    auto draw = [&] { Render->Scene_DrawSprite(SceneIndex, sprite, 0, 0, 128); };
    draw();
    Render->Scene_PushClip(SceneIndex, 10, 10, 10, 50, false); // empty: hides what follows
    draw();
    draw();
    Render->Scene_PushClip(SceneIndex, 0, 0, 100, 100, false);
    draw();
    Render->Scene_PopClip(SceneIndex); // back to the empty rectangle
    draw();
    Render->Scene_PopClip(SceneIndex); // back to no clipping
    draw();
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(SpriteDraws(), 3);
    EXPECT_EQ(Lines("SetScissorRect"), (std::vector<std::string>{"SetScissorRect 0,0,100,100"}));
    EXPECT_EQ(Lines("SetRenderState SCISSORTESTENABLE"),
              (std::vector<std::string>{"SetRenderState SCISSORTESTENABLE FALSE",
                                        "SetRenderState SCISSORTESTENABLE TRUE",
                                        "SetRenderState SCISSORTESTENABLE FALSE"}));
    // The alpha of the command replaced the sprite's.
    const auto& vertices = Session->Device()->LastUserVertices();
    EXPECT_EQ(vertices[27], 128);
    // The list is empty after the render.
    EXPECT_EQ(Scene->CommandCount, 0);
}

TEST_F(RenderPassTest, TheCursorIsDrawnAfterEveryCommandOfTheFrame) {
    T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("GUI", 0, 0, 0, 0));
    pass.SetDraw2D(true);
    const int32_t cursor = AddSprite("GUI", 4, 4);
    const int32_t button = AddSprite("GUI", 40, 20);
    int32_t x = 300, y = 200;
    uint8_t visible = 1;
    Render->SetCursor(cursor, &x, &y, &visible);
    Render->Scene_DrawSprite(SceneIndex, button, 100, 100, -1);
    Scene->Render(false);
    T3D_SpriteVertex first;
    std::memcpy(&first, Session->Device()->LastUserVertices().data(), sizeof first);
    EXPECT_EQ(first.X, 299.5f);
    EXPECT_EQ(first.Y, 199.5f);
    visible = 0;
    Render->Scene_DrawSprite(SceneIndex, button, 100, 100, -1);
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(SpriteDraws(), 1);
    std::memcpy(&first, Session->Device()->LastUserVertices().data(), sizeof first);
    EXPECT_EQ(first.X, 99.5f);
}

} // namespace

namespace {

TEST_F(RenderPassTest, ViewAndProjectionSettersWorkOnOwnOrReferencedMatrices) {
    T3D_RenderPass& pass = *Scene->Pass(Scene->AddPass("MAIN", 0, 0, 0, 0));
    pass.ViewTranslate(1, 2, 3); // no view yet: refused
    EXPECT_EQ(pass.ViewMatrix, nullptr);
    pass.ResetView();
    ASSERT_NE(pass.ViewMatrix, nullptr);
    pass.ViewTranslate(1, 2, 3);
    pass.ViewRotate(2, 0.5f);
    pass.ViewRotate(3, 0.5f); // no such axis
    const TMatrix4 expected = MatMultiply(MatTranslation(1, 2, 3), MatRotationZ(0.5f));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(pass.ViewMatrix->m[r][c], expected.m[r][c]);
    // A referenced matrix is the caller's: the setters write into it.
    TMatrix4 camera = MatTranslation(9, 9, 9);
    pass.SetViewMatrixRef(&camera);
    pass.ViewIdentity();
    EXPECT_EQ(camera.m[0][3], 0.0f);
    TMatrix4 lens{};
    pass.SetProjectionRef(&lens);
    pass.SetProjection(1.0f, 0.75f, 1.0f, 100.0f);
    TMatrix4 perspective;
    MatPerspective(perspective, 1.0f, 0.75f, 1.0f, 100.0f);
    EXPECT_EQ(lens.m[2][2], perspective.m[2][2]);
    // Prepare copies them into the scene, the projection corrected on a non-square target.
    pass.Prepare();
    EXPECT_EQ(Scene->ViewMatrix.m[0][3], 0.0f);
    EXPECT_EQ(Scene->ProjectionMatrix.m[2][2], perspective.m[2][2]);
}

TEST_F(RenderPassTest, TargetRectanglesTargetsByNameAndSetTarget) {
    T3D_RenderPass& shadow =
        *Scene->Pass(Scene->AddPass("SHADOW", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 1920, 1080));
    T3D_RenderPass& main = *Scene->Pass(Scene->AddPass("MAIN", 0, 0, 0, 0));
    shadow.SetTargetRect(0, 0, 960, 480, "VIEWPROJ");
    EXPECT_EQ(shadow.ClipUV, (std::array<float, 4>{0.0f, 0.0f, 0.5f, 0.25f}));
    main.SetTargetRect(0, 0, 400, 300, "VIEWPROJ"); // the renderer's 800 x 600
    EXPECT_EQ(main.ClipUV, (std::array<float, 4>{0.0f, 0.0f, 0.5f, 0.5f}));
    main.SetTargetRect(0, 0, 400, 300, "");
    EXPECT_EQ(main.ClipUV, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));

    main.SetTargetByName("NOPE");
    EXPECT_EQ(main.Target, -1);
    main.SetTargetByName("SHADOW");
    EXPECT_EQ(main.Target, shadow.Target);
    EXPECT_EQ(main.NonSquare, 1);
    EXPECT_FLOAT_EQ(main.TargetCorrection.m[1][1], 0.5625f);
    main.SetTarget(-1);
    EXPECT_EQ(main.Target, -1);
    EXPECT_EQ(main.NonSquare, 0);
    // An 800 x 600 pass drawing into a 1024 x 1024 texture is corrected to its own size.
    const int32_t texture =
        Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, 1024, 1024, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    main.SetTarget(texture);
    EXPECT_EQ(main.Target, texture);
    EXPECT_FLOAT_EQ(main.TargetCorrection.m[0][0], 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(main.TargetCorrection.m[1][1], 600.0f / 1024.0f);
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(Lines("SetRenderTarget").back(), "SetRenderTarget 0 Texture#2.Level0");
}

// A scene whose targets wait for their use: the passes' targets and a read-back copy exist as records
// (size and format) at once and take device memory only when a pass first draws into one, or a copy or
// read reaches one; a pass that samples a target not drawn yet reads one shared transparent-black texel
// in its place, and the target itself once it has been drawn; a texture that waits and is deleted is
// never made.
TEST_F(RenderPassTest, TargetsThatWaitForUseAreMadeWhenFirstDrawnOrRead) {
    Scene->TargetsWhenUsed = 1;
    T3D_RenderPass& shadow = *Scene->Pass(Scene->AddPass("SHADOW", D3DFMT_R32F, D3DFMT_D16, 512, 512));
    T3D_RenderPass& idle = *Scene->Pass(Scene->AddPass("IDLE", D3DFMT_A8R8G8B8, D3DFMT_D24S8, 256, 256));
    Scene->EnablePass("IDLE", false);
    const int32_t copy =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 512, 512, 1, D3DFMT_R32F, D3DFMT_UNKNOWN, true);
    const int32_t dropped =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 64, 64, 1, D3DFMT_R5G6B5, D3DFMT_UNKNOWN, true);
    EXPECT_EQ(Lines("CreateTexture").size(), 0u);
    EXPECT_EQ(Lines("CreateOffscreenPlainSurface").size(), 0u);
    EXPECT_EQ(Render->Textures.Get(shadow.Target)->Width, 512);
    EXPECT_EQ(Render->Textures.Get(idle.Target)->Format, D3DFMT_A8R8G8B8);
    const int32_t bytesBefore = Render->TextureBytes;

    Scene->Render(false);
    EXPECT_NE(Render->Textures.Get(shadow.Target)->Surface, nullptr);
    EXPECT_EQ(Render->Textures.Get(idle.Target)->Surface, nullptr);
    EXPECT_EQ(Render->TextureBytes - bytesBefore, 512 * 512 * 4);
    EXPECT_EQ(Lines("CreateTexture").size(), 1u);

    // Sampled by another pass's quad before it is drawn: not made, the quad reads the stand-in.
    T3D_RenderPass& quad = AddDrawingPass("QUAD");
    quad.CreateScreenQuad(false);
    quad.SetTexture(idle.Target, 0, 1, 0xFFFFFFFFu);
    Session->TakeLog();
    Scene->Render(false);
    EXPECT_EQ(Render->Textures.Get(idle.Target)->Texture, nullptr);
    EXPECT_EQ(Render->TextureBytes - bytesBefore, 512 * 512 * 4);
    ASSERT_NE(Render->UndrawnTargetTexture, nullptr);
    const std::string standIn = d3d9::RecordingSession::NameOf(Render->UndrawnTargetTexture);
    EXPECT_EQ(Lines("SetTexture 0 " + standIn).size(), 1u);

    // Drawn once, it is made, and the quad reads it from then on.
    Scene->EnablePass("IDLE", true);
    Scene->Render(false);
    const T3D_Texture* drawn = Render->Textures.Get(idle.Target);
    ASSERT_NE(drawn->Texture, nullptr);
    EXPECT_EQ(Lines("SetTexture 0 " + d3d9::RecordingSession::NameOf(drawn->Texture)).size(), 1u);
    EXPECT_EQ(Lines("SetTexture 0 " + standIn).size(), 1u);

    Render->Texture_CopyTarget(shadow.Target, copy);
    EXPECT_NE(Render->Textures.Get(copy)->OffscreenSurface, nullptr);
    Render->Texture_Delete(dropped, false);
    EXPECT_EQ(Render->Texture_InUse(dropped)->OffscreenSurface, nullptr);
}

// A screen quad of transparent-black pictures over a target the pass has just cleared to transparent
// black changes no pixel: the pass only clears. A picture with one lit byte, or a clear to another
// colour, and the quad is drawn.
TEST_F(RenderPassTest, AScreenQuadOfBlankPicturesOverABlankClearIsNotDrawn) {
    struct Case {
        uint8_t Fill;
        d3d9::D3DCOLOR Clear;
        size_t Draws;
    };
    const std::string blank = Dir.Write("Blank.tga", WriteSolidTga(4, 4, 0));
    const std::string lit = Dir.Write("Lit.tga", WriteSolidTga(4, 4, 1));
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 0xFF000000u, 1}};
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        T3D_RenderPass& gui = AddDrawingPass("GUI" + std::to_string(n++), D3DFMT_A8R8G8B8);
        gui.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c.Clear, 1.0f);
        gui.CreateScreenQuad(true);
        gui.SetTextureFile(c.Fill == 0 ? blank : lit, 0, 1, 0xFFFFFFFFu);
        Session->TakeLog();
        Scene->RenderPassByName(gui.Name);
        EXPECT_EQ(Lines("Clear").size(), 1u);
        EXPECT_EQ(Lines("DrawIndexedPrimitive ").size(), c.Draws);
    }
}

} // namespace
