// Scenes: rendering with the scene-render lock, frame statistics, and the renderer's scene table with
// its 2D list operations.
#include "engine/game_clock.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/sprite.h"

#include <mutex>

using namespace d3d9;

namespace {

// Held for the whole of a scene's render; nothing else takes it.
std::recursive_mutex& SceneRenderLock() {
    // One lock serves all scenes and is created on first use. Being recursive, it lets a thread
    // that is already rendering enter Render or RenderPassByName again without blocking itself.
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

void T3D_Scene::BeginSceneRender() {
    T3D_Render& r = *Owner;
    const int32_t current = r.CurrentScene.load();
    // Coming from another scene, the table of constants on the device starts empty and the
    // statistics start afresh. The comparison has to come before CurrentScene is overwritten
    // below. A value of -1 is not treated as a change of scene.
    if (current != Index && current != -1) {
        r.DeviceConstants.clear();
        Statistics = T3D_SceneStatistics{};
    }
    Statistics.Vertices = Statistics.Primitives = Statistics.Draws = 0;
    Statistics.TextureChanges = Statistics.ShaderChanges = Statistics.PassesRendered = 0;
    r.CurrentScene = Index;
    // The matrix products are formed here, before the first pass of this render.
    Constants.Collect();
}

void T3D_Scene::RenderPassAt(int32_t position) {
    T3D_RenderPass& pass = *Passes[static_cast<size_t>(position)];
    // A pass with its own matrices writes them into the scene, and they are not put back
    // afterwards. A later pass whose pointer is null therefore runs with the last ones set.
    if (pass.ViewMatrix)
        ViewMatrix = *pass.ViewMatrix;
    if (pass.SecondMatrix)
        SecondMatrix = *pass.SecondMatrix;
    if (pass.ProjectionMatrix)
        ProjectionMatrix = pass.NonSquare ? MatMultiply(*pass.ProjectionMatrix, pass.TargetCorrection)
                                          : *pass.ProjectionMatrix;
    pass.Render();
    Statistics.PassesRendered += 1;
}

void T3D_Scene::Render(bool present) {
    std::lock_guard lock(SceneRenderLock());
    T3D_Render& r = *Owner;
    BeginSceneRender();
    r.Device->BeginScene();
    for (int32_t i = 0; i < PassCount(); ++i)
        if (PassEnabled[static_cast<size_t>(i)])
            RenderPassAt(i);
    r.Device->EndScene();
    // The window shows the back buffer as it is, through the same rectangles: presenting it again would
    // show the same picture.
    const auto sameRect = [](const win32::RECT& a, const win32::RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // Without rectangles, the last present must also have been without them; with them, both the
    // source and the destination must match the last ones.
    const bool sameRects = PresentRects ? r.PresentedWithRects && sameRect(SourceRect, r.PresentedSource) &&
                                              sameRect(DestRect, r.PresentedDest)
                                        : !r.PresentedWithRects;
    // Presenting is skipped only when every condition holds: the scheme is on, the rectangles
    // match, no present was asked for and the back buffer's serial is the one last shown.
    if (present && r.SkipUnchangedPasses && sameRects && !r.PresentWanted &&
        r.PresentedSerial == r.BackBufferSerial)
        present = false;
    if (present) {
        // Remembers what is being shown for the comparison in later frames. This happens only on a
        // real present, so a skipped one leaves the record as it was.
        r.PresentedSerial = r.BackBufferSerial;
        r.PresentWanted = false;
        r.PresentedWithRects = PresentRects != 0;
        r.PresentedSource = SourceRect;
        r.PresentedDest = DestRect;
        GuardedD3DCall(D3DCALL_PRESENT, [&] {
            return PresentRects ? r.Device->Present(&SourceRect, &DestRect, nullptr, nullptr)
                                : r.Device->Present(nullptr, nullptr, nullptr, nullptr);
        });
    }

    // Only empty slots at the end are cut off, because a mesh is known by its position. For A,
    // empty, B, empty, empty the length becomes 3 and B keeps index 2.
    size_t length = Meshes.size();
    while (length > 0 && !Meshes[length - 1])
        --length;
    if (length < Meshes.size())
        ShrinkMeshTable(length);
    // The two counts restart for the next frame. RenderPassByName leaves them alone, so drawing a
    // single pass does not use them up.
    CommandCount = 0;
    ClipCount = 0;

    Statistics.Frames += 1;
    Statistics.FrameSpan =
        static_cast<int32_t>(GetGameTime(true) - static_cast<uint32_t>(Statistics.FrameStart));
    // The rate is an average since FrameStart: 30 frames over 600 give 30 * 1000 / 600 = 50. Until
    // the span passes 500 the previous figure stays, which also keeps a zero span out of the
    // division.
    if (Statistics.FrameSpan > 500)
        Statistics.FramesPerSecond = Statistics.Frames * 1000 / Statistics.FrameSpan;
    // A new counting period begins after 2000, so that the average follows recent frames.
    if (Statistics.FrameSpan > 2000) {
        Statistics.FrameStart = static_cast<int32_t>(GetGameTime(false));
        Statistics.Frames = 0;
    }
}

// Renders the first pass of that name even if it is disabled, without presenting or counting a
// frame. An unknown name changes nothing, because BeginSceneRender runs only after a match.
void T3D_Scene::RenderPassByName(std::string_view name) {
    std::lock_guard lock(SceneRenderLock());
    for (int32_t i = 0; i < PassCount(); ++i) {
        if (Passes[static_cast<size_t>(i)]->Name != name)
            continue;
        BeginSceneRender();
        Owner->Device->BeginScene();
        RenderPassAt(i);
        Owner->Device->EndScene();
        return;
    }
}

// ---- The renderer's scene table ----

int32_t T3D_Render::Scene_Add(std::string_view name) {
    // The scene gets its owner and slot number before it is handed to the table. BeginSceneRender
    // depends on both.
    return Scenes.Claim(
        [&](int32_t slot) {
            auto* scene = new T3D_Scene(name);
            scene->Owner = this;
            scene->Index = slot;
            return scene;
        },
        "T3D_Render.Scene_Add -> SCENE TABLE FULL!");
}

// Slots may be empty, hence the null test. With equal names the lowest slot wins.
T3D_Scene* T3D_Render::Scene_Find(std::string_view name) const {
    for (int32_t i = 0; i < Scenes.Count(); ++i) {
        T3D_Scene* scene = Scenes.Get(i);
        if (scene && scene->Name == name)
            return scene;
    }
    return nullptr;
}

// An index of -1 stands for the scene rendered last.
T3D_Scene* T3D_Render::Scene_Get(int32_t index) const {
    return Scenes.Get(index == -1 ? CurrentScene.load() : index);
}

// Unlike Scene_Get, a negative scene index here means no scene rather than the current one. A
// missing sprite, or one without indices, is ignored.
void T3D_Render::Scene_DrawSprite(int32_t scene, int32_t sprite, float x, float y, int32_t alpha) {
    T3D_Scene* s = scene >= 0 ? Scenes.Get(scene) : nullptr;
    const T3D_Sprite* object = Sprite_Get(sprite);
    if (!s || !object || object->Indices.empty())
        return;
    s->AppendSprite(sprite, x, y, alpha);
}

void T3D_Render::Scene_PushClip(int32_t scene, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                bool intersect) {
    if (T3D_Scene* s = scene >= 0 ? Scenes.Get(scene) : nullptr)
        s->PushClip(left, top, right, bottom, intersect);
}

void T3D_Render::Scene_PopClip(int32_t scene) {
    if (T3D_Scene* s = scene >= 0 ? Scenes.Get(scene) : nullptr)
        s->PopClip();
}

// The passes themselves survive; only their quad buffers go, and RestoreScenesAfterReset creates
// them again.
void T3D_Render::ReleaseScenesForReset() {
    for (int32_t i = 0; i < Scenes.Count(); ++i)
        if (T3D_Scene* scene = Scenes.Get(i))
            for (auto& pass : scene->Passes)
                pass->ReleaseQuadBuffers();
}

void T3D_Render::RestoreScenesAfterReset() {
    for (int32_t i = 0; i < Scenes.Count(); ++i)
        if (T3D_Scene* scene = Scenes.Get(i))
            for (auto& pass : scene->Passes)
                pass->CreateQuadBuffers();
}

// Take hands each scene over for deletion, from the highest slot down.
void T3D_Render::DestroyScenes() {
    for (int32_t i = Scenes.Count() - 1; i >= 0; --i)
        delete Scenes.Take(i);
}
