// The landscape's model tables and the model loader, over real files in a temporary game folder and the
// recording picture seam.
#include "game/mapview/landscape_resources.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/core/unit_types.h"
#include "tests/support/fakes/recording_content_graphics.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/mesh_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The tests write small model and texture files into a temporary folder, run the landscape, single
// model or unit figure loader over them, and compare the result with the mesh names and call lines
// the recording graphics kept. This helper builds the file itself, one triangle per part name. The
// part names and textures reported for a model are set separately in the recorder, under the
// file's bare lower case name, so the two must agree. The path globals point into the temporary
// folder during a test, and the path cache is dropped whenever files or folders change.
std::string MeshFile(const std::vector<std::string>& parts) {
    T3D_VertexArray vertices(3);
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 0, 1};
    const TWordArray indices = {0, 1, 2};
    std::vector<TMeshFileBlock> blocks;
    for (const std::string& part : parts)
        blocks.push_back(MakeMeshBlock(part, 3, vertices, indices));
    return WriteMeshFile(blocks);
}

class LandscapeResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown puts these back by position, so a path added here needs the same index there.
        saved_ = {GamePath, LandscapePath, BuildingsPath, TreesPath, ObjectsPath, PersonagesPath};
        // The other paths are appended without a separator, so the folder's name must end in one.
        GamePath = dir_.Folder();
        LandscapePath = GamePath + "Landscape\\";
        BuildingsPath = LandscapePath + "Buildings\\";
        TreesPath = LandscapePath + "Trees\\";
        ObjectsPath = LandscapePath + "Objects\\";
        PersonagesPath = GamePath + "Personages\\";
        // Lookups remembered from an earlier test would belong to another folder, so the cache is
        // dropped after the paths change.
        InvalidatePathCache();
        ResetLandscapeResources();
    }
    void TearDown() override {
        GamePath = saved_[0];
        LandscapePath = saved_[1];
        BuildingsPath = saved_[2];
        TreesPath = saved_[3];
        ObjectsPath = saved_[4];
        PersonagesPath = saved_[5];
        InvalidatePathCache();
        ResetLandscapeResources();
    }
    // A model file below the game folder whose parts the seam reports as given.
    void Model(const std::string& relative, const std::vector<std::string>& parts,
               const std::vector<std::string>& textures = {}) {
        dir_.Write(relative, MeshFile(parts));
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept. "Personages/Knight.D3D" ends up as the key "knight".
        std::string bare = relative.substr(relative.find_last_of('/') + 1);
        bare = LowerCaseText(bare.substr(0, bare.find('.')));
        // A second call for the same file replaces its parts, but textures set earlier stay unless
        // new ones are given.
        graphics_.ModelMeshes[bare] = parts;
        if (!textures.empty())
            graphics_.ModelTextures[bare] = textures;
        InvalidatePathCache();
    }
    void File(const std::string& relative) {
        dir_.Write(relative, "x");
        InvalidatePathCache();
    }
    // Picks the recorded calls that begin with the given text, in call order. A trailing space
    // matters: "mesh " leaves out the "meshtexture" lines, which "mesh" would also match.
    std::vector<std::string> Lines(const std::string& start) const {
        std::vector<std::string> out;
        for (const std::string& call : graphics_.Calls)
            if (call.rfind(start, 0) == 0)
                out.push_back(call);
        return out;
    }
    std::string Path(const std::string& relative) const {
        std::string p = relative;
        std::replace(p.begin(), p.end(), '/', '\\');
        return GamePath + p;
    }

    TempDir dir_;
    // As a member, the recorder exists before SetUp and outlives TearDown, so the resets in both
    // run while it is there.
    RecordingContentGraphics graphics_;
    std::vector<std::string> saved_;
};

