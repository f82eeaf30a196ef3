// The battle screen in scripted frames: the GUI processor on the recording device, keys and the wheel
// through the window layer, the game clock driven by the test, a battle of two units on the rules and the
// battle AI; the battle menu and the result window are plain windows that record their opening,
// the tutorials have one page.
#include "game/battleview/battle_view.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/math_matrix.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/battle/visual_timeline.h"
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/campaign/saved_game.h"
#include "game/mapview/victory_window.h"
#include "game/menus/tutorials.h"
#include "game/shell/shared_resources.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/textures.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/worlds/battle_builder.h"
#include "tools/writers/image_files.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> calls;

// The battle menu records that it opened and closes again at once; the result window records its opening.
void MenuHandler(int32_t code, TGUI_Window* window) {
    if (code != GUI_STATE_OPEN)
        return;
    calls.push_back("menu");
    TGUI_Window::RequestState(window, GUI_STATE_CLOSE);
}
void VictoryHandler(int32_t code, TGUI_Window*) {
    if (code == GUI_STATE_OPEN)
        calls.push_back("victory");
}

std::string BackslashFree(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

uint32_t FixtureClock(bool) {
    return GuiFixture::Now;
}

class BattleScreenTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ResetRenderGlue();
        ResetSupportFolders();
        MainRender = Render;
        MainRenderExists = true;
        GamePath = dir.Folder();
        InterfacePath = GamePath + "Interface\\";
        ShadersPath = InterfacePath + "Shaders\\";
        ArenasPath = GamePath + "Arenas\\";
        ArenaShadersPath = ArenasPath + "Shaders\\";
        SaveFolderPath = GamePath + "Saves/";
        for (const std::string& name : ArenaShaderNames())
            dir.Write("Arenas/Shaders/" + name, "// shader\n");
        LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
        dir.Write("Landscape/Shaders/Screen_VS.bin", "// shader\n");
        dir.Write("Landscape/Shaders/Screen_PS.bin", "// shader\n");
        dir.Write("Interface/Common/Empty.tga", WriteSolidTga(4, 4, 0));
        dir.Write("Interface/Shaders/Sprite_VS.bin", "// shader\n");
        dir.Write("Interface/Shaders/Sprite_PS.bin", "// shader\n");
        dir.Write("Interface/Unknown.tga", WriteSolidTga(16, 16, 0x80));
        dir.Write("Saves/keep", "");
        WriteRingMeshes();
        InvalidatePathCache();
        GameClockProc = FixtureClock;

        ResetArenaModule();
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(640, 480);
        UpdateArenaCamera(true, true);

        ResetBattleRules();
        ResetBattleStart();
        ResetBattleModule();
        ResetBattleView();
        calls.clear();

        victory_ = std::make_unique<TGUI_GraphicWindow>(Render, WindowNames::Victory);
        victory_->Handler = VictoryHandler;
        VictoryWindow = victory_.get();
        menu_ = std::make_unique<TGUI_GraphicWindow>(Render, WindowNames::BattleMenu);
        menu_->Handler = MenuHandler;
        BattleMenu_Window = menu_.get();
        ResetTutorials();
        TutorialsList.assign(1, tTutorialsList{});

        // Side 1 is the player's knight, side 2 the computer's orc, two cells apart and without a step to
        // walk: the AI finds no blow, so each waits (for the knight a proposal, with something to choose).
        b.Place(1, 1, -1, 3).Name.Assign("Knight");
        b.Place(2, 1, 1, 3).Name.Assign("Orc");
        // The computer's orc acts first.
        b.State().Unit(1, 1).BattleInitiative = 5;
        b.State().Unit(2, 1).BattleInitiative = 9;
        for (int32_t side = 1; side <= 2; ++side)
            b.State().Unit(side, 1).ActionsPerTurn = b.State().Unit(side, 1).ActionsLeft = 1;
        TBattleArmy side1 = b.State().Army(1);
        TBattleArmy side2 = b.State().Army(2);
        side1.Owner = 0;
        side2.Owner = 3;
        StartBattle(BattleState, side1, side2, TArenaKind::Plain, 0, bmPlayerSide1,
                    CampaignBattleInputs(side1, side2));

        CreateBattleWindow();
        ASSERT_NE(Battle_Window, nullptr);
        OpenRoot(Battle_Window);
        TakeLog();
    }
    void TearDown() override {
        FreeBattleWindow();
        FreeBattleScene();
        VictoryWindow = nullptr;
        BattleMenu_Window = nullptr;
        std::erase_if(WindowStack,
                      [this](const TGUI_Window* w) { return w == victory_.get() || w == menu_.get(); });
        ResetTutorials();
        ResetBattleView();
        ResetBattleModule();
        ResetBattleStart();
        ResetArenaModule();
        GameClockProc = nullptr;
        ResetRenderGlue();
        ResetSupportFolders();
        InvalidatePathCache();
        GuiFixture::TearDown();
    }

    // The ring pieces, the ring and the arrow: one flat triangle each.
    void WriteRingMeshes() {
        T3D_VertexArray vertices(3, ZeroInputVertex());
        vertices[0].Position = {-0.5f, 0, -0.5f};
        vertices[1].Position = {0.5f, 0, -0.5f};
        vertices[2].Position = {0, 0, 0.5f};
        std::vector<TMeshFileBlock> pieces;
        for (int32_t side = 1; side <= 6; ++side)
            for (const char* kind : {"R", "C", "L"})
                pieces.push_back(MakeMeshBlock("HexPart_" + std::string(kind) + "0" + std::to_string(side),
                                               MESH_TEXTURED, vertices, {0, 1, 2}));
        dir.Write("Interface/Common/Hex_Parts.D3D", WriteMeshFile(pieces));
        dir.Write("Interface/Common/Hex_Circle.D3D",
                  WriteMeshFile({MakeMeshBlock("Hex_Circle", MESH_TEXTURED, vertices, {0, 1, 2})}));
        dir.Write("Interface/Common/Hex_FlatArrow.D3D",
                  WriteMeshFile({MakeMeshBlock("Hex_FlatArrow", MESH_TEXTURED, vertices, {0, 1, 2})}));
        // The ring textures: every kind, aimed and not, and their darkening shadows, and the arrow.
        for (TFieldMarkerKind kind :
             {TFieldMarkerKind::Enemy, TFieldMarkerKind::ActiveUnit, TFieldMarkerKind::Friend})
            for (bool aimed : {false, true})
                for (bool shadow : {false, true})
                    dir.Write("Interface/Common/" + BackslashFree(MarkerTexture(kind, aimed, shadow)) +
                                  ".DDS",
                              WriteDds(4, 4, 1, 0x35545844u));
        dir.Write("Interface/Common/Selections/Arrow.DDS", WriteDds(4, 4, 1, 0x35545844u));
    }

    // The texture file names a scene mesh of that name uses ("" when it has none).
    std::string TextureOf(const std::string& meshName) {
        T3D_Scene* scene = ArenaScene();
        for (size_t i = 0; i < scene->Meshes.size(); ++i) {
            T3D_SceneMesh* mesh = scene->GetMesh(static_cast<int32_t>(i));
            if (mesh == nullptr || mesh->Name != meshName)
                continue;
            for (const T3D_SceneMeshTexture& t : mesh->Textures)
                if (t.Stage == 0)
                    if (const T3D_Texture* texture = Render->Textures.Get(t.Texture))
                        return texture->FileName;
            return "";
        }
        ADD_FAILURE() << "no scene mesh " << meshName;
        return "";
    }

    bool PassOn(const char* name) {
        T3D_Scene* scene = ArenaScene();
        for (size_t i = 0; i < scene->Passes.size(); ++i)
            if (scene->Passes[i]->Name == name)
                return scene->PassEnabled[i] != 0;
        ADD_FAILURE() << "no pass " << name;
        return false;
    }

    bool VictoryAsked() {
        const bool asked = std::find(calls.begin(), calls.end(), "victory") != calls.end();
        std::erase(calls, "victory");
        return asked;
    }
    // The menu opened since the calls were emptied, and the tutorials' first page shown in the browser.
    std::vector<std::string> Asked() const {
        std::vector<std::string> asked = calls;
        if (TutorialsViewer.Current == 0 && TutorialBrowseMode)
            asked.push_back("tutorials");
        return asked;
    }

    // A blocking event of the orc from now on: what the playback of its blow would queue.
    void AnimateOrc(int32_t duration) {
        TVisualStep step;
        step.Side = 2;
        step.Slot = 1;
        step.StartTime = static_cast<int32_t>(Now);
        step.Duration = duration;
        step.Kind = acMelee;
        ASSERT_TRUE(QueueVisualEvent(BattleState, step));
    }

    // Down in one frame; the release reaches the next one.
    void PressKey(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
    }

    TempDir dir;
    TBattleBuilder b;
    std::unique_ptr<TGUI_GraphicWindow> victory_, menu_;
};

