// Scene description files written in the tests, loaded into the arena scene on the recording device.
#include "game/arena/arena_scene.h"
#include "tests/game/arena/arena_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

class SceneFileTest : public ArenaFixture {
protected:
    // An object section of a mesh object whose geometry is Arenas/Test/<name>.D3D.
    static std::string MeshObject(const std::string& name, const std::string& extra = "",
                                  const std::string& meshName = "Body") {
        // All objects made here have UID 7, so tests that look objects up by UID write their
        // sections out themselves. The extra lines must each end with a line break, as they are
        // appended to the section as they are.
        return "UID=7\nName=" + name + "\nMesh_Type=NormalMapped\nMeshName=" + meshName + "\nVisible=Yes\n" +
               extra;
    }
};

TEST_F(SceneFileTest, OnlyTheSceneSectionGivesNoObjectsButAppliesTheSettings) {
    // The empty list means no object sections, so everything checked below comes from the scene
    // section alone.
    const std::string file = WriteScene("Test/Only.kvs",
                                        "Fog=Yes\nFogDistance=25\nBkgColor=255\nUseShadow=1\n"
                                        "Angle_X=-0.5\nDistance=4\nFixCamera=Yes\n",
                                        {});
    LoadSceneInfo(file);
    EXPECT_TRUE(SceneInfo.Objects.empty());
    // -1 says that the scene has no hex grid.
    EXPECT_EQ(SceneInfo.HexFieldObject, -1);
    EXPECT_EQ(SceneInfo.SceneFolder, Dir.Folder() + "Arenas/Test/");
    // The lowest byte of the file's colour becomes the highest of the clear colour: 255 is
    // 0x0000FF and ends up as 0xFF0000.
    EXPECT_EQ(Pass("MAIN").ClearColor, 0xFF0000u);
    EXPECT_EQ(Pass("1DEPTH").ExcludeMask, 81u);
    // The fog distance travels to the shaders as the third component of this vector.
    EXPECT_FLOAT_EQ(SceneVector("k_FogInfo").at(2), 25.0f);
    EXPECT_FLOAT_EQ(SceneInfo.Angle_X, -0.5f);
    EXPECT_FLOAT_EQ(SceneInfo.Distance, 4.0f);
    // Loading also has to ask for the pipe to be drawn again, or the old picture would stay.
    EXPECT_TRUE(RenderPipe);
    // Missing keys read as 0: the reset defaults do not survive a load.
    EXPECT_EQ(SceneInfo.Gamma, 0);
    EXPECT_EQ(SceneInfo.LightRotate, 0);
    // Missing tint colours are white.
    EXPECT_EQ(SceneInfo.Colorize_Color, 0xFFFFFF);
    EXPECT_EQ(SceneInfo.ColorizeFog_Color, 0xFFFFFF);
}

TEST_F(SceneFileTest, DroppedObjectsLeaveTheIndicesDense) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    // Six sections are written and four objects remain. The two named Missing have no geometry
    // file and are dropped, so the second rock moves from position 3 to 1. Code that keeps an
    // object index must take it from the loaded list, not from the order in the file.
    const std::string file = WriteScene("Test/Dense.kvs", "",
                                        {MeshObject("Rock", "X=1\n"), MeshObject("Missing"),
                                         MeshObject("Missing"), MeshObject("Rock", "X=2\n"),
                                         "UID=9\nName=Smoke\nMesh_Type=Emitter\nMeshName=Puff\nSpeed=2.5\n",
                                         "UID=10\nName=Rock\nMesh_Type=Sculpture\nMeshName=Body\n"});
    LoadSceneInfo(file);
    ASSERT_EQ(SceneInfo.Objects.size(), 4u);
    const TObjectInfo* o = SceneInfo.Objects.data();
    EXPECT_EQ(o[0].Kind, OBJECT_NORMALMAPPED);
    EXPECT_FLOAT_EQ(o[0].X, 1.0f);
    EXPECT_EQ(o[1].Kind, OBJECT_NORMALMAPPED);
    EXPECT_FLOAT_EQ(o[1].X, 2.0f);
    // An emitter keeps its slot and values and gets no mesh; its empty path is the scene folder.
    EXPECT_EQ(o[2].Kind, OBJECT_EMITTER);
    EXPECT_EQ(o[2].MeshName, "Puff");
    // The emitter's Speed key is kept in element 8 of its real values.
    EXPECT_FLOAT_EQ(o[2].EmitterReals[8], 2.5f);
    EXPECT_EQ(o[2].Path, SceneInfo.SceneFolder);
    EXPECT_EQ(o[2].SceneMeshIndex, -1);
    // An unknown mesh type keeps kind 0 and gets no mesh either.
    EXPECT_EQ(o[3].Kind, OBJECT_NONE);
    EXPECT_EQ(o[3].MeshIndex, -1);
    EXPECT_EQ(o[3].SceneMeshIndex, -1);
    // Both rocks share one render mesh.
    EXPECT_GE(o[0].MeshIndex, 0);
    EXPECT_EQ(o[0].MeshIndex, o[1].MeshIndex);
    // Each object still has its own scene mesh, so two objects with the same geometry can be
    // placed and shown separately.
    EXPECT_NE(o[0].SceneMeshIndex, o[1].SceneMeshIndex);
}

