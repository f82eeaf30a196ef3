// The dialog's components and its start-up: desktop, language, texts, options, probes and mod list.
#include "launcher/launcher.h"

#include "engine/file_utils.h"
#include "engine/run_log.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "launcher/update_archive.h"
#include "platform/win32/code_page.h"
#include "platform/win32/locale.h"
#include "platform/win32/window.h"
#include "render/adapter_list.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr vcl::TColor FieldColor = 0x1A1A1A;
constexpr vcl::TColor FieldTextColor = 0xD5D5D5;
constexpr vcl::TColor LabelColor = 0x9D9D9D;
constexpr vcl::TColor SilverColor = 0xC0C0C0;
// The low byte of a TColor is red, so 255 is pure red. The other colours here are greys with three
// equal bytes, which read the same in either byte order.
constexpr vcl::TColor RedColor = 255;

// The LogPixels value of the desktop settings: there is none here, so the system's 96.
constexpr int32_t DesktopLogPixels = 96;

// Asks the window layer's desktop window first. When that call fails or gives a rectangle without
// a positive width, the form library's screen size is used instead, so the caller gets a size from
// one source, never a mix.
void WindowLayerScreenSize(int32_t& width, int32_t& height) {
    win32::RECT rect;
    if (win32::GetWindowRect(win32::GetDesktopWindow(), &rect) && rect.right > rect.left) {
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        return;
    }
    vcl::Application::ScreenSize(width, height);
}

// Opens the sound device for the window; a failure halts (caught by the dialog's probe).
void OpenSoundDevice(win32::HWND window) {
    Sound_Init(2, 44100, 16, false, window);
}

// A probe runs under a halt procedure that throws, so that its failure is reported, not fatal.
struct ProbeFailure {};
// Installed by RunProbe as the halt procedure. It must not return to the code that halted, so it
// leaves by an exception that unwinds to RunProbe's catch.
[[noreturn]] void ThrowProbeFailure() {
    throw ProbeFailure{};
}

// Runs a step that may halt the program and turns the failure into a false result. The halt
// procedure and ErrorLog are both put back afterwards, so a probe leaves no trace in either, and
// later fatal errors reach the previous procedure again.
template <typename Probe> bool RunProbe(Probe&& probe) {
    const HaltProc previous = SetHaltProc(ThrowProbeFailure);
    const std::string log = ErrorLog;
    bool succeeded = true;
    // Every exception counts as a failed probe, not just ProbeFailure; letting one out would skip
    // the restoring steps below.
    try {
        probe();
    } catch (...) {
        succeeded = false;
    }
    // Only the text the probe itself appended goes to the run log. If ErrorLog held 40 characters
    // before and 65 after, the last 25 are written.
    if (!succeeded && ErrorLog.size() > log.size())
        EngineLog("ERRORS:", ErrorLog.substr(log.size()));
    ErrorLog = log;
    SetHaltProc(previous);
    return succeeded;
}

constexpr const char* ProbeWindowClass = "VelmoraLauncherProbe";

win32::LRESULT ProbeWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                               win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

std::string LauncherFolder;
std::string UserFolder;
// In milliseconds. ReadOptions can raise it from the options file but never takes it below this
// 2000.
int32_t StartDelay = 2000;

// The values repeat the initialisers above, so a changed default has to be changed in both places.
void ResetLauncherModule() {
    LauncherFolder.clear();
    UserFolder.clear();
    StartDelay = 2000;
}

// Only builds the controls. Desktop size, texts, options and probes wait for FormCreate, which has
// to be called separately; until then DesktopWidth and DesktopHeight are 0 and optionsOpen_ is
// false.
TLauncher::TLauncher(TLauncherStart start) : vcl::TForm("Launcher"), start_(std::move(start)) {
    CreateComponents();
}

// soundOpened_ is set by a successful ProbeSound, so a dialog whose probe failed or never ran does
// not shut down a sound module it did not open.
TLauncher::~TLauncher() {
    if (soundOpened_)
        Sound_Shutdown();
}

