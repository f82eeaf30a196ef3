/*
 * Draws the developer console over the top window and runs the commands typed into it. InitConsole
 * builds the panes, the command line and the sprites; after that DrawDebugOverlay, called once a
 * frame, moves ConsoleState from hidden through opening, open and closing back to hidden and draws
 * what the state calls for. An accepted line goes through ConsoleEnterPressed to
 * ExecuteConsoleCommand, whose handlers answer through the console_log functions into LogPane.
 * Fonts, sprites, slide time and the player's notice live in the one Console record, which
 * ResetConsole replaces as a whole.
 */
#include "game/shell/console.h"
#include "game/shell/console_log.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/content_paths.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "gui/gui_console.h"
#include "gui/gui_drawing.h"
#include "gui/gui_edit.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <algorithm>

std::atomic<uint8_t> ConsoleState{ConsoleNotCreated};
// The panes and the command line are owned here: InitConsole allocates them, ResetConsole deletes
// them and sets the pointers back to null. The log functions test for null, so they can be called
// when no console exists.
TGUI_ConsoleHelper* StatsPane = nullptr;
TGUI_ConsoleHelper* ObjectPane = nullptr;
TGUI_ConsoleHelper* LogPane = nullptr;
TGUI_Edit* ConsoleLine = nullptr;
std::vector<TConsoleCommand> ConsoleCommands;

namespace {

// Without a main renderer the result is -1, the mark for "no font" or "no sprite" that the drawing
// code tests for before it draws a sprite.
int32_t LoadConsoleFont(const std::string& path) {
    return MainRender != nullptr ? MainRender->Font_Load(path) : -1;
}
int32_t ConsoleImageSprite(const std::string& path) {
    return MainRender != nullptr ? NewImageSprite(path, 1) : -1;
}
int32_t CloneConsoleSprite(int32_t sprite) {
    return MainRender != nullptr ? CloneSprite(sprite) : -1;
}

} // namespace

using namespace console_log;

