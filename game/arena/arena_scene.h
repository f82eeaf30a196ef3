// The ARENA scene: the one 3D scene in which battles, the camp and the story-event pages are drawn. This
// folder owns the current scene record (TSceneInfo with its objects), the scene's render passes with
// their targets, masks and constant layout, the default settings, the lighting, exposure, viewport and
// projection, the orbit camera with its three shadow cascades (arena_camera.cpp), the scene description
// files (scene_file.cpp) and the meshes and materials of the scene objects (scene_objects.cpp).
//
// It builds on the renderer (MainRender and its scene "ARENA"), the engine's math, colour and shadow
// helpers and the arena sizes of engine/render_settings.h. Everything runs on the main thread, except that
// a loader thread may load a scene while the renderer queues the device work.
#pragma once

#include "engine/math_matrix.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class T3D_Scene;

// Kinds of a scene object.
enum TSceneObjectKind : uint8_t {
    OBJECT_NONE = 0,
    OBJECT_BILLBOARD = 1,
    OBJECT_TEXTURED = 2,
    OBJECT_NORMALMAPPED = 3,
    OBJECT_GRASS = 4,
    OBJECT_TREECOMA = 5,
    OBJECT_WATER = 6,
    OBJECT_SKINNED = 7,
    OBJECT_EMITTER = 8,
};

// Bits of the mesh flags of scene meshes in ARENA; a pass draws a scene mesh only when its flags share no
// bit with the pass's exclusion mask.
constexpr uint32_t ARENA_FLAG_NO_SHADOW = 1;
constexpr uint32_t ARENA_FLAG_CASTS_SHADOW = 2;
constexpr uint32_t ARENA_FLAG_SCENE_OBJECT = 8;
constexpr uint32_t ARENA_FLAG_TRANSPARENT = 32;
constexpr uint32_t ARENA_FLAG_HEX_GRID = 64;
constexpr uint32_t ARENA_FLAG_IGNORES_DEPTH = 128;

// Codes of an object's "Alpha", "Sides" and "SpecularType" keys.
enum : int32_t { ALPHA_NONE = 0, ALPHA_TEST = 1, ALPHA_BLEND = 2, ALPHA_LINEAR_ADD = 3 };
enum : int32_t { SIDES_CONVEX = 0, SIDES_TWO_SIDED = 1, SIDES_CONCAVE = 2 };
enum : int32_t { SPECULAR_NONE = 0, SPECULAR_PHONG = 1, SPECULAR_COOK_TORRANCE = 2 };

// One "AnimationAddObj" + k entry: the requested name, the name attached now and the UID.
struct TObjectAttachment {
    std::string Name;
    std::string AttachedName;
    int32_t UID = 0;
};

// An animation file registered on an object's mesh.
struct TObjectAnimationFile {
    std::string File;
    std::string Name;
};

constexpr int32_t ObjectAttachmentCount = 6;
constexpr int32_t EmitterRealCount = 25;
constexpr int32_t EmitterBoolCount = 4;
constexpr int32_t EmitterWindCount = 8;

