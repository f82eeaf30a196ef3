// The game program's main block and its loading screen: the window that shows the progress while the
// loading thread fills the tables, and the hand-over to the first screen.
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/core/content_graphics.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/input_record.h"
#include "game/shell/music.h"
#include "game/shell/render_content_graphics.h"
#include "game/shell/scene_2d.h"
#include "game/shell/screen_utils.h"
#include "game/shell/shared_resources.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "platform/win32/code_page.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "render/main_thread_jobs.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

// Read by graphics drivers to choose the discrete adapter.
extern "C" {
extern __attribute__((visibility("default"))) int32_t NvOptimusEnablement;
extern __attribute__((visibility("default"))) int32_t AmdPowerXpressRequestHighPerformance;
__attribute__((visibility("default"))) int32_t NvOptimusEnablement = 0;
__attribute__((visibility("default"))) int32_t AmdPowerXpressRequestHighPerformance = 0;
}

TGUI_GraphicWindow* LoadingWindow = nullptr;
TGUI_StringList* LoadingTipList = nullptr;
int32_t ScreenFontCopy = -1;
int32_t FallbackImageSprite = -1;

namespace {

// The loading screen's progress.
int64_t expectedBytes = 0;
int64_t startBytes = 0;
int64_t progressBytes = 0;
int32_t barSprite = -1;
int32_t backgroundTexture = -1;
int32_t loadingScene = -1;
// The window the loading screen hands over to when no main menu is installed: it closes the program.
TGUI_Window* placeholderWindow = nullptr;

int64_t RendererBytes() {
    if (MainRender == nullptr)
        return 0;
    return int64_t{MainRender->MeshBufferBytes.load()} + MainRender->TextureBytes.load();
}

void RenderLoadingScene() {
    if (MainRender == nullptr || loadingScene < 0)
        return;
    if (T3D_Scene* scene = MainRender->Scene_Get(loadingScene))
        scene->Render(true);
}

void PlaceholderProc(int32_t code, TGUI_Window* window) {
    if (code == GUI_STATE_ACTIVE) {
        window->Draw();
        RenderLoadingScene();
    }
}

// The cursor files of the cursor kinds 1..8 with their hot spots.
struct TCursorFile {
    const char* Name;
    int HotX;
    int HotY;
};
constexpr std::array<TCursorFile, CursorKindCount> kCursorFiles = {{{"CURSOR_9", 0, 0},
                                                                    {"CURSOR_16", 16, 16},
                                                                    {"CURSOR_11", 16, 16},
                                                                    {"CURSOR_10", 8, 0},
                                                                    {"CURSOR_12", 16, 16},
                                                                    {"CURSOR_13", 16, 16},
                                                                    {"CURSOR_15", 12, 12},
                                                                    {"CURSOR_14", 16, 16}}};

void LoadSystemCursors(TGUI_Processor& processor) {
    for (size_t k = 0; k < kCursorFiles.size(); ++k)
        CursorHandles[k] =
            win32::LoadCursor(kCursorFiles[k].Name, kCursorFiles[k].HotX, kCursorFiles[k].HotY);
    if (CursorHandles[0] == nullptr) {
        UseSystemCursor = false;
        return;
    }
    processor.SetSystemCursor(true);
    win32::SetClassCursor(MainWindowClassName, CursorHandles[0]);
}

// Starts the launcher from the game folder when it did not start us; true when the game must end.
bool HandOffToLauncher() {
    const char* skip = std::getenv("VELMORA_SKIP_LAUNCHER");
    if (skip != nullptr && std::string_view(skip) == "1")
        return false;
    static win32::HANDLE releaseMutex = nullptr;
    releaseMutex = win32::OpenMutex(win32::MUTEX_ALL_ACCESS, false, "Velmora_Release");
    if (releaseMutex != nullptr)
        return false;
    win32::STARTUPINFO startup;
    startup.cb = 68;
    win32::PROCESS_INFORMATION information;
    win32::CreateProcess({GamePath + "Velmora_Launcher_Tarn"}, 0, startup, &information);
    return true;
}

void ApplyRenderOptions() {
    ArenaSceneSettings.TextureFilter = TTextureFilter::Anisotropic;
    ArenaSceneSettings.TexelEdge = 1024;
    ArenaSceneSettings.PickingSize = 512;
    MapTextureFilter = TTextureFilter::Anisotropic;
    PickingTargetSize = 1024;
    MapShadowTexelSize = 1024;
    MapPassSwitch = false;
    const int32_t shadow = ShadowMapSizeOption(OptionsIni.ReadInteger("Render_ShadowsResolution", -1, 0));
    ArenaSceneSettings.ShadowMapSize = shadow;
    MapShadowMapSize = shadow;
    AntiAliasing = OptionsIni.ReadBool("Render_AntiAliasing", -1, false);
    AlphaToCoverage = OptionsIni.ReadBool("Render_ATOC", -1, false);
    DisableShadowOnMap = OptionsIni.ReadBool("Render_DisableShadowOnMap", -1, false);
    if (DisableShadowOnMap)
        LandscapeShadersPath += "WithoutShadows\\";
    UseLowTextures = OptionsIni.ReadBool("Render_UseLowTextures", -1, false);
}

// The GUI space of the window: the interface is drawn in GUI units into the "GUI" pass's target and
// scaled to the window; the pointer is read in GUI units.
void ApplyGuiSpace() {
    const TGuiSpace space = ComputeGuiSpace(ScreenWidth, ScreenHeight);
    GuiScaled = true;
    GuiPassName = "GUI";
    GuiWidth = space.Width;
    GuiHeight = space.Height;
    MouseState.ScaleX = space.ScaleX;
    MouseState.ScaleY = space.ScaleY;
}

// The computer armies' fault boxes: shown only in a window, with the pointer visible meanwhile.
bool ProcessorWindowed() {
    return GUIProcessor != nullptr && GUIProcessor->Windowed;
}

void ShowPointer(bool shown) {
    win32::ShowCursor(shown);
}

void StartSound(win32::HWND window) {
    SoundEnabled = OptionsIni.ReadBool("Music_Enable", -1, false);
    if (!SoundEnabled)
        return;
    Sound_Init(2, 44100, 16, true, window);
    // Kept for the screens that go back to the title music or play the credits.
    Sound_OpenStream(MusicPath + "01 The Grey Vale.ogg", TitleTrackSlot, GroupMusic);
    Sound_OpenStream(MusicPath + "28 Rod Udivo.rev", CreditsTrackSlot, GroupMusic);
    SetSoundVolumes(OptionsIni.ReadInteger("Music_MusicVolume", -1, 0),
                    OptionsIni.ReadInteger("Music_VolumeEffects", -1, 0));
    StartTitleMusic(TitleTrackSlot);
}

} // namespace