namespace {

constexpr int32_t PaneWidth = 180;
constexpr int32_t PaneHeight = 150;
constexpr int32_t PaneMargin = 10;
constexpr int32_t PaneGap = 22;
constexpr int32_t LogHeight = 127;
constexpr int32_t LineHeight = 22;
constexpr int32_t LineGap = 11;
constexpr int32_t BackgroundAlpha = 210;
constexpr int32_t VersionAlpha = 160;

// ResetConsole assigns a fresh TConsole, so each field's default must mean "nothing built, nothing
// shown".
struct TConsole {
    T3D_Render* Render = nullptr;
    int32_t Regular = -1;
    int32_t Bold = -1;
    TConsoleSprites Sprites;
    // The time at which the current slide began; the panes' position is worked out from the time
    // passed since then, not moved by a step per frame.
    int32_t ToggleTime = 0;
    // Compared with the current top window and never dereferenced, so it may outlast the window it
    // points to.
    const TGUI_Window* RememberedTop = nullptr;
    std::u16string Notice;
    int32_t NoticeShownAt = 0; // GetTimeMs of the first frame that drew it, 0 before
    int32_t NoticeTime = 0;
};
TConsole Console;

// ---- Panes and drawing ----

void FocusCommandLine() {
    if (ConsoleLine == nullptr)
        return;
    // Closing the console disables and hides the line, so both flags are set again before it is
    // clicked.
    ConsoleLine->Enabled = true;
    ConsoleLine->Visible = true;
    ConsoleLine->Click();
    ConsoleLine->ReleaseTime = GetTimeMs(false);
}

// The line has no slide or layout of its own: it hangs 11 pixels under the log pane and must be
// placed again whenever the pane moves or changes height.
void PlaceCommandLine() {
    if (ConsoleLine != nullptr && LogPane != nullptr) {
        ConsoleLine->X = LogPane->X;
        ConsoleLine->Y = LogPane->Y + LogPane->Height + LineGap;
    }
}

void ConsoleEnterPressed(TGUI_Object*) {
    if (ConsoleLine == nullptr)
        return;
    // Copied first, because the field is emptied before the command runs. The focus is given back
    // afterwards, so the next command can be typed at once.
    const std::u16string line = ConsoleLine->Text;
    ConsoleLine->Text.clear();
    ExecuteConsoleCommand(line);
    FocusCommandLine();
}

// Places the panes t milliseconds into a slide, in proportion to each pane's own height, so that
// all of them arrive together. For a pane 150 high and t = 50 of 200, opening gives 37 - 150 =
// -113 and closing gives -37. At t = 200 opening ends at 0 and closing at -150, just out of sight.
// The caller keeps t within 0..ConsoleSlideMs.
void SetPaneTops(int32_t t, bool closing) {
    for (TGUI_ConsoleHelper* pane : {StatsPane, ObjectPane, LogPane}) {
        if (pane == nullptr)
            continue;
        pane->Y =
            closing ? -(t * pane->Height) / ConsoleSlideMs : t * pane->Height / ConsoleSlideMs - pane->Height;
    }
}

// The console is drawn into the top window's scene, so that it appears with that window; with no
// window it falls back to the renderer's current scene, and to -1 without a renderer.
int32_t ConsoleScene() {
    if (GUIProcessor != nullptr && GUIProcessor->TopWindow != nullptr)
        return GUIProcessor->TopWindow->Scene;
    return Console.Render != nullptr ? Console.Render->CurrentScene.load() : -1;
}

// Whole megabytes, rounded down: 1500000 bytes give " (1 Mb)" and anything under 1048576 gives "
// (0 Mb)".
std::u16string Mb(int64_t bytes) {
    return NarrowToWide(" (" + Num(bytes / 1048576) + " Mb)");
}

// StatsPane is used without a null test, so this may run only once the console is built;
// DrawDebugOverlay returns earlier in the "not created" state.
void WriteStats() {
    TGUI_ConsoleHelper& pane = *StatsPane;
    pane.SetPosition(0, -1);
    T3D_Render* render = Console.Render;
    const int64_t meshes = render != nullptr ? render->MeshCount.load() : 0;
    const int64_t meshBytes = render != nullptr ? render->MeshBufferBytes.load() : 0;
    const int64_t textures = render != nullptr ? render->DeviceTextureCount.load() : 0;
    const int64_t textureBytes = render != nullptr ? render->TextureBytes.load() : 0;
    pane.Write(u"Meshes =", true, ConsoleWhite);
    pane.Write(NarrowToWide(" " + Num(meshes)) + Mb(meshBytes), false, ConsoleWhite);
    pane.NewLine();
    pane.Write(u"Textures =", true, ConsoleWhite);
    pane.Write(NarrowToWide(" " + Num(textures)) + Mb(textureBytes), false, ConsoleWhite);
    // With no renderer or no scene a default statistics record stands in, so the rows are written
    // all the same and the pane keeps its layout.
    const T3D_Scene* scene = render != nullptr ? render->Scene_Get(-1) : nullptr;
    const T3D_SceneStatistics stats = scene != nullptr ? scene->Statistics : T3D_SceneStatistics{};
    const std::pair<const char16_t*, int32_t> rows[] = {{u"FPS =", stats.FramesPerSecond},
                                                        {u"Passes =", stats.PassesRendered},
                                                        {u"Shaders =", stats.ShaderChanges},
                                                        {u"Textures =", stats.TextureChanges},
                                                        {u"DIPs =", stats.Draws},
                                                        {u"Faces =", stats.Primitives}};
    for (const auto& [label, value] : rows) {
        pane.NewLine();
        pane.Write(label, true, ConsoleWhite);
        pane.Write(NarrowToWide(" " + Num(value)), false, ConsoleWhite);
    }
    pane.NewLine();
}

void WriteObject(int32_t scene) {
    TGUI_ConsoleHelper& pane = *ObjectPane;
    pane.Clear();
    pane.SetPosition(0, -1);
    const TGUI_Window* top = GUIProcessor != nullptr ? GUIProcessor->TopWindow : nullptr;
    // -1 means that nothing is hovered; the index is still written, but the detail lines below
    // need a widget that was really found.
    const int32_t hover = top != nullptr ? top->HoverIndex : -1;
    pane.Write(u"Object =", true, ConsoleWhite);
    pane.Write(NarrowToWide(" " + Num(hover)), false, ConsoleWhite);
    const TGUI_Object* widget = top != nullptr && hover >= 0 ? top->GetChild(hover) : nullptr;
    if (widget != nullptr) {
        // Element names come from graphic windows. For another kind of window the cast gives null
        // and the name is left empty, while the other details are still shown.
        const auto* graphic = dynamic_cast<const TGUI_GraphicWindow*>(top);
        const auto yesNo = [](bool v) { return std::string(v ? "Yes" : "No"); };
        const std::string lines[] = {
            "Object.Name = " + (graphic != nullptr ? graphic->GetElementName(hover) : std::string()),
            "Object.Enable = " + yesNo(widget->Enabled), "Object.Visible = " + yesNo(widget->Visible),
            "Object.Body = " + Num(widget->Sprite),
            "X=" + Num(widget->X) + ",Y=" + Num(widget->Y) + ",sX=" + Num(widget->Width) +
                ",sY=" + Num(widget->Height)};
        for (const std::string& text : lines) {
            pane.NewLine();
            pane.Write(NarrowToWide(text), false, ConsoleWhite);
        }
    }
    pane.Render(scene);
}

// Each picture starts 10 pixels left of and above its pane and is sized 20 larger both ways, which
// leaves a border of 10 on every side. The two numbers must change together. LogPane and the
// others are read without a null test, as in WriteStats.
void DrawBackgrounds(int32_t scene) {
    const TConsoleSprites& s = Console.Sprites;
    const TGUI_ConsoleHelper* panes[] = {StatsPane, ObjectPane, LogPane};
    for (int i = 0; i < 3; ++i)
        if (s.Backgrounds[i] >= 0)
            GuiDrawSprite(Console.Render, scene, s.Backgrounds[i], static_cast<float>(panes[i]->X - 10),
                          static_cast<float>(panes[i]->Y - 10), BackgroundAlpha);
    // The command line's background takes its place from the log pane by the same sum as
    // PlaceCommandLine, so the two stay together during a slide and after a resize.
    if (s.Backgrounds[3] >= 0)
        GuiDrawSprite(Console.Render, scene, s.Backgrounds[3], static_cast<float>(LogPane->X - 10),
                      static_cast<float>(LogPane->Y + LogPane->Height + LineGap), BackgroundAlpha);
}

} // namespace