TEST_F(LandscapeResourcesTest, ModelFilesAreNumberedInOrdinalOrder) {
    // The names are written out of order and in mixed case. Ordinal order puts digits before
    // letters and capitals before small letters, so Town10 comes before Townhall and town03 comes
    // last, although the "Town" prefix matches it regardless of case.
    for (const char* name : {"Town02", "Town01", "Town10", "town03", "Fortress", "Fort", "Townhall"})
        Model(std::string("Landscape/Buildings/") + name + ".d3d", {"Body"});
    EXPECT_EQ(
        ListModelFiles(BuildingsPath + "Town"),
        (std::vector<std::string>{"Town01.d3d", "Town02.d3d", "Town10.d3d", "Townhall.d3d", "town03.d3d"}));
    EXPECT_TRUE(ListModelFiles(BuildingsPath + "Chapel").empty());

    int32_t calls = 0;
    LoadLandscapeResources([&] { ++calls; });
    // The progress callback runs 57 times here, with only seven building files present.
    EXPECT_EQ(calls, 6 + 32 + 13 + 6);
    // Kind 1 takes the five Town files and kind 5 takes both Fort and Fortress. Kind 2 finds no
    // file and stays at 0, so the total is 7.
    EXPECT_EQ(BuildingModels.Count(1), 5);
    EXPECT_EQ(BuildingModels.Count(5), 2);
    EXPECT_EQ(BuildingModels.Count(2), 0);
    EXPECT_EQ(BuildingModels.Total, 7);
    struct Case {
        int32_t Kind, Variant;
        const char* Mesh; // nullptr: no model
    };
    // The variant is the position in the ordinal list, so 3 is Townhall and 4 is town03. The cases
    // without a mesh check that a variant past the end, an empty kind, kinds 0 and 33 and a
    // negative variant all give a null model.
    for (const Case& c :
         {Case{1, 0, "Town01"}, Case{1, 1, "Town02"}, Case{1, 2, "Town10"}, Case{1, 3, "Townhall"},
          Case{1, 4, "town03"}, Case{1, 5, nullptr}, Case{5, 0, "Fort"}, Case{5, 1, "Fortress"},
          Case{2, 0, nullptr}, Case{0, 0, nullptr}, Case{33, 0, nullptr}, Case{1, -1, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.Kind << "/" << c.Variant);
        const TMapModel* model = BuildingModels.Model(c.Kind, c.Variant);
        if (c.Mesh == nullptr) {
            EXPECT_EQ(model, nullptr);
            continue;
        }
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->Meshes.size(), 1u);
        // A model keeps mesh handles, which index the recorder's list from 0. A file with a single
        // part gives a mesh named after the file, with no part number.
        EXPECT_EQ(graphics_.Meshes[static_cast<size_t>(model->Meshes[0])], c.Mesh);
    }
    // Unit types are numbered from 1, so the table has one entry more than there are types.
    EXPECT_EQ(UnitMapModels.size(), static_cast<size_t>(UnitTypeCount) + 1);
}

TEST_F(LandscapeResourcesTest, TexturesAndGroupsLoadInOrder) {
    Model("Landscape/Trees/Oak1.d3d", {"trunk", "coma"});
    Model("Landscape/Objects/Rock1.d3d", {"Body"});
    // Loading works without a progress callback too.
    LoadLandscapeResources(nullptr);
    ASSERT_EQ(graphics_.Textures.size(), 10u);
    EXPECT_EQ(graphics_.Textures[0], LandscapePath + "WaterRipple1_n.DDS");
    EXPECT_EQ(graphics_.Textures[4], LandscapePath + "LandTextures_n.DDS");
    EXPECT_EQ(graphics_.Textures[9], LandscapePath + "Error.DDS");
    // The handle kept for the last texture is 10, one more than its position in the recorder's
    // list.
    EXPECT_EQ(LandscapeTextures[9], 10);
    ASSERT_NE(TreeModels.Model(4, 0), nullptr);
    EXPECT_EQ(TreeModels.Model(4, 0)->PlantTypes, (std::vector<TPlantType>{ptTrunk, ptFoliage}));
    ASSERT_NE(ObjectModels.Model(1, 0), nullptr);
    // First is a running number that starts at 1. Kind 1 has one model, so kind 2 starts at 1 + 1
    // = 2 even though it has none of its own.
    EXPECT_EQ(ObjectModels.Kinds[1].First, 1);
    EXPECT_EQ(ObjectModels.Kinds[2].First, 2);
}