void AddTipList(TGUI_GraphicWindow& window) {
    delete LoadingTipList;
    LoadingTipList = new TGUI_StringList(MainRender, LoadingTipRows);
    // A tip that outgrows the pane halts naming the layout that sized it.
    LoadingTipList->Source = ResolveModFile(InterfacePath + "Loading.ini");
    // The frame's numbers come from Loading.ini: held where the pane's arithmetic cannot overflow.
    auto frame = [&](const char* name) { return std::clamp(window.GetValue(name), -1000000, 1000000); };
    LoadingTipList->X = frame("frame.x") + 20;
    LoadingTipList->Y = frame("frame.y") + 10;
    LoadingTipList->Width = frame("frame.width") - 40;
    LoadingTipList->SetHeight(frame("frame.height") - 20);
    LoadingTipList->Enabled = true;
    LoadingTipList->Visible = true;
    window.AddObject(LoadingTipList, "", pmByCode);
}

void ShowLoadingTip(TGUI_GraphicWindow& window, const std::u16string& tip) {
    window.SetValue("frame.Visible", tip.empty() ? "0" : "1", true);
    window.Arrange();
    if (LoadingTipList == nullptr)
        return;
    LoadingTipList->Clear();
    LoadingTipList->Visible = !tip.empty();
    if (tip.empty())
        return;
    LoadingTipList->AddText(tip, UIFonts[2], UIFonts[2], TTextAlign::Centre, ColorBlack, -1000);
    // Vertically centred in the pane: a short text starts below the pane's top.
    LoadingTipList->ScrollOffset = -((LoadingTipList->Height - LoadingTipList->ContentHeight()) / 2);
}