TEST_F(BattleScreenTest, ComputerActorPlaysWithPickingOffThePlayerWaitsWithPickingOn) {
    RunFrame();
    EXPECT_EQ(CurrentAction.Army, 2);
    EXPECT_EQ(BattleTurnState, TBattleTurnState::Idle);
    EXPECT_EQ(BattleState.Unit(2, 1).Waited, 1) << "the computer's wait is carried out at once";
    EXPECT_FALSE(PassOn("CP_INDEX"));
    EXPECT_FALSE(PassOn("CP_DIRECT"));
    Now += 50;
    RunFrame();
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    EXPECT_EQ(OrderArmy, 1);
    EXPECT_EQ(OrderUnit, 1);
    EXPECT_TRUE(PassOn("CP_INDEX"));
    EXPECT_TRUE(PassOn("CP_DIRECT"));
    // A camera drag keeps picking off.
    CameraDragActive = 1;
    RunFrame();
    EXPECT_FALSE(PassOn("CP_INDEX"));
}

// A menu over the battle rendered its own scene last: the battle's covered frame still draws its HUD (the
// turn queue's health bars, the unit panels) into the arena's picture, and none of it into the menu's.
TEST_F(BattleScreenTest, UnderAMenuTheHudDrawsIntoTheArenaNotIntoTheMenusPicture) {
    RunFrame();
    Now += 50;
    RunFrame();
    ASSERT_FALSE(TurnQueue.empty());
    T3D_Scene* flat = Render->Scene_Get(Render->Scene_Add("2D"));
    ASSERT_NE(flat, nullptr);
    flat->Render(false);
    ASSERT_EQ(Render->CurrentScene.load(), flat->Index);
    Session->TakeLog();
    BattleWindowProc(GUI_STATE_COVERED, Battle_Window);
    // The arena's render drew the HUD's sprites from its own list; none wait in the menu's.
    EXPECT_EQ(flat->CommandCount, 0);
    EXPECT_GE(Session->LogLinesStartingWith("DrawIndexedPrimitiveUP").size(), TurnQueue.size())
        << "the HUD was drawn";
    // The arena rendered last.
    EXPECT_EQ(Render->CurrentScene.load(), ArenaScene()->Index);
}