// Parents are created before their children because each Create call takes the parent pointer, and
// a child's bounds are relative to that parent. The tops of the message box and the buttons are
// only starting values, since ArrangeLayout moves them.
void TLauncher::CreateComponents() {
    SetCaption(u"Tales of Velmora - Launcher");
    SetBounds(0, 0, 436, 626);
    using namespace vcl;
    PanelMain = Create<TsPanel>("PanelMain", this);
    PanelMain->SetBounds(0, 0, 436, 626);
    Image1 = Create<TImage>("Image1", PanelMain);
    Image1->SetBounds(0, 0, 436, 199);
    Image1->PaintBanner(u"Tales of Velmora");
    LabelVer = Create<TsLabel>("LabelVer", PanelMain);
    LabelVer->SetBounds(396, 180, 36, 16);
    LabelVer->SetCaption(u"v 1.3");
    LabelVer->SetFontColor(SilverColor);

    GroupBoxGraph = Create<TsGroupBox>("GroupBoxGraph", PanelMain);
    GroupBoxGraph->SetBounds(5, 200, 426, 170);
    GroupBoxGraph->SetCaption(u"Graphic option");
    LabelScreenResolution = Create<TsLabel>("LabelScreenResolution", GroupBoxGraph);
    LabelScreenResolution->SetBounds(10, 22, 180, 16);
    LabelScreenResolution->SetCaption(u"Screen Resolution");
    LabelScreenResolution->SetFontColor(LabelColor);
    LabelrunOn = Create<TsLabel>("LabelrunOn", GroupBoxGraph);
    LabelrunOn->SetBounds(10, 72, 50, 16);
    LabelrunOn->SetCaption(u"Run on");
    LabelrunOn->SetFontColor(LabelColor);
    cbAntiAliasing = Create<TsCheckBox>("cbAntiAliasing", GroupBoxGraph);
    cbAntiAliasing->SetBounds(10, 100, 200, 20);
    cbAntiAliasing->SetCaption(u"Anti Aliasing");
    cbWindow = Create<TsCheckBox>("cbWindow", GroupBoxGraph);
    cbWindow->SetBounds(220, 144, 200, 20);
    cbWindow->SetCaption(u"Windowed mode");
    // The user never sees this box, but its state still matters: FillResolutions adds the
    // "PseudoFullScreen" text to the desktop entry when it is checked.
    cbWindow->SetVisible(false);
    cbShadowQuality = Create<TsCheckBox>("cbShadowQuality", GroupBoxGraph);
    cbShadowQuality->SetBounds(10, 122, 200, 20);
    cbShadowQuality->SetCaption(u"High shadow quality");
    cbSystemCursor = Create<TsCheckBox>("cbSystemCursor", GroupBoxGraph);
    cbSystemCursor->SetBounds(220, 100, 200, 20);
    cbSystemCursor->SetCaption(u"Use system cursor");
    sComboBoxResolution = Create<TsComboBox>("sComboBoxResolution", GroupBoxGraph);
    sComboBoxResolution->SetBounds(10, 40, 200, 22);
    sComboBoxResolution->SetFieldColor(FieldColor);
    sComboBoxResolution->SetFontColor(FieldTextColor);
    cbAspectRatio = Create<TsCheckBox>("cbAspectRatio", GroupBoxGraph);
    cbAspectRatio->SetBounds(220, 41, 200, 20);
    cbAspectRatio->SetCaption(u"Keep aspect ratio");
    sComboBoxVideo = Create<TsComboBox>("sComboBoxVideo", GroupBoxGraph);
    sComboBoxVideo->SetBounds(65, 68, 351, 22);
    sComboBoxVideo->SetFieldColor(FieldColor);
    sComboBoxVideo->SetFontColor(FieldTextColor);
    cbDisableShadowOnMap = Create<TsCheckBox>("cbDisableShadowOnMap", GroupBoxGraph);
    cbDisableShadowOnMap->SetBounds(10, 144, 200, 20);
    cbDisableShadowOnMap->SetCaption(u"Disable shadow on map");
    cbUseLowTextures = Create<TsCheckBox>("cbUseLowTextures", GroupBoxGraph);
    cbUseLowTextures->SetBounds(220, 122, 200, 20);
    cbUseLowTextures->SetCaption(u"Use low textures");

    rgLanguage = Create<TsRadioGroup>("rgLanguage", PanelMain);
    rgLanguage->SetBounds(5, 422, 426, 92);
    rgLanguage->SetCaption(u"Language");
    rgLanguage->SetColumns(3);
    // The order must match LanguageCodes and LanguageOptionValues, because languageItems_ starts
    // as 0 to 8. Item 2, "Deutsch", stands for "Deu" and "deu".
    rgLanguage->SetItems({u"English", u"Russian", u"Deutsch", u"Belarusian", u"Francais", u"Italiano",
                          u"Espanol", u"Chinese", u"Japanese"});
    rgLanguage->SetItemIndex(0);

    GroupBoxSound = Create<TsGroupBox>("GroupBoxSound", PanelMain);
    GroupBoxSound->SetBounds(5, 372, 426, 48);
    GroupBoxSound->SetCaption(u"Sound option");
    cbNoSound = Create<TsCheckBox>("cbNoSound", GroupBoxSound);
    cbNoSound->SetBounds(10, 20, 200, 20);
    cbNoSound->SetCaption(u"Disable loading sounds");
    cbNotUse3Dsound = Create<TsCheckBox>("cbNotUse3Dsound", GroupBoxSound);
    cbNotUse3Dsound->SetBounds(220, 20, 200, 20);
    cbNotUse3Dsound->SetCaption(u"Not use 3D sound");

    // This box, the message box and the subscription box share the top 519. They would cover one
    // another if shown together at these bounds; FormCreate hides this one and the subscription
    // box, and ArrangeLayout places the message box.
    GroupBoxSelectMod = Create<TsGroupBox>("GroupBoxSelectMod", PanelMain);
    GroupBoxSelectMod->SetBounds(5, 519, 426, 43);
    GroupBoxSelectMod->SetCaption(u"GroupBoxSelectMod");
    ListBoxMod = Create<TsListBox>("ListBoxMod", GroupBoxSelectMod);
    ListBoxMod->SetBounds(5, 18, 416, 20);
    ListBoxMod->SetFieldColor(FieldColor);
    ListBoxMod->SetFontColor(FieldTextColor);

    GroupBoxMessage = Create<TsGroupBox>("GroupBoxMessage", PanelMain);
    GroupBoxMessage->SetBounds(5, 519, 426, 90);
    GroupBoxMessage->SetCaption(u"GroupBoxMessage");
    GroupBoxMessage->SetVisible(false);
    Memo = Create<TsMemo>("Memo", GroupBoxMessage);
    Memo->SetBounds(5, 18, 416, 66);
    Memo->SetFieldColor(FieldColor);
    Memo->SetFontColor(SilverColor);

    GroupBoxSubscribes = Create<TsGroupBox>("GroupBoxSubscribes", PanelMain);
    GroupBoxSubscribes->SetBounds(5, 519, 426, 48);
    GroupBoxSubscribes->SetCaption(u"Subscribes");
    cbAutoLoad = Create<TsCheckBox>("cbAutoLoad", GroupBoxSubscribes);
    cbAutoLoad->SetBounds(10, 20, 300, 20);
    cbAutoLoad->SetCaption(u"Autoload subscribes");
    bbUpdate = Create<TsBitBtn>("bbUpdate", GroupBoxSubscribes);
    bbUpdate->SetBounds(316, 14, 100, 28);
    bbUpdate->SetCaption(u"Update now");
    bbUpdate->SetEnabled(false);

    bbExit = Create<TsBitBtn>("bbExit", PanelMain);
    bbExit->SetBounds(221, 570, 100, 30);
    bbExit->SetCaption(u"Exit");
    bbExit->Cancel = true;
    bbRun = Create<TsBitBtn>("bbRun", PanelMain);
    bbRun->SetBounds(326, 570, 105, 30);
    bbRun->SetCaption(u"Game start");
    bbRun->SetFontBold(true);
    bbRun->SetFontColor(SilverColor);
    // Enter presses the Default button, and Escape presses bbExit, whose Cancel flag is set above.
    bbRun->Default = true;
    bbEditor = Create<TsBitBtn>("bbEditor", PanelMain);
    bbEditor->SetBounds(5, 570, 100, 30);
    bbEditor->SetCaption(u"Editor");

    // Handlers are attached last, so setting up the controls above, such as the first language
    // index, cannot run them while later controls do not exist yet. They capture this and are
    // valid only while the dialog lives.
    cbWindow->OnClick = [this] { cbWindowClick(); };
    sComboBoxResolution->OnChange = [this] { sComboBoxResolutionChange(); };
    cbAspectRatio->OnClick = [this] { cbAspectRatioClick(); };
    // Shares the resolution handler, which only reads the size again from the resolution box; the
    // adapter itself is read from the box when settings are saved.
    sComboBoxVideo->OnChange = [this] { sComboBoxResolutionChange(); };
    rgLanguage->OnClick = [this] { rgLanguageClick(); };
    cbNoSound->OnClick = [this] { cbNoSoundClick(); };
    bbUpdate->OnClick = [this] { bbUpdateClick(); };
    bbExit->OnClick = [this] { bbExitClick(); };
    bbRun->OnClick = [this] { bbRunClick(); };
    bbEditor->OnClick = [this] { bbEditorClick(); };
    OnClose = [this] { FormClose(); };
}