namespace {

uint32_t TipSeed() {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::mt19937 tipGenerator(TipSeed());

} // namespace

std::u16string PickLoadingTip() {
    if (!TextsIni.SelectSection("Tips"))
        return {};
    const int32_t count = TextsIni.ReadInteger("TipsCount", -1, 0);
    std::u16string tip;
    if (count > 0) {
        const int32_t n = std::uniform_int_distribution<int32_t>(1, count)(tipGenerator);
        tip = TextsIni.ReadWideString("Tips" + std::to_string(n) + LanguageKeySuffix);
    }
    TextsIni.SelectSection("Texts");
    return tip;
}

void LoadingWindowProc(int32_t code, TGUI_Window* window) {
    if (code == GUI_STATE_OPEN) {
        if (LoadingWindow != nullptr)
            backgroundTexture = LoadBackgroundImage(*LoadingWindow, backgroundTexture);
        // The picture covers the GUI space whatever its own size.
        if (backgroundTexture >= 0 && MainRender != nullptr)
            if (T3D_Sprite* background = MainRender->Sprite_Get(BackgroundSprite)) {
                background->SetSize(0, static_cast<float>(GuiWidth), static_cast<float>(GuiHeight));
                background->UpdateSize();
            }
        expectedBytes = OptionsIni.ReadInteger("Loading_ProgressBarSize", -1, 0);
        startBytes = RendererBytes();
        progressBytes = 0;
        if (LoadingWindow != nullptr)
            barSprite = LoadingWindow->FindSprite("s_Bar");
        return;
    }
    if (code != GUI_STATE_ACTIVE)
        return;
    progressBytes = RendererBytes() - startBytes;
    const int32_t width = LoadingBarWidth(progressBytes, expectedBytes);
    if (barSprite >= 0 && MainRender != nullptr)
        if (T3D_Sprite* bar = MainRender->Sprite_Get(barSprite))
            bar->SetQuadTexRect(width, LoadingBarHeight, 0, 0, 0); // nothing drawn at width 0
    window->Draw();
    // The background picture's own effect runs over it, centred on the GUI space.
    if (BackgroundEffect.SystemsCount > 0 && window->Render != nullptr)
        DrawBackgroundEffect(window->Scene,
                             static_cast<float>(GuiSpriteWidth(window->Render, BackgroundSprite)) / 1280.0f);
    DrawDebugOverlay();
    RenderLoadingScene();

    if (LoadingState.load() == TLoadingState::NotStarted)
        StartLoadingThread();
    ReapLoadingThread();
    if (MainRender != nullptr && !MainRender->IsDeferredQueueEmpty())
        MainRender->ProcessDeferred(10000000);
    const bool queueEmpty = MainRender == nullptr || MainRender->IsDeferredQueueEmpty();
    if (LoadingState.load() == TLoadingState::Reaped && queueEmpty && window->IsOpen) {
        OptionsIni.WriteInteger("Loading_ProgressBarSize", progressBytes);
        OptionsIni.Save();
        // Every shader of the content is made, and the loading's passing memory (file images, pictures
        // decoded before their upload, the loading thread's heap) is free: the shader compiler lets go of
        // what it keeps between compilations, and the heap's free pages go back to the system.
        if (MainRender != nullptr)
            MainRender->ReleaseShaderCompiler();
        win32::TrimWorkingSet();
        CursorKind = TCursorKind::Normal;
        TGUI_Window* next = ShellServices.MainMenuWindow();
        if (next == nullptr) {
            if (placeholderWindow == nullptr) {
                placeholderWindow = new TGUI_Window(MainRender, WindowNames::Placeholder);
                placeholderWindow->Handler = PlaceholderProc;
                placeholderWindow->Scene = loadingScene;
            }
            next = placeholderWindow;
        }
        TGUI_Window::RequestState(window, GUI_STATE_CLOSE);
        TGUI_Window::RequestState(next, GUI_STATE_OPEN);
    }
}

void InitLoadingScreen() {
    ShellServices.PrepareMapRenderer(ScreenWidth, ScreenHeight);
    ShellServices.PrepareArenaScene(ScreenWidth, ScreenHeight);
    OpenGameLog();

    const int32_t blurSource = ShellServices.MapColourTarget();
    loadingScene = Create2DScene(*MainRender, ScreenWidth, ScreenHeight, blurSource);
    if (GuiScaled)
        CreateGuiQuadMesh(*MainRender, ScreenWidth, ScreenHeight);

    LoadingWindow = new TGUI_GraphicWindow(MainRender, WindowNames::Loading);
    LoadingWindow->Scene = loadingScene;
    LoadingWindow->Handler = LoadingWindowProc;
    MainRender->SetTextureDefaults(3, 1);
    LoadingWindow->SetVariable("%%", LanguageKeySuffix);
    const std::string fonts = FontFolderOf(LanguageCode);
    if (fonts != "Fonts\\")
        LoadingWindow->SetVariable("Fonts\\", fonts);
    LoadingWindow->LoadFromFile(ResolveModFile(InterfacePath + "Loading.ini"), GuiPassName,
                                InterfacePath + "Unknown.tga");
    std::u16string label;
    GetLocalizedText(TextsIni, "Loading_Label", label);
    SetLabelText(*LoadingWindow, "c_Label", label);
    InitColors();
    LoadingWindow->Arrange();
    MainRender->SetTextureDefaults(0, 0);
    AddTipList(*LoadingWindow);

    GUIProcessor->OnFrame = GameFrameProc;
    GUIProcessor->OnAfterFrame = [] {
        FrameTick();
        DrainMainThreadJobs();
        ShellServices.AfterFrame();
    };
    GUIProcessor->ClockFunc = GameClockProc;

    LoadCursorSprites();
    MainRender->SetTextureDefaults(3, 8);
    LoadFontSet(InterfacePath + "Common\\" + FontFolderOf(LanguageCode));
    ScreenFontCopy = MainRender->Font_Clone(UIFonts[25]);
    MainRender->SetTextureDefaults(0, 0);
    if (ScreenshotSurface < 0)
        ScreenshotSurface = MainRender->Texture_CreateTarget(
            TEXTURE_OFFSCREEN, static_cast<int32_t>(MainRender->DisplayMode.Width),
            static_cast<int32_t>(MainRender->DisplayMode.Height), 1, d3d9::D3DFMT_A8R8G8B8,
            d3d9::D3DFMT_UNKNOWN, true);
    ShowLoadingTip(*LoadingWindow, PickLoadingTip());
    // Blended pictures keep the larger alpha of what lies in the target.
    if (d3d9::IDirect3DDevice9* device = MainRender->Device) {
        device->SetRenderState(d3d9::D3DRS_SEPARATEALPHABLENDENABLE, 1);
        device->SetRenderState(d3d9::D3DRS_SRCBLENDALPHA, d3d9::D3DBLEND_ZERO);
        device->SetRenderState(d3d9::D3DRS_DESTBLENDALPHA, d3d9::D3DBLEND_ONE);
        device->SetRenderState(d3d9::D3DRS_BLENDOPALPHA, d3d9::D3DBLENDOP_MAX);
    }
}

void FinishGame() {
    // Closing the window while the content loads: the tables stay until the thread has finished.
    WaitForLoadingThread();
    if (RecordMode == RecordOn)
        WriteRecordFrame(true);
    ShellServices.WaitForLoaders();
    ShellServices.LeaveGame();
    FlushGameLog();
    SetContentGraphics(nullptr);
}

namespace {

// The X server gone: what the end after a closed window does that needs no screen, then the status of that
// end. The loaders are stopped within a limit instead of joined: their jobs for the main thread, which
// draws no frame again, never run.
int EndWithoutDisplay() {
    if (RecordMode == RecordOn)
        WriteRecordFrame(true);
    ShellServices.StopLoadersWithoutDisplay();
    ShellServices.LeaveGame();
    FlushGameLog();
    return ErrorLog.empty() ? 0 : 1;
}

} // namespace

int GameMain(int argc, char** argv) {
    NvOptimusEnablement = 1;
    AmdPowerXpressRequestHighPerformance = 1;
    SystemStartup();
    InitDataPaths();
    if (HandOffToLauncher()) {
        SystemShutdown();
        return 0;
    }
    auto* processor = new TGUI_Processor("Velmora");
    CampaignAIReport = TCampaignAIReport{ProcessorWindowed, ShowPointer};
    if (processor->IsRunning()) {
        delete processor;
        SystemShutdown();
        return 0;
    }
    LoadOptionsAndMods();
    OptionsIni.SelectSection("Main");
    const std::string textsPath = ResolveConfigPath("Texts.ini");
    if (textsPath.empty() || !TextsIni.Load(textsPath))
        FatalError("The interface texts \"Texts.ini\" are missing.");
    TextsIni.SelectSection("Texts");
    ApplyRenderOptions();
    ApplyLanguage();
    // After the texts and the language: a failed save of the options is told in the game's language.
    CopyOptionsDefaults();
    OptionsIni.SelectSection("Main");
    InitGameRecord(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    T3D_Render::SetAdapter(OptionsIni.ReadInteger("Render_Adapter", 1, 0));
    MainRender = T3D_Render::Create();
    MainRenderExists = true;
    // A still screen is not drawn or presented again.
    MainRender->SkipUnchangedPasses = true;
    const TScreenSize size = ChooseScreenSize(OptionsIni.ReadInteger("ScreenResolution", 1, 0),
                                              OptionsIni.ReadInteger("ScreenResolution", 2, 0),
                                              static_cast<int32_t>(MainRender->DisplayMode.Width),
                                              static_cast<int32_t>(MainRender->DisplayMode.Height));
    ScreenWidth = size.Width;
    ScreenHeight = size.Height;
    CheckReplayScreenSize();
    win32::SetLostDisplayProc(EndWithoutDisplay);
    processor->CreateWindow(ScreenWidth, ScreenHeight, MainRender, true);
    if (GetMainWindow() == nullptr)
        FatalError("The main window cannot be opened at " + std::to_string(ScreenWidth) + " x " +
                   std::to_string(ScreenHeight) + " (ScreenResolution of " +
                   ResolvePath(OptionsIni.GetFolder() + std::string(OptionsFileName)) +
                   "): " + win32::WindowLayerError());
    StartRender(GetMainWindow(), ScreenWidth, ScreenHeight, false);
    ApplyGuiSpace();
    CursorKind = TCursorKind::Loading;
    UseSystemCursor = OptionsIni.ReadBool("Render_SystemCursor", -1, false);
    if (UseSystemCursor)
        LoadSystemCursors(*processor);
    StartSound(GetMainWindow());
    Particles_SetRender(MainRender);
    FallbackImageSprite = NewImageSprite(InterfacePath + "Unknown.tga", 1);
    // The content loaders make their pictures and meshes in MainRender.
    SetContentGraphics(&RenderContentGraphics());
    InitLoadingScreen();

    processor->Run(LoadingWindow);

    FinishGame();
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
    SystemShutdown();
    return ErrorLog.empty() ? 0 : 1;
}

void ResetGameStart() {
    ResetLoadingThread();
    TextsIni.Clear();
    delete LoadingWindow;
    LoadingWindow = nullptr;
    delete LoadingTipList;
    LoadingTipList = nullptr;
    ScreenFontCopy = -1;
    FallbackImageSprite = -1;
    ResetSharedResources();
    delete placeholderWindow;
    placeholderWindow = nullptr;
    expectedBytes = startBytes = progressBytes = 0;
    barSprite = backgroundTexture = loadingScene = -1;
    tipGenerator.seed(TipSeed());
}
