/*
 * Loads the models and textures of the map's landscape and keeps their handles in global tables.
 * LoadLandscapeResources fills the textures first, then the building, tree and object groups,
 * where LoadGroup lists the files of a kind by name prefix and LoadMapModel turns each file into
 * meshes with textures. Models are numbered from 1 through a whole group, and callers reach them
 * by kind and variant. Unit models are loaded one at a time by LoadUnitMapModel, which relies on
 * UnitTypes and the figure tables being filled.
 */
#include "game/mapview/landscape_resources.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/content_graphics.h"
#include "game/core/unit_types.h"
#include "render/mesh.h"
#include "render/vertex_formats.h"

#include <algorithm>

// The index is the kind number and the text is the start of its model files' names, so spellings
// must match the files. Entry 0 is blank because kinds start at 1. No name may begin with another
// whole name, or the longer one's files would be listed under both kinds.
const std::array<std::string_view, 33> BuildingKindNames = {
    "",
    "Town",
    "CastleBig",
    "CastleMiddle",
    "CastleSmall",
    "Fort",
    "Monastery",
    "Cathedral",
    "Church",
    "Chapel",
    "VillageBig",
    "VillageMiddle",
    "VillageSmall",
    "Tavern",
    "House",
    "Market",
    "Port",
    "RuinCastleBig",
    "RuinCastleMiddle",
    "RuinTower",
    "RuinChurch",
    "RuinVillageAbandonedBig",
    "RuinVillageAbandonedMiddle",
    "RuinVillageAbandonedSmall",
    "RuinHouseAbandoned",
    "RuinVillageRuinedBig",
    "RuinVillageRuinedMiddle",
    "RuinVillageRuinedSmall",
    "Cementry",
    "Altar",
    "Military",
    "Bridge",
    "Object",
};
const std::array<std::string_view, 14> TreeKindNames = {
    "",     "Aspen",   "Maple",   "Birch", "Oak",   "Spruce", "Pine",
    "Bush", "Hummock", "Flowers", "Dry",   "Stump", "Grass",  "Apple",
};
const std::array<std::string_view, 7> ObjectKindNames = {"",      "Rock", "Stone", "Debris",
                                                         "Grave", "Yard", "Object"};

// Slot i of LandscapeTextures holds the handle of name i, so the order here fixes what each index
// means.
const std::array<std::string_view, LandscapeTextureCount> LandscapeTextureNames = {
    "WaterRipple1_n", "WaterRipple2_n", "WaterSky",        "LandTextures",    "LandTextures_n",
    "HillTextures",   "HillTextures_n", "ForestTexture_d", "ForestTexture_n", "Error",
};

TModelGroup BuildingModels;
TModelGroup TreeModels;
TModelGroup ObjectModels;
// -1 marks a texture that is not loaded. A slot added without its own -1 here would start at 0.
std::array<int32_t, LandscapeTextureCount> LandscapeTextures = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::vector<int32_t> UnitMapModels;

// Gives 0 for kind 0, for numbers outside the table and for a group not loaded yet, so callers can
// loop over variants without a check of their own.
int32_t TModelGroup::Count(int32_t kind) const {
    if (kind < 1 || kind >= static_cast<int32_t>(Kinds.size()))
        return 0;
    return Kinds[static_cast<size_t>(kind)].Count;
}

// Variants count from 0 within the kind. If kind 2 has First 4 and Count 3, variant 2 is model 6
// and variant 3 gives null. The pointer leads into Models, so it must not be kept across a reload
// of the group.
const TMapModel* TModelGroup::Model(int32_t kind, int32_t variant) const {
    if (variant < 0 || variant >= Count(kind))
        return nullptr;
    const int32_t number = Kinds[static_cast<size_t>(kind)].First + variant;
    if (number < 1 || number >= static_cast<int32_t>(Models.size()))
        return nullptr;
    return &Models[static_cast<size_t>(number)];
}

