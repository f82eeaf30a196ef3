// The arena scene's passes, default settings, lighting constants, viewport, projection and frame flags,
// on the recording device.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_scene.h"
#include "platform/d3d9/d3d9_constants.h"
#include "render/shaders.h"
#include "render/textures.h"
#include "tests/game/arena/arena_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using namespace d3d9;

namespace {

using ArenaSceneTest = ArenaFixture;

// The order is part of the contract: PassEnabled runs parallel to the passes, and SourcePass names
// a pass by its index. A pass inserted in the middle shifts both.
TEST_F(ArenaSceneTest, PassesComeInOrderWithTheirTargetsDepthsAndMasks) {
    struct Row {
        const char* Name;
        D3DFORMAT Format; // of the pass's own target, D3DFMT_UNKNOWN without one
        D3DFORMAT Depth;  // the depth surface of that target
        int32_t Size;     // edge of a square target, 0 for the screen or none
        uint32_t Exclude;
        bool Enabled;
    };
    // Excludes every bit but 1, 16 and 256, so CP_DIRECT lets in a mesh whose mask has no other
    // bits.
    const uint32_t directMask = ~uint32_t{1 | 16 | 256};
    const Row rows[] = {
        {"1DEPTH", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 2048, 83, true},
        {"DEPTHCLEAR1", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 2048, 0, false},
        {"2DEPTH", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 2048, 83, true},
        {"DEPTHCLEAR2", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 2048, 0, false},
        {"3DEPTH", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 2048, 83, true},
        {"DEPTHCLEAR3", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, 2048, 0, false},
        {"CP_INDEX", D3DFMT_R5G6B5, D3DFMT_D16, 512, 88, false},
        {"CP_DIRECT", D3DFMT_R5G6B5, D3DFMT_D16, 512, directMask, false},
        // The interface tests no depth: no depth buffer.
        {"GUI", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, 0, 0, true},
        {"MAIN", D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, 0, 16, true},
        {"PIPE", D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, 0, 0, false},
    };
    // Stops the test on a wrong count, since the loop below uses the same index for the rows and
    // for the scene's passes.
    ASSERT_EQ(Scene().PassCount(), 11);
    for (int32_t i = 0; i < 11; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.Name);
        T3D_RenderPass& pass = *Scene().Pass(i);
        EXPECT_EQ(pass.Name, row.Name);
        EXPECT_EQ(pass.ExcludeMask, row.Exclude);
        EXPECT_EQ(Scene().PassEnabled[static_cast<size_t>(i)] != 0, row.Enabled);
        const T3D_Texture* target = Render->Textures.Get(pass.Target);
        // MAIN and PIPE have no target of their own, so there is no format, depth or size to
        // compare. GUI has one, but its Size of 0 leaves the edges unchecked.
        if (row.Format == D3DFMT_UNKNOWN) {
            EXPECT_EQ(target, nullptr);
            continue;
        }
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->Format, row.Format);
        EXPECT_EQ(target->DepthFormat, row.Depth);
        if (row.Size > 0) {
            EXPECT_EQ(target->Width, row.Size);
            EXPECT_EQ(target->Height, row.Size);
        }
    }
    // The clear passes draw into their cascade's shadow map; the picking targets are remembered.
    EXPECT_EQ(Pass("DEPTHCLEAR2").Target, Pass("2DEPTH").Target);
    EXPECT_EQ(ArenaIndexTarget, Pass("CP_INDEX").Target);
    EXPECT_EQ(ArenaDirectTarget, Pass("CP_DIRECT").Target);
    // Index 10 is PIPE, the last row of the table above.
    for (const char* name : {"CP_INDEX", "CP_DIRECT", "MAIN"})
        EXPECT_EQ(Pass(name).SourcePass, 10) << name;
    for (int32_t target : ArenaPickTargets) {
        const T3D_Texture* texture = Render->Textures.Get(target);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Format, D3DFMT_R5G6B5);
        EXPECT_EQ(texture->DepthFormat, D3DFMT_D24S8);
        EXPECT_EQ(texture->Width, 512);
        // Made at the battle's first copy of the picking targets, not behind the loading screen.
        EXPECT_EQ(texture->OffscreenSurface, nullptr);
        Render->Texture_CopyTarget(ArenaIndexTarget, target);
        EXPECT_NE(texture->OffscreenSurface, nullptr);
    }
}