namespace console_log {

// With no log pane the text is dropped, so a command's effects do not depend on the console being
// built.
void Put(const std::u16string& text, bool bold, uint32_t colour) {
    if (LogPane != nullptr)
        LogPane->Write(text, bold, colour);
}
void Put(const std::string& text, bool bold, uint32_t colour) {
    Put(NarrowToWide(text), bold, colour);
}
void NewLine() {
    if (LogPane != nullptr)
        LogPane->NewLine();
}
// Starts its own line, so a handler need not end its last one before calling it.
void Done() {
    NewLine();
    Put(std::string("Done."), false, ConsoleGrey);
}
// Reports and nothing more: the caller still has to return by itself.
void Refuse(const std::string& text) {
    NewLine();
    Put(text, false, ConsoleRed);
}
std::string Num(int64_t value) {
    return IntToText(value);
}

} // namespace console_log

// The pane, its background and the command line below must change together. A height of 300 gives
// a background 320 high and moves the line to 311 below the pane's top.
void ResizeLogPane(int32_t height) {
    if (LogPane == nullptr)
        return;
    LogPane->Height = height;
    if (Console.Sprites.Backgrounds[2] >= 0)
        GuiSpriteSetSize(Console.Render, Console.Sprites.Backgrounds[2],
                         static_cast<float>(LogPane->Width + 20), static_cast<float>(height + 20));
    PlaceCommandLine();
}