TEST_F(BattleScreenTest, F3DuringAnAnimationWaitsForThePlayersTurnThenEndsTheBattleInThatFrame) {
    RunFrame();
    ASSERT_EQ(CurrentAction.Army, 2);
    AnimateOrc(1000);
    PressKey(SDL_SCANCODE_F3);
    RunFrame();
    EXPECT_EQ(FastBattleRequested, 1);
    EXPECT_EQ(BattleTurnState, TBattleTurnState::Idle);
    EXPECT_EQ(BattleState.BattleOver, 0);
    EXPECT_FALSE(VictoryAsked());
    // The blow still holds the battle (its pause of 400 ms).
    Now += 300;
    RunFrame();
    EXPECT_EQ(BattleTurnState, TBattleTurnState::Idle);
    EXPECT_EQ(BattleState.BattleOver, 0);
    EXPECT_FALSE(VictoryAsked());
    // Then the knight's turn comes: the fast battle runs and the victory follows in the same frame.
    Now += 200;
    RunFrame();
    EXPECT_EQ(BattleState.BattleOver, 1);
    EXPECT_EQ(BattleState.FastBattleDone, 1);
    EXPECT_EQ(FastBattleEnd, 0);
    EXPECT_TRUE(VictoryAsked());
}

TEST_F(BattleScreenTest, VictoryWaitsForTheLastQueuedEventToEnd) {
    RunFrame();
    AnimateOrc(800);
    BattleState.BattleOver = 1;
    RunFrame();
    EXPECT_FALSE(VictoryAsked());
    Now += 799;
    RunFrame();
    EXPECT_FALSE(VictoryAsked());
    Now += 2;
    RunFrame();
    EXPECT_TRUE(VictoryAsked());
}