void TModelGroup::Clear(int32_t kindCount) {
    // One entry more than the kinds, so that a kind number is used directly as the index.
    Kinds.assign(static_cast<size_t>(kindCount) + 1, TModelKind{});
    Total = 0;
    // Model 0 is a blank filler, which makes the first real model number 1.
    Models.assign(1, TMapModel{});
}

std::string LandscapeTextureFile(std::string_view name) {
    return LandscapePath + std::string(name) + ".DDS";
}

// The text looked for comes first and the text searched second. Case is ignored, so "Collision" is
// found in "wall_COLLISION".
bool NameContains(std::string_view part, std::string_view text) {
    return LowerCaseText(text).find(LowerCaseText(part)) != std::string::npos;
}

std::vector<std::string> ListModelFiles(std::string_view prefixPath) {
    TStringArray names;
    ListFiles(std::string(prefixPath) + "*.d3d", names, false);
    // The listing comes sorted without regard to case; models are numbered in ordinal order.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

bool FilePresent(const std::string& path) {
    return IsFilePresent(path);
}

// The texture file prefix of a part ("...\Textures\Wall_"): the part's own texture name when its
// diffuse file exists, else the model's base name when that one exists, else the part's name.
std::string TexturePrefix(const TContentGraphics& graphics, const std::string& file, const std::string& part,
                          const std::string& textureFolder, const std::string& baseName) {
    const std::vector<std::string> textures = graphics.MeshTextureFiles(file, part);
    std::string name = textures.empty() ? std::string() : ExtractBareName(textures.front());
    const size_t d = name.find("_d");
    // The diffuse ending is cut off, so "Wall_d" becomes "Wall" and the caller can add "d.DDS",
    // "n.DDS" or "s.DDS" after the underscore.
    if (d != std::string::npos)
        name.erase(d, 2);
    if (FilePresent(textureFolder + name + "_d.DDS"))
        return textureFolder + name + "_";
    if (FilePresent(textureFolder + baseName + "_d.DDS"))
        return textureFolder + baseName + "_";
    // Neither diffuse file exists here. The caller tests for the file again and then uses the
    // "Error" texture.
    return textureFolder + name + "_";
}

} // namespace

