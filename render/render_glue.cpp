#include "render/render_glue.h"

#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "render/font.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/sprite.h"

#include <string>

T3D_Render* MainRender = nullptr;
bool MainRenderExists = false;
int32_t MapGuiQuad = -1;
int32_t ArenaGuiQuad = -1;
std::array<int32_t, UIFontCount> UIFonts = [] {
    std::array<int32_t, UIFontCount> fonts{};
    fonts.fill(-1);
    return fonts;
}();

namespace {

constexpr std::string_view SpriteVertexShader = "Sprite_VS.bin";
constexpr std::string_view SpritePixelShader = "Sprite_PS.bin";
constexpr std::string_view GuiQuadName = "GUI_Quad_Mesh";
// The last of the sixteen draw layers that lead a scene's sort key.
constexpr int32_t GuiQuadLayer = 15;

T3D_Render& Renderer() {
    if (!MainRender)
        FatalError("MainRender=NIL -> INVALID POINTER!");
    return *MainRender;
}

void SetSpriteStates(T3D_Sprite& sprite) {
    namespace F = RenderStateField;
    sprite.SetState(StateMask{F::Filter(0)}, StateValue{FieldValue(TTextureFilter::Point)});
    sprite.SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)}); // blending
    sprite.SetState(StateMask{F::DestBlend}, StateValue{FieldValue(TDestBlend::InverseSourceAlpha)});
    sprite.SetState(StateMask{F::SourceBlend}, StateValue{FieldValue(TSourceBlend::SourceAlpha)});
    sprite.SetState(StateMask{F::Cull}, StateValue{FieldValue(TCullMode::Clockwise)});
}

// The image file NewImageSprite shows for a name: the name itself, its ".DDS" or ".TGA" twin, or the
// interface's stand-in picture.
std::string ImageFileFor(std::string_view file) {
    std::string name(file);
    // Only the file's own name counts: a folder of the path may hold a "." of its own.
    if (ExtractNamePart(name).find('.') == std::string::npos)
        name += ".TGA";
    if (IsFilePresent(name))
        return name;
    if (name.size() >= 4) {
        const bool isTga = UpperCaseText(ExtractNamePart(name)).find(".TGA") != std::string::npos;
        name.replace(name.size() - 4, 4, isTga ? ".DDS" : ".TGA");
        if (IsFilePresent(name))
            return name;
    }
    return InterfacePath + "Unknown.tga";
}