// Runs of white space count as one separator, and an empty line gives an empty list. The caller
// below takes words 2 and 4 of a "Clear" line, which are its flags and depth, so such a line must
// have at least five words.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Each shadow map is its target's 32-bit float depth alone, cleared to the far depth and given no
// full-target quad: no colour is cleared or written.
TEST_F(ArenaSceneTest, ShadowMapsAreClearedToTheFarDepthWithoutAQuad) {
    // Drops what the set-up logged, so that the lines read below come from this one Render call.
    Session->TakeLog();
    Scene().Render(false);
    std::vector<std::string> shadowTargets;
    for (const char* name : {"1DEPTH", "2DEPTH", "3DEPTH"})
        shadowTargets.push_back(
            d3d9::RecordingSession::NameOf(Render->Textures.Get(Pass(name).Target)->Surface));
    // The log is read as a small state machine: the last target set in slot 0 is remembered, and
    // the clears and draws that follow are filed under its name until another target is set.
    std::string target;
    std::map<std::string, std::vector<std::string>> calls; // per shadow target: its clears and draws
    for (const std::string& line : Session->TakeLog()) {
        // The prefix is 18 characters long, so the surface name starts at position 18 and runs to
        // the next space. Without such a space the length is past the end and substr takes the
        // rest of the line.
        if (line.rfind("SetRenderTarget 0 ", 0) == 0)
            target = line.substr(18, line.find(' ', 18) - 18);
        else if (line.rfind("Draw", 0) == 0)
            calls[target].push_back("Draw");
        else if (line.rfind("Clear ", 0) == 0) // "Clear count flags colour depth stencil"
            calls[target].push_back("Clear flags " + SplitWords(line)[2] + " depth " + SplitWords(line)[4]);
    }
    // Flag 2 is the depth buffer alone; colour would add 1 and stencil 4. The whole list is
    // compared, so a second clear or a single draw fails, and a surface that was never a target
    // fails with an empty list.
    for (const std::string& surface : shadowTargets) {
        SCOPED_TRACE(surface);
        EXPECT_EQ(calls[surface], std::vector<std::string>{"Clear flags 2 depth 1.000000"});
    }
    for (const char* name : {"1DEPTH", "2DEPTH", "3DEPTH"}) {
        const T3D_Texture& shadow = *Render->Textures.Get(Pass(name).Target);
        D3DSURFACE_DESC colour{}, depth{};
        ASSERT_EQ(shadow.Surface->GetDesc(&colour), D3D_OK);
        ASSERT_EQ(shadow.DepthSurface->GetDesc(&depth), D3D_OK);
        // Direct3D 9 wants a colour target bound even when just depth is drawn. The NULL format
        // fills that place without storing colour, so its pixels cannot be read back.
        EXPECT_EQ(colour.Format, D3DFMT_NULL) << name;
        EXPECT_EQ(depth.Format, D3DFMT_D32F_LOCKABLE) << name;
        // The shadow map that the main pass samples is that depth.
        D3DSURFACE_DESC sampled{};
        ASSERT_EQ(shadow.Texture->GetLevelDesc(0, &sampled), D3D_OK);
        EXPECT_EQ(sampled.Usage, DWORD{D3DUSAGE_DEPTHSTENCIL}) << name;
    }
}