TEST_F(SceneFileTest, HexGridComesFromTheInterfaceFolder) {
    WriteBoxMesh("Interface/Common/HexBattlefield6x7.d3d", "HexBattlefield");
    const std::string file =
        WriteScene("Test/Grid.kvs", "",
                   {MeshObject("Nowhere", "", "HEXBATTLEFIELD"), MeshObject("Grid", "", "HexBattlefield")});
    LoadSceneInfo(file);
    ASSERT_EQ(SceneInfo.Objects.size(), 2u);
    // Of the two grid objects the second one is remembered.
    EXPECT_EQ(SceneInfo.HexFieldObject, 1);
    const TObjectInfo& grid = SceneInfo.Objects[1];
    // No texture is named in the section; the grid gets its own from the interface folder.
    EXPECT_EQ(grid.TextureFile, InterfacePath + "Common\\HEX_grid.DDS");
    ASSERT_NE(SceneMeshOf(1), nullptr);
    // A vertex count shows that the geometry was really loaded and not just a mesh entry made.
    EXPECT_EQ(Render->Mesh_Get(grid.MeshIndex)->VertexCount, 4);
    EXPECT_EQ(SceneMeshOf(1)->Mask, 73u);
    EXPECT_EQ(SceneMeshOf(1)->Layer, 5);
}

TEST_F(SceneFileTest, ZeroValuesReadAsTheirDefaultsAndOrientationsAreNormalised) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    struct Row {
        const char* Keys;
        int32_t Scale, SpecularSRE, Color;
        TVector3 Orientation;
    };
    // Scale and specular of 0 read as 100 and colour 0 as white, so a file cannot ask for black
    // with 0. An orientation is divided by its length: (0, 3, 4) has length 5 and gives (0, 0.6,
    // 0.8). A zero vector becomes straight up, and so does the tiny (0.005, 0, 0.009), which is
    // not stretched to length 1.
    const Row rows[] = {
        {"Scale=0\nSpecular_SRE=0\nColorization_Color=0\nOrientation=0,0,0\n", 100, 100, 0xFFFFFF, {0, 1, 0}},
        {"Orientation=0,3,4\n", 100, 100, 0xFFFFFF, {0, 0.6f, 0.8f}},
        {"Scale=50\nSpecular_SRE=30\nColorization_Color=255\nOrientation=0.005,0,0.009\n",
         50,
         30,
         255,
         {0, 1, 0}},
        {"Orientation=2,0,0\n", 100, 100, 0xFFFFFF, {1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Keys);
        // Clears the objects of the row before. Removing one leaves the others at their indices,
        // so counting upwards reaches them all.
        for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
            RemoveSceneObject(static_cast<int32_t>(i));
        LoadSceneInfo(WriteScene("Test/Values.kvs", "", {MeshObject("Rock", row.Keys)}));
        ASSERT_EQ(SceneInfo.Objects.size(), 1u);
        const TObjectInfo& o = SceneInfo.Objects[0];
        EXPECT_EQ(o.Scale, row.Scale);
        EXPECT_EQ(o.Specular_SRE, row.SpecularSRE);
        EXPECT_EQ(o.Colorization_Color, row.Color);
        EXPECT_NEAR(o.Orientation.x, row.Orientation.x, 1e-6f);
        EXPECT_NEAR(o.Orientation.y, row.Orientation.y, 1e-6f);
        EXPECT_NEAR(o.Orientation.z, row.Orientation.z, 1e-6f);
    }
}

