// The map HUD drawn for real on the OpenGL device: the sample "Map.ini" and the drawn interface art of
// the run folder, over a cleared map colour. The pause sprite shows at the top centre while the map is
// paused and is gone while it runs. The frames are saved as "map_hud_paused.tga" and
// "map_hud_running.tga" in the working folder for a person to look at.
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/game_texts.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/presentation.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tests/support/interface_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace d3d9;

namespace {

constexpr int32_t HudWidth = 1024;
constexpr int32_t HudHeight = 512;
constexpr uint32_t MapColour = 0x208040u;

class MapHudGl : public GlInterfaceTest {
protected:
    MapHudGl() : GlInterfaceTest(HudWidth, HudHeight, "map hud gl") {}
    void SetUp() override {
        ResetMapHud();
        ResetMapCameraInput();
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        GuiWidth = Width;
        GuiHeight = Height;
    }
    void TearDown() override {
        ResetMapHud();
        window.reset();
        GlInterfaceTest::TearDown();
    }

    // Draws the HUD window into a fresh frame and returns the readable copy.
    int32_t DrawFrame(T3D_Scene& scene, T3D_RenderPass& gui) {
        window->Draw();
        scene.Render(false);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, Width, Height, 1,
                                                              D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui.Target, copy);
        return copy;
    }

    std::unique_ptr<TGUI_GraphicWindow> window;
};

TEST_F(MapHudGl, ThePauseSpriteShowsAtTheTopCentreOnlyWhilePaused) {
    const int32_t sceneIndex = MainRender->Scene_Add("MAP");
    T3D_Scene& scene = *MainRender->Scene_Get(sceneIndex);
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, Width, Height));
    gui.SetClearValues(1, 0xFF000000u | MapColour, 1.0f);
    gui.SetDraw2D(true);

    const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Map);
    window->Scene = sceneIndex;
    window->LoadFromFile(folder + "Map.ini", "GUI", folder + "Unknown.tga");
    window->Arrange();
    CreateMapHud(*window);
    ASSERT_NE(MapInterfacePanels.Pause, nullptr);
    ASSERT_GE(MapInterfacePanels.PauseSprite, 0);

    SetMapPause(true);
    const int32_t paused = DrawFrame(scene, gui);
    SetMapPause(false);
    scene.Pass(0)->SetClearValues(1, 0xFF000000u | MapColour, 1.0f);
    const int32_t running = DrawFrame(scene, gui);

    auto at = [&](int32_t copy, int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    // The sprite (256 x 48) is centred in the GUI space: its middle and its right side, below the top
    // edge (the resource panel at the top left reaches under its left side in this narrow space).
    for (const int32_t x : {Width / 2 + 60, Width / 2 + 100}) {
        EXPECT_NE(at(paused, x, 42), MapColour) << x;
        EXPECT_EQ(at(running, x, 42), MapColour) << x;
    }
    EXPECT_FALSE(MapInterfacePanels.Pause->Ticked);
    EXPECT_TRUE(MapInterfacePanels.Go->Ticked);

    const win32::RECT rect{0, 0, Width, Height};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, paused, "map_hud_paused.tga", rect));
    EXPECT_TRUE(SaveTextureTGA(*MainRender, running, "map_hud_running.tga", rect));
    EXPECT_TRUE(std::filesystem::exists("map_hud_paused.tga"));
}