int32_t CreateGuiQuad(std::string_view sceneName, int32_t order, int32_t& remembered) {
    if (!GuiScaled)
        return -1;
    T3D_Render& render = Renderer();
    T3D_Scene* scene = render.Scene_Find(sceneName);
    T3D_Mesh* mesh = render.Mesh_Find(GuiQuadNearMeshName);
    if (mesh == nullptr)
        mesh = render.Mesh_Find(GuiQuadName);
    if (!scene || !mesh)
        return -1;
    // The scene keeps one quad: the one made before is set up again (a load of the same map, a battle
    // after the camp) instead of another full-window quad blended over it.
    const T3D_SceneMesh* kept = remembered >= 0 ? scene->GetMesh(remembered) : nullptr;
    const bool reuse = kept != nullptr && kept->Name == GuiQuadName && kept->Mesh == mesh->Index;
    const int32_t slot = reuse ? remembered : scene->AddMesh(mesh->Index, GuiQuadName);
    T3D_SceneMesh& quad = *scene->GetMesh(slot);
    quad.Textures.clear();
    if (const T3D_RenderPass* gui = scene->FindPass("GUI"); gui && gui->Target >= 0)
        quad.Textures.push_back(T3D_SceneMeshTexture{gui->Target, 0, 1, 1});
    quad.SetShader(ShadersPath + std::string(SpriteVertexShader), "MAIN", SHADER_VERTEX);
    quad.SetShader(ShadersPath + std::string(SpritePixelShader), "MAIN", SHADER_PIXEL);
    // The order value is the quad's pass mask: the scene's MAIN pass draws it, its picking, depth, shadow
    // and interface passes leave it out (the map's group of the quad, the arena's 73). The quad comes last in
    // the scene's draw order, after every layer, so the GUI picture lies over the 3D scene whatever the
    // sort's other keys say.
    quad.Mask = static_cast<uint32_t>(order);
    quad.Layer = GuiQuadLayer;
    // Screen positions: the camera's culling would drop the quad.
    quad.NoCulling = 1;
    // The near quad shows the whole interface target over the window, blended over the scene (below):
    // where the interface drew nothing it would leave the picture as it is, so only what it drew is laid
    // over.
    quad.TargetOverlay = mesh->Name == GuiQuadNearMeshName ? 1 : 0;
    namespace F = RenderStateField;
    quad.SetState(StateMask{F::Cull}, StateValue{FieldValue(TCullMode::None)});
    quad.SetState(StateMask{F::Filter(0)}, StateValue{FieldValue(TTextureFilter::Anisotropic)});
    quad.SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)}); // blending
    quad.SetState(StateMask{F::SourceBlend}, StateValue{FieldValue(TSourceBlend::One)});
    quad.SetState(StateMask{F::DestBlend}, StateValue{FieldValue(TDestBlend::InverseSourceAlpha)});
    quad.SetState(StateMask{F::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
    quad.SetState(StateMask{F::DepthWrite}, StateValue{FieldValue(TDepthWrite::Off)});
    remembered = slot;
    return slot;
}

// A font file of the set and the UIFonts slots that share it (the first is its own slot).
struct FontSetEntry {
    std::string_view File;
    std::array<int32_t, 5> Slots; // -1 ends the list
};

constexpr FontSetEntry FontSet[] = {
    {"Candara_11px_white.ini", {23, 15, -1, -1, -1}}, {"Candara_13px_white.ini", {24, 0, 12, 16, -1}},
    {"Candara_15px_white.ini", {25, 1, 13, 17, -1}},  {"Candara_17px_white.ini", {26, 18, -1, -1, -1}},
    {"Candara_19px_white.ini", {27, 2, 3, 11, 19}},   {"Candara_21px_white.ini", {28, 4, 20, -1, -1}},
    {"Candara_23px_white.ini", {29, 21, -1, -1, -1}}, {"Candara_23px_stroke.ini", {30, -1, -1, -1, -1}},
    {"Candara_25px_white.ini", {31, 7, 8, 9, 22}},    {"Candara_30px_white.ini", {32, -1, -1, -1, -1}},
    {"Arial_9px_numbers.ini", {14, -1, -1, -1, -1}},
};

// Slot target := a copy of the font in slot source, recoloured grey (140, 140, 140); alpha < 0 keeps
// the copy's alpha.
void DimmedCopy(T3D_Render& render, int32_t target, int32_t source, int32_t alpha) {
    const int32_t copy = render.Font_Clone(UIFonts[static_cast<size_t>(source)]);
    UIFonts[static_cast<size_t>(target)] = copy;
    T3D_Font* font = render.Font_Get(copy);
    if (!font)
        return;
    font->SetColor(140, 140, 140);
    if (alpha >= 0)
        font->SetAlpha(static_cast<uint8_t>(alpha));
}

} // namespace

bool StartRender(win32::HWND window, int32_t width, int32_t height, bool fullScreen) {
    if (!MainRenderExists || !MainRender) {
        MainRender = T3D_Render::Create();
        MainRenderExists = true;
    }
    const int32_t multiSample = AntiAliasing ? MainRender->MaxMultiSample : 0;
    MainRender->InitDevice(window, width, height, fullScreen, 1, multiSample, d3d9::D3DFMT_D24S8);
    MainRenderExists = true;
    return true;
}