TEST_F(BattleScreenTest, MenuAndTutorialKeysActOnRelease) {
    struct Case {
        SDL_Scancode key;
        const char* call;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, "menu"}, {SDL_SCANCODE_F7, "menu"}, {SDL_SCANCODE_F1, "tutorials"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        calls.clear();
        TutorialsViewer.Current = -1;
        KeyDown(c.key);
        RunFrame();
        EXPECT_TRUE(Asked().empty());
        KeyUp(c.key);
        RunFrame();
        EXPECT_EQ(Asked(), std::vector<std::string>{c.call});
        RunFrame();
        EXPECT_EQ(Asked().size(), 1u);
    }
}

TEST_F(BattleScreenTest, AWheelNotchZoomsBy360AndAStillWheelLeavesTheCamera) {
    // A fixed camera moves by ZoomInput / 600 of distance each update.
    SceneInfo.FixCamera = 1;
    SceneInfo.Distance = 5.0f;
    RunFrame();
    EXPECT_FLOAT_EQ(SceneInfo.Distance, 5.0f);
    Wheel(1, 100, 100);
    RunFrame();
    EXPECT_FLOAT_EQ(SceneInfo.Distance, 5.0f - 360.0f / 600.0f);
    RunFrame();
    EXPECT_FLOAT_EQ(SceneInfo.Distance, 5.0f - 360.0f / 600.0f);
    Wheel(-2, 100, 100);
    RunFrame();
    EXPECT_FLOAT_EQ(SceneInfo.Distance, 5.0f + 360.0f / 600.0f);
}

TEST_F(BattleScreenTest, LoaderWaitsForTheSaveWriterRunsItsStatesAndHandsOverWithTheQueueEmpty) {
    dir.Write("Arenas/Castle/Castle.kvs", "[Scene]\n");
    InvalidatePathCache();
    OptionsIni.Clear();
    OptionsIni.SetPath(dir.Folder() + "Options_Game.ini");
    OptionsIni.LoadFromText("[Main]\r\nGlobal_Language=Eng\r\n");
    OptionsIni.SelectSection("Main");
    ArenaName = "Castle";
    FreeBattleScene();
    Processor->RequestList.clear();

    SaveWriteState = TSaveWriteState::Writing;
    std::vector<TBattleLoaderState> states{BattleLoaderState.load()};
    auto frame = [&] {
        DrainMainThreadJobs();
        if (states.back() != BattleLoaderState.load())
            states.push_back(BattleLoaderState.load());
        BattleLoadingWindowProc(GUI_STATE_ACTIVE, nullptr);
        if (states.back() != BattleLoaderState.load())
            states.push_back(BattleLoaderState.load());
    };
    frame();
    for (int i = 0; i < 20; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The writer still runs: nothing of the arena is loaded yet.
    EXPECT_EQ(BattleLoaderState.load(), TBattleLoaderState::Running);
    EXPECT_TRUE(SceneInfo.SceneFolder.empty());
    EXPECT_TRUE(Processor->RequestList.empty());

    SaveWriteState = TSaveWriteState::Written;
    for (int i = 0; i < 5000 && Processor->RequestList.empty(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(SaveWriteState.load(), TSaveWriteState::Idle);
    using enum TBattleLoaderState;
    EXPECT_EQ(states, (std::vector<TBattleLoaderState>{NotStarted, Running, Finished, Reaped}));
    EXPECT_TRUE(Render->IsDeferredQueueEmpty());
    ASSERT_EQ(Processor->RequestList.size(), 2u);
    EXPECT_EQ(Processor->RequestList[1].Window, Battle_Window);
    EXPECT_EQ(Processor->RequestList[1].Code, GUI_STATE_OPEN);
    // The arena's bytes are written under [Arenas] of the saved options.
    TIniFile saved;
    ASSERT_TRUE(saved.Load(dir.Folder() + "Options_Game.ini"));
    ASSERT_TRUE(saved.SelectSection("Arenas"));
    EXPECT_TRUE(saved.KeyExists("Castle"));
    EXPECT_GE(saved.ReadInteger("Castle", -1, -1), 0);
    // The field's markers exist: one per unit and per field cell.
    EXPECT_EQ(BattleUnitMarkers[0].size(), 1u);
    EXPECT_EQ(BattleUnitMarkers[1].size(), 1u);
    EXPECT_GE(CellMarker(0, 3).BorderMesh, 0);
    Processor->RequestList.clear();
    OptionsIni.Clear();
}

// The field built on the main thread, the orc hit by the knight's blow.
class MarkerTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        b.Place(2, 2, 1, 2).Name.Assign("Goblin");
        // The icon of the floating health lines of a hit.
        dir.Write("Interface/Windows/Common/Icons/Charact_Health.tga", WriteSolidTga(4, 4, 0x80));
        TBattleArmy side1 = b.State().Army(1);
        TBattleArmy side2 = b.State().Army(2);
        side2.Owner = 3;
        StartBattle(BattleState, side1, side2, TArenaKind::Plain, 0, bmPlayerSide1,
                    CampaignBattleInputs(side1, side2));
        PrepareBattleField();
        ResetBattleScreenState();
    }
    std::string Ring(const std::string& name) { return TextureOf(name + "-border"); }
    static bool Shown(const TFieldMarker& m) { return m.Visible != 0; }
};

TEST_F(MarkerTest, AMeleeUnitWithTwoEnemiesInReachShowsThemAndItself) {
    BattleTurnState = TBattleTurnState::AwaitsOrder;
    OrderArmy = 1;
    OrderUnit = 1;
    BattleState.TargetMap.fill(0);
    BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(1, 3))] = 4;
    BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(1, 2))] = 4;
    RefreshMarkers();
    EXPECT_EQ(Ring("Hero[1]"), "unit_active.dds");
    EXPECT_EQ(Ring("Enemy[1]"), "enemy_can_be_aimed.dds");
    EXPECT_EQ(Ring("Enemy[2]"), "enemy_can_be_aimed.dds");
    EXPECT_EQ(TextureOf("Enemy[1]-shadow"), "enemy_can_be_aimed-darken.dds");
    // Pointing at one aims it until the pointer leaves.
    HoverUnit(2, 1);
    EXPECT_EQ(Ring("Enemy[1]"), "enemy_aimed.dds");
    EXPECT_EQ(Ring("Enemy[2]"), "enemy_can_be_aimed.dds");
    HoverUnit(0, 0);
    EXPECT_EQ(Ring("Enemy[1]"), "enemy_can_be_aimed.dds");
    // Hovering a hidden marker does not show it.
    HideMarker(*UnitMarker(2, 2));
    HoverUnit(2, 2);
    EXPECT_FALSE(Shown(*UnitMarker(2, 2)));
}

