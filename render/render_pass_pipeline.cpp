// Render passes: preparing the pipeline entries, one per scene mesh, from the scene's sort order or a
// source pass, calculated on the renderer's worker pool.
#include "engine/system.h"
#include "engine/text.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/shaders.h"

namespace {

// Builds and refreshes a render pass's list of pipeline entries. Prepare passes the pass's
// matrices to the scene and, when the pass is dirty, packs a new list from the scene's sort keys
// or from another pass. CalculateEntry then fills one entry at a time, on workers when a longer
// list needs its visibility recomputed, otherwise in a plain loop. Dirty is read throughout and
// cleared only at the end, so a clean pass merely refreshes what its visible entries need.
struct CalculateJob {
    T3D_RenderPass* Pass;
    bool Recompute;
};

void CalculateEntryProc(int32_t index, void* userData) {
    auto* job = static_cast<CalculateJob*>(userData);
    job->Pass->CalculateEntry(index, job->Recompute);
}

// Here i is the position in the pass's list and index the scene mesh it names. FatalError must not
// return, since both callers go on to use the mesh.
[[noreturn]] void InvalidMeshPointer(const T3D_RenderPass& pass, int32_t i, int32_t index) {
    const std::string n = IntToText(i);
    FatalError("T3D_RenderPass_Pipeline_CalculateEntry(" + n + ") -> INVALID MESH POINTER!\n\r\tPass[" +
               pass.Name + "]._rp_Cache[" + n + "].Index=" + IntToText(index) + "\n\r\tScene[" +
               pass.Scene->Name + "]._s_Meshes[" + IntToText(index) + "]=Nil");
}

} // namespace

void T3D_RenderPass::Prepare() {
    T3D_Scene& scene = *Scene;
    if (ViewMatrix)
        scene.ViewMatrix = *ViewMatrix;
    if (SecondMatrix)
        scene.SecondMatrix = *SecondMatrix;
    if (ProjectionMatrix)
        scene.ProjectionMatrix =
            NonSquare ? MatMultiply(*ProjectionMatrix, TargetCorrection) : *ProjectionMatrix;

    // The list grows but is not shrunk here; EntryCount, not the size, says how many entries are
    // in use.
    if (Entries.size() < scene.Meshes.size())
        Entries.resize(scene.Meshes.size());
    bool recompute = false;
    if (Dirty) {
        for (T3D_RenderPass_PipelineEntry& entry : Entries) {
            entry.Index = -1;
            entry.Visible = 0;
            entry.Parts.clear();
        }
        size_t made = 0;
        const T3D_RenderPass* source = SourcePass >= 0 ? scene.Pass(SourcePass) : nullptr;
        if (!source || source == this) {
            recompute = true;
            for (const T3D_SortKey& key : scene.SortKeys) {
                // There may be more sort keys than entries, so filling stops at the end of the
                // list.
                if (made >= Entries.size())
                    break;
                const T3D_SceneMesh* mesh = scene.GetMesh(key.Index);
                // Skipped meshes leave no gap, because made advances only for accepted ones. With
                // ExcludeMask 4, a mesh of Mask 6 is left out (6 & 4 is 4).
                if (!mesh || mesh->Mesh < 0 || !mesh->HasGeometry || !mesh->GetMesh() ||
                    (mesh->Mask & ExcludeMask))
                    continue;
                Entries[made++].Index = key.Index;
            }
        } else {
            // Without copied visibility this pass must work out its own, so entries hidden in the
            // source are taken too; otherwise they are dropped below.
            recompute = (CopyFlags & COPY_VISIBILITY) == 0;
            const size_t count = std::min(Entries.size(), source->Entries.size());
            for (size_t i = 0; i < count; ++i) {
                const T3D_RenderPass_PipelineEntry& from = source->Entries[i];
                const T3D_SceneMesh* mesh = scene.GetMesh(from.Index);
                if (!mesh || (mesh->Mask & ExcludeMask) || !(from.Visible || recompute))
                    continue;
                T3D_RenderPass_PipelineEntry& entry = Entries[made++];
                entry.Index = from.Index;
                if (CopyFlags & COPY_VISIBILITY) {
                    entry.Visible = from.Visible;
                    entry.Parts = from.Parts;
                }
                if (CopyFlags & COPY_SHADERS) {
                    entry.VertexShader = from.VertexShader;
                    entry.PixelShader = from.PixelShader;
                }
                if (CopyFlags & COPY_TEXTURES)
                    entry.TextureSlots = from.TextureSlots;
                if (CopyFlags & COPY_STATE)
                    entry.State = from.State;
            }
        }
        EntryCount = static_cast<int32_t>(made);
    }

    // An entry whose slot was emptied ends the program here, on the calling thread, before any worker
    // could reach the freed scene mesh.
    for (int32_t i = 0; i < EntryCount; ++i) {
        const T3D_RenderPass_PipelineEntry& entry = Entries[static_cast<size_t>(i)];
        // Same condition as the early return in CalculateEntry: a hidden entry that is not
        // recomputed never looks up its mesh.
        if ((recompute || entry.Visible) && !scene.GetMesh(entry.Index))
            InvalidMeshPointer(*this, i, entry.Index);
    }
    if (recompute && EntryCount > 4) {
        // The job lives on this stack frame, so workers must be finished with it before the block
        // ends.
        CalculateJob job{this, recompute};
        Owner->WorkerPool.Run(CalculateEntryProc, 0, &job, true, EntryCount - 1);
    } else {
        for (int32_t i = 0; i < EntryCount; ++i)
            CalculateEntry(i, recompute);
    }
    // Cleared last because CalculateEntry reads it to decide whether to rebuild shaders, textures
    // and state.
    Dirty = 0;
}

