// The effect library: one effect per description file of the effects folder, its objects as loaded,
// textured and placed render meshes, the target section's texture effect, and the spells linked to their
// effects by name.
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/battle_effects.h"
#include "game/core/bonus_spells.h"
#include "game/shell/shell_services.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/vertex_formats.h"

#include <cmath>
#include <iostream>

// An entry's position is its identity: spells keep it as EffectIndex and the shell passes it back,
// so reordering or erasing entries would break those links.
std::vector<TEffectDefinition> EffectLibrary;

namespace {

constexpr long double DegreesToRadians = 3.14159265358979323846L / 180.0L;

// The alpha mode of the section read last, carried from file to file.
int32_t CarriedAlpha = EFFECT_ALPHA_NONE;

std::string EffectsFolder() {
    return GamePath + "Effects\\";
}

// Returns -1 for a missing or unknown word, which is no mode but tells ReadSection to keep the
// carried one.
int32_t AlphaOf(const std::string& text) {
    const std::string t = LowerCaseText(text);
    if (t == "none")
        return EFFECT_ALPHA_NONE;
    if (t == "alpha-test")
        return EFFECT_ALPHA_TEST;
    if (t == "alpha-blend")
        return EFFECT_ALPHA_BLEND;
    if (t == "linear-add")
        return EFFECT_ALPHA_LINEAR_ADD;
    return -1;
}

int32_t SidesOf(const std::string& text) {
    const std::string t = LowerCaseText(text);
    return t == "two sided" ? 1 : t == "concave" ? 2 : 0;
}

// NaN and infinity become 0, so a bad coordinate cannot spread into the mesh matrix.
float FiniteFloat(TIniFile& ini, const char* key) {
    const float v = ini.ReadFloat(key, -1, 0.0f);
    return std::isfinite(v) ? v : 0.0f;
}

// Reads the keys of the selected section in file order into o.
void ReadSection(TIniFile& ini, TEffectObject& o) {
    // A missing key reads as 0 and overwrites the member's initial value, which is why Scale and
    // Colorization_Color get their defaults again below.
    auto integer = [&](const char* key) { return ini.ReadInteger(key, -1, 0); };
    auto flag = [&](const char* key) { return ini.ReadBool(key, -1, false) ? 1 : 0; };
    o.TransparencyShowFrom = integer("TransparencyShowFrom");
    o.TransparencyShowTo = integer("TransparencyShowTo");
    o.TransparencyHideFrom = integer("TransparencyHideFrom");
    o.TransparencyHideTo = integer("TransparencyHideTo");
    o.Animation = ini.ReadString("Animation");
    // A section without a valid Alpha inherits the last valid one, even from an invisible section
    // or the previous file. If one section says "alpha-blend" and the next has no Alpha, both get
    // 2; an explicit "none" sets it back to 0. The order of files and sections therefore affects
    // the result.
    const int32_t alpha = AlphaOf(ini.ReadString("Alpha"));
    if (alpha >= 0)
        CarriedAlpha = alpha;
    o.Alpha = CarriedAlpha;
    o.AnimationDelay = integer("AnimationDelay");
    o.TextureModification = ini.ReadString("TextureModification");
    o.TextureShowFrom = integer("TextureShowFrom");
    o.TextureHideFrom = integer("TextureHideFrom");
    o.TextureShowTo = integer("TextureShowTo");
    o.TextureHideTo = integer("TextureHideTo");
    o.BorderHardPercent = integer("BorderHardPercent");
    o.GlowBorder = flag("GlowBorder");
    o.GlowBorderStrength = integer("GlowBorderStrength");
    o.LightSource = flag("LightSource");
    o.LightSourcePercent = integer("LightSourcePercent");
    o.LightSourceColor = integer("LightSourceColor");
    o.LightDropShadow = flag("LightDropShadow");
    o.LightSourceStrength = integer("LightSourceStrength");
    o.TextureAnimationGridCol = integer("TextureAnimationGridCol");
    o.TextureAnimationGridRow = integer("TextureAnimationGridRow");
    o.TextureAnimationFrequency = integer("TextureAnimationFrequency");
    o.RotateG = integer("RotateG");
    o.RotateV = integer("RotateV");
    o.X = FiniteFloat(ini, "X");
    o.Y = FiniteFloat(ini, "Y");
    o.Z = FiniteFloat(ini, "Z");
    o.Scale = integer("Scale");
    // Only 0 becomes 100 percent. A negative scale stays as read, and LoadObjectMesh then leaves
    // the mesh unscaled.
    if (o.Scale == 0)
        o.Scale = 100;
    o.Ambient = integer("Ambient");
    o.Occlusion = integer("Occlusion");
    o.Gamma = integer("Gamma");
    o.Shadow = flag("Shadow") ? 1 : 0;
    o.Specular = integer("Specular");
    o.Normal = integer("Normal");
    o.Sides = SidesOf(ini.ReadString("Sides"));
    o.Colorization_Color = integer("Colorization_Color");
    // Black written in the file counts as missing too and turns white.
    if (o.Colorization_Color == 0)
        o.Colorization_Color = 0xFFFFFF;
    o.Colorization_Strength = integer("Colorization_Strength");
}

// The object's render mesh: loaded, animated, textured and placed.
void LoadObjectMesh(const std::string& effectName, int32_t k, const std::string& meshFile,
                    const std::string& meshName, const std::string& texture, TEffectObject& o) {
    // Without a renderer MeshIndex stays -1, yet the caller still adds the object to the library.
    if (!MainRender)
        return;
    const std::string folder = EffectsFolder();
    // The Animation key alone decides the mesh kind: with a text the mesh is made skinned, without
    // one normal-mapped.
    const bool animated = !o.Animation.empty();
    o.MeshIndex = MainRender->Mesh_Add(animated ? MESH_SKINNED : MESH_NORMALMAPPED,
                                       effectName + ".MESH[" + IntToText(k) + "]", 1);
    const std::string bare = ExtractBareName(meshFile);
    // The .D3D file is preferred and .DAE is the fallback, so the message below names the .DAE
    // path when both are absent.
    std::string file = folder + bare + ".D3D";
    if (!IsFilePresent(file))
        file = folder + bare + ".DAE";
    if (bare.empty() || !IsFilePresent(file)) {
        // A missing geometry file leaves the object without geometry instead of ending the game.
        std::cerr << "Effect " << effectName << ": no geometry file " << file << "\n";
    } else {
        MainRender->Mesh_Load(o.MeshIndex, file, meshName, TANGENT_TRIANGLES);
    }
    T3D_Mesh* mesh = MainRender->Mesh_Get(o.MeshIndex);
    if (!mesh)
        return;
    if (animated) {
        // A clip that came with the geometry is renamed; otherwise the separate file is loaded,
        // provided that it exists and the mesh is skinned. Both ways use the name "anim", so the
        // clip's name does not depend on its source.
        if (mesh->Skin.Animations.empty()) {
            const std::string animation = folder + ExtractNamePart(o.Animation);
            if (IsFilePresent(animation) && mesh->Format == MESH_SKINNED)
                mesh->LoadAnimation(animation, "anim");
        } else {
            mesh->Skin.Animations[0].Name = "anim";
        }
    }
    if (!texture.empty() && IsFilePresent(folder + ExtractBareName(texture) + ".TGA"))
        mesh->SetTexture(folder + ExtractBareName(texture) + ".TGA", 0, 0);
    const std::string modification = folder + ExtractBareName(o.TextureModification) + ".TGA";
    if (!o.TextureModification.empty() && IsFilePresent(modification))
        mesh->SetTexture(modification, 7, 0);
    // The placement is built from a reset matrix as scale, rotations, then move. These steps do
    // not commute, so another order would put the mesh elsewhere. Scale 50 gives a factor of 0.5,
    // and RotateG 90 gives about 1.571 radians.
    mesh->ResetMatrix();
    if (o.Scale > 0)
        mesh->Scale(static_cast<float>(o.Scale) / 100.0f);
    if (o.RotateG != 0)
        mesh->Rotate(0, static_cast<float>(o.RotateG * DegreesToRadians));
    if (o.RotateV != 0)
        mesh->Rotate(1, static_cast<float>(o.RotateV * DegreesToRadians));
    // The mesh is placed 0.1 above the Y of the file, while o.Y keeps the value as read.
    mesh->TranslateXYZ(o.X, o.Y + 0.1f, o.Z);
}

// A file that fails to load leaves its entry with a name but no objects, so the later entries keep
// their positions.
void LoadEffectFile(const std::string& path, TEffectDefinition& effect) {
    TIniFile ini;
    if (!ini.Load(path))
        return;
    // Reading starts at section 1; keys in section 0 have no effect.
    for (int32_t s = 1; s < ini.SectionCount(); ++s) {
        if (!ini.SelectSectionIndex(s))
            continue;
        TEffectObject o;
        ReadSection(ini, o);
        const bool visible = ini.ReadBool("Visible", -1, false);
        const std::string meshFile = ini.ReadString("Name");
        const std::string meshName = ini.ReadString("MeshName");
        const std::string texture = ini.ReadString("Texture");
        // A visible section becomes an object in one of two ways. ShowTo 500 with HideTo 1500 is
        // enough under any alpha mode. With HideTo 0 it needs an animation and a blend or
        // linear-add mode, where an inherited mode counts as well.
        const bool object =
            visible &&
            ((o.TransparencyShowTo > 0 && o.TransparencyHideTo > 0) ||
             (!o.Animation.empty() && (o.Alpha == EFFECT_ALPHA_BLEND || o.Alpha == EFFECT_ALPHA_LINEAR_ADD)));
        if (object) {
            // k counts accepted objects, not sections: if section 1 is rejected, the mesh of
            // section 2 is still named MESH[0]. It must be taken before the push_back to match the
            // object's index.
            const auto k = static_cast<int32_t>(effect.Objects.size());
            LoadObjectMesh(effect.Name, k, meshFile, meshName, texture, o);
            effect.Objects.push_back(std::move(o));
            continue;
        }
        // Only sections that did not become objects get here. The tag is searched as a substring,
        // and with several target sections the later timings replace the earlier ones.
        if (LowerCaseText(ini.ReadString("Tags")).find("target") == std::string::npos)
            continue;
        effect.TextureShowFrom = o.TextureShowFrom;
        effect.TextureHideFrom = o.TextureHideFrom;
        effect.TextureShowTo = o.TextureShowTo;
        effect.TextureHideTo = o.TextureHideTo;
        effect.BorderHardPercent = o.BorderHardPercent;
        effect.GlowBorder = o.GlowBorder;
        effect.GlowBorderStrength = o.GlowBorderStrength;
        const std::string file = EffectsFolder() + ExtractBareName(o.TextureModification) + ".TGA";
        if (!o.TextureModification.empty() && IsFilePresent(file) && MainRender)
            effect.TargetTexture = MainRender->Texture_Load(file);
    }
}

int32_t LibraryCount() {
    return static_cast<int32_t>(EffectLibrary.size());
}

std::string LibraryName(int32_t index) {
    return index >= 0 && index < LibraryCount() ? EffectLibrary[static_cast<size_t>(index)].Name
                                                : std::string();
}

void LibrarySetSound(int32_t index, int32_t sound) {
    if (index >= 0 && index < LibraryCount())
        EffectLibrary[static_cast<size_t>(index)].SoundEntry = sound;
}

} // namespace

