// A renderer on the recording device with one scene, and helpers that build meshes, scene meshes and
// shader files in code, for the scene, render-pass and scene-mesh tests.
#pragma once

#include "render/mesh.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"

#include <string>
#include <vector>

class SceneFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        SceneIndex = Render->Scene_Add("ARENA");
        Scene = Render->Scene_Get(SceneIndex);
    }

    // A mesh of the format with one triangle per three of indexCount indices over three vertices at
    // the given depth; its device buffers are made.
    int32_t AddMesh(int32_t format = MESH_TEXTURED, int32_t indexCount = 3, float z = 0.5f) {
        const int32_t index = Render->Mesh_Add(format, "", 1);
        T3D_VertexArray vertices(3, ZeroInputVertex());
        vertices[0].Position = {-0.5f, -0.5f, z};
        vertices[1].Position = {0.5f, -0.5f, z};
        vertices[2].Position = {0.0f, 0.5f, z};
        TWordArray indices;
        for (int32_t i = 0; i < indexCount; ++i)
            indices.push_back(static_cast<uint16_t>(i % 3));
        Render->Mesh_Get(index)->ImportGeometry(vertices, indices);
        Render->Mesh_Get(index)->Update(true);
        return index;
    }

    // A scene mesh of a new mesh, drawn without culling.
    int32_t AddSceneMesh(const std::string& name, int32_t format = MESH_TEXTURED) {
        const int32_t slot = Scene->AddMesh(AddMesh(format), name);
        Scene->GetMesh(slot)->NoCulling = 1;
        return slot;
    }

    // A shader file of that name (the recording device takes any text).
    std::string ShaderFile(const std::string& name) { return Dir.Write(name, "// " + name + "\n"); }

    int32_t SceneIndex = -1;
    T3D_Scene* Scene = nullptr;
};

// A translation matrix.
inline TMatrix4 Shift(float x, float y, float z) {
    return MatTranslation(x, y, z);
}

// The translation part of a matrix (fourth column).
inline TVector3 TranslationOf(const TMatrix4& m) {
    return TVector3{m.m[0][3], m.m[1][3], m.m[2][3]};
}
