// The arena scene on the recording device: MainRender of 800 x 600 with the game's folders in a temporary
// game folder (the arena and landscape shaders, the interface's empty picture), set up in the order of the
// game's start-up. Helpers write scene description files and small mesh files.
#pragma once

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "render/mesh.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"
#include "tools/writers/mesh_writer.h"

#include <string>
#include <vector>

// Every shader file name the arena's passes and objects may ask for.
inline std::vector<std::string> ArenaShaderNames() {
    std::vector<std::string> names = {
        "Depth_VS.bin",     "Depth_PS.bin",         "DepthClear_VS.bin",      "DepthClear_PS.bin",
        "Picking_VS.bin",   "Picking_Index_PS.bin", "Depth_Alpha_PS.bin",     "Picking_Index_Alpha_PS.bin",
        "Selection_PS.bin", "Normaled_VS.bin",      "Grass_VS.bin",           "TreeComa_VS.bin",
        "Water_VS.bin",     "Skinned_VS.bin",       "Picking_Skinned_VS.bin", "Depth_Skinned_VS.bin"};
    for (const char* kind : {"Textured", "Normaled", "Grass", "TreeComa", "Water", "Flat"})
        for (const char* sides : {"", "_DS"})
            for (const char* specular : {"", "_Phong", "_Cook"})
                for (const char* test : {"", "_Test"})
                    names.push_back(std::string(kind) + sides + specular + test + "_PS.bin");
    return names;
}

class ArenaFixture : public MainRenderFixture {
protected:
    void SetUp() override {
        MainRenderFixture::SetUp();
        ResetArenaModule();
        GamePath = Dir.Folder();
        ArenasPath = GamePath + "Arenas\\";
        ArenaShadersPath = ArenasPath + "Shaders\\";
        LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
        for (const std::string& name : ArenaShaderNames())
            Dir.Write("Arenas/Shaders/" + name, "// shader\n");
        Dir.Write("Landscape/Shaders/Screen_VS.bin", "// shader\n");
        Dir.Write("Landscape/Shaders/Screen_PS.bin", "// shader\n");
        Dir.Write("Interface/Common/Empty.tga", WriteSolidTga(4, 4, 0));
        StartArena();
    }
    void TearDown() override {
        ResetArenaModule();
        MainRenderFixture::TearDown();
    }

    // The start-up's calls, in order.
    void StartArena() {
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(Render->Width, Render->Height);
        UpdateArenaCamera(true, true);
    }

    T3D_Scene& Scene() { return *ArenaScene(); }
    T3D_RenderPass& Pass(const char* name) { return *Scene().FindPass(name); }

    // The value of a constant of a set, nullptr when the set has none of that name.
    static const T3D_Constant* ConstantOf(T3D_ShaderConstant& set, const std::string& name) {
        return set.Find(name);
    }
    static std::vector<float> Vector4(const T3D_Constant* c) {
        if (!c)
            return {};
        return {c->Value[0], c->Value[1], c->Value[2], c->Value[3]};
    }
    std::vector<float> SceneVector(const std::string& name) { return Vector4(Scene().Constants.Find(name)); }

    // A mesh file of one block of a box (normal-mapped format) in the temporary game folder.
    std::string WriteBoxMesh(const std::string& relative, const std::string& blockName,
                             int32_t format = MESH_NORMALMAPPED) {
        T3D_VertexArray vertices(4, ZeroInputVertex());
        vertices[0].Position = {-1, 0, -1};
        vertices[1].Position = {1, 0, -1};
        vertices[2].Position = {1, 2, 1};
        vertices[3].Position = {-1, 2, 1};
        return Dir.Write(relative,
                         WriteMeshFile({MakeMeshBlock(blockName, format, vertices, {0, 1, 2, 0, 2, 3})}));
    }

    // A scene description file in Arenas/<relative>: the section "Scene" with its lines, then one section per
    // entry of objects (each a block of key=value lines).
    std::string WriteScene(const std::string& relative, const std::string& sceneLines,
                           const std::vector<std::string>& objects) {
        std::string text = "[Scene]\n" + sceneLines;
        int n = 0;
        for (const std::string& object : objects)
            text += "\n[Object" + std::to_string(++n) + "]\n" + object;
        return Dir.Write("Arenas/" + relative, text);
    }

    T3D_SceneMesh* SceneMeshOf(int32_t object) {
        return Scene().GetMesh(SceneInfo.Objects.at(static_cast<size_t>(object)).SceneMeshIndex);
    }
};