// The result feeds the hidden probe window, the minimum size check and the resolution list, so
// this has to run before all of them.
void TLauncher::FindDesktopSize() {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    WindowLayerScreenSize(screenWidth, screenHeight);
    ScaleDesktopSize(DesktopLogPixels, screenWidth, screenHeight, DesktopWidth, DesktopHeight);
}

// The order matters. Texts come before ApplyLanguage, options before the probes and the mod list
// that read them, and messages and mods before ArrangeLayout, which measures them. The window is
// shown only once its size and contents are settled.
void TLauncher::FormCreate() {
    FindDesktopSize();
    uint32_t lcid = win32::GetThreadLocale();
    if (lcid == 0)
        lcid = win32::LOCALE_EN_US;
    LanguageCode = LanguageFromLocale(lcid);

    LauncherFolder = start_.Folder;
    // Has to be set before the language filter below, which looks for fonts in the Interface
    // folder under GamePath.
    GamePath = LauncherFolder;
    Texts.Load(LauncherFolder + "Config\\Texts.Ini");
    Texts.SelectSection("Launcher");
    Subscriptions.Clear();

    // The first argument names the game program only when it is a file of the launcher's folder.
    GameFileName = "Velmora_Tarn";
    // The tests run left to right, so an empty argument list is never indexed. If one fails, the
    // default name above stays.
    if (!start_.Arguments.empty() && IsSafeFileName(start_.Arguments[0]) &&
        IsFilePresent(LauncherFolder + start_.Arguments[0]) &&
        !IsDirectory(LauncherFolder + start_.Arguments[0] + "/"))
        GameFileName = start_.Arguments[0];

    ApplyLanguage();
    LabelVer->SetCaption(u"1.0");
    bbEditor->SetVisible(false);
    GroupBoxSelectMod->SetVisible(false);
    GroupBoxSubscribes->SetVisible(false);
    // Only the languages the game folder can show are offered.
    for (int32_t i = rgLanguage->Count() - 1; i >= 0; --i) {
        // The loop counts down because deleting item i shifts the items after it, while those
        // still to be visited keep their indexes.
        const int32_t language = LanguageOfItem(i);
        if (rgLanguage->Item(i).empty() ||
            (language >= 0 &&
             !LanguageFontsPresent(GamePath + "Interface\\", LanguageCodes[static_cast<size_t>(language)]))) {
            // The same position leaves languageItems_, which keeps both lists in step. With "Bel"
            // (item 3) dropped, the list is {0, 1, 2, 4, 5, 6, 7, 8} and item 3 now stands for
            // language 4, "Fra".
            rgLanguage->DeleteItem(i);
            if (i < static_cast<int32_t>(languageItems_.size()))
                languageItems_.erase(languageItems_.begin() + i);
        }
    }
    // Preselects LanguageCode, translated from language index to item because items may have been
    // dropped above. ReadOptions, called later, replaces the choice when the options name a
    // language that is offered.
    const auto code = std::find(LanguageCodes.begin(), LanguageCodes.end(), LanguageCode);
    rgLanguage->SetItemIndex(ItemOfLanguage(static_cast<int32_t>(code - LanguageCodes.begin())));

    DisableControlsWithoutGame();
    OpenUserOptions();
    ReadOptions();
    if (RunLogFailed())
        ReportWarning("MessageFatalErrorLogfile");

    // Both probes use one hidden window of the window layer.
    win32::WNDCLASS probeClass;
    probeClass.lpfnWndProc = ProbeWindowProc;
    probeClass.lpszClassName = ProbeWindowClass;
    // A window class is registered once per process, so a second dialog in the same process finds
    // it there and reuses it.
    if (!win32::IsClassRegistered(ProbeWindowClass))
        win32::RegisterClass(probeClass);
    // A desktop size of 0 becomes 1, so the window never gets an empty side. A failed creation is
    // not handled here: ProbeGraphics reports the null window, and DestroyWindow is skipped for
    // it.
    win32::HWND window =
        win32::CreateWindowEx(0, ProbeWindowClass, "Velmora_Launcher_Probe", win32::WS_POPUP, 0, 0,
                              DesktopWidth > 0 ? DesktopWidth : 1, DesktopHeight > 0 ? DesktopHeight : 1);
    ProbeSound(window);
    ProbeGraphics(window);
    if (window != nullptr)
        win32::DestroyWindow(window);

    // Visibility is set before ArrangeLayout runs, because the layout leaves room for the box only
    // when it is visible.
    if (Memo->LineCount() > 0)
        GroupBoxMessage->SetVisible(true);
    FillModList();
    ArrangeLayout();
    // Needs the size and the cbWindow state that ReadOptions set. It also ends by deriving the
    // chosen size from the selected entry.
    FillResolutions(cbAspectRatio->Checked());
    CenterOnScreen();
    Show();
    vcl::Application::ProcessMessages();
}