void InitConsole() {
    // Dropping the old console first lets this run a second time without leaking the panes. It
    // also puts the state back to "not created", so DrawDebugOverlay leaves the half-built objects
    // alone until the store at the end.
    ResetConsole();
    Console.Render = MainRender;
    Console.Regular = LoadConsoleFont(InterfacePath + "Console\\SanSerif_11px.ini");
    Console.Bold = LoadConsoleFont(InterfacePath + "Console\\SanSerif_11px_Bold.ini");
    StatsPane = new TGUI_ConsoleHelper(Console.Render, Console.Bold, Console.Regular);
    ObjectPane = new TGUI_ConsoleHelper(Console.Render, Console.Bold, Console.Regular);
    LogPane = new TGUI_ConsoleHelper(Console.Render, Console.Bold, Console.Regular);
    StatsPane->Width = PaneWidth;
    StatsPane->Height = PaneHeight;
    StatsPane->X = PaneMargin;
    ObjectPane->Width = PaneWidth;
    ObjectPane->Height = PaneHeight;
    ObjectPane->X = GuiWidth - PaneWidth - PaneMargin;
    // The log takes what the side panes leave. With a GuiWidth of 1024 it starts at 10 + 180 + 22
    // = 212, the object pane at 834, and the log is 834 - 212 - 22 = 600 wide.
    LogPane->X = StatsPane->X + PaneWidth + PaneGap;
    LogPane->Width = ObjectPane->X - LogPane->X - PaneGap;
    LogPane->Height = LogHeight;
    // Just above the screen, which is also where a closing slide ends, so the first opening starts
    // like every later one.
    for (TGUI_ConsoleHelper* pane : {StatsPane, ObjectPane, LogPane})
        pane->Y = -pane->Height;

    ConsoleLine = new TGUI_Edit(Console.Render);
    ConsoleLine->SetFont(Console.Regular);
    ConsoleLine->Width = LogPane->Width;
    ConsoleLine->Height = LineHeight;
    ConsoleLine->X = LogPane->X;
    ConsoleLine->Enabled = true;
    ConsoleLine->Visible = true;
    // DrawDebugOverlay draws the line itself, after the background that belongs under it.
    ConsoleLine->AutoDraw = false;
    ConsoleLine->Align = TTextAlign::Left;
    ConsoleLine->RevertOnLoss = false;
    ConsoleLine->Text.clear();
    ConsoleLine->OnAccept = ConsoleEnterPressed;

    TConsoleSprites& s = Console.Sprites;
    // One picture is loaded and then cloned, because each background needs a size of its own.
    s.Backgrounds[0] = ConsoleImageSprite(InterfacePath + "Console\\Bkg.tga");
    for (int i = 1; i < 4; ++i)
        s.Backgrounds[i] = CloneConsoleSprite(s.Backgrounds[0]);
    s.VersionBackground = CloneConsoleSprite(s.Backgrounds[0]);
    const TGUI_ConsoleHelper* panes[] = {StatsPane, ObjectPane, LogPane};
    for (int i = 0; i < 3; ++i)
        GuiSpriteSetSize(Console.Render, s.Backgrounds[i], static_cast<float>(panes[i]->Width + 20),
                         static_cast<float>(panes[i]->Height + 20));
    GuiSpriteSetSize(Console.Render, s.Backgrounds[3], static_cast<float>(LogPane->Width + 20),
                     static_cast<float>(LineHeight));

    s.VersionLabel = GuiSpriteAdd(Console.Render);
    const std::u16string version = u"v.1.3 #" + NarrowToWide(LowerCaseText(LanguageCodeOf(CurrentLanguage)));
    // The text is printed into the sprite before the sprite is measured, since its size depends on
    // the text and on the language code in it. The background is 12 wider and 8 higher, which
    // matches the offsets of 6 and 4 used when the label is drawn.
    GuiPrint(Console.Render, Console.Bold, version, s.VersionLabel, -1000, 0);
    const int32_t labelWidth = GuiSpriteWidth(Console.Render, s.VersionLabel);
    const int32_t labelHeight = GuiSpriteHeight(Console.Render, s.VersionLabel);
    GuiSpriteSetSize(Console.Render, s.VersionBackground, static_cast<float>(labelWidth + 12),
                     static_cast<float>(labelHeight + 8));
    s.NoticeBackground = CloneConsoleSprite(s.Backgrounds[0]);
    s.NoticeLabel = GuiSpriteAdd(Console.Render);

    RegisterConsoleCommands();
    ConsoleState.store(ConsoleHidden);
}