TEST_F(SceneFileTest, TexturesResolveInTheSceneFolderOrFallBackToTheErrorPicture) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    Dir.Write("Arenas/Test/Stone_d.DDS", WriteDds(4, 4, 1, 0x31545844u));
    Dir.Write("Arenas/Test/Stone_n.DDS", WriteDds(4, 4, 1, 0x31545844u));
    // The folder and the extension in the Texture key are not used as written:
    // "Folder\Stone_d.tga" is found as Stone_d.DDS beside the scene file. "Lost" matches no file.
    LoadSceneInfo(WriteScene(
        "Test/Tex.kvs", "",
        {MeshObject("Rock", "Texture=Folder\\Stone_d.tga\n"), MeshObject("Rock", "Texture=Lost\n")}));
    ASSERT_EQ(SceneInfo.Objects.size(), 2u);
    EXPECT_EQ(SceneInfo.Objects[0].TextureFile, SceneInfo.SceneFolder + "Stone_d.DDS");
    EXPECT_EQ(SceneInfo.Objects[1].TextureFile, GamePath + "Error.tga");
    // Stage 0 gets the "_d" variant, stage 2 the normal map; there is no "_s" or base file for stage 1.
    const T3D_SceneMesh& mesh = *SceneMeshOf(0);
    std::vector<int32_t> stages;
    for (const T3D_SceneMeshTexture& t : mesh.Textures)
        stages.push_back(t.Stage);
    EXPECT_EQ(stages, (std::vector<int32_t>{0, 2}));
    // The error picture is recorded as the object's texture file, but no texture is put on any
    // stage of its mesh.
    EXPECT_TRUE(SceneMeshOf(1)->Textures.empty());
}

TEST_F(SceneFileTest, ReadingTheSettingsAgainKeepsTheCamera) {
    // The first load sets the camera that has to survive the second reading.
    LoadSceneInfo(
        WriteScene("Test/Camera.kvs", "FixCamera=Yes\nAngle_X=-0.4\nAngle_Y=1\nDistance=3\nGamma=80\n", {}));
    const std::string other =
        WriteScene("Test/Other.kvs",
                   "FixCamera=Yes\nAngle_X=-0.9\nAngle_Y=2\nDistance=9\nTarget_pos=7,7,7\nGamma=120\n", {});
    // Reads just the settings of another scene: its gamma is taken over while its angles, distance
    // and target are not, so a changed file can be applied without moving the view.
    ReadSceneSettings(other);
    EXPECT_EQ(SceneInfo.Gamma, 120);
    EXPECT_FLOAT_EQ(SceneInfo.Angle_X, -0.4f);
    EXPECT_FLOAT_EQ(SceneInfo.Angle_Y, 1.0f);
    EXPECT_FLOAT_EQ(SceneInfo.Distance, 3.0f);
    // The exposure constant is gamma divided by 25, here 120 / 25 = 4.8, and it must already be in
    // the pass after the reading.
    EXPECT_FLOAT_EQ(Vector4(Pass("MAIN").Constants.Find("Exposure")).at(0), 120.0f / 25.0f);
}