TEST_F(ArenaSceneTest, PassesNameTheirConstantRegisters) {
    struct Row {
        const char* Pass;
        uint8_t Kind;
        int32_t Register;
        int32_t Count;
        const char* Name; // empty: the register is not named
    };
    // Count is in registers of four floats: 4 for a matrix, 3 for a joint. Joint n starts at 32 +
    // 3n, so Joint1 is at 35 and Joint69 at 32 + 207 = 239. Names belong to a pass: register 16 is
    // Camera in 3DEPTH but Shadow1 in MAIN. The registers must agree with those the shaders read.
    const Row rows[] = {
        {"1DEPTH", CONSTANT_VERTEX, 0, 4, "Proj"},
        {"1DEPTH", CONSTANT_VERTEX, 4, 4, "WORLD"},
        {"3DEPTH", CONSTANT_VERTEX, 16, 4, "Camera"},
        {"2DEPTH", CONSTANT_VERTEX, 28, 1, "LightP"},
        {"1DEPTH", CONSTANT_VERTEX, 32, 3, "Joint0"},
        {"1DEPTH", CONSTANT_VERTEX, 239, 3, "Joint69"},
        {"CP_INDEX", CONSTANT_VERTEX, 0, 4, "Proj"},
        {"CP_INDEX", CONSTANT_PIXEL, 1, 1, "_CpIndex"},
        {"CP_INDEX", CONSTANT_VERTEX, 35, 3, "Joint1"},
        {"CP_DIRECT", CONSTANT_VERTEX, 35, 0, ""},
        {"CP_DIRECT", CONSTANT_PIXEL, 1, 1, "_CpIndex"},
        {"MAIN", CONSTANT_VERTEX, 8, 1, "_vView"},
        {"MAIN", CONSTANT_VERTEX, 9, 1, "_LightL"},
        {"MAIN", CONSTANT_VERTEX, 10, 1, "LightO"},
        {"MAIN", CONSTANT_VERTEX, 11, 4, "Inv_Camera"},
        {"MAIN", CONSTANT_VERTEX, 15, 1, "v_Sky"},
        {"MAIN", CONSTANT_VERTEX, 16, 4, "Shadow1"},
        {"MAIN", CONSTANT_VERTEX, 24, 4, "Shadow3"},
        {"MAIN", CONSTANT_PIXEL, 0, 1, "k_AGSO"},
        {"MAIN", CONSTANT_PIXEL, 11, 1, "d_Cascades"},
        {"MAIN", CONSTANT_PIXEL, 14, 1, "Cascad3_XYdZ"},
        {"MAIN", CONSTANT_PIXEL, 15, 4, "Proj_pixel"},
        {"MAIN", CONSTANT_PIXEL, 21, 1, "clr_str"},
        {"MAIN", CONSTANT_PIXEL, 24, 1, "k_TextureFX"},
        {"MAIN", CONSTANT_PIXEL, 26, 1, "Exposure"},
        {"PIPE", CONSTANT_VERTEX, 4, 4, "WORLD"},
        {"PIPE", CONSTANT_VERTEX, 8, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Pass) + " " + std::to_string(row.Register));
        const T3D_ConstantTemplate::Entry* entry = Pass(row.Pass).Template->At(row.Kind, row.Register);
        // An unnamed register still has an entry, with an empty name and a count of 0, so the rows
        // without a name are checked like the others.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Name, row.Name);
        EXPECT_EQ(entry->Count, row.Count);
    }
}

TEST_F(ArenaSceneTest, DepthPassesLetShadowCastersInOnlyWithShadows) {
    // The masks differ by bit 2: 83 is 64 + 16 + 2 + 1 and 81 is 64 + 16 + 1. Running on first and
    // then off shows that ApplyArenaLighting puts the bit back as well as taking it out.
    for (bool useShadow : {true, false}) {
        SceneInfo.UseShadow = useShadow ? 1 : 0;
        ApplyArenaLighting();
        for (const char* name : {"1DEPTH", "2DEPTH", "3DEPTH"})
            EXPECT_EQ(Pass(name).ExcludeMask, useShadow ? 81u : 83u) << name;
    }
}