// The whole HUD in the GUI space the game uses at 1280 x 720 (1866 x 1050), with the sample "Map.ini" and
// art: the day dial shows through the time panel's window and turns with the clock, the resource panel
// lies clear of the pause sign, every control lies inside the screen, and the journal's word stands clear
// of the place where the quest marker is drawn. The noon frame is saved as "map_hud_full.tga".
class MapHudFullGl : public MapHudGl {
protected:
    void SetUp() override {
        MapHudGl::SetUp();
        if (HasFatalFailure())
            return;
        GuiWidth = FullWidth;
        GuiHeight = FullHeight;
        MapScene = MainRender->Scene_Add("MAP");
        scene = MainRender->Scene_Get(MapScene);
        gui = scene->Pass(scene->AddPass("GUI", D3DFMT_A8R8G8B8, 0, FullWidth, FullHeight));
        gui->SetDraw2D(true);
        ASSERT_TRUE(interface_texts::UseSampleTexts());
        const std::string folder = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Map);
        window->Scene = MapScene;
        window->LoadFromFile(folder + "Map.ini", "GUI", folder + "Unknown.tga");
        window->Arrange();
        CreateMapHud(*window);
    }
    void TearDown() override {
        MapTime = 0;
        MapScene = -1;
        MapHudGl::TearDown();
        ResetGameTexts();
        TextsIni.Clear();
    }
    // The overlay step and the window drawn into a fresh frame; returns the readable copy.
    int32_t Frame(int64_t time) {
        MapTime = time;
        gui->SetClearValues(1, 0xFF000000u | MapColour, 1.0f);
        UpdateMapScene();
        scene->Render(false);
        // The copy takes the target's own size (the device may round a target up).
        const T3D_Texture& target = *MainRender->Textures.Get(gui->Target);
        const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height,
                                                              1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(gui->Target, copy);
        return copy;
    }
    int32_t Value(const char* name) { return window->GetValue(name); }
    static int32_t Brightness(uint32_t rgb) {
        return static_cast<int32_t>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
    }

    static constexpr int32_t FullWidth = 1866;
    static constexpr int32_t FullHeight = 1050;
    T3D_Scene* scene = nullptr;
    T3D_RenderPass* gui = nullptr;
};

TEST_F(MapHudFullGl, TheDialTurnsBehindThePanelAndEveryControlShowsInsideTheScreen) {
    constexpr int64_t Noon = 720 * 10000, Midnight = 0;
    const int32_t noon = Frame(Noon);
    const int32_t midnight = Frame(Midnight);
    const win32::RECT rect{0, 0, FullWidth, FullHeight};
    EXPECT_TRUE(SaveTextureTGA(*MainRender, noon, "map_hud_full.tga", rect));
    // The dial's centre lies 93 pixels right and below its corner; a point of its upper half inside the
    // panel's window is day sky at noon and night sky at midnight.
    const int32_t cx = Value("s_Time.X") + 93, cy = Value("s_Time.Y") + 93;
    ASSERT_GT(cy - 60, Value("s_TimePanel.Y")) << "the sampled point lies on the panel";
    const uint32_t day = ReadRgb(*MainRender, noon, cx - 40, cy - 60);
    const uint32_t night = ReadRgb(*MainRender, midnight, cx - 40, cy - 60);
    EXPECT_GT(day & 0xFF, (day >> 16) & 0xFF) << std::hex << day << " is no blue sky";
    EXPECT_GT(Brightness(day), 110) << std::hex << day;
    EXPECT_LT(Brightness(night), 70) << std::hex << night;
    EXPECT_NE(day, MapColour);

    // The pause sign (its sprite's size, centred at the top) and the resource panel do not meet.
    const int32_t pauseLeft = (FullWidth - Value("s_Pause.Width")) / 2;
    const int32_t resourceRight = Value("s_Panel_resource.X") + Value("s_Panel_resource.Width");
    EXPECT_LT(resourceRight, pauseLeft);
    // Every control and counter lies wholly inside the screen.
    const TMapInterfacePanels& p = MapInterfacePanels;
    const std::pair<const char*, const TGUI_Object*> controls[] = {{"gold", p.Gold},
                                                                   {"income", p.Income},
                                                                   {"castles", p.Castles},
                                                                   {"units", p.Units},
                                                                   {"units2", p.Units2},
                                                                   {"go", p.Go},
                                                                   {"pause", p.Pause},
                                                                   {"minus", p.Minus},
                                                                   {"plus", p.Plus},
                                                                   {"army", p.Army},
                                                                   {"journal", p.Journal},
                                                                   {"menu", p.Menu},
                                                                   {"companions", p.CompanionsOpen}};
    for (const auto& [name, w] : controls) {
        ASSERT_NE(w, nullptr) << name;
        EXPECT_GE(w->X, 0) << name;
        EXPECT_GE(w->Y, 0) << name;
        EXPECT_LE(w->X + w->Width, FullWidth) << name;
        EXPECT_LE(w->Y + w->Height, FullHeight) << name;
    }
    // The run and pause boxes show their symbols: each differs from the bare panel behind it.
    for (const TGUI_Object* box :
         {static_cast<const TGUI_Object*>(p.Go), static_cast<const TGUI_Object*>(p.Pause)}) {
        int32_t light = 0;
        for (int32_t y = box->Y; y < box->Y + box->Height; ++y)
            for (int32_t x = box->X; x < box->X + box->Width; ++x)
                light += Brightness(ReadRgb(*MainRender, noon, x, y)) > 150 ? 1 : 0;
        EXPECT_GT(light, 10) << (box == p.Go ? "go" : "pause") << " shows no symbol";
    }
}