TEST_F(SceneFileTest, TagsShowAndHideObjects) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    // One object for each kind of tag: a plain one, one with a minus, another plain one, none, and
    // two words in one tag text.
    const char* tags[] = {"Town", "-collision", "island", "", "Road Mill"};
    std::vector<std::string> objects;
    for (const char* t : tags)
        objects.push_back(MeshObject("Rock", std::string("Tags=") + t + "\n"));
    objects.push_back(MeshObject("Rock", "Tags=town\nVisible=No\n"));
    LoadSceneInfo(WriteScene("Test/Tags.kvs", "", objects));
    ASSERT_EQ(SceneInfo.Objects.size(), 6u);
    struct Row {
        const char* Text;
        std::array<int, 5> Visible; // objects 0..4; the untagged object 3 keeps what it had
    };
    // Case and outer spaces do not matter, and one matching word is enough: "mill" shows "Road
    // Mill". An object tagged "-collision" is shown until "collision" is asked for. A text with
    // only "-island" hides the islands and shows the rest, but once a plain word is present,
    // objects with plain tags need a match, so "mill -island" hides Town. A minus standing alone
    // is ignored, so "- road" works as "road".
    const Row rows[] = {
        {"", {1, 1, 1, 1, 1}},          {"town", {1, 1, 0, 1, 0}},    {"  TOWN  ", {1, 1, 0, 1, 0}},
        {"collision", {0, 0, 0, 1, 0}}, {"-island", {1, 1, 0, 1, 1}}, {"mill -island", {0, 1, 0, 1, 1}},
        {"- road", {0, 1, 0, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        // Shows everything first, so a row does not depend on what the row before it hid.
        SetArenaObjectTags("");
        SceneInfo.Objects[3].Visible = 1;
        // Lowered after the reset above, which may raise them itself, so that the check below sees
        // the effect of the row's own call.
        RefreshPasses = PreparePipe = RenderPipe = false;
        SetArenaObjectTags(row.Text);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(SceneInfo.Objects[i].Visible, row.Visible[i]) << i;
            // The scene mesh must follow the object's flag, since it is the scene mesh that gets
            // drawn.
            EXPECT_EQ(SceneMeshOf(static_cast<int32_t>(i))->HasGeometry, row.Visible[i]) << i;
        }
        EXPECT_TRUE(RefreshPasses && PreparePipe && RenderPipe);
    }
    // An empty text shows even an object that its file hid.
    SetArenaObjectTags("");
    EXPECT_EQ(SceneInfo.Objects[5].Visible, 1);
}

TEST_F(SceneFileTest, HiddenObjectsAreLeftOutOfEveryPass) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    LoadSceneInfo(
        WriteScene("Test/Hidden.kvs", "FixCamera=Yes\nAngle_X=-0.5\nDistance=5\nUseShadow=Yes\n",
                   {MeshObject("Rock", "Tags=town\nShadow=Yes\n"), MeshObject("Rock", "Shadow=Yes\n")}));
    // "road" does not match the first rock's tag "town" and hides it; the second rock has no tag
    // and stays visible.
    SetArenaObjectTags("road");
    // Carries out the work that the tag change only flagged; the passes have to be looked at after
    // it.
    HandleArenaFrameFlags();
    // MAIN and 1DEPTH are prepared by hand here, while the entries of PIPE are checked as the
    // frame flags left them.
    Pass("MAIN").Prepare();
    Pass("1DEPTH").Prepare();
    const int32_t hidden = SceneInfo.Objects[0].SceneMeshIndex;
    const int32_t shown = SceneInfo.Objects[1].SceneMeshIndex;
    for (const char* name : {"PIPE", "MAIN", "1DEPTH"}) {
        std::vector<int32_t> drawn;
        const T3D_RenderPass& pass = Pass(name);
        // EntryCount limits the loop, not the size of the entry list.
        for (int32_t i = 0; i < pass.EntryCount; ++i)
            drawn.push_back(pass.Entries[static_cast<size_t>(i)].Index);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), hidden), 0) << name;
        // For the depth pass only the absence of the hidden rock is checked.
        if (std::string(name) != "1DEPTH") {
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), shown), 1) << name;
        }
    }
}