// Makes one mesh for each part of the file, in file order. It returns false, with an empty model,
// when there are no content graphics or no such file. A file without parts still returns true, so
// a caller that needs a mesh must check Meshes.
bool LoadMapModel(std::string_view folder, std::string_view fileName, int32_t format,
                  std::string_view texturePrefix, int32_t mode, TMapModel& model) {
    model = TMapModel{};
    const TContentGraphics* graphics = ContentGraphics();
    const std::string file = std::string(folder) + std::string(fileName);
    if (graphics == nullptr || !FilePresent(file))
        return false;
    const std::string baseName = ExtractBareName(fileName);
    const std::vector<std::string> parts = graphics->MeshNames(file);
    if (mode == MapModelBuilding) {
        bool collision = false;
        bool enter = false;
        for (const std::string& part : parts) {
            collision = collision || NameContains("Collision", part);
            enter = enter || NameContains("Enter", part);
        }
        // The whole file is looked through before the main loop, as one "Enter" part anywhere is
        // enough to clear the flag.
        model.CollisionOnly = collision && !enter;
    }
    const bool tree = format == MESH_TREECOMA;
    uint8_t tangentMode = TANGENT_TRIANGLES; // kept from part to part
    bool enterKept = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool collision = NameContains("Collision", part);
        const bool enter = NameContains("Enter", part);
        std::string meshName = std::string(texturePrefix) + baseName;
        // A file with several parts gets names such as "House1-0" and "House1-1 Collision"; a
        // single part keeps the plain file name, without a suffix.
        if (parts.size() > 1) {
            meshName += "-" + std::to_string(i);
            if (collision)
                meshName += " Collision";
            if (enter)
                meshName += " Enter";
        }
        int32_t partFormat = format;
        if (tree) {
            // A part without any of these words is a trunk and leaves tangentMode alone, so a
            // trunk listed after a crown is loaded with the crown's mode. The words are tested in
            // order: "flowers" wins over "grass", and "grass" over "coma".
            TPlantType type = ptTrunk;
            if (NameContains("flowers", part)) {
                type = ptGrass;
                meshName += " flowers";
                tangentMode = TANGENT_TRIANGLES;
            } else if (NameContains("grass", part)) {
                type = ptGrass;
                meshName += " grass";
                tangentMode = TANGENT_RADIAL_GRASS;
            } else if (NameContains("coma", part)) {
                type = ptFoliage;
                meshName += " coma";
                tangentMode = NameContains("spruce", part) || NameContains("bush", part)
                                  ? TANGENT_RADIAL_GRASS
                                  : TANGENT_RADIAL_CROWN;
            }
            partFormat = type == ptTrunk ? MESH_NORMALMAPPED : type == ptFoliage ? MESH_TREECOMA : MESH_GRASS;
            // Added for each part of a tree, so PlantTypes[i] belongs to Meshes[i]. Other models
            // leave PlantTypes empty.
            model.PlantTypes.push_back(type);
        } else if (format == MESH_NORMALMAPPED && NameContains("_skinned", part)) {
            partFormat = MESH_SKINNED;
        }
        const int32_t mesh = graphics->AddMesh(partFormat, meshName);
        model.Meshes.push_back(mesh);
        graphics->LoadMesh(mesh, file, part, tangentMode);
        // The part the map scene treats as the walkable area (its mesh is named " Enter"): a bridge's
        // ground height comes from its vertices.
        if (mode == MapModelBuilding && enter && parts.size() > 1 && !enterKept) {
            // Read after LoadMesh, since the vertices come from the loaded mesh. Just the first
            // such part counts.
            model.EnterVertices = graphics->MeshVertices(mesh);
            enterKept = true;
        }
        // These parts stay in Meshes but get no textures.
        if (collision || enter)
            continue;
        if (tree) {
            // Trees share one pair of forest textures instead of having files of their own. Slot 0
            // takes the diffuse texture and slot 2 the normal map.
            graphics->SetMeshTexture(mesh, 0, LandscapeTextureFile("ForestTexture_d"));
            graphics->SetMeshTexture(mesh, 2, LandscapeTextureFile("ForestTexture_n"));
            continue;
        }
        const std::string textureFolder =
            std::string(folder) +
            (partFormat == MESH_SKINNED && mode == MapModelUnit ? "Textures_Small\\" : "Textures\\");
        const std::string prefix = TexturePrefix(*graphics, file, part, textureFolder, baseName);
        // A missing diffuse file is replaced by the "Error" texture, so the fault shows on the
        // map. Missing "n" or "s" files just leave their slots unset.
        graphics->SetMeshTexture(
            mesh, 0, FilePresent(prefix + "d.DDS") ? prefix + "d.DDS" : LandscapeTextureFile("Error"));
        if ((partFormat == MESH_NORMALMAPPED || partFormat == MESH_SKINNED) && FilePresent(prefix + "n.DDS"))
            graphics->SetMeshTexture(mesh, 2, prefix + "n.DDS");
        if (partFormat == MESH_SKINNED && FilePresent(prefix + "s.DDS"))
            graphics->SetMeshTexture(mesh, 1, prefix + "s.DDS");
    }
    return true;
}