TEST_F(MapHudFullGl, TheQuestMarkerLeavesTheJournalWordUncovered) {
    const TGUI_Object& journal = *MapInterfacePanels.Journal;
    for (const char* language : {"eng", "rus"}) {
        SetLanguageKeys(language);
        WireMapHudControls();
        window->Arrange();
        JournalUpdates = 1; // a stage the journal has not shown yet
        JournalUpdatesSeen = 0;
        const int32_t frame = Frame(720 * 10000);
        // The marker covers (x + 32 .. x + 64, y + 7 .. y + 39); the word's light ink lies right of it.
        int32_t wordRight = 0, underMarker = 0;
        JournalUpdatesSeen = 1;
        const int32_t bare = Frame(720 * 10000);
        for (int32_t y = journal.Y + 8; y < journal.Y + 32; ++y) {
            for (int32_t x = journal.X + 30; x < journal.X + 66; ++x)
                underMarker += Brightness(ReadRgb(*MainRender, bare, x, y)) > 170 ? 1 : 0;
            for (int32_t x = journal.X + 68; x < journal.X + 156; ++x)
                wordRight += Brightness(ReadRgb(*MainRender, frame, x, y)) > 170 ? 1 : 0;
        }
        EXPECT_EQ(underMarker, 0) << language << ": the word reaches under the marker";
        EXPECT_GT(wordRight, 40) << language << ": no word beside the marker";
    }
}

// The army, journal and menu buttons each carry a word in the player's language, inside the button: the
// caption over it, in Cyrillic letters for Russian and Latin ones for English.
TEST_F(MapHudFullGl, TheArmyJournalAndMenuButtonsShowTheirWordsInThePlayersLanguage) {
    const TMapInterfacePanels& p = MapInterfacePanels;
    for (const char* language : {"eng", "rus"}) {
        SetLanguageKeys(language);
        WireMapHudControls();
        window->Arrange();
        const bool cyrillic = std::string_view(language) == "rus";
        for (const auto& [name, button] :
             {std::pair{"army", p.Army}, std::pair{"journal", p.Journal}, std::pair{"menu", p.Menu}}) {
            ASSERT_NE(button, nullptr) << name;
            const TGUI_Label* word = nullptr;
            for (const TGUI_Object* child : window->Children) {
                const auto* label = dynamic_cast<const TGUI_Label*>(child);
                if (label == nullptr || !label->Visible || label->Text.empty())
                    continue;
                const int32_t left =
                    label->Align == TTextAlign::Centre ? label->X - label->Width / 2 : label->X;
                if (left >= button->X && left + label->Width <= button->X + button->Width &&
                    label->Y >= button->Y && label->Y + label->Height <= button->Y + button->Height)
                    word = label;
            }
            ASSERT_NE(word, nullptr) << language << " " << name << ": no word inside the button";
            int32_t letters = 0;
            for (const char16_t c : word->Text) {
                const bool latin = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
                const bool russian = c >= 0x0400 && c <= 0x04FF;
                letters += (cyrillic ? russian : latin) ? 1 : 0;
                EXPECT_FALSE(cyrillic ? latin : russian) << language << " " << name;
            }
            EXPECT_GE(letters, 3) << language << " " << name;
        }
    }
}

