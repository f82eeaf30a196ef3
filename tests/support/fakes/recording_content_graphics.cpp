/*
 * Backs the content loaders' picture seam with plain vectors, so loading runs without a renderer
 * and a test can read back what was requested. The constructor installs a table of procedures that
 * forward to the newest live recording, which hands out vector positions as sprite and mesh
 * indexes. Texture defaults persist between calls and are stamped on the sprites made after them.
 * Mesh names, texture files and vertices are not read from disk but come from the maps the test
 * fills beforehand.
 */
#include "tests/support/fakes/recording_content_graphics.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/text.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Model lookups ignore folder and letter case, so the keys a test puts into ModelMeshes and
// ModelTextures must be bare names in lower case or they are never found.
std::string Key(const std::string& file) {
    return LowerCaseText(ExtractBareName(file));
}

} // namespace

namespace {

// The procedures capture nothing, so this pointer is how they reach the object that records.
RecordingContentGraphics* recording = nullptr;

} // namespace

RecordingContentGraphics::RecordingContentGraphics()
    : procedures_{
          .SetTextureDefaults = [](uint32_t flags,
                                   uint32_t group) { recording->SetTextureDefaults(flags, group); },
          .NewImageSprite = [](const std::string& file,
                               uint8_t slotFlag) { return recording->NewImageSprite(file, slotFlag); },
          .CloneSprite = [](int32_t sprite) { return recording->CloneSprite(sprite); },
          .SetSpriteSize = [](int32_t sprite, float width,
                              float height) { recording->SetSpriteSize(sprite, width, height); },
          .SetSpritePosition = [](int32_t sprite, float x,
                                  float y) { recording->SetSpritePosition(sprite, x, y); },
          .SetSpriteAnisotropic = [](int32_t sprite) { recording->SetSpriteAnisotropic(sprite); },
          .AddMesh = [](int32_t vertexFormat,
                        const std::string& name) { return recording->AddMesh(vertexFormat, name); },
          .MeshNames = [](const std::string& file) { return recording->MeshNames(file); },
          .MeshTextureFiles =
              [](const std::string& file, const std::string& meshName) {
                  return recording->MeshTextureFiles(file, meshName);
              },
          .LoadMesh = [](int32_t mesh, const std::string& file, const std::string& meshName,
                         uint8_t option) { recording->LoadMesh(mesh, file, meshName, option); },
          .MeshVertices = [](int32_t mesh) { return recording->MeshVertices(mesh); },
          .SetMeshTexture = [](int32_t mesh, int32_t stage,
                               const std::string& file) { recording->SetMeshTexture(mesh, stage, file); },
          .LoadTexture = [](const std::string& file) { return recording->LoadTexture(file); },
      },
      previous_(SetContentGraphics(&procedures_)), previousRecording_(recording) {
    // The initialisers above have already saved the former pointer; setting it earlier would make
    // the recording its own predecessor.
    recording = this;
}

// Recordings nest like a stack and must be destroyed in reverse order of construction: with A and
// then B alive, destroying B makes A receive the calls again.
RecordingContentGraphics::~RecordingContentGraphics() {
    SetContentGraphics(previous_);
    recording = previousRecording_;
}

void RecordingContentGraphics::SetTextureDefaults(uint32_t flags, uint32_t group) {
    Flags = flags;
    Group = group;
    Calls.push_back("defaults " + std::to_string(flags) + " " + std::to_string(group));
}

// The index is the position in Sprites, so the first sprite is 0, and entries must not be removed
// while a test still uses indexes.
int32_t RecordingContentGraphics::NewImageSprite(const std::string& file, uint8_t slotFlag) {
    Sprite s;
    s.File = file;
    s.Flags = Flags;
    s.Group = Group;
    Sprites.push_back(s);
    int32_t index = static_cast<int32_t>(Sprites.size()) - 1;
    Calls.push_back("sprite " + std::to_string(index) + " " + file + " " + std::to_string(slotFlag));
    return index;
}

int32_t RecordingContentGraphics::CloneSprite(int32_t sprite) {
    // A copy by value, because push_back may move the vector's storage. A bad index throws here,
    // before anything is recorded.
    Sprite s = At(sprite);
    // File, size, position, flags and group come from the source sprite rather than from the
    // current defaults. Source names the direct parent: a clone of clone 1 gets 1, not the sprite
    // that 1 came from.
    s.Source = sprite;
    s.Anisotropic = false;
    Sprites.push_back(s);
    int32_t index = static_cast<int32_t>(Sprites.size()) - 1;
    Calls.push_back("clone " + std::to_string(index) + " of " + std::to_string(sprite));
    return index;
}