namespace {

// Fills a group from an empty start. The names array needs count + 1 entries, because index 0 is
// skipped.
void LoadGroup(TModelGroup& group, const std::string& folder, const std::string_view* names, int32_t count,
               int32_t format, int32_t mode, const std::function<void()>& progress) {
    group.Clear(count);
    for (int32_t kind = 1; kind <= count; ++kind) {
        TModelKind& entry = group.Kinds[static_cast<size_t>(kind)];
        // Numbers run on from the kind before: if kind 1 has three models, kind 2 starts at 4. A
        // kind without files gets the same First as the next one, but its Count of 0 keeps Model
        // from using it.
        entry.First = group.Total + 1;
        for (const std::string& name : ListModelFiles(folder + std::string(names[kind]))) {
            TMapModel model;
            // A file that fails to load takes no number, so variants stay without gaps.
            if (!LoadMapModel(folder, name, format, "", mode, model))
                continue;
            ++group.Total;
            ++entry.Count;
            group.Models.push_back(std::move(model));
        }
        // Reported once per kind, even for one without files, so the number of steps does not
        // depend on the content.
        if (progress)
            progress();
    }
}

} // namespace

// The callback may be empty. Otherwise it is called 57 times: for 6 of the textures and for 32 +
// 13 + 6 kinds. A progress bar built on this total has to follow any change to the name tables.
void LoadLandscapeResources(const std::function<void()>& progress) {
    const TContentGraphics* graphics = ContentGraphics();
    for (size_t i = 0; i < LandscapeTextureNames.size(); ++i) {
        const std::string_view name = LandscapeTextureNames[i];
        LandscapeTextures[i] = graphics != nullptr ? graphics->LoadTexture(LandscapeTextureFile(name)) : -1;
        const bool reported = name == "WaterSky" || name == "LandTextures" || name == "LandTextures_n" ||
                              name == "HillTextures" || name == "HillTextures_n" || name == "Error";
        if (reported && progress)
            progress();
    }
    LoadGroup(BuildingModels, BuildingsPath, BuildingKindNames.data(), 32, MESH_NORMALMAPPED,
              MapModelBuilding, progress);
    LoadGroup(TreeModels, TreesPath, TreeKindNames.data(), 13, MESH_TREECOMA, MapModelTree, progress);
    LoadGroup(ObjectModels, ObjectsPath, ObjectKindNames.data(), 6, MESH_NORMALMAPPED, MapModelObject,
              progress);
    // Indexed by unit type from 1, all at -1 until LoadUnitMapModel fills an entry. A negative
    // type count is treated as 0.
    UnitMapModels.assign(static_cast<size_t>(std::max(UnitTypeCount, 0)) + 1, -1);
}

bool LoadUnitMapModel(int32_t unitType) {
    if (unitType < 1 || unitType > UnitTypeCount)
        return false;
    int32_t figure = MapFigureType[unitType];
    // A unit without a valid figure type of its own uses itself as the figure.
    if (figure < 1 || figure > UnitTypeCount)
        figure = unitType;
    const std::string fileName = UnitTypes[figure].FileName.Str();
    if (fileName.empty())
        return false;
    TMapModel model;
    // The file comes from the figure but the prefix from the unit itself. LoadMapModel puts the
    // prefix into the mesh name, so units that share a figure can have separately named meshes.
    if (!LoadMapModel(PersonagesPath, ExtractBareName(fileName) + ".D3D", MESH_SKINNED,
                      MapTexturePrefix[unitType], MapModelUnit, model) ||
        model.Meshes.empty())
        return false;
    // The first mesh stands for the whole unit. Both tables are written after loading succeeded,
    // so a failure leaves the earlier handles in place.
    UnitTypes[unitType].ModelHandle = model.Meshes.front();
    // Covers a call made while the table is still empty or too short, such as after
    // ResetLandscapeResources.
    if (UnitMapModels.size() <= static_cast<size_t>(unitType))
        UnitMapModels.resize(static_cast<size_t>(unitType) + 1, -1);
    UnitMapModels[static_cast<size_t>(unitType)] = model.Meshes.front();
    return true;
}

// Returns the tables to their state before loading. The handles are forgotten here without a call
// to the content graphics.
void ResetLandscapeResources() {
    BuildingModels = TModelGroup{};
    TreeModels = TModelGroup{};
    ObjectModels = TModelGroup{};
    LandscapeTextures.fill(-1);
    UnitMapModels.clear();
}