TEST_F(SceneFileTest, RemovingObjectsFreesASharedMeshWithTheLastOfThem) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    LoadSceneInfo(WriteScene("Test/Shared.kvs", "", {MeshObject("Rock"), MeshObject("Rock")}));
    ASSERT_EQ(SceneInfo.Objects.size(), 2u);
    // Both objects use this render mesh, so it may be freed only when the second of them is gone.
    const int32_t mesh = SceneInfo.Objects[0].MeshIndex;
    ASSERT_EQ(SceneInfo.Objects[1].MeshIndex, mesh);
    const int32_t slot0 = SceneInfo.Objects[0].SceneMeshIndex;
    RemoveSceneObject(0);
    // The scene mesh belongs to one object and goes with it at once, while the render mesh is
    // still needed by the other.
    EXPECT_EQ(Scene().GetMesh(slot0), nullptr);
    EXPECT_NE(Render->Mesh_Get(mesh), nullptr);
    RemoveSceneObject(0); // a second call has nothing left to remove
    EXPECT_NE(Render->Mesh_Get(mesh), nullptr);
    // Index 1 still means the second object after the first was removed, so indices held elsewhere
    // stay usable.
    RemoveSceneObject(1);
    EXPECT_EQ(Render->Mesh_Get(mesh), nullptr);
    // Indices outside the list are ignored, past its end as well as negative.
    RemoveSceneObject(7);
    RemoveSceneObject(-1);
}

TEST_F(SceneFileTest, AttachmentsFindTheirObjectByUidOrName) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    WriteBoxMesh("Arenas/Test/Flag.D3D", "Pennant");
    // An attachment key holds a name and a UID. The first request has the right name and UID 0,
    // the second a name and a UID that no object has.
    LoadSceneInfo(
        WriteScene("Test/Attach.kvs", "",
                   {"UID=1\nName=Rock\nMesh_Type=NormalMapped\nMeshName=Body\nAnimationAddObj0=Pennant,0\n"
                    "AnimationAddObj1=Nobody,77\n",
                    "UID=2\nName=Flag\nMesh_Type=NormalMapped\nMeshName=Pennant\n"}));
    ASSERT_EQ(SceneInfo.Objects.size(), 2u);
    // The pennant is found by its name (its mesh name) before its section was read: mode 2 runs after all.
    const TObjectAttachment& byName = SceneInfo.Objects[0].Attachments[0];
    EXPECT_EQ(byName.AttachedName, "Pennant");
    // The search by name also fills in the UID of the object it found, in place of the 0 from the
    // file.
    EXPECT_EQ(byName.UID, 2);
    EXPECT_EQ(SceneInfo.Objects[1].AttachName, "Pennant");
    // Neither UID 77 nor the name match: nothing attached, the attached name as it was.
    const TObjectAttachment& none = SceneInfo.Objects[0].Attachments[1];
    EXPECT_EQ(none.AttachedName, "");
    EXPECT_EQ(none.UID, 77);
    // Found by UID, the request takes the object's name.
    SceneInfo.Objects[0].Attachments[2].Name = "Whatever";
    // The name set above belongs to no object, so only UID 2 can lead to the flag.
    SceneInfo.Objects[0].Attachments[2].UID = 2;
    // Changing the request alone does nothing; this call in the attachment mode looks the objects
    // up again.
    SetArenaObjectShader(0, TArenaShaderMode::Attachments);
    EXPECT_EQ(SceneInfo.Objects[0].Attachments[2].AttachedName, "Pennant");
}

TEST_F(SceneFileTest, SkinnedObjectsShareTheirAnimationList) {
    WriteBoxMesh("Arenas/Test/Knight.D3D", "Body", MESH_SKINNED);
    // The checks use the file's name and path, not its clips, so an empty document is enough.
    Dir.Write("Arenas/Test/Walk.dae", "<COLLADA/>");
    LoadSceneInfo(
        WriteScene("Test/Skin.kvs", "",
                   {"UID=1\nName=Knight\nMesh_Type=Skinned\nMeshName=Body\nAnimation=Elsewhere\\Walk.dae\n",
                    "UID=2\nName=Knight\nMesh_Type=Skinned\nMeshName=Body\n"}));
    ASSERT_EQ(SceneInfo.Objects.size(), 2u);
    const TObjectInfo& first = SceneInfo.Objects[0];
    const TObjectInfo& second = SceneInfo.Objects[1];
    // The animation named elsewhere is found in the scene folder.
    EXPECT_EQ(first.Animation, SceneInfo.SceneFolder + "Walk.dae");
    // The second section names no animation. It has the list because both objects use the same
    // render mesh.
    ASSERT_EQ(first.MeshIndex, second.MeshIndex);
    ASSERT_EQ(first.AnimationFiles.size(), 1u);
    // A clip file is listed under its file name without the extension.
    EXPECT_EQ(first.AnimationFiles[0].Name, "Walk");
    ASSERT_EQ(second.AnimationFiles.size(), 1u);
    EXPECT_EQ(second.AnimationFiles[0].File, first.Animation);
    // Registering it again adds nothing.
    SetArenaObjectShader(0, TArenaShaderMode::Animation);
    EXPECT_EQ(SceneInfo.Objects[0].AnimationFiles.size(), 1u);
    // A skinned object is drawn without culling.
    EXPECT_EQ(SceneMeshOf(0)->NoCulling, 1);
}