// The turn queue's portraits follow the rings: the enemy and the friend marks while their rings show,
// the hover highlight on the unit under the pointer.
TEST_F(MarkerTest, TurnQueuePortraitsCarryTheMarksAndTheHoverHighlight) {
    for (const auto& [side, slot] : {std::pair{1, 1}, {2, 1}, {2, 2}})
        UpdateTurnQueueEntry(side, slot);
    const auto flags = [](int32_t side, int32_t slot) -> uint8_t {
        for (const TTurnQueueEntry& e : TurnQueue)
            if (e.Side == side && e.Slot == slot && e.Widget)
                return e.Widget->Flags & (PersSlotSelected | PersSlotBattleMark1 | PersSlotBattleMark2);
        ADD_FAILURE() << "no portrait of " << side << "." << slot;
        return 0;
    };
    BattleTurnState = TBattleTurnState::AwaitsOrder;
    OrderArmy = 1;
    OrderUnit = 1;
    BattleState.TargetMap.fill(0);
    BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(1, 3))] = 4; // an enemy in reach
    RefreshMarkers();
    EXPECT_EQ(flags(2, 1), PersSlotBattleMark1);
    EXPECT_EQ(flags(2, 2), 0);
    EXPECT_EQ(flags(1, 1), 0) << "the acting unit's ring marks no portrait";
    HoverUnit(2, 2);
    EXPECT_EQ(flags(2, 2), PersSlotSelected);
    HoverUnit(2, 1);
    EXPECT_EQ(flags(2, 2), 0) << "the highlight follows the pointer";
    EXPECT_EQ(flags(2, 1), PersSlotBattleMark1 | PersSlotSelected);
    HoverUnit(0, 0);
    EXPECT_EQ(flags(2, 1), PersSlotBattleMark1);
    // A refresh without targets takes the marks away.
    BattleState.TargetMap.fill(0);
    RefreshMarkers();
    EXPECT_EQ(flags(2, 1), 0);
    // A friend's ring gives the friend mark.
    BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(1, 2))] = 19;
    RefreshMarkers();
    EXPECT_EQ(flags(2, 2), PersSlotBattleMark2);
    ClearTurnQueue();
}

