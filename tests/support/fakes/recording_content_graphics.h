// A content picture seam that makes nothing: it numbers sprites, meshes and textures, keeps each
// sprite's file and size, and logs every call as one text line, so tests check what the content
// loaders asked for.
#pragma once

#include "game/core/content_graphics.h"

#include <map>
#include <string>
#include <vector>

class RecordingContentGraphics {
public:
    struct Sprite {
        std::string File;    // the image file, or the source's for a clone
        int32_t Source = -1; // the cloned sprite, -1 for an image sprite
        float Width = 0;
        float Height = 0;
        float X = 0;
        float Y = 0;
        bool Anisotropic = false;
        uint32_t Flags = 0; // texture defaults when it was made
        uint32_t Group = 0;
    };

    // Installs its procedures as the seam; the destructor puts back what was installed before.
    RecordingContentGraphics();
    ~RecordingContentGraphics();
    RecordingContentGraphics(const RecordingContentGraphics&) = delete;
    RecordingContentGraphics& operator=(const RecordingContentGraphics&) = delete;

    void SetTextureDefaults(uint32_t flags, uint32_t group);
    int32_t NewImageSprite(const std::string& file, uint8_t slotFlag);
    int32_t CloneSprite(int32_t sprite);
    void SetSpriteSize(int32_t sprite, float width, float height);
    void SetSpritePosition(int32_t sprite, float x, float y);
    void SetSpriteAnisotropic(int32_t sprite);
    int32_t AddMesh(int32_t vertexFormat, const std::string& name);
    std::vector<std::string> MeshNames(const std::string& file);
    std::vector<std::string> MeshTextureFiles(const std::string& file, const std::string& meshName);
    void LoadMesh(int32_t mesh, const std::string& file, const std::string& meshName, uint8_t option);
    // The vertices given for the mesh's name in PartVertices; empty for others.
    std::vector<TVector3> MeshVertices(int32_t mesh);
    void SetMeshTexture(int32_t mesh, int32_t stage, const std::string& file);
    int32_t LoadTexture(const std::string& file);

    // What a mesh file holds, by the file's bare name in lower case ("sword_01").
    std::map<std::string, std::vector<std::string>> ModelMeshes;
    std::map<std::string, std::vector<std::string>> ModelTextures;
    // What a loaded mesh holds, by the mesh's name ("Bridge01-2 Enter").
    std::map<std::string, std::vector<TVector3>> PartVertices;

    std::vector<std::string> Calls;
    std::vector<Sprite> Sprites;       // by sprite index
    std::vector<std::string> Textures; // by texture index (from 1)
    std::vector<std::string> Meshes;   // mesh names by mesh index
    uint32_t Flags = 0;
    uint32_t Group = 0;

    const Sprite& At(int32_t sprite) const;
    // The sprite's file relative to the game folder, with '/' separators ("" when out of range).
    std::string RelativeFile(int32_t sprite) const;

private:
    Sprite& Mutable(int32_t sprite) { return const_cast<Sprite&>(At(sprite)); }
    // The seam's procedures, each calling the recording installed last.
    TContentGraphics procedures_;
    const TContentGraphics* previous_;
    RecordingContentGraphics* previousRecording_;
};