// Both the game program and the launcher folder's own options file must be present; a user copy
// alone does not count. bbExit is not in the list, so the dialog can still be closed.
void TLauncher::DisableControlsWithoutGame() {
    if (IsFilePresent(LauncherFolder + GameFileName) && IsFilePresent(LauncherFolder + "Options_Game.ini"))
        return;
    vcl::TControl* controls[] = {bbRun,
                                 rgLanguage,
                                 GroupBoxGraph,
                                 cbShadowQuality,
                                 cbSystemCursor,
                                 cbDisableShadowOnMap,
                                 cbUseLowTextures,
                                 cbWindow,
                                 cbAntiAliasing,
                                 cbNoSound,
                                 cbNotUse3Dsound,
                                 cbAspectRatio,
                                 sComboBoxResolution,
                                 LabelScreenResolution,
                                 LabelrunOn};
    for (vcl::TControl* control : controls)
        control->SetEnabled(false);
}

// The user's copy of the options, made from the launcher folder's copy at the first start. Without
// any copy the document stays empty and nothing is written.
void TLauncher::OpenUserOptions() {
    // SaveSettings and ReopenOptions build their path from UserFolder, so this method has to run
    // before either of them.
    UserFolder = start_.LocalAppData + "/Velmora_Tarn/";
    const std::string userFile = UserFolder + "Options_Game.ini";
    if (IsFilePresent(userFile) || IsFilePresent(LauncherFolder + "Options_Game.ini")) {
        bool recreated = false;
        OpenOptionsFile(Options, UserFolder, &recreated);
        if (recreated)
            ReportWarning("MessageOptionsRecreated");
    } else {
        Options.Clear();
        Options.SetPath(userFile);
    }
    // An empty document may have no such section. SaveSettings therefore selects it again and
    // refuses to save when that fails, although optionsOpen_ is set here in either case.
    Options.SelectSection("Main");
    optionsOpen_ = true;
}