TEST_F(ArenaSceneTest, ResetWritesTheDefaultSettings) {
    // Nothing is reset here: the set-up has already called ResetArenaSettings, and the values are
    // read as the rest of the start-up leaves them.
    const TSceneInfo& s = SceneInfo;
    EXPECT_EQ(s.HexFieldObject, -1);
    EXPECT_EQ(s.Gamma, 100);
    EXPECT_EQ(s.Ambient, 10);
    EXPECT_EQ(s.SkyLight, 100);
    EXPECT_EQ(s.LightRotate, 45);
    EXPECT_FLOAT_EQ(s.NearPlane, 0.1f);
    EXPECT_FLOAT_EQ(s.FarPlane, 130.0f);
    EXPECT_FLOAT_EQ(s.FogStart, 15.0f);
    EXPECT_EQ(s.FogColor, 0xFFE599);
    EXPECT_EQ(s.LightColor, 0xFFD49C);
    // Light colour $FFD49C: red $9C, green $D4, blue $FF, divided by the blue.
    EXPECT_FLOAT_EQ(s.LightVector.x, 0x9C / 255.0f);
    EXPECT_FLOAT_EQ(s.LightVector.z, 1.0f);
    EXPECT_EQ(ArenaTextureExt, ".DDS");
    // The look-at from (0, 0, -5) to the origin moves points 5 units along the view axis.
    const TVector3 origin = Vec3Transform(Vec3Make(0, 0, 0), s.ViewMatrix);
    EXPECT_FLOAT_EQ(origin.z, 5.0f);
    // The texel matrix maps clip (-1, 1) to the texel centre of (0, 0) and (1, -1) past the far corner.
    const TVector3 corner = Vec3Transform(Vec3Make(-1, 1, 0), s.TexelMatrix);
    EXPECT_FLOAT_EQ(corner.x, 0.5f / 1024.0f);
    EXPECT_FLOAT_EQ(corner.y, 0.5f / 1024.0f);
}

TEST_F(ArenaSceneTest, WithoutFogTheFogConstantsAreNeutralWhateverTheKeysSay) {
    SceneInfo.Fog = 0;
    // Distance and colour get values that would show up in the constants if they were used. The
    // fourth component of color_Fog is 0 here, while the next test expects 1 there with fog on.
    SceneInfo.FogDistance = 40;
    SceneInfo.FogColor = 0x123456;
    ApplyArenaLighting();
    EXPECT_EQ(SceneVector("k_FogInfo"), (std::vector<float>{1, 50, 100, 0}));
    EXPECT_EQ(SceneVector("color_Fog"), (std::vector<float>{1, 1, 1, 0}));
}

TEST_F(ArenaSceneTest, FogFactorFollowsTheFogDistance) {
    struct Row {
        float Distance;
        float Factor;
    };
    // Distance 25 expects 0.01 to the power 1/100, about 0.955. Zero and negative distances share
    // one answer, a factor of 0, which keeps infinities and NaN out of the shader constant.
    const Row rows[] = {
        {25.0f, static_cast<float>(std::pow(0.01, 1.0 / 100.0))},
        {0.0f, 0.0f}, // no fall-off distance: no factor rather than an infinite exponent
        {-5.0f, 0.0f},
    };
    SceneInfo.Fog = 1;
    SceneInfo.FogColor = 0x0080FF; // red $FF, green $80: not normalised
    for (const Row& row : rows) {
        SceneInfo.FogDistance = row.Distance;
        ApplyArenaLighting();
        EXPECT_FLOAT_EQ(SceneInfo.FogFactor, row.Factor) << row.Distance;
        // The vector holds the factor, the fog start and the distance. The 15 is the default start
        // from the reset, which this test does not change.
        const std::vector<float> info = SceneVector("k_FogInfo");
        ASSERT_EQ(info.size(), 4u);
        EXPECT_FLOAT_EQ(info[0], row.Factor);
        EXPECT_FLOAT_EQ(info[1], 15.0f);
        EXPECT_FLOAT_EQ(info[2], row.Distance);
    }
    // Read after the loop, so it belongs to the distance of -5: the colour is still passed on when
    // the factor is 0. The low byte $FF gives red 1, and $80 gives green 128/255.
    EXPECT_EQ(SceneVector("color_Fog"), (std::vector<float>{1.0f, 128 / 255.0f, 0.0f, 1.0f}));
}