// A town whose plate is the first thing the overlay draws in a frame, as when the hero stands inside it and
// no army's coat is drawn before it: the plate still shows its ground and its name in black.
TEST_F(MapHudFullGl, ATownsPlateShowsItsGroundAndNameWhenNoCoatIsDrawnBeforeIt) {
    MapCameraView = MapCameraSecond = MapCameraProjection = MatIdentity(); // the town at the screen's middle
    MapBuildings.Reset(1);
    MapBuildingTexts.Reset(1);
    MapBuildingTexts[1].Title = u"Harwick";
    BuildingStates.assign(2, TBuildingState{});
    MapArmyCount = 0;
    MapArmies.assign(1, TMapArmy{});
    MapArmies[0].Active = 1;
    MapArmies[0].Building = 1; // the hero inside, his coat on the plate (no coat pictures here)
    const int32_t mesh = MainRender->Mesh_Add(3, "Keep", 0);
    MapSceneObjectLists.BuildingSceneMeshes.assign(2, {});
    MapSceneObjectLists.BuildingSceneMeshes[1] = {scene->AddMesh(mesh, "Building")};
    BuildNamePlates();
    const TNamePlate& plate = NamePlates[1];
    ASSERT_GT(plate.Width, 20);

    const int32_t frame = Frame(720 * 10000);
    EXPECT_TRUE(
        SaveTextureTGA(*MainRender, frame, "map_plate_first.tga", win32::RECT{0, 0, FullWidth, FullHeight}));
    const int32_t px = FullWidth / 2, py = FullHeight / 2 - 20, left = px - plate.Width / 2;
    int32_t ground = 0, ink = 0;
    for (int32_t y = py + 2; y < py + 26; ++y)
        for (int32_t x = px - 70; x < px + 70; ++x) {
            const uint32_t rgb = ReadRgb(*MainRender, frame, x, y);
            ground += (rgb >> 8 & 0xFF) + 15 < (MapColour >> 8 & 0xFF) ? 1 : 0; // the red ground
            ink += x >= left && x < left + plate.Width && Brightness(rgb) < 12 ? 1 : 0;
        }
    EXPECT_GT(ground, 1500) << "the plate shows no ground"; // of 24 x 140 points inside the plate
    EXPECT_GT(ink, 20) << "the plate shows no name";
    ResetMapScene();
    ResetCampaignState();
    ResetScenarioModule();
}