// A successful SaveSettings clears optionsOpen_ and this sets it again, so another save becomes
// possible. Values in memory are dropped for those on disk, but the controls are not read again.
void TLauncher::ReopenOptions() {
    Options.Clear();
    Options.Load(UserFolder + "Options_Game.ini");
    Options.SelectSection("Main");
    optionsOpen_ = true;
}

// On success the device stays open until the destructor. On failure the box is checked, which
// makes SaveSettings store "Music_Enable" as "No"; it has to run after ReadOptions, which would
// otherwise overwrite the box. AddMessage is used so that missing sound alone does not turn the
// memo red.
void TLauncher::ProbeSound(win32::HWND window) {
    soundOpened_ = RunProbe([&] { OpenSoundDevice(window); });
    if (soundOpened_)
        return;
    AddMessage("MessageNoSound");
    cbNoSound->SetChecked(true);
}

void TLauncher::ProbeGraphics(win32::HWND window) {
    // Declared outside the probe so that a device created before a later step failed can still be
    // destroyed below.
    T3D_Render* render = nullptr;
    const bool probed = RunProbe([&] {
        if (window == nullptr)
            FatalError("No window for the graphics probe: " + win32::WindowLayerError());
        render = T3D_Render::Create();
        render->ProbeCapabilities();
        LogRenderCapabilities(*render);
        render->InitDevice(window, DesktopWidth, DesktopHeight, false, 1, 0, 75);
        EngineLog("RENDER",
                  "Render.Init(" + std::to_string(DesktopWidth) + "," + std::to_string(DesktopHeight) + ")");
        std::vector<std::string> adapters;
        ListVideoAdapters(adapters);
        for (const std::string& adapter : adapters)
            sComboBoxVideo->Add(win32::Utf8ToWide(adapter));
        const int32_t used = Options.ReadInteger("UsedVideo", -1, 0);
        // A stored index that no longer fits falls back to the first adapter: 2 with two adapters
        // listed selects 0. The box is enabled only when there is a choice.
        sComboBoxVideo->SetItemIndex(used >= 0 && used < sComboBoxVideo->Count() ? used : 0);
        sComboBoxVideo->SetEnabled(sComboBoxVideo->Count() > 1);
        const uint32_t bytes = render->GetAvailableTextureMem();
        // Both expressions give whole mebibytes, rounded down. 471859199 bytes is 449, so the
        // warning appears with "449"; one byte more is 450 and passes.
        if (bytes / 1024 / 1024 < 450)
            ReportWarning("MessageNoVideoMemory", std::to_string(bytes >> 20));
    });
    if (!probed)
        ReportWarning("MessageNoGraph");
    // Runs whether or not the probe succeeded, since it needs only the desktop size.
    CheckDesktop();
    // Destroying the device may fail too, so it gets its own probe; its result is ignored and a
    // failure only reaches the log.
    if (render != nullptr)
        RunProbe([&] { render->Destroy(); });
}