struct TObjectInfo {
    uint8_t Kind = OBJECT_NONE;
    int32_t UID = 0;
    std::string Name;
    std::string AttachName; // the name other objects' attachments find this object by: its MeshName
    std::string MeshName;
    std::string Path;
    std::string TextureFile;
    std::string Tags;
    std::array<TObjectAttachment, ObjectAttachmentCount> Attachments{};
    std::vector<TObjectAnimationFile> AnimationFiles;
    std::string Animation;
    int32_t Specular_SRE = 0;
    int32_t Scale = 0;
    uint8_t OffsetIgnoration = 0;
    uint8_t WaterMirrored = 0;
    int32_t TransparencyShowFrom = 0;
    int32_t TransparencyShowTo = 0;
    int32_t TransparencyHideFrom = 0;
    int32_t TransparencyHideTo = 0;
    std::string TextureModification;
    int32_t TextureShowFrom = 0;
    int32_t TextureHideFrom = 0;
    int32_t TextureShowTo = 0;
    int32_t TextureHideTo = 0;
    int32_t BorderHardPercent = 0;
    uint8_t GlowBorder = 0;
    int32_t GlowBorderStrength = 0;
    uint8_t LightSource = 0;
    int32_t LightSourcePercent = 0;
    int32_t LightSourceColor = 0;
    uint8_t LightDropShadow = 0;
    int32_t LightSourceStrength = 0;
    int32_t TextureAnimationGridCol = 0;
    int32_t TextureAnimationGridRow = 0;
    int32_t TextureAnimationFrequency = 0;
    int32_t MeshIndex = -1;
    int32_t SceneMeshIndex = -1;
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    TVector3 Orientation{0.0f, 1.0f, 0.0f};
    int32_t Ambient = 0;
    int32_t Occlusion = 0;
    int32_t Gamma = 0;
    int32_t Specular = 0;
    int32_t Normal = 0;
    int32_t RotateG = 0;
    int32_t RotateV = 0;
    int32_t Alpha = ALPHA_NONE;
    int32_t Sides = SIDES_CONVEX;
    int32_t SpecularType = SPECULAR_NONE;
    uint8_t Visible = 0;
    uint8_t UseNormal = 0;
    uint8_t UseSpecular = 0;
    uint8_t Shadow = 0;
    int32_t Colorization_Color = 0;
    TVector4 ColorVector{};
    int32_t Colorization_Strength = 0;
    // The emitter keys in file order: the 25 reals from "MinTime" to "WaveScatter", the four wave bools,
    // the eight reals from "Gravitation" to "WindAngle".
    std::array<float, EmitterRealCount> EmitterReals{};
    std::array<uint8_t, EmitterBoolCount> EmitterBools{};
    std::array<float, EmitterWindCount> EmitterWind{};
};

struct TShadowCascade {
    float Near = 0.0f;
    float Far = 0.0f;
    TMatrix4 SliceViewProjection{};
    TMatrix4 CropProjection{};
    TMatrix4 TextureMatrix{};
};

// The current scene.
struct TSceneInfo {
    std::string SceneFolder;
    std::vector<TObjectInfo> Objects;
    int32_t HexFieldObject = -1;
    uint8_t UseShadow = 0;
    uint8_t UseTestMode = 0;
    uint8_t UseAlfaTestATOC = 0;
    uint8_t FixCamera = 0;
    uint8_t Fog = 0;
    uint8_t DepthField = 0;
    int32_t Gamma = 0;
    int32_t Ambient = 0;
    int32_t SkyLight = 0;
    int32_t Occlusion = 0;
    int32_t DOFDistance = 0;
    int32_t DOFWidth = 0;
    int32_t ZoomInput = 0;
    float Angle_X = 0.0f;
    float Angle_Y = 0.0f;
    float Distance = 0.0f;
    TVector3 Target_pos{};
    TVector3 Eye{};
    float NearPlane = 0.0f;
    float FarPlane = 0.0f;
    TVector3 SkyVector{};
    TVector3 CameraPos{};
    TMatrix4 CameraMatrix{};
    TMatrix4 ViewMatrix{};
    TMatrix4 ProjectionMatrix{};
    TMatrix4 InvCameraMatrix{};
    TMatrix4 TexelMatrix{};
    int32_t ShadowBlur = 0;
    int32_t SunPower = 0;
    int32_t LightRotate = 0;
    int32_t LightHeight = 0;
    TVector3 SunPosition{};
    TVector3 LightOffset{};
    float LightNear = 0.0f;
    float LightFar = 0.0f;
    TMatrix4 LightView{};
    TMatrix4 LightProjection{};
    std::array<TShadowCascade, 3> Cascades{};
    float FogFactor = 0.0f;
    float FogStart = 0.0f;
    float FogDistance = 0.0f;
    float FogStrength = 0.0f;
    int32_t LightColor = 0;
    int32_t ShadowColor = 0;
    int32_t BkgColor = 0;
    int32_t FogColor = 0;
    int32_t Colorize_Color = 0;
    int32_t ColorizeFog_Color = 0;
    TVector4 FogVector{};
    TVector4 LightVector{};
    TVector4 ShadowVector{};
    TVector4 ColorizeVector{};
    TVector4 ColorizeFogVector{};
    int32_t Colorize_Strength = 0;
    int32_t ColorizeFog_Strength = 0;
};