// Size, position and anisotropy change the stored sprite and leave no line in Calls; tests read
// them through At. An unknown index throws.
void RecordingContentGraphics::SetSpriteSize(int32_t sprite, float width, float height) {
    Sprite& s = Mutable(sprite);
    s.Width = width;
    s.Height = height;
}

void RecordingContentGraphics::SetSpritePosition(int32_t sprite, float x, float y) {
    Sprite& s = Mutable(sprite);
    s.X = x;
    s.Y = y;
}

void RecordingContentGraphics::SetSpriteAnisotropic(int32_t sprite) {
    Mutable(sprite).Anisotropic = true;
}

int32_t RecordingContentGraphics::AddMesh(int32_t vertexFormat, const std::string& name) {
    Meshes.push_back(name);
    int32_t index = static_cast<int32_t>(Meshes.size()) - 1;
    Calls.push_back("mesh " + std::to_string(index) + " format " + std::to_string(vertexFormat) + " " + name);
    return index;
}

std::vector<std::string> RecordingContentGraphics::MeshNames(const std::string& file) {
    // Uses find rather than the index operator, so asking for an unknown file gives an empty list
    // without adding an entry to the test's map.
    auto found = ModelMeshes.find(Key(file));
    return found == ModelMeshes.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> RecordingContentGraphics::MeshTextureFiles(const std::string& file,
                                                                    const std::string&) {
    // The mesh name is ignored: every mesh of one file reports the same texture list.
    auto found = ModelTextures.find(Key(file));
    return found == ModelTextures.end() ? std::vector<std::string>{} : found->second;
}

void RecordingContentGraphics::LoadMesh(int32_t mesh, const std::string& file, const std::string& meshName,
                                        uint8_t option) {
    Calls.push_back("load " + std::to_string(mesh) + " " + file + " " + meshName + " " +
                    std::to_string(option));
}

std::vector<TVector3> RecordingContentGraphics::MeshVertices(int32_t mesh) {
    if (mesh < 0 || mesh >= static_cast<int32_t>(Meshes.size()))
        return {};
    // Vertices hang on the name given to AddMesh, whatever file LoadMesh was told to load, so two
    // meshes with the same name share them.
    auto found = PartVertices.find(Meshes[static_cast<size_t>(mesh)]);
    return found == PartVertices.end() ? std::vector<TVector3>{} : found->second;
}

void RecordingContentGraphics::SetMeshTexture(int32_t mesh, int32_t stage, const std::string& file) {
    Calls.push_back("meshtexture " + std::to_string(mesh) + " " + std::to_string(stage) + " " + file);
}

// Numbers count from 1 and a repeated file gets its old number: loading a, b, a gives 1, 2, 1.
// Paths are compared exactly, so another letter case counts as a new texture.
int32_t RecordingContentGraphics::LoadTexture(const std::string& file) {
    auto found = std::find(Textures.begin(), Textures.end(), file);
    if (found != Textures.end())
        return static_cast<int32_t>(found - Textures.begin()) + 1;
    Textures.push_back(file);
    return static_cast<int32_t>(Textures.size());
}

// Throws on a bad index so that a wrong sprite number fails the test at once; the setters and
// CloneSprite rely on this check through it.
const RecordingContentGraphics::Sprite& RecordingContentGraphics::At(int32_t sprite) const {
    if (sprite < 0 || sprite >= static_cast<int32_t>(Sprites.size()))
        throw std::out_of_range("no sprite " + std::to_string(sprite));
    return Sprites[static_cast<size_t>(sprite)];
}

std::string RecordingContentGraphics::RelativeFile(int32_t sprite) const {
    if (sprite < 0 || sprite >= static_cast<int32_t>(Sprites.size()))
        return {};
    std::string file = Sprites[static_cast<size_t>(sprite)].File;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It must run before the separators are changed, since GamePath may hold backslashes.
    if (file.rfind(GamePath, 0) == 0)
        file.erase(0, GamePath.size());
    std::replace(file.begin(), file.end(), '\\', '/');
    // The mod root is written with a doubled separator.
    std::string doubled = "//";
    // Removes one slash and searches again, so longer runs shrink as well: a///b becomes a//b and
    // then a/b.
    for (size_t p; (p = file.find(doubled)) != std::string::npos;)
        file.erase(p, 1);
    // A slash stays in front when the game folder was followed by an extra separator: /Mods/x.png
    // becomes Mods/x.png.
    if (!file.empty() && file.front() == '/')
        file.erase(0, 1);
    return file;
}