// The two limits are tested separately, so a 1024 x 600 desktop gets both messages, while exactly
// 1280 x 768 passes. The start button only turns red and is not disabled here; the editor button
// is.
void TLauncher::CheckDesktop() {
    if (DesktopWidth < 1280) {
        ReportWarning("MessageMinWidth", std::to_string(DesktopWidth));
        bbRun->SetFontColor(RedColor);
        bbEditor->SetEnabled(false);
    }
    if (DesktopHeight < 768) {
        ReportWarning("MessageMinHeight", std::to_string(DesktopHeight));
        bbRun->SetFontColor(RedColor);
        bbEditor->SetEnabled(false);
    }
}

// "DefaultGame", then the entries of "Mods" (folders and files, hidden ones left out) by upper-cased
// name.
void TLauncher::FillModList() {
    ListBoxMod->Clear();
    ListBoxMod->Add(Text("DefaultGame"));
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path mods(ResolvePath(LauncherFolder + "Mods"));
    // With the error code overload a missing folder gives false instead of an exception, and the
    // list then holds "DefaultGame" alone.
    if (std::filesystem::is_directory(mods, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(mods, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.empty() && name[0] != '.')
                names.push_back(name);
        }
    }
    // Comparing upper-cased names puts "alpha" before "Beta"; plain byte order would put capitals
    // first.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return UpperCaseText(a) < UpperCaseText(b); });
    for (const std::string& name : names)
        ListBoxMod->Add(win32::Utf8ToWide(name));
    if (!names.empty()) {
        ListBoxMod->SetItemIndex(0);
        const std::string stored = Options.ReadString("ModName");
        const auto found = std::find(names.begin(), names.end(), stored);
        // The one added accounts for "DefaultGame" at item 0, so names[2] is item 3. The stored
        // name must match exactly, including case; otherwise item 0 stays selected.
        if (!stored.empty() && found != names.end())
            ListBoxMod->SetItemIndex(static_cast<int32_t>(found - names.begin()) + 1);
    }
    // SaveSettings writes "ModName" only when the index differs from this one, so a stored mod
    // whose entry is gone keeps its name in the options until the user picks another.
    modIndexAtStart_ = ListBoxMod->ItemIndex();
}