// The rings are made of the meshes the loading thread prepared: the pieces scaled by 0.8 and turned a
// quarter about the vertical axis, the same meshes for every battle.
TEST_F(MarkerTest, RingsUseThePreparedMeshes) {
    T3D_Scene* scene = ArenaScene();
    const auto meshOf = [scene](const std::string& name) {
        for (size_t i = 0; i < scene->Meshes.size(); ++i)
            if (T3D_SceneMesh* mesh = scene->GetMesh(static_cast<int32_t>(i));
                mesh != nullptr && mesh->Name == name)
                return mesh->Mesh;
        ADD_FAILURE() << "no scene mesh " << name;
        return -1;
    };
    ASSERT_GE(HexPartMeshes[0], 0);
    EXPECT_EQ(meshOf("Enemy[1]-subhex[0]"), HexPartMeshes[0]);
    EXPECT_EQ(meshOf("Hero[1]-subhex[17]"), HexPartMeshes[17]);
    EXPECT_EQ(meshOf("Enemy[1]-border"), HexCircleMesh);
    // The file's corner (-0.5, 0, -0.5) of the piece, scaled and turned.
    const T3D_Mesh* piece = Render->Mesh_Get(HexPartMeshes[0]);
    ASSERT_NE(piece, nullptr);
    const TVector3 corner = Vec3Transform(TVector3{-0.5f, 0.0f, -0.5f}, piece->World);
    EXPECT_NEAR(std::hypot(corner.x, corner.z), 0.8f * std::sqrt(0.5f), 1e-4f);
    EXPECT_GT(std::abs(corner.x - (-0.4f)) + std::abs(corner.z - (-0.4f)), 0.1f) << "the piece is turned";
}

TEST_F(MarkerTest, AnAreaAbilityMarksEmptyCellsAndNoUnits) {
    BattleTurnState = TBattleTurnState::AwaitsOrder;
    OrderArmy = 1;
    OrderUnit = 1;
    BattleState.TargetMap.fill(0);
    for (int32_t r : {2, 3, 4})
        BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(1, r))] = 16;
    RefreshMarkers();
    EXPECT_TRUE(Shown(CellMarker(1, 4)));
    EXPECT_EQ(TextureOf("HexCell[4][1]-border"), "friend_can_be_aimed.dds");
    EXPECT_FALSE(Shown(CellMarker(1, 3)));
    EXPECT_FALSE(Shown(*UnitMarker(2, 1)));
    EXPECT_FALSE(Shown(*UnitMarker(2, 2)));
    EXPECT_FALSE(Shown(CellMarker(0, 4)));
}

TEST_F(MarkerTest, DuringAnAttackTheRingsLastAsLongAsTheirEvents) {
    BattleTurnState = TBattleTurnState::Idle;
    TVisualStep attack{1, 1, static_cast<int32_t>(Now), 500, 4, 0};
    TVisualStep hit{2, 1, static_cast<int32_t>(Now), 700, 22, 0};
    ASSERT_TRUE(QueueVisualEvent(BattleState, attack));
    ASSERT_TRUE(QueueVisualEvent(BattleState, hit));
    RefreshMarkers();
    EXPECT_EQ(Ring("Hero[1]"), "unit_active.dds");
    EXPECT_EQ(Ring("Enemy[1]"), "enemy_aimed.dds");
    EXPECT_FALSE(Shown(*UnitMarker(2, 2)));
    Now += 600;
    EXPECT_TRUE(ExpireMarkers());
    EXPECT_FALSE(Shown(*UnitMarker(1, 1)));
    EXPECT_TRUE(Shown(*UnitMarker(2, 1)));
    Now += 200;
    EXPECT_TRUE(ExpireMarkers());
    EXPECT_FALSE(Shown(*UnitMarker(2, 1)));
    EXPECT_FALSE(ExpireMarkers());
}