TEST_F(ArenaSceneTest, LightingFillsTheSceneConstants) {
    SceneInfo.SunPower = 30;
    SceneInfo.LightColor = 0x408000; // green $80, blue $40
    SceneInfo.ShadowColor = 0;       // black stays black
    SceneInfo.Colorize_Color = 0x00FF00;
    SceneInfo.Colorize_Strength = 40;
    SceneInfo.ColorizeFog_Color = 0xFFFFFF;
    SceneInfo.ColorizeFog_Strength = 5;
    SceneInfo.Ambient = 20;
    SceneInfo.Gamma = 50;
    SceneInfo.SkyLight = 70;
    SceneInfo.Occlusion = 90;
    ApplyArenaLighting();
    // Values are scaled on the way to the shaders: sun power 30 becomes 1.5, a twentieth, and the
    // strengths 40 and 5 become 0.4 and 0.05 in the fourth component, as percentages.
    EXPECT_EQ(SceneVector("k_SunPower"), (std::vector<float>{1.5f, 0, 0, 0}));
    // The light colour is divided by its largest component: red 0, green $80 and blue $40 over $80
    // give 0, 1 and 0.5.
    EXPECT_EQ(SceneVector("color_Light"), (std::vector<float>{0.0f, 1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(SceneVector("color_Shadow"), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(SceneVector("clr_All_str"), (std::vector<float>{0, 1, 0, 0.4f}));
    EXPECT_EQ(SceneVector("clr_Fog_str"), (std::vector<float>{1, 1, 1, 0.05f}));
    // Ambient 20, gamma 50, sky light 70 and occlusion 90, each over 100, in that order.
    EXPECT_EQ(SceneVector("ks_AGSO"), (std::vector<float>{0.2f, 0.5f, 0.7f, 0.9f}));
    // Exposure is looked up among the constants of the MAIN pass itself, whereas the values above
    // are found in the scene's set.
    EXPECT_EQ(Vector4(Pass("MAIN").Constants.Find("Exposure")), (std::vector<float>{2.0f, 0, 0, 0}));
    // Dividing black by its largest component would be 0/0. The NaN from that would spread through
    // whatever a shader computes with it.
    for (float v : SceneVector("color_Shadow"))
        EXPECT_FALSE(std::isnan(v));
}

TEST_F(ArenaSceneTest, BackgroundColourIsClearedWithRedAndBlueExchanged) {
    struct Row {
        int32_t Color;
        uint32_t Clear;
    };
    // Settings keep red in the low byte, while a Direct3D clear colour has red in the third byte,
    // so the outer bytes change places: 255 becomes 0xFF0000 and 0x123456 becomes 0x563412.
    for (const Row& row : {Row{255, 0xFF0000u}, Row{0x123456, 0x563412u}, Row{0, 0u}}) {
        SceneInfo.BkgColor = row.Color;
        ApplyArenaLighting();
        EXPECT_EQ(Pass("MAIN").ClearColor, row.Clear) << row.Color;
        // 3 is the colour target plus the depth buffer; stencil, which would be 4, is not cleared.
        EXPECT_EQ(Pass("MAIN").ClearFlags, 3u);
    }
}

TEST_F(ArenaSceneTest, ViewportIsCentredAndScaledToThePickingTargets) {
    struct Row {
        int32_t Width, Height;
        std::array<int32_t, 4> Rect;
        std::array<int32_t, 4> Pick;
    };
    // The target is 800 x 600. A width of 400 leaves (800 - 400) / 2 = 200 on the left and ends at
    // 600; scaled by 512/800, that is 128 to 384. A width of 798 gives 1 to 799, and 0.64 to
    // 511.36 on the picking target, cut down to 0 and 511. The height of 599 has a margin of one
    // half, which becomes 0.
    const Row rows[] = {
        {800, 600, {0, 0, 800, 600}, {0, 0, 512, 512}},
        {400, 300, {200, 150, 600, 450}, {128, 128, 384, 384}},
        {798, 599, {1, 0, 799, 599}, {0, 0, 511, 511}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Width);
        SetArenaViewport(row.Width, row.Height);
        for (const char* name : {"MAIN", "PIPE"}) {
            EXPECT_EQ(Pass(name).TargetRect, row.Rect) << name;
            EXPECT_EQ(Pass(name).ProjectionName, "Proj");
        }
        for (const char* name : {"CP_INDEX", "CP_DIRECT"})
            EXPECT_EQ(Pass(name).TargetRect, row.Pick) << name;
        // The source rectangle has the size of the viewport, and the destination is the centred
        // rectangle that MAIN and PIPE draw into.
        EXPECT_EQ(Scene().SourceRect.right, row.Width);
        EXPECT_EQ(Scene().SourceRect.bottom, row.Height);
        EXPECT_EQ(Scene().DestRect.left, row.Rect[0]);
        EXPECT_EQ(Scene().DestRect.bottom, row.Rect[3]);
    }
}

// The battle window asks for the arena scene the start-up already made: both, and the figures found by
// the scene's name, must meet in that one scene with the start-up's viewport.
TEST_F(ArenaSceneTest, ASecondCreationKeepsTheStartUpsScene) {
    T3D_Scene* first = ArenaScene();
    ASSERT_NE(first, nullptr);
    // A copy of the start-up's rectangle, so a change made by the second CreateArenaScene would
    // show in the last comparison.
    const auto rect = Pass("MAIN").TargetRect;
    const int32_t scenes = Render->SceneCount();
    CreateArenaScene();
    EXPECT_EQ(ArenaScene(), first);
    EXPECT_EQ(Render->Scene_Find("ARENA"), first);
    EXPECT_EQ(Render->SceneCount(), scenes);
    EXPECT_EQ(Pass("MAIN").TargetRect, rect);
}

TEST_F(ArenaSceneTest, ProjectionShiftMovesThePictureSideways) {
    // Without a shift the matrix must equal a plain perspective one: an angle of 45 degrees in
    // radians, height over width as the aspect, and the default near and far planes of 0.1 and
    // 130.
    SetArenaProjection(0, 0);
    TMatrix4 plain;
    MatPerspective(plain, 0.7853982f, 600.0f / 800.0f, 0.1f, 130.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(SceneInfo.ProjectionMatrix.m[r][c], plain.m[r][c]);

    SetArenaProjection(65, 0);
    // A point on the view axis lands 65 / H to the right in device units (65 x W / 2H pixels).
    const TVector4 clip = Vec4Transform(Vec4Make(0, 0, 10, 1), SceneInfo.ProjectionMatrix);
    // 65 / 600 is about 0.108 in device units. Half the width is 400 pixels, so the picture moves
    // by about 43 pixels.
    EXPECT_NEAR(clip.x / clip.w, 65.0f / 600.0f, 1e-6f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-6f);
    const TVector4 plainClip = Vec4Transform(Vec4Make(0, 0, 10, 1), plain);
    // The shift may touch x alone. If depth after the division changed too, shifted and unshifted
    // pictures would no longer agree in the depth test.
    EXPECT_FLOAT_EQ(clip.z / clip.w, plainClip.z / plainClip.w);
}

// The folder of a shader as the shader table keeps it: lower case, with backslashes.
std::string TableFolder(std::string folder) {
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return LowerCaseText(folder);
}

// An entry whose handle finds no shader is left out, so a shader that failed to load makes the
// list shorter and the comparison with two folders fails.
std::vector<std::string> GuiShaderFolders(T3D_Render& render, const T3D_RenderPass& gui) {
    std::vector<std::string> folders;
    for (const T3D_PassShaderEntry& entry : gui.Shaders)
        if (const T3D_Shader* shader = render.Shaders.Get(entry.Shader))
            folders.push_back(shader->Folder);
    return folders;
}

TEST_F(ArenaSceneTest, TheGuiPassTakesItsShadersFromTheLandscapeShaderFolder) {
    const std::string folder = TableFolder(LandscapeShadersPath);
    // Two entries are expected because the pass has a vertex and a pixel shader, and both must
    // come from the same folder.
    EXPECT_EQ(GuiShaderFolders(*Render, Pass("GUI")), (std::vector<std::string>{folder, folder}));
}

// With map shadows off the start-up points the landscape shader folder at its "WithoutShadows\"
// subfolder before the arena scene is made: the GUI pass takes its two shaders from there, the subfolder
// named once.
class ArenaSceneShadowsOffTest : public ArenaFixture {
protected:
    void SetUp() override {
        // Calls the base of ArenaFixture directly. ArenaFixture's own SetUp would run StartArena
        // with the ordinary shader folder, before the flag and the path below are in place.
        MainRenderFixture::SetUp();
        ResetArenaModule();
        ResetRenderSettings();
        // Has to follow ResetRenderSettings, which would put the flag back to its default.
        DisableShadowOnMap = true;
        GamePath = Dir.Folder();
        ArenasPath = GamePath + "Arenas\\";
        ArenaShadersPath = ArenasPath + "Shaders\\";
        LandscapeShadersPath = GamePath + "Landscape\\Shaders\\WithoutShadows\\";
        for (const std::string& name : ArenaShaderNames())
            Dir.Write("Arenas/Shaders/" + name, "// shader\n");
        // The two screen shaders are written to the subfolder alone, so a pass that looked in the
        // plain folder would not find them there.
        Dir.Write("Landscape/Shaders/WithoutShadows/Screen_VS.bin", "// shader\n");
        Dir.Write("Landscape/Shaders/WithoutShadows/Screen_PS.bin", "// shader\n");
        Dir.Write("Interface/Common/Empty.tga", WriteSolidTga(4, 4, 0));
        StartArena();
    }
    void TearDown() override {
        ArenaFixture::TearDown();
        // The settings are global and outlive the fixture, so they are put back for the tests that
        // run later in the same process.
        ResetRenderSettings();
    }
};

TEST_F(ArenaSceneShadowsOffTest, TheGuiPassTakesTheWithoutShadowsFolderOnce) {
    // The path set up already ends in the subfolder. Code that appended it again because of the
    // flag would look in a folder that does not exist.
    const std::string folder = TableFolder(GamePath + "Landscape\\Shaders\\WithoutShadows\\");
    EXPECT_EQ(GuiShaderFolders(*Render, Pass("GUI")), (std::vector<std::string>{folder, folder}));
}

TEST_F(ArenaSceneTest, FrameFlagsAreHandledOnceAndCleared) {
    // The start-up leaves all three requests raised. The test relies on that and does not set them
    // itself.
    ASSERT_TRUE(RefreshPasses && PreparePipe && RenderPipe);
    // Clears what the start-up marked, so a Dirty of 1 further down can come from
    // HandleArenaFrameFlags alone.
    for (int32_t i = 0; i < Scene().PassCount(); ++i)
        Scene().Pass(i)->Dirty = 0;
    HandleArenaFrameFlags();
    EXPECT_FALSE(RefreshPasses || PreparePipe || RenderPipe);
    for (const char* name : {"CP_INDEX", "CP_DIRECT", "1DEPTH", "2DEPTH", "3DEPTH", "MAIN"})
        EXPECT_EQ(Pass(name).Dirty, 1) << name;
    // GUI is not among the passes refreshed, so its mark stays at the 0 set above.
    EXPECT_EQ(Pass("GUI").Dirty, 0);
    EXPECT_EQ(Pass("PIPE").Dirty, 0); // prepared again after it was invalidated
}

TEST_F(ArenaSceneTest, ColourVectorsKeepRedInTheLowByte) {
    struct Row {
        int32_t Color;
        TVector4 Plain;
        TVector4 Normalized;
    };
    // $33 in the high byte is blue 51/255 = 0.2, and divided by itself it becomes 1. Grey $808080
    // turns white in the same way. Black has nothing to divide by and stays 0, with w still 1.
    const Row rows[] = {
        {0x0000FF, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {0x330000, {0, 0, 0.2f, 1}, {0, 0, 1, 1}},
        {0, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {0x808080, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}, {1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Color);
        const TVector4 plain = ArenaColorVector(row.Color);
        const TVector4 normalized = ArenaNormalizedColor(row.Color);
        EXPECT_FLOAT_EQ(plain.x, row.Plain.x);
        EXPECT_FLOAT_EQ(plain.z, row.Plain.z);
        EXPECT_FLOAT_EQ(normalized.x, row.Normalized.x);
        EXPECT_FLOAT_EQ(normalized.y, row.Normalized.y);
        EXPECT_FLOAT_EQ(normalized.z, row.Normalized.z);
        EXPECT_FLOAT_EQ(normalized.w, 1.0f);
    }
}

} // namespace