extern TSceneInfo SceneInfo;
// The extension of the texture variants of scene objects: ".DDS".
extern std::string ArenaTextureExt;
// The frame flags: what the frame step of the screen that shows ARENA must redraw.
extern bool RefreshPasses;
extern bool PreparePipe;
extern bool RenderPipe;
// The target textures of the passes CP_INDEX and CP_DIRECT, and the two pick read-back targets.
extern int32_t ArenaIndexTarget;
extern int32_t ArenaDirectTarget;
extern std::array<int32_t, 2> ArenaPickTargets;

// The scene "ARENA" of MainRender; nullptr before CreateArenaScene (or without MainRender).
T3D_Scene* ArenaScene();

// Colour vectors of the scene files' colours (red in the low byte): (low, middle, high byte) / 255 with
// w = 1, and the same divided by its largest component. A black colour stays black.
TVector4 ArenaColorVector(int32_t color);
TVector4 ArenaNormalizedColor(int32_t color);
// The clear colour of a scene colour: its low and high bytes exchanged, alpha 255.
uint32_t ArenaClearColor(int32_t color);

void ResetArenaSettings();
// Makes the scene "ARENA" with its passes, or takes the one MainRender already has.
void CreateArenaScene();
void SetArenaSunLight();
void ApplyArenaLighting();
void SetArenaExposure(float value);
void SetArenaViewport(int32_t width, int32_t height);
void SetArenaProjection(int32_t dx, int32_t dy);
// The frame step's part of the frame flags: RenderPipe renders PIPE once, RefreshPasses invalidates the
// drawing passes, PreparePipe sorts the scene and prepares PIPE again; each flag is cleared.
void HandleArenaFrameFlags();

// The camera and the shadow cascades (arena_camera.cpp).
void UpdateArenaCamera(bool cameraChanged, bool lightChanged);
TVector3 CameraZoomVector(float zoom);

// Scene description files (scene_file.cpp).
// The scene description file of an arena for a game time (ticks, 10,000 a minute): the time of day's
// variant ("Tent\\Tent_Night.kvs") when the folder has it, else the arena's own file; the "Plain" arenas
// lie in one folder. The battle, the camp and the story event window load their scenes by it.
std::string ArenaScenePath(std::string_view name, int64_t time);
void LoadSceneInfo(std::string_view file);
void ReadSceneSettings(std::string_view file);
void SetArenaObjectTags(std::string_view tags);
void RemoveSceneObject(int32_t index);

// Scene object meshes and materials (scene_objects.cpp).
// The vertex format and load mode of the render mesh of a kind (the geometry file's name decides a tree
// crown's mode); false for kinds without a render mesh.
bool ArenaMeshFormat(uint8_t kind, std::string_view file, int32_t& format, uint8_t& mode);
void CreateSceneObjectMesh(int32_t index, std::string_view file, std::string_view meshName);
// What SetArenaObjectShader sets up on an object's scene mesh.
enum class TArenaShaderMode : int32_t {
    RenderStates = 0, // render states, constants, depth and picking shaders, placement
    Animation = 1,    // the skinned animation
    Attachments = 2,  // the attachments to other objects
    PixelShader = 4,  // the MAIN pixel shader
};
void SetArenaObjectShader(int32_t index, TArenaShaderMode mode);
void ApplyArenaPixelShaders();
void PlaceSceneObject(int32_t index);
// The MAIN pixel shader file name an object gets (TArenaShaderMode::PixelShader); empty for the hex grid and
// kinds without one.
std::string ArenaPixelShaderName(const TObjectInfo& object);

// Test support: the record, the frame flags and the remembered targets back to their start values (the
// scene itself belongs to the renderer).
void ResetArenaModule();