TEST_F(LandscapeResourcesTest, CollisionOnlyAndPartNames) {
    struct Case {
        std::vector<std::string> Parts;
        bool CollisionOnly;
        std::vector<std::string> Names;
    };
    // Part numbers appear only when a file has several parts, so a lone Enter is plain "Base". The
    // Collision and Enter endings are found in any case and inside longer names. CollisionOnly is
    // set only in the row whose first part is named exactly "Collision"; "wall_COLLISION" in first
    // place earns the ending but not the flag.
    const Case cases[] = {
        {{"Body"}, false, {"Base"}},
        {{"Collision", "Body"}, true, {"Base-0 Collision", "Base-1"}},
        {{"Body", "Collision", "Enter"}, false, {"Base-0", "Base-1 Collision", "Base-2 Enter"}},
        {{"wall_COLLISION", "deck_enter"}, false, {"Base-0 Collision", "Base-1 Enter"}},
        {{"Enter"}, false, {"Base"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Names.back());
        // Handles index this list, so emptying it lets the meshes of the next case start from 0
        // again.
        graphics_.Meshes.clear();
        graphics_.Calls.clear();
        Model("Landscape/Buildings/Base.d3d", c.Parts);
        TMapModel model;
        ASSERT_TRUE(LoadMapModel(BuildingsPath, "Base.d3d", 3, "", MapModelBuilding, model));
        EXPECT_EQ(model.CollisionOnly, c.CollisionOnly);
        std::vector<std::string> names;
        for (int32_t mesh : model.Meshes)
            names.push_back(graphics_.Meshes[static_cast<size_t>(mesh)]);
        EXPECT_EQ(names, c.Names);
    }
    TMapModel model;
    // A missing file makes the load fail and leaves the model without meshes.
    EXPECT_FALSE(LoadMapModel(BuildingsPath, "Missing.d3d", 3, "", MapModelBuilding, model));
    EXPECT_TRUE(model.Meshes.empty());
}

// The part the map scene draws as the walkable area keeps its vertices: a bridge's deck.
TEST_F(LandscapeResourcesTest, BuildingsKeepTheVerticesOfTheirEnterPart) {
    const std::vector<TVector3> deck = {{-1, 1, -4}, {1, 1, -4}, {0, 2, 0}, {-1, 1, 4}};
    const std::vector<TVector3> other = {{0, 9, 0}};
    // The vertices are looked up by mesh name. The other names get one point against the deck's
    // four, so keeping the wrong part shows up as a wrong count instead of passing as empty.
    graphics_.PartVertices = {{"Base-1 Enter", deck},
                              {"Base-2 Enter", other},
                              {"Base", other},
                              {"Base-0", other},
                              {"Base-1", other}};
    struct Case {
        const char* Name;
        std::vector<std::string> Parts;
        int32_t Mode;
        bool Kept;
    };
    // In the second case the meshes are Base-0, Base-1 Enter and Base-2 Enter, and only the deck
    // of Base-1 is kept. The lone Enter part becomes "Base", without the ending, and keeps
    // nothing.
    const Case cases[] = {
        {"a bridge's deck", {"Body", "Deck_enter", "Collision"}, MapModelBuilding, true},
        {"the first of two Enter parts", {"Body", "Enter", "Enter2"}, MapModelBuilding, true},
        {"no Enter part", {"Body", "Railing"}, MapModelBuilding, false},
        {"a single part is drawn as the building", {"Enter"}, MapModelBuilding, false},
        {"an object's part", {"Body", "Enter"}, MapModelObject, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        graphics_.Meshes.clear();
        Model("Landscape/Buildings/Base.d3d", c.Parts);
        TMapModel model;
        ASSERT_TRUE(LoadMapModel(BuildingsPath, "Base.d3d", 3, "", c.Mode, model));
        ASSERT_EQ(model.EnterVertices.size(), c.Kept ? deck.size() : 0u);
        for (size_t k = 0; k < model.EnterVertices.size(); ++k) {
            EXPECT_EQ(model.EnterVertices[k].y, deck[k].y);
            EXPECT_EQ(model.EnterVertices[k].z, deck[k].z);
        }
    }
    // The loaded bridge kind.
    graphics_.Meshes.clear();
    // The Enter part comes first in this file, so its mesh is number 0. The second bridge has no
    // such part and must stay empty, which shows that the vertices are kept per model.
    graphics_.PartVertices = {{"Bridge01-0 Enter", deck}};
    Model("Landscape/Buildings/Bridge01.d3d", {"Enter", "Body"});
    Model("Landscape/Buildings/Bridge02.d3d", {"Body", "Collision"});
    LoadLandscapeResources(nullptr);
    ASSERT_EQ(BuildingModels.Count(31), 2);
    EXPECT_EQ(BuildingModels.Model(31, 0)->EnterVertices.size(), deck.size());
    EXPECT_TRUE(BuildingModels.Model(31, 1)->EnterVertices.empty());
}

TEST_F(LandscapeResourcesTest, TreePartsFormatsAndTheKeptLoadOption) {
    // Branch and stem count as trunk and take format 3, the coma parts keep the format 8 passed
    // in, and the grass and flower parts take format 9.
    Model("Landscape/Trees/Oak1.d3d",
          {"trunk", "coma", "branch", "grass_a", "Spruce_coma", "stem", "flowers"});
    TMapModel model;
    ASSERT_TRUE(LoadMapModel(TreesPath, "Oak1.d3d", 8, "", MapModelTree, model));
    EXPECT_EQ(model.PlantTypes,
              (std::vector<TPlantType>{ptTrunk, ptFoliage, ptTrunk, ptGrass, ptFoliage, ptTrunk, ptGrass}));
    const std::string file = TreesPath + "Oak1.d3d";
    EXPECT_EQ(Lines("mesh "),
              (std::vector<std::string>{"mesh 0 format 3 Oak1-0", "mesh 1 format 8 Oak1-1 coma",
                                        "mesh 2 format 3 Oak1-2", "mesh 3 format 9 Oak1-3 grass",
                                        "mesh 4 format 8 Oak1-4 coma", "mesh 5 format 3 Oak1-5",
                                        "mesh 6 format 9 Oak1-6 flowers"}));
    // The option is the last word of a load line. Trunk-like parts take over the one before them:
    // branch loads with the 4 of the coma part and stem with the 5 of Spruce_coma, while the first
    // trunk has 1. Reordering the parts would therefore change the expected numbers.
    std::vector<std::string> options;
    for (const std::string& line : Lines("load"))
        options.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(options, (std::vector<std::string>{"1", "4", "4", "5", "5", "5", "1"}));
    // Tree parts take the forest textures, diffuse in slot 0 and normals in slot 2.
    EXPECT_EQ(Lines("meshtexture 0"),
              (std::vector<std::string>{"meshtexture 0 0 " + LandscapePath + "ForestTexture_d.DDS",
                                        "meshtexture 0 2 " + LandscapePath + "ForestTexture_n.DDS"}));
}

TEST_F(LandscapeResourcesTest, TextureFallbacks) {
    struct Case {
        const char* Name;
        std::string Texture;            // the part's first texture in the model file
        std::vector<std::string> Files; // texture files present
        int32_t Format;
        int32_t Mode;
        std::vector<std::string>
            Expected; // "slot file" below the game folder, "0 Error" for the error texture
    };
    const std::string b = "Landscape/Buildings/";
    // The texture named in the model loses its folder, its extension and a closing _d, so
    // "c:\art\Wall_d.tga" is looked up as Wall_d and Wall_n. With no such files the model's own
    // name is used, here Base_d. A normal map found alone still goes to slot 2 beside the error
    // texture in slot 0.
    const Case cases[] = {
        {"own name without _d",
         "c:\\art\\Wall_d.tga",
         {"Textures/Wall_d.DDS", "Textures/Wall_n.DDS"},
         3,
         0,
         {"0 Textures/Wall_d.DDS", "2 Textures/Wall_n.DDS"}},
        {"base name", "Wall_d.dds", {"Textures/Base_d.DDS"}, 3, 0, {"0 Textures/Base_d.DDS"}},
        {"nothing: error texture", "Wall.dds", {}, 3, 0, {"0 Error"}},
        {"own name without diffuse",
         "Wall.dds",
         {"Textures/Wall_n.DDS"},
         3,
         0,
         {"0 Error", "2 Textures/Wall_n.DDS"}},
        {"skinned specular",
         "Wall.dds",
         {"Textures/Wall_d.DDS", "Textures/Wall_s.DDS"},
         5,
         1,
         {"0 Textures/Wall_d.DDS", "1 Textures/Wall_s.DDS"}},
        {"unit figure, small textures",
         "Wall.dds",
         {"Textures_Small/Wall_d.DDS", "Textures/Wall_n.DDS"},
         5,
         10,
         {"0 Textures_Small/Wall_d.DDS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder per case keeps one case's texture files from being found in the next.
        TempDir fresh;
        GamePath = fresh.Folder();
        BuildingsPath = GamePath + "B\\";
        // Nothing is written below this folder, so the error texture is expected by name alone,
        // without a file on the disk. Keeping it apart from the buildings also shows which folder
        // a texture path was built from.
        LandscapePath = GamePath + "L\\";
        graphics_.Calls.clear();
        graphics_.Meshes.clear();
        fresh.Write("B/Base.d3d", MeshFile({"Body"}));
        for (const std::string& f : c.Files)
            fresh.Write("B/" + f, "x");
        InvalidatePathCache();
        // The file is written without the Model helper here, so the recorder's lower case key has
        // to be set by hand.
        graphics_.ModelMeshes["base"] = {"Body"};
        graphics_.ModelTextures["base"] = {c.Texture};
        TMapModel model;
        ASSERT_TRUE(LoadMapModel(BuildingsPath, "Base.d3d", c.Format, "", c.Mode, model));
        std::vector<std::string> expected;
        for (const std::string& e : c.Expected) {
            // "2 Textures/Wall_n.DDS" splits into slot 2 and a path below the buildings folder.
            // The whole list is compared, so an extra texture call fails the case as well.
            const std::string slot = e.substr(0, 1);
            std::string rest = e.substr(2);
            std::replace(rest.begin(), rest.end(), '/', '\\');
            expected.push_back("meshtexture 0 " + slot + " " +
                               (rest == "Error" ? LandscapePath + "Error.DDS" : BuildingsPath + rest));
        }
        EXPECT_EQ(Lines("meshtexture"), expected);
    }
}

TEST_F(LandscapeResourcesTest, SkinnedPartsAndPrefixedNames) {
    Model("Landscape/Objects/Mill.d3d", {"Body", "Wings_skinned"});
    TMapModel model;
    // The prefix goes in front of the mesh names. The "_skinned" part gets format 5 although 3 was
    // passed in.
    ASSERT_TRUE(LoadMapModel(ObjectsPath, "Mill.d3d", 3, "Red", MapModelObject, model));
    EXPECT_EQ(Lines("mesh "),
              (std::vector<std::string>{"mesh 0 format 3 RedMill-0", "mesh 1 format 5 RedMill-1"}));
    // Collision and Enter parts get no textures.
    graphics_.Calls.clear();
    Model("Landscape/Buildings/Gate.d3d", {"Collision", "Enter"});
    ASSERT_TRUE(LoadMapModel(BuildingsPath, "Gate.d3d", 3, "", MapModelBuilding, model));
    EXPECT_TRUE(Lines("meshtexture").empty());
}

TEST_F(LandscapeResourcesTest, UnitMapFigure) {
    const int32_t savedCount = UnitTypeCount;
    UnitTypeCount = 3;
    // Type 3 has no file of its own and borrows the figure of type 2, while the texture prefix is
    // its own. The folder and extension of "Models\Knight.x" are dropped, and the model is found
    // as Knight.D3D in the Personages folder.
    UnitTypes[2].FileName = "Models\\Knight.x";
    UnitTypes[2].ModelHandle = -1;
    UnitTypes[3].FileName = "";
    UnitTypes[3].ModelHandle = -1;
    MapFigureType[2] = 2;
    MapFigureType[3] = 2;
    MapTexturePrefix[2] = "";
    MapTexturePrefix[3] = "Blue";
    Model("Personages/Knight.D3D", {"Body", "Shield"});
    // Four entries, because types 1 to 3 are indexed directly; -1 marks a type without a model.
    UnitMapModels.assign(4, -1);
    EXPECT_TRUE(LoadUnitMapModel(3));
    EXPECT_EQ(Lines("mesh "),
              (std::vector<std::string>{"mesh 0 format 5 BlueKnight-0", "mesh 1 format 5 BlueKnight-1"}));
    // The first model loaded has handle 0, and it is stored for type 3 only. Type 2, whose file
    // was used, stays at -1.
    EXPECT_EQ(UnitTypes[3].ModelHandle, 0);
    EXPECT_EQ(UnitMapModels[3], 0);
    EXPECT_EQ(UnitTypes[2].ModelHandle, -1);
    UnitTypes[2].FileName = "";
    // Now type 3 points at itself, and its file name is empty, so there is nothing to load.
    MapFigureType[3] = 3;
    EXPECT_FALSE(LoadUnitMapModel(3));
    // The fixture does not restore these tables, so the test does it by hand. The checks above are
    // EXPECTs, which let the test run on to this point even when one fails.
    MapFigureType[2] = 0;
    MapFigureType[3] = 0;
    MapTexturePrefix[3] = "";
    UnitTypeCount = savedCount;
}

} // namespace