// The name is stored in the form in which ExecuteConsoleCommand looks it up. A name with a space
// inside would never match, as the typed line is cut at its first space. Duplicates are not
// refused: a name registered twice runs both handlers.
void RegisterConsoleCommand(std::string_view name, TConsoleHandler handler) {
    ConsoleCommands.push_back({LowerCaseText(TrimText(name)), handler});
}

// Splits the line at its first space and runs the handlers of that name. "  AddGold 500 2 "
// becomes the command "addgold" with the argument "500 2"; the argument is lower-cased as well. An
// empty line gives an empty name and ends in the "Unknown command" answer.
void ExecuteConsoleCommand(std::u16string_view line) {
    const std::u16string text = TrimWide(LowerCaseWide(line));
    const size_t blank = text.find(u' ');
    std::u16string command = blank == std::u16string::npos ? text : text.substr(0, blank);
    const std::u16string argument = blank == std::u16string::npos ? u"" : TrimWide(text.substr(blank + 1));
    // Short forms are replaced before the echo, so typing "?" shows "help" in the log.
    if (command == u"clr")
        command = u"clear";
    else if (command == u"?")
        command = u"help";
    NewLine();
    Put(std::string("console>"), false, ConsoleGrey);
    Put(u" " + command + u" " + argument, false, ConsoleWhite);
    const std::string name = WideToNarrow(command);
    const std::string narrowArgument = WideToNarrow(argument);
    bool ran = false;
    // A copy: a command may register others.
    const std::vector<TConsoleCommand> commands = ConsoleCommands;
    // The loop goes on after a match, so every handler under the name runs. An entry with a null
    // handler is passed over and does not count as found.
    for (const TConsoleCommand& c : commands) {
        if (c.Name != name || c.Handler == nullptr)
            continue;
        c.Handler(narrowArgument);
        ran = true;
    }
    if (ran)
        return;
    NewLine();
    Put(std::string("Unknown command:"), true, ConsoleWhite);
    Put(u" " + command, false, ConsoleRed);
    NewLine();
    Put(std::string("  Use"), false, ConsoleGrey);
    Put(std::string(" ?"), true, ConsoleWhite);
    Put(std::string(" or"), false, ConsoleGrey);
    Put(std::string(" help"), true, ConsoleWhite);
    Put(std::string(" for detailed information about console commands."), false, ConsoleGrey);
}

bool IsConsoleVisible() {
    // Read once, so that the three comparisons judge the same state even if another thread changes
    // it in between.
    const uint8_t state = ConsoleState.load();
    return state == ConsoleOpen || state == ConsoleClosing || state == ConsoleOpening;
}

// A gate for commands that touch the campaign. It writes the error itself, so a handler just
// returns on false.
bool CheckScenarioAccess() {
    static constexpr std::string_view Blocking[] = {WindowNames::Loading,         WindowNames::MainMenu,
                                                    WindowNames::ScenarioLoading, WindowNames::Transfer,
                                                    WindowNames::ScenarioEnd,     WindowNames::BattleLoading};
    // Until the loading thread has been reaped the answer is already no, and the loop leaves at
    // its first pass.
    bool allowed = LoadingState.load() == TLoadingState::Reaped;
    for (const TGUI_Window* window : WindowStack) {
        if (!allowed)
            break;
        if (window == nullptr || !window->IsOpen)
            continue;
        // A covered window counts as well as the active one: the main menu blocks commands even
        // while another window lies over it.
        if (window->State != GUI_STATE_ACTIVE && window->State != GUI_STATE_COVERED)
            continue;
        for (std::string_view name : Blocking)
            if (window->Name == name)
                allowed = false;
    }
    if (allowed)
        return true;
    NewLine();
    Put(std::string("Error:"), true, ConsoleWhite);
    Put(std::u16string(u" нет доступа к активному игровому сценарию!"), false, ConsoleRed);
    return false;
}