int32_t NewShaderSprite() {
    T3D_Render& render = Renderer();
    const int32_t index = render.Sprite_Add(0.0f, 0.0f);
    T3D_Sprite& sprite = *render.Sprite_Get(index);
    sprite.SetShader(ShadersPath + std::string(SpriteVertexShader), GuiPassName, SHADER_VERTEX);
    sprite.SetShader(ShadersPath + std::string(SpritePixelShader), GuiPassName, SHADER_PIXEL);
    SetSpriteStates(sprite);
    return index;
}

void CreateShaderSprite(int32_t& index) {
    index = NewShaderSprite();
}

int32_t NewImageSprite(std::string_view file, uint8_t slotFlag) {
    const int32_t index = NewShaderSprite();
    T3D_Sprite& sprite = *Renderer().Sprite_Get(index);
    sprite.SetTextureFile(ImageFileFor(file), 0);
    for (T3D_TextureSlot& slot : sprite.Textures) {
        if (slot.Stage == 0) {
            slot.Clamp = slotFlag;
            break;
        }
    }
    return index;
}

int32_t CloneSprite(int32_t index) {
    T3D_Render& render = Renderer();
    const T3D_Sprite* source = render.Sprite_Get(index);
    if (!source)
        return -1;
    const int32_t copyIndex = render.Sprite_Add(0.0f, 0.0f);
    T3D_Sprite& copy = *render.Sprite_Get(copyIndex);
    copy.States = source->States;
    copy.Indices = source->Indices;
    copy.Vertices = source->Vertices;
    copy.DrawVertices = source->Vertices;
    copy.Width = source->Width;
    copy.Height = source->Height;
    copy.Textures = source->Textures;
    copy.MainTexture = source->MainTexture;
    copy.Shaders = source->Shaders;
    return copyIndex;
}

int32_t LoadMeshFile(int32_t vertexFormat, std::string_view file, std::string_view meshName,
                     std::string_view name) {
    T3D_Render& render = Renderer();
    TStringArray names;
    if (!meshName.empty())
        names.push_back(std::string(meshName));
    else
        render.Mesh_FindNames(file, names);
    const std::string first = names.empty() ? std::string() : names.front();
    const int32_t mesh = render.Mesh_Add(vertexFormat, name.empty() ? std::string_view(first) : name, 1);
    render.Mesh_Load(mesh, file, first, TANGENT_NONE);
    return mesh;
}

int32_t CreateMapGuiQuad(int32_t order) {
    return CreateGuiQuad("MAP", order, MapGuiQuad);
}

int32_t CreateArenaGuiQuad(int32_t order) {
    return CreateGuiQuad("ARENA", order, ArenaGuiQuad);
}

void LoadFontSet(std::string_view folder) {
    T3D_Render& render = Renderer();
    for (const FontSetEntry& entry : FontSet) {
        const int32_t font = render.Font_Load(std::string(folder) + std::string(entry.File));
        for (int32_t slot : entry.Slots)
            if (slot >= 0)
                UIFonts[static_cast<size_t>(slot)] = font;
    }
    DimmedCopy(render, 5, 28, 160);
    DimmedCopy(render, 6, 29, 160);
    DimmedCopy(render, 10, 31, -1);
}

std::string FontFolderOf(std::string_view languageCode) {
    const std::string code = LowerCaseText(languageCode);
    if (code == "chs")
        return "Fonts_China\\";
    if (code == "jap")
        return "Fonts_Japan\\";
    return "Fonts\\";
}

bool FontSetPresent(std::string_view folder) {
    for (const FontSetEntry& entry : FontSet)
        if (!IsFilePresent(std::string(folder) + std::string(entry.File)))
            return false;
    return true;
}

bool LanguageFontsPresent(std::string_view interfaceFolder, std::string_view languageCode) {
    const std::string folder = FontFolderOf(languageCode);
    return folder == "Fonts\\" || FontSetPresent(std::string(interfaceFolder) + "Common\\" + folder);
}

void ResetRenderGlue() {
    MainRender = nullptr;
    MainRenderExists = false;
    MapGuiQuad = -1;
    ArenaGuiQuad = -1;
    UIFonts.fill(-1);
}