// The companion row stands at the top of the screen (10 pixels down, its places one step apart): its
// portraits (64 pixels) and the names under them (80 pixels) leave the resource counters, the resource
// panel and the companions button's caption uncovered; the caption goes with its button, which the row
// hides while it is shown.
TEST_F(MapHudFullGl, TheCompanionRowCoversNoCounterAndTheButtonsCaptionGoesWithIt) {
    const auto places =
        PlaceCompanions(CompanionPlaceCount, Value("s_Companion1.X"), Value("s_Companion2.X"));
    struct TBox {
        const char* Name;
        int32_t X, Y, W, H;
    };
    const TMapInterfacePanels& p = MapInterfacePanels;
    std::vector<TBox> hud = {{"resource panel", Value("s_Panel_resource.X"), Value("s_Panel_resource.Y"),
                              Value("s_Panel_resource.Width"), Value("s_Panel_resource.Height")}};
    for (const auto& [name, w] :
         std::initializer_list<std::pair<const char*, const TGUI_Object*>>{{"gold", p.Gold},
                                                                           {"income", p.Income},
                                                                           {"castles", p.Castles},
                                                                           {"units", p.Units},
                                                                           {"units2", p.Units2}})
        hud.push_back({name, w->X, w->Y, std::max(w->Width, 40), std::max(w->Height, 16)});
    for (const TCompanionPlace& place : places) {
        ASSERT_TRUE(place.Shown);
        for (const TBox& b : hud) {
            const bool apart = place.X + 78 <= b.X || b.X + b.W <= place.X || place.Y + 64 + 80 <= b.Y ||
                               b.Y + b.H <= place.Y;
            EXPECT_TRUE(apart) << b.Name << " under the place at " << place.X;
        }
    }
    ASSERT_NE(p.Companions, nullptr);
    EXPECT_TRUE(p.Companions->Visible);
    window->SetVariableInt("b_Companions.Visible", 0, true);
    window->Arrange();
    EXPECT_FALSE(p.Companions->Visible);
    EXPECT_FALSE(p.CompanionsOpen->Visible);
}

uint32_t NoticeClock = 1000;

// Three notices of captured buildings in a row, as the map shows them: each hangs at the castles label,
// stacked upward 60 pixels apart where the screen's foot leaves no room below it.
TEST_F(MapHudFullGl, NoticesHangAtTheCastlesLabel) {
    const TickSource savedTicks = SetTickSource([] { return NoticeClock; });
    ResetGameClock();
    interface_texts::Set("Texts", "BuildingCaptured", u"%% was taken by ##");
    CreateHintSlots(12);
    processor.TopWindow = window.get();
    MapInterfaceVisible = true;
    PresentationTasks.clear();
    for (int32_t k = 0; k < 3; ++k)
        CaptureNotices.push_back(TCaptureNotice{TCaptureNoticeKind::Captured, 0, 0, 0});
    NoticeClock = 1000;
    ShowMapNotices();
    for (NoticeClock = 1001; NoticeClock < 1005; ++NoticeClock)
        RunHintCycle();
    // The frame with the notices over the HUD, saved as "map_notices.tga" for a person to look at.
    gui->SetClearValues(1, 0xFF000000u | MapColour, 1.0f);
    UpdateMapScene();
    RunHintCycle();
    scene->Render(false);
    const T3D_Texture& target = *MainRender->Textures.Get(gui->Target);
    const int32_t shot = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui->Target, shot);
    EXPECT_TRUE(
        SaveTextureTGA(*MainRender, shot, "map_notices.tga", win32::RECT{0, 0, FullWidth, FullHeight}));
    const TGUI_Object& castles = *MapInterfacePanels.Castles;
    ASSERT_GT(castles.X, 0);
    ASSERT_GT(castles.Y, 0);
    for (int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const THint& h = HintSlots[static_cast<size_t>(n)];
        ASSERT_EQ(h.State, HintShown);
        ASSERT_GT(h.Width, 0);
        ASSERT_GT(h.Height, 0);
        EXPECT_EQ(h.Owner, &castles);
        if (castles.X + h.Width <= FullWidth) {
            EXPECT_EQ(h.X, castles.X);
        }
        if (castles.Y + castles.Height + h.Height > FullHeight) {
            EXPECT_EQ(h.Y, std::max(9, castles.Y - h.Height - 20 - (n - 1) * 60));
        } else {
            EXPECT_EQ(h.Y, castles.Y + castles.Height);
        }
    }
    processor.TopWindow = nullptr;
    MapInterfaceVisible = false;
    CaptureNotices.clear();
    ResetHintModule();
    SetTickSource(savedTicks);
    ResetGameClock();
    TextsIni.Clear();
}

} // namespace