namespace {

// The notice stands clear of what the campaign map shows at the top of the screen: the pause banner with
// its shadow band across the whole width (64 high) and the minimap's scroll in the right column (320
// wide). It is centred below the band, and moved left of the column when it would reach into it.
constexpr int32_t NoticeTop = 64 + 8;
constexpr int32_t NoticeRightColumn = 320;
constexpr int32_t NoticeMargin = 10;

void DrawNotice(int32_t now) {
    TConsoleSprites& s = Console.Sprites;
    if (Console.Notice.empty())
        return;
    // The time runs from the first frame that draws the notice, not from the request, so a notice
    // posted before frames are drawn still gets its full time.
    if (Console.NoticeShownAt == 0)
        Console.NoticeShownAt = now;
    if (now - Console.NoticeShownAt > Console.NoticeTime) {
        Console.Notice.clear();
        return;
    }
    const int32_t scene = ConsoleScene();
    // Measured each frame, because a new notice may have changed the label. The 12 and 8 added are
    // margins of 6 at the sides and 4 above and below.
    const int32_t width = GuiSpriteWidth(Console.Render, s.NoticeLabel) + 12;
    const int32_t height = GuiSpriteHeight(Console.Render, s.NoticeLabel) + 8;
    // With a GuiWidth of 1280, a notice 300 wide is centred at 490, as the column would allow up
    // to 650. One 700 wide would be centred at 290 but is moved to 1280 - 320 - 10 - 700 = 250.
    // One 1000 wide would come out at -50 and is held at the left margin of 10.
    const int32_t left = std::max(
        NoticeMargin, std::min((GuiWidth - width) / 2, GuiWidth - NoticeRightColumn - NoticeMargin - width));
    GuiSpriteSetSize(Console.Render, s.NoticeBackground, static_cast<float>(width),
                     static_cast<float>(height));
    if (s.NoticeBackground >= 0)
        GuiDrawSprite(Console.Render, scene, s.NoticeBackground, static_cast<float>(left),
                      static_cast<float>(NoticeTop), 220);
    if (s.NoticeLabel >= 0)
        GuiDrawSprite(Console.Render, scene, s.NoticeLabel, static_cast<float>(left + 6),
                      static_cast<float>(NoticeTop + 4), -1);
}

} // namespace