// A unit killed by a blow shows its ring while it falls, but its ring pieces leave the ring pick pass at
// once and stay out of it through the refreshes, expiries and hovers of that action and of later ones;
// once it lies dead its ring is not shown again.
TEST_F(MarkerTest, ADeadUnitCanNoLongerBePicked) {
    for (auto& models : BattleUnitModels)
        for (TPersRenderAnimationData& model : models) {
            model.Prefix.clear();
            for (const auto& [name, length] : {std::pair{"stand", 2000},
                                               {"attack", 1200},
                                               {"wound", 600},
                                               {"death", 1500},
                                               {"idle01", 1800}})
                model.Body.List.push_back({name, static_cast<int32_t>(model.Body.List.size()), length, 0, 0});
            SetAnimationSet("stand", "idle01", "death", TAnimationSet::Normal, model);
        }
    const uint32_t pickMask = ArenaScene()->FindPass("CP_DIRECT")->ExcludeMask;
    const auto pickablePieces = [pickMask](const TFieldMarker& marker) {
        int32_t pickable = 0;
        for (const TFieldMarkerPiece& piece : marker.Pieces)
            pickable += (ArenaScene()->GetMesh(piece.Mesh)->Mask & pickMask) == 0 ? 1 : 0;
        return pickable;
    };
    const auto play = [](int32_t target, uint8_t outcome, int32_t health) {
        TActionStep blow;
        blow.Side = 1;
        blow.Slot = 1;
        blow.Kind = acMelee;
        blow.Sequence = -1;
        TActionStep hit = blow;
        hit.Side = 2;
        hit.Slot = target;
        hit.Kind = outcome;
        hit.Sequence = 1;
        hit.Change.HealthDelta = health;
        TActionList list{blow, hit};
        BattleState.Unit(2, target).CurHits += health;
        PlayActionSteps(BattleState, list);
        RefreshMarkers();
    };
    BattleTurnState = TBattleTurnState::Idle;
    TFieldMarker& dead = *UnitMarker(2, 1);
    play(1, acDie, -BattleState.Unit(2, 1).CurHits);
    EXPECT_TRUE(Shown(dead));
    EXPECT_EQ(Ring("Enemy[1]"), "enemy_aimed.dds");
    EXPECT_EQ(pickablePieces(dead), 0);
    EXPECT_EQ(pickablePieces(*UnitMarker(1, 1)), 18);
    Now += 100;
    ExpireMarkers();
    HoverUnit(2, 1);
    HoverUnit(0, 0);
    EXPECT_EQ(pickablePieces(dead), 0);
    // The next blow falls on the goblin while the orc still falls.
    Now += 100;
    play(2, acDefense, -1);
    EXPECT_EQ(pickablePieces(dead), 0);
    EXPECT_EQ(pickablePieces(*UnitMarker(2, 2)), 18);
    // Once it lies dead, its ring is gone for the blows that follow.
    Now += 3000;
    ExpireMarkers();
    EXPECT_FALSE(Shown(dead));
    play(2, acDefense, -1);
    EXPECT_FALSE(Shown(dead));
    EXPECT_EQ(pickablePieces(dead), 0);
    // Pieces carry one pick code each for units, one code for all of a cell.
    EXPECT_EQ(dead.Pieces[1].PickCode, 2 * 32 + 1 + 2048);
    EXPECT_EQ(CellMarker(0, 3).Pieces[5].PickCode, 3 * 2048 + 96 + 3);
}

// The floating texts and icons of a hit are sprites of the battle's effects: a battle that ends (left and
// closed, or only closed) takes them along, so that every battle starts with the same sprites.
TEST_F(MarkerTest, EveryBattleStartsWithTheSameSprites) {
    const auto liveSprites = [this] {
        int32_t live = 0;
        for (int32_t i = 0; i < Render->Sprites.Count(); ++i)
            live += Render->Sprites.Get(i) != nullptr ? 1 : 0;
        return live;
    };
    const int32_t atStart = liveSprites();
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left and closed" : "closed");
        TActionStep hit;
        hit.Side = 2;
        hit.Slot = 1;
        hit.Kind = acDefense;
        hit.Sequence = 1;
        hit.Change.HealthDelta = -7;
        TActionList list{hit};
        PlayActionSteps(BattleState, list);
        // The health line: its text and its icon.
        EXPECT_EQ(liveSprites(), atStart + 2);
        if (left)
            ClearEffects(BattleEffects);
        FreeBattleScene();
        EXPECT_TRUE(BattleEffects.Effects.empty());
        PrepareBattleField();
        EXPECT_EQ(liveSprites(), atStart);
    }
}

} // namespace