void T3D_RenderPass::CalculateEntry(int32_t i, bool recompute) {
    T3D_RenderPass_PipelineEntry& entry = Entries[static_cast<size_t>(i)];
    if (!recompute && !entry.Visible)
        return;
    T3D_SceneMesh* sceneMesh = Scene->GetMesh(entry.Index);
    if (!sceneMesh)
        InvalidMeshPointer(*this, i, entry.Index);
    // A scene mesh whose renderer mesh was deleted is not drawn, and its constants, which refer to
    // that mesh, are not touched.
    const T3D_Mesh* mesh = sceneMesh->GetMesh();
    if (!mesh) {
        entry.Visible = 0;
        entry.Parts.clear();
        return;
    }
    // Runs before the clean-pass return below, so constants of visible entries are collected at
    // every Prepare.
    sceneMesh->CollectConstants();
    if (recompute) {
        sceneMesh->UpdateDrawRanges(ProjectionName, ClipUV[0], ClipUV[1], ClipUV[2], ClipUV[3]);
        entry.Visible = sceneMesh->Visible;
        entry.Parts = sceneMesh->DrawRanges;
        if (!entry.Visible)
            return;
    }
    const bool copying = SourcePass >= 0;
    // A pass with a source goes on even when clean, and rebuilds whatever its CopyFlags do not
    // cover.
    if (!copying && !Dirty)
        return;

    if (!(copying && (CopyFlags & COPY_SHADERS))) {
        int32_t vs = -1, ps = -1;
        for (const T3D_PassShaderEntry& shader : Shaders) {
            if ((shader.Mask & sceneMesh->Mask) == 0)
                continue;
            (shader.Kind == SHADER_VERTEX ? vs : ps) = shader.Shader;
        }
        // Runs second so that a shader the scene mesh names for this pass replaces the pass's own;
        // within each list the last match wins. With no match the value stays -1.
        for (const T3D_PassShader& shader : sceneMesh->Shaders)
            if (shader.PassName == Name)
                (shader.Stage == SHADER_VERTEX ? vs : ps) = shader.Shader;
        entry.VertexShader = vs;
        entry.PixelShader = ps;
    }

    if (!(copying && (CopyFlags & COPY_TEXTURES))) {
        entry.TextureSlots.fill(0);
        std::array<int32_t, 16> priorities{};
        auto offer = [&](int32_t texture, int32_t stage, uint8_t clamp, int32_t priority) {
            if (stage < 0 || stage >= 16 || texture < 0)
                return;
            const size_t s = static_cast<size_t>(stage);
            // Priorities start at 0, so a negative one is refused, and a tie goes to the later
            // offer: pass, then scene mesh, then mesh.
            if (priority < priorities[s])
                return;
            const auto slot = static_cast<int16_t>(texture + 1);
            // Zero means an empty stage, hence the shift by one, and the sign carries clamping:
            // texture 9 is stored as 10, or as -10 when clamped.
            entry.TextureSlots[s] = clamp ? static_cast<int16_t>(-slot) : slot;
            priorities[s] = priority;
        };
        for (const T3D_PassTexture& t : Textures)
            if (t.Mask & sceneMesh->Mask)
                offer(t.Texture, t.Stage, t.Clamp, t.Priority);
        for (const T3D_SceneMeshTexture& t : sceneMesh->Textures)
            offer(t.Texture, t.Stage, t.Clamp, t.Priority);
        for (const T3D_MeshTexture& t : mesh->Textures)
            offer(t.Texture, t.Stage, t.Clamp, t.Priority);
    }

    if (!(copying && (CopyFlags & COPY_STATE)))
        entry.State = OverlayRenderState(OverlayRenderState(TRenderState{}, sceneMesh->States), State);
}