void DrawDebugOverlay() {
    const uint8_t state = ConsoleState.load();
    if (state == ConsoleNotCreated)
        return;
    const TGUI_Window* top = GUIProcessor != nullptr ? GUIProcessor->TopWindow : nullptr;
    // While the console is open, a change of the top window takes the focus away from the command
    // line, so it is given back once for each change.
    if (state == ConsoleOpen && top != Console.RememberedTop) {
        Console.RememberedTop = top;
        FocusCommandLine();
    }
    const int32_t now = GetTimeMs(true);
    // The key counts only in the two resting states. During a slide it is ignored, so ToggleTime
    // is not restarted and the panes do not jump.
    if (KeyStates[win32::VK_OEM_3].Released != 0 && (state == ConsoleHidden || state == ConsoleOpen)) {
        ConsoleState.store(state == ConsoleHidden ? ConsoleOpening : ConsoleClosing);
        Console.ToggleTime = now;
    }
    // Loaded again rather than taken from the copy above, so that a slide begins in the same frame
    // as the key press.
    switch (ConsoleState.load()) {
    case ConsoleHidden:
        DrawNotice(now); // a notice to the player shows whether the console is out or not
        return;
    case ConsoleOpening: {
        int32_t t = now - Console.ToggleTime;
        // A late frame can overshoot the slide, so t is cut to its full length and the panes stop
        // exactly at their end position. The max below does the same for a negative time.
        if (t > ConsoleSlideMs) {
            ConsoleState.store(ConsoleOpen);
            t = ConsoleSlideMs;
            FocusCommandLine();
        }
        SetPaneTops(std::max(t, 0), false);
        break;
    }
    case ConsoleClosing: {
        int32_t t = now - Console.ToggleTime;
        if (t > ConsoleSlideMs) {
            // A half-typed command is thrown away when the slide ends. The state is hidden from
            // here on, but this frame is still drawn, with the panes already out of sight.
            ConsoleLine->Text.clear();
            ConsoleState.store(ConsoleHidden);
            t = ConsoleSlideMs;
        }
        SetPaneTops(std::max(t, 0), true);
        PlaceCommandLine();
        // Switched off from the first closing frame, so the line takes no typing while it slides
        // out.
        ConsoleLine->Enabled = false;
        ConsoleLine->Visible = false;
        break;
    }
    default:
        break;
    }
    const int32_t scene = ConsoleScene();
    DrawBackgrounds(scene);
    WriteStats();
    StatsPane->Render(scene);
    LogPane->Render(scene);
    // The opening case moves the panes without moving the line, so it is placed here before it is
    // drawn.
    PlaceCommandLine();
    ConsoleLine->Draw(scene);
    WriteObject(scene);
    const TConsoleSprites& s = Console.Sprites;
    // Both sprites are set from the right edge. With a GuiWidth of 1024 and a label 80 wide, the
    // background starts at 932 and the label at 938, which leaves 6 pixels on its right.
    const int32_t labelWidth = GuiSpriteWidth(Console.Render, s.VersionLabel);
    if (s.VersionBackground >= 0)
        GuiDrawSprite(Console.Render, scene, s.VersionBackground,
                      static_cast<float>(GuiWidth - labelWidth - 12), 0, VersionAlpha);
    if (s.VersionLabel >= 0)
        GuiDrawSprite(Console.Render, scene, s.VersionLabel, static_cast<float>(GuiWidth - labelWidth - 6), 4,
                      -1);
    DrawNotice(now);
}

// Zero as the start time makes the next drawn frame start the clock, also when a notice is already
// showing. An empty text takes the current notice away. Without the label sprite the text is kept
// but nothing is printed.
void ShowConsoleNotice(const std::u16string& text, int32_t milliseconds) {
    Console.Notice = text;
    Console.NoticeShownAt = 0;
    Console.NoticeTime = milliseconds;
    if (Console.Sprites.NoticeLabel >= 0)
        GuiPrint(Console.Render, Console.Bold, text, Console.Sprites.NoticeLabel, -1000, 0);
}

std::u16string ConsoleNoticeShown() {
    return Console.Notice;
}

const TConsoleSprites& ConsoleSprites() {
    return Console.Sprites;
}

void ResetConsole() {
    delete ConsoleLine;
    ConsoleLine = nullptr;
    // Pointers to the globals are walked, so that the globals themselves become null and not just
    // copies of them.
    for (TGUI_ConsoleHelper** pane : {&StatsPane, &ObjectPane, &LogPane}) {
        delete *pane;
        *pane = nullptr;
    }
    // The labels are deleted before the record is replaced, because the replacement forgets both
    // their numbers and the renderer they belong to.
    if (Console.Sprites.VersionLabel >= 0)
        GuiSpriteDelete(Console.Render, Console.Sprites.VersionLabel);
    if (Console.Sprites.NoticeLabel >= 0)
        GuiSpriteDelete(Console.Render, Console.Sprites.NoticeLabel);
    Console = TConsole{};
    ConsoleCommands.clear();
    ConsoleState.store(ConsoleNotCreated);
}