// Stacks the lower part from top to bottom. With the created bounds the language group ends at
// 514, so the anchor is 519. Without messages the buttons sit at 519 and the client height is 553;
// with the 90 high message box they move to 614 and the height is 648.
void TLauncher::ArrangeLayout() {
    ListBoxMod->SetHeight(ListBoxMod->Count() * ListBoxMod->ItemHeight() + 4);
    GroupBoxSelectMod->SetHeight(ListBoxMod->Height() + 23);
    const int32_t anchor =
        (GroupBoxSelectMod->Visible() ? GroupBoxSelectMod->Bottom() : rgLanguage->Bottom()) + 5;
    int32_t row = anchor;
    if (GroupBoxMessage->Visible()) {
        GroupBoxMessage->SetTop(anchor);
        row = GroupBoxMessage->Bottom() + 5;
    }
    bbRun->SetTop(row);
    bbEditor->SetTop(row);
    bbExit->SetTop(row);
    PanelMain->SetHeight(bbRun->Bottom() + 4);
    SetClientSize(ClientWidth(), bbRun->Bottom() + 4);
}

// For messages added after start-up. Adding a line neither shows the box nor moves the buttons, so
// the caller has to follow up with this.
void TLauncher::UpdateMessageBox() {
    GroupBoxMessage->SetVisible(Memo->LineCount() > 0);
    ArrangeLayout();
}

std::u16string TLauncher::MessageText(std::string_view key, std::string_view value) {
    std::u16string text = Text(key);
    if (!value.empty()) {
        const std::u16string replacement = win32::Utf8ToWide(value);
        // The search resumes behind the inserted text. A value that itself contains "#" is
        // therefore not replaced again, which would never end.
        for (size_t at = text.find(u'#'); at != std::u16string::npos;
             at = text.find(u'#', at + replacement.size()))
            text.replace(at, 1, replacement);
    }
    return text;
}

// Key and value are kept beside the shown line, because the finished text could not be translated
// when the language changes.
void TLauncher::AddMessage(std::string_view key, std::string_view value) {
    messages_.push_back({std::string(key), std::string(value)});
    Memo->AddLine(MessageText(key, value));
}

void TLauncher::ReportWarning(std::string_view key, std::string_view value) {
    AddMessage(key, value);
    // The colour belongs to the whole memo, so messages added earlier without a warning turn red
    // as well.
    Memo->SetFontColor(RedColor);
}

// Rebuilds the memo from messages_ with AddLine directly; going through AddMessage would append to
// the list being walked. The memo's colour is left alone.
void TLauncher::TranslateMessages() {
    if (messages_.empty())
        return;
    Memo->SetText(u"");
    for (const TMessage& message : messages_)
        Memo->AddLine(MessageText(message.Key, message.Value));
}