// A scene's animation is looked up by its file name in the scene folder only: a path naming an existing
// file elsewhere is never opened.
TEST_F(SceneFileTest, AnAnimationIsABareNameInTheSceneFolder) {
    WriteBoxMesh("Arenas/Test/Knight.D3D", "Body", MESH_SKINNED);
    Dir.Write("Outside/Walk.dae", "<COLLADA/>");
    Dir.Write("Outside/Run.dae", "<COLLADA/>");
    // Walk.dae exists in both folders and Run.dae only outside. The first object must therefore
    // get the copy in the scene folder, and the second must get nothing.
    Dir.Write("Arenas/Test/Walk.dae", "<COLLADA/>");
    const std::string outside = Dir.Folder() + "Outside/";
    LoadSceneInfo(WriteScene(
        "Test/Skin.kvs", "",
        {"UID=1\nName=Knight\nMesh_Type=Skinned\nMeshName=Body\nAnimation=" + outside + "Walk.dae\n",
         "UID=2\nName=Knight\nMesh_Type=Skinned\nMeshName=Body\nAnimation=" + outside + "Run.dae\n"}));
    ASSERT_EQ(SceneInfo.Objects.size(), 2u);
    EXPECT_EQ(SceneInfo.Objects[0].Animation, SceneInfo.SceneFolder + "Walk.dae");
    EXPECT_EQ(SceneInfo.Objects[1].Animation, "") << "no Run.dae in the scene folder";
    // Checks the registered files as well, since an outside path could be listed there even with
    // the Animation field correct.
    for (const TObjectInfo& o : SceneInfo.Objects)
        for (const TObjectAnimationFile& file : o.AnimationFiles)
            EXPECT_EQ(file.File.find("Outside"), std::string::npos) << file.File;
}

TEST_F(SceneFileTest, ALoaderThreadLoadsTheSceneWhileTheDeviceWorkWaits) {
    WriteBoxMesh("Arenas/Test/Rock.D3D", "Body");
    const std::string file =
        WriteScene("Test/Thread.kvs", "UseShadow=Yes\n", {MeshObject("Rock"), MeshObject("Rock")});
    // The tag change runs on the loader thread too, so both calls have to work without touching
    // the device themselves.
    std::thread loader([&] {
        LoadSceneInfo(file);
        SetArenaObjectTags("-island");
    });
    // The queue is not processed until the thread has ended. If loading waited for its device
    // work, this join would never return.
    loader.join();
    ASSERT_EQ(SceneInfo.Objects.size(), 2u);
    T3D_Mesh* mesh = Render->Mesh_Get(SceneInfo.Objects[0].MeshIndex);
    ASSERT_NE(mesh, nullptr);
    // The mesh and its data exist already, but its vertex buffer is still in the queue.
    EXPECT_EQ(mesh->VertexBuffer, nullptr);
    EXPECT_FALSE(Render->IsDeferredQueueEmpty());
    // Done on the test's own thread, and repeated because one call need not empty the queue.
    while (!Render->IsDeferredQueueEmpty())
        Render->ProcessDeferred(10000000);
    EXPECT_NE(mesh->VertexBuffer, nullptr);
    // Only now, with the buffers made, are the flags raised by the loader thread acted on and the
    // scene drawn.
    HandleArenaFrameFlags();
    Scene().Render(false);
    EXPECT_GT(Scene().Statistics.PassesRendered, 0);
}

} // namespace
