// Scene description files: section "Scene" with the light, fog, colours and camera, and one section per
// object (meshes with their materials and placement, particle emitters). The loader fills SceneInfo and
// builds the objects' meshes in ARENA; the tag filter shows and hides tagged objects.
#include "engine/file_utils.h"
#include "engine/math_vector.h"
#include "engine/render_settings.h"
#include "engine/script_text.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_scene.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"

#include <cmath>

namespace {

// Reads field 1 with 0 as the fallback value, so a caller that needs another default tests for 0
// afterwards, as Scale and Specular_SRE do.
int32_t Int(const TScript& script, std::string_view key) {
    return script.ReadInteger(key, 1, 0);
}

// Turns NaN and infinity into 0, so that one bad number in a file can't spread through the camera,
// placement or emitter maths. Fields count from 1: a vector such as Target_pos is read with fields
// 1, 2 and 3.
float Real(const TScript& script, std::string_view key, int32_t field = 1) {
    const float value = script.ReadFloat(key, field, 0.0f);
    return std::isfinite(value) ? value : 0.0f;
}

uint8_t Bool(const TScript& script, std::string_view key) {
    return script.ReadBool(key, 1) ? 1 : 0;
}

// Asks for field 0, where the numeric readers start at field 1. Values handled here can contain a
// blank, such as "two sided", which CodeOf has to see as one text.
std::string Text(const TScript& script, std::string_view key) {
    return script.ReadString(key, 0);
}

// Treats 0 as "not set" and answers white. A scene file therefore can't ask for pure black in the
// colours that go through here; the nearest it can get is a value such as 1.
int32_t NonZeroColor(int32_t color) {
    return color == 0 ? 0xFFFFFF : color;
}

// A file name taken from a scene file that may name an existing file: no wildcards.
bool ExistingFile(std::string_view path) {
    return !path.empty() && path.find_first_of("*?") == std::string_view::npos && IsFilePresent(path);
}

// Fills SceneInfo from whichever section the caller has selected. Each field read here is
// overwritten, so a value from the previous scene doesn't survive just because the new file leaves
// its key out.
void ReadSceneKeys(const TScript& script, bool camera) {
    TSceneInfo& s = SceneInfo;
    s.UseShadow = Bool(script, "UseShadow");
    s.UseTestMode = Bool(script, "UseTestMode");
    // The "||" binds before the "?", so the field is 1 when either the scene file or the global
    // AlphaToCoverage setting asks for it. A scene can't switch the global setting off.
    s.UseAlfaTestATOC = Bool(script, "UseAlfaTestATOC") || AlphaToCoverage ? 1 : 0;
    s.FixCamera = Bool(script, "FixCamera");
    s.SunPower = Int(script, "SunPower");
    s.Gamma = Int(script, "Gamma");
    s.Ambient = Int(script, "Ambient");
    s.LightRotate = Int(script, "LightRotate");
    s.LightHeight = Int(script, "LightHeight");
    s.ShadowBlur = Int(script, "ShadowBlur");
    s.SkyLight = Int(script, "SkyLight");
    s.Occlusion = Int(script, "Occlusion");
    s.Fog = Bool(script, "Fog");
    s.FogDistance = static_cast<float>(Int(script, "FogDistance"));
    s.FogStrength = Real(script, "FogStrength");
    s.DepthField = Bool(script, "DepthField");
    s.DOFDistance = Int(script, "DOFDistance");
    s.DOFWidth = Int(script, "DOFWidth");
    s.LightColor = Int(script, "LightColor");
    s.ShadowColor = Int(script, "ShadowColor");
    s.FogColor = Int(script, "FogColor");
    s.BkgColor = Int(script, "BkgColor");
    s.Colorize_Color = NonZeroColor(Int(script, "Colorize_Color"));
    s.ColorizeFog_Color = NonZeroColor(Int(script, "ColorizeFog_Color"));
    s.Colorize_Strength = Int(script, "Colorize_Strength");
    s.ColorizeFog_Strength = Int(script, "ColorizeFog_Strength");
    // LoadSceneInfo passes true to take the view stored in the file. ReadSceneSettings passes
    // false, so re-reading the settings leaves the four view fields as they are.
    if (camera) {
        s.Angle_X = Real(script, "Angle_X");
        s.Angle_Y = Real(script, "Angle_Y");
        s.Distance = Real(script, "Distance");
        s.Target_pos = Vec3Make(Real(script, "Target_pos", 1), Real(script, "Target_pos", 2),
                                Real(script, "Target_pos", 3));
    }
}

// The position of a name is the index of its value in EmitterReals, so reordering this list
// changes which value lands in which slot. A list shorter than EmitterRealCount would still
// compile and end in null pointers, which Real can't take as a key.
constexpr const char* EmitterRealKeys[EmitterRealCount] = {
    "MinTime",       "MaxTime",           "TimeSys",
    "TimeSpeed",     "TimeDelay",         "StartSizeX",
    "StartSizeY",    "StartSizeZ",        "Speed",
    "SpeedVar",      "SpeedScatter",      "SpeedDirection",
    "SpeedAngle",    "SpeedDirectionVar", "SpeedDirectionScatter",
    "Acceleration",  "AccelerationVar",   "AccelerationScatter",
    "Rotate",        "RotateVar",         "RotateScatter",
    "WaveAmplitude", "WaveLength",        "WaveVar",
    "WaveScatter"};
constexpr const char* EmitterBoolKeys[EmitterBoolCount] = {"WaveTransverse", "WaveLongitudinal", "WaveInvert",
                                                           "WaveRandomPhase"};
// Also matched by position, but with EmitterWind. These values are kept apart from EmitterReals
// although both are read as floats.
constexpr const char* EmitterWindKeys[EmitterWindCount] = {
    "Gravitation", "GravitationVar", "GravitationScatter", "Wind",
    "WindVar",     "WindScatter",    "WindDirection",      "WindAngle"};

// Only fills the record: no mesh is created for an emitter. Its SceneMeshIndex stays at -1 from
// EmptyObject, which is why the tag filter and RemoveSceneObject pass over it.
void ReadEmitterKeys(const TScript& script, TObjectInfo& o) {
    o.MeshName = Text(script, "MeshName");
    for (int32_t i = 0; i < EmitterRealCount; ++i)
        o.EmitterReals[static_cast<size_t>(i)] = Real(script, EmitterRealKeys[i]);
    for (int32_t i = 0; i < EmitterBoolCount; ++i)
        o.EmitterBools[static_cast<size_t>(i)] = Bool(script, EmitterBoolKeys[i]);
    for (int32_t i = 0; i < EmitterWindCount; ++i)
        o.EmitterWind[static_cast<size_t>(i)] = Real(script, EmitterWindKeys[i]);
}

// Compares in upper case, so the table entries must be upper case too. EMITTER isn't listed
// because ReadObject handles it earlier. An unknown type gives OBJECT_NONE, for which
// ArenaMeshFormat returns false, and the object then stays in the list without a mesh.
uint8_t KindOf(std::string_view meshType) {
    static constexpr std::pair<std::string_view, uint8_t> kinds[] = {
        {"BILLBOARD", OBJECT_BILLBOARD}, {"TEXTURED", OBJECT_TEXTURED}, {"NORMALMAPPED", OBJECT_NORMALMAPPED},
        {"GRASS", OBJECT_GRASS},         {"TREECOMA", OBJECT_TREECOMA}, {"WATER", OBJECT_WATER},
        {"SKINNED", OBJECT_SKINNED},
    };
    const std::string upper = UpperCaseText(meshType);
    for (const auto& [name, kind] : kinds)
        if (upper == name)
            return kind;
    return OBJECT_NONE;
}

// Only the text from the file is lower-cased, so the names in the list must be written in lower
// case. Text that matches none gives 0, which then stands for whichever constant has that value.
int32_t CodeOf(std::string_view text, std::initializer_list<std::pair<std::string_view, int32_t>> codes) {
    const std::string lower = LowerCaseText(text);
    for (const auto& [name, code] : codes)
        if (lower == name)
            return code;
    return 0;
}

// Runs before CreateSceneObjectMesh and touches the record only. The values reach the scene mesh
// later, when LoadSceneInfo calls SetArenaObjectShader.
void ReadMeshKeys(const TScript& script, TObjectInfo& o) {
    o.Visible = Bool(script, "Visible");
    o.Ambient = Int(script, "Ambient");
    o.Occlusion = Int(script, "Occlusion");
    o.Gamma = Int(script, "Gamma");
    o.Colorization_Color = NonZeroColor(Int(script, "Colorization_Color"));
    o.Colorization_Strength = Int(script, "Colorization_Strength");
    o.Specular_SRE = Int(script, "Specular_SRE");
    // The value is a percentage that ApplyRenderStates divides by 100, so an unset 0 becomes 100
    // and gives the factor 1.0.
    if (o.Specular_SRE == 0)
        o.Specular_SRE = 100;
    o.Scale = Int(script, "Scale");
    // An unset scale means full size. A negative number is kept here, and PlaceSceneObject then
    // applies no scaling for it.
    if (o.Scale == 0)
        o.Scale = 100;
    o.OffsetIgnoration = Bool(script, "OffsetIgnoration");
    o.Shadow = Bool(script, "Shadow");
    o.WaterMirrored = Bool(script, "WaterMirrored");
    o.Tags = Text(script, "Tags");
    o.UseSpecular = Bool(script, "UseSpecular");
    o.Specular = Int(script, "Specular");
    o.SpecularType = CodeOf(Text(script, "SpecularType"),
                            {{"phong", SPECULAR_PHONG}, {"kook-torrance", SPECULAR_COOK_TORRANCE}});
    o.UseNormal = Bool(script, "UseNormal");
    o.Normal = Int(script, "Normal");
    o.Sides = CodeOf(Text(script, "Sides"),
                     {{"convex", SIDES_CONVEX}, {"two sided", SIDES_TWO_SIDED}, {"concave", SIDES_CONCAVE}});
    o.Alpha = CodeOf(Text(script, "Alpha"), {{"none", ALPHA_NONE},
                                             {"alpha-test", ALPHA_TEST},
                                             {"alpha-blend", ALPHA_BLEND},
                                             {"linear-add", ALPHA_LINEAR_ADD}});
    o.Animation = Text(script, "Animation");
    o.TransparencyShowFrom = Int(script, "TransparencyShowFrom");
    o.TransparencyShowTo = Int(script, "TransparencyShowTo");
    o.TransparencyHideFrom = Int(script, "TransparencyHideFrom");
    o.TransparencyHideTo = Int(script, "TransparencyHideTo");
    o.TextureModification = Text(script, "TextureModification");
    o.TextureShowFrom = Int(script, "TextureShowFrom");
    o.TextureHideFrom = Int(script, "TextureHideFrom");
    o.TextureShowTo = Int(script, "TextureShowTo");
    o.TextureHideTo = Int(script, "TextureHideTo");
    o.BorderHardPercent = Int(script, "BorderHardPercent");
    o.GlowBorder = Bool(script, "GlowBorder");
    o.GlowBorderStrength = Int(script, "GlowBorderStrength");
    o.LightSource = Bool(script, "LightSource");
    o.LightSourcePercent = Int(script, "LightSourcePercent");
    o.LightSourceColor = Int(script, "LightSourceColor");
    o.LightDropShadow = Bool(script, "LightDropShadow");
    o.LightSourceStrength = Int(script, "LightSourceStrength");
    o.TextureAnimationGridCol = Int(script, "TextureAnimationGridCol");
    o.TextureAnimationGridRow = Int(script, "TextureAnimationGridRow");
    o.TextureAnimationFrequency = Int(script, "TextureAnimationFrequency");
    // Slot k is read from the key "AnimationAddObj" plus k, with the object name in field 1 and
    // its UID in field 2. The same k picks the bone in BoneNames, so slot 0 hangs on the first
    // bone there.
    for (int32_t k = 0; k < ObjectAttachmentCount; ++k) {
        TObjectAttachment& a = o.Attachments[static_cast<size_t>(k)];
        const std::string key = "AnimationAddObj" + IntToText(k);
        a.Name = script.ReadString(key, 1);
        a.UID = TextToInt(script.ReadString(key, 2));
    }
    o.RotateV = Int(script, "RotateV");
    o.RotateG = Int(script, "RotateG");
    o.X = Real(script, "X");
    o.Y = Real(script, "Y");
    o.Z = Real(script, "Z");
    TVector3 facing = Vec3Make(Real(script, "Orientation", 1), Real(script, "Orientation", 2),
                               Real(script, "Orientation", 3));
    // A missing Orientation reads as (0, 0, 0), which has no direction to normalise, so it becomes
    // (0, 1, 0), the upright pose for which PlaceSceneObject adds no tilt. The result has unit
    // length, as the acos there requires.
    if (std::fabs(facing.x) < 0.01f && std::fabs(facing.y) < 0.01f && std::fabs(facing.z) < 0.01f)
        facing = Vec3Make(0.0f, 1.0f, 0.0f);
    o.Orientation = Vec3Normalize(facing);
}

// An index of -1 means "no mesh", since 0 is a valid index. Records made here can be scanned by
// the mesh sharing and tag code before they are filled.
TObjectInfo EmptyObject() {
    TObjectInfo o;
    o.Kind = OBJECT_NONE;
    o.MeshIndex = -1;
    o.SceneMeshIndex = -1;
    return o;
}

// Reads the object section into slot j; false when the object is dropped (its slot is reused).
bool ReadObject(const TScript& script, int32_t j) {
    TSceneInfo& s = SceneInfo;
    TObjectInfo& o = s.Objects[static_cast<size_t>(j)];
    // The slot may still hold values of an object that was dropped just before, because
    // LoadSceneInfo passes the same j again. Starting from an empty record keeps them out of this
    // one.
    o = EmptyObject();
    o.UID = Int(script, "UID");
    o.Name = Text(script, "Name");
    o.Path = Text(script, "Path");
    if (o.Path.empty())
        o.Path = s.SceneFolder;
    const std::string meshType = Text(script, "Mesh_Type");
    // Emitters leave here, before the texture and geometry checks, so they are kept even though
    // they have no file of their own.
    if (UpperCaseText(meshType) == "EMITTER") {
        o.Kind = OBJECT_EMITTER;
        ReadEmitterKeys(script, o);
        return true;
    }
    const std::string meshName = Text(script, "MeshName");
    // Only the bare name is taken from the file and the extension is set here, so a Texture of
    // "Stone" is looked up as "Stone.DDS" in the scene folder. If it isn't there, Error.tga takes
    // its place and the object is still kept.
    o.TextureFile = s.SceneFolder + ExtractBareName(Text(script, "Texture")) + ".DDS";
    if (!ExistingFile(o.TextureFile))
        o.TextureFile = GamePath + "Error.tga";
    // Replaces any Path read above, because mesh files are looked up in the scene folder.
    // CreateSceneObjectMesh compares this Path with the folder of a geometry file when it looks
    // for a mesh to share.
    o.Path = s.SceneFolder;
    std::string geometry = s.SceneFolder + ExtractBareName(o.Name) + ".D3D";
    // The hex field takes its texture and geometry from the interface folder. This branch doesn't
    // drop the object, so j remains its final index. If several sections carry this name, the last
    // one is remembered.
    if (LowerCaseText(meshName) == "hexbattlefield") {
        s.HexFieldObject = j;
        o.TextureFile = InterfacePath + "Common\\HEX_grid.DDS";
        geometry = InterfacePath + "Common\\HexBattlefield6x7.d3d";
    } else if (!ExistingFile(geometry)) {
        return false;
    }
    // Must be set before the mesh is created: the vertex format, the tangent mode, the vertex
    // shaders and the search for a shared mesh all depend on it.
    o.Kind = KindOf(meshType);
    ReadMeshKeys(script, o);
    // The animation is a bare file name in the scene folder, as the pictures are: a folder or a path the
    // scene names is dropped, so no file outside the data folders is opened.
    if (o.Kind == OBJECT_SKINNED && !o.Animation.empty()) {
        // A file that isn't found leaves the name empty, and RegisterAnimation then has nothing to
        // do for this object.
        const std::string local = s.SceneFolder + ExtractNamePart(o.Animation);
        o.Animation = ExistingFile(local) ? local : std::string();
    }
    CreateSceneObjectMesh(j, geometry, meshName);
    return true;
}

// Visible is stored along with the mesh flag because ApplyRenderStates sets the flag from it
// again; changing the mesh alone would be undone there.
void SetObjectShown(TObjectInfo& o, bool shown) {
    o.Visible = shown ? 1 : 0;
    if (T3D_Scene* scene = ArenaScene())
        ShowArenaSceneMesh(scene->GetMesh(o.SceneMeshIndex), shown);
}

// Runs of blanks and tabs produce no empty words, so callers can read the first character of each
// word without a length test.
TStringArray SplitAtBlanks(std::string_view text) {
    TStringArray words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Looks for substrings, not whole words: "tree" also matches a tag "trees". An empty word would
// match any text, so callers must not pass one.
bool AnyOccurs(const TStringArray& words, const std::string& text) {
    for (const std::string& w : words)
        if (text.find(w) != std::string::npos)
            return true;
    return false;
}

} // namespace

// Order matters here. SceneFolder is set before the objects are read because they build their file
// names from it, and section 0 comes first because it holds the scene's own keys.
void LoadSceneInfo(std::string_view file) {
    TSceneInfo& s = SceneInfo;
    s.Objects.clear();
    s.SceneFolder = ExtractFolderPart(file);
    TScript reader(file, true);
    if (reader.LastSection() >= 0)
        reader.SelectSectionIndex(0);
    ReadSceneKeys(reader, true);
    // Reset before the objects are read, since a scene without a hex field would otherwise give
    // the hex look to whatever sits in the old slot.
    s.HexFieldObject = -1;
    UpdateArenaCamera(true, true);

    const int32_t sections = reader.LastSection() + 1;
    // One slot per section after the first: with LastSection at 4 there are 5 sections and 4
    // slots. An empty file gives -1, which is raised to 0. Allocating them all now lets ReadObject
    // and the mesh code work by index, and slots not yet filled have no mesh to share.
    s.Objects.assign(static_cast<size_t>(std::max(sections - 1, 0)), EmptyObject());
    int32_t j = 0;
    for (int32_t section = 1; section < sections; ++section) {
        reader.SelectSectionIndex(section);
        if (ReadObject(reader, j))
            ++j;
    }
    // Cuts off the slots left over by dropped objects, so that 4 sections with one dropped leave j
    // at 3 and three records.
    s.Objects.resize(static_cast<size_t>(j));
    // Runs only after all objects are read, because attachments look up other objects by UID or
    // name, and the target may come later in the file.
    for (int32_t i = 0; i < j; ++i)
        if (s.Objects[static_cast<size_t>(i)].Kind != OBJECT_EMITTER)
            for (TArenaShaderMode mode :
                 {TArenaShaderMode::RenderStates, TArenaShaderMode::Animation, TArenaShaderMode::Attachments})
                SetArenaObjectShader(i, mode);
    ApplyArenaPixelShaders();
    ApplyArenaLighting();
    SetArenaSunLight();
    UpdateArenaCamera(true, true);
    RenderPipe = true;
}

// Applies the scene section again without touching the object list or the stored view, so lighting
// and fog can change while the objects stay in place.
void ReadSceneSettings(std::string_view file) {
    TScript script(file, true);
    if (script.LastSection() >= 0)
        script.SelectSectionIndex(0);
    ReadSceneKeys(script, false);
    UpdateArenaCamera(true, true);
    ApplyArenaLighting();
    SetArenaSunLight();
}

// Words starting with "-" in the filter hide, the others show. With "snow -tree", an object tagged
// "Tree" is hidden, one tagged "-snow" is hidden because snow is shown, and one tagged "-rain" is
// shown.
void SetArenaObjectTags(std::string_view tags) {
    TSceneInfo& s = SceneInfo;
    const std::string text = LowerCaseText(TrimText(tags));
    // An empty filter shows each object that has a mesh, including untagged ones and those whose
    // scene file said they were not visible.
    if (text.empty()) {
        for (TObjectInfo& o : s.Objects)
            if (o.SceneMeshIndex >= 0)
                SetObjectShown(o, true);
    } else {
        TStringArray show, hide;
        for (const std::string& word : SplitAtBlanks(text)) {
            // A lone "-" would become an empty hide word, and AnyOccurs finds an empty word in any
            // text, so it would hide each object with a plain tag.
            if (word == "-")
                continue;
            if (word[0] == '-')
                hide.push_back(word.substr(1));
            else
                show.push_back(word);
        }
        for (TObjectInfo& o : s.Objects) {
            // Objects without tags keep their present state; the filter doesn't concern them.
            if (o.SceneMeshIndex < 0 || o.Tags.empty())
                continue;
            // With only hide words, an object is visible until something hides it. Once there are
            // show words, it starts hidden and has to earn its place.
            bool visible = show.empty();
            std::string plain, dashed;
            for (const std::string& tag : SplitAtBlanks(LowerCaseText(o.Tags))) {
                if (tag[0] == '-')
                    dashed += " " + tag.substr(1);
                else
                    plain += " " + tag;
            }
            bool matched = false, hidden = false;
            if (!plain.empty()) {
                if (AnyOccurs(show, plain))
                    visible = matched = true;
                // Tested after the show words, so hiding wins: with "tree -old", an object tagged
                // "tree old" is hidden.
                if (AnyOccurs(hide, plain)) {
                    visible = false;
                    hidden = true;
                }
            }
            if (!dashed.empty()) {
                // A dashed tag means "not together with this word", and it overrides a plain tag
                // that matched above.
                if (AnyOccurs(show, dashed)) {
                    visible = false;
                    hidden = true;
                }
                // An object with a dashed tag that didn't strike is shown even when none of its
                // plain tags match the filter.
                if (!matched && !hidden)
                    visible = true;
            }
            SetObjectShown(o, visible);
        }
    }
    RefreshPasses = PreparePipe = RenderPipe = true;
}

// The record stays in Objects so that the indices of the others, HexFieldObject among them, don't
// shift. Only its meshes go.
void RemoveSceneObject(int32_t index) {
    TSceneInfo& s = SceneInfo;
    if (index < 0 || index >= static_cast<int32_t>(s.Objects.size()))
        return;
    TObjectInfo& o = s.Objects[static_cast<size_t>(index)];
    if (o.SceneMeshIndex < 0)
        return;
    if (T3D_Scene* scene = ArenaScene())
        scene->DeleteMesh(o.SceneMeshIndex);
    o.SceneMeshIndex = -1;
    const int32_t mesh = o.MeshIndex;
    // Cleared before the search below, which would otherwise find this object itself and keep the
    // render mesh for good.
    o.MeshIndex = -1;
    if (mesh < 0 || !MainRender)
        return;
    // Objects of the same model share one render mesh, so it is deleted only when its last user is
    // gone.
    for (const TObjectInfo& other : s.Objects)
        if (other.MeshIndex == mesh)
            return;
    MainRender->Mesh_Delete(mesh);
}

// Picks the scene file for a time of day. 10000 units of time make one minute, and the day wraps
// at 1440: 18000000 gives 1800, then 360, which is "_Twilight".
std::string ArenaScenePath(std::string_view name, int64_t time) {
    const int64_t minute = (time / 10000) % 1440;
    const char* suffix = "";
    // In C++ the remainder of a negative number is not positive, so a time of -10000 gives -1 and
    // selects the file without a suffix.
    if (minute < 0)
        suffix = "";
    else if (minute < 150)
        suffix = "_Night";
    else if (minute < 375)
        suffix = "_Twilight";
    else if (minute < 450)
        suffix = "_Dawn";
    else if (minute < 1080)
        suffix = "_Day";
    else if (minute < 1230)
        suffix = "_Sunset";
    else if (minute < 1350)
        suffix = "_Nightfall";
    else
        suffix = "_Night";
    const std::string n(name);
    // Names containing "Plain", in this exact case, share one folder, so "Plain2" lies in
    // Plain\Plain2. Another name has its own folder, such as Cave\Cave.
    const std::string base =
        n.find("Plain") != std::string::npos ? ArenasPath + "Plain\\" + n : ArenasPath + n + "\\" + n;
    const std::string variant = base + suffix + ".kvs";
    // A time variant is optional. Without its file the plain scene is returned, whose presence is
    // not checked here.
    if (*suffix != 0 && IsFilePresent(variant))
        return variant;
    return base + ".kvs";
}