void ResetBattleEffects() {
    EffectLibrary.clear();
    CarriedAlpha = EFFECT_ALPHA_NONE;
}

void LoadBattleEffects() {
    ResetBattleEffects();
    // Sizing the list once ties entry i to file name i and keeps the reference below valid during
    // the loop.
    EffectLibrary.resize(EffectFileNames.size());
    for (size_t i = 0; i < EffectFileNames.size(); ++i) {
        TEffectDefinition& effect = EffectLibrary[i];
        effect.Name = LowerCaseText(EffectFileNames[i]);
        LoadEffectFile(EffectsFolder() + EffectFileNames[i] + ".kvs", effect);
    }
    // Spells are numbered from 1. A spell whose effect name is empty or not found keeps the
    // EffectIndex it had.
    for (int32_t s = 1; s <= SpellCount && s <= SpellMax; ++s) {
        TSpell& spell = Spells[s];
        if (spell.VideoEffect.empty())
            continue;
        const int32_t index = FindBattleEffect(spell.VideoEffect);
        if (index >= 0)
            spell.EffectIndex = index;
    }
}

int32_t FindBattleEffect(std::string_view name) {
    const std::string lower = LowerCaseText(name);
    // Searching from the end makes the last duplicate win. The test before the decrement stops the
    // unsigned index at 0 and skips an empty library. Stored names are already lower case, so only
    // the argument is converted.
    for (size_t i = EffectLibrary.size(); i-- > 0;)
        if (EffectLibrary[i].Name == lower)
            return static_cast<int32_t>(i);
    return -1;
}

// The installed functions look at EffectLibrary when called, so they may be installed before
// loading and then report a count of 0.
void InstallEffectLibraryServices() {
    ShellServices.EffectCount = LibraryCount;
    ShellServices.EffectName = LibraryName;
    ShellServices.SetEffectSound = LibrarySetSound;
}
