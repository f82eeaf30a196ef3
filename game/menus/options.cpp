// The game options: reading and writing the options file, the globals, and the options window.
#include "game/menus/options.h"

#include "engine/records.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/battle/menus_seam.h"
#include "game/campaign/saved_game.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/save_lists.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"

#include <algorithm>
#include <cmath>

uint8_t CascadeBattleOption = 0;

// Values by option number as last read from the file or collected from the controls on saving.
TOptionValues OptionValues;
// The values in force. They equal OptionValues after loading and saving, but the volumes here run
// ahead while the player drags a slider.
TOptionValues AppliedOptions;
// Runs from 1 to 4; ValidDifficulty replaces other stored values by 2.
int32_t DifficultyOption = 2;
TShadowResolution ShadowResolutionOption = TShadowResolution::Medium;
int32_t TextureQualityOption = 1024;
uint8_t UseTutorialOption = 1;
uint8_t IndividualSortOption = 0;
uint8_t TimeLiturgiaOption = 0;
uint8_t BattleGridOption = 0;
uint8_t ActionNumOption = 0;
TGUI_GraphicWindow* OptionsWindow = nullptr;

namespace {

// Pointers into the options window, which owns the objects. An entry is null when the layout lacks
// the object or has another type under that name, so users test before use.
struct TOptionControls {
    std::array<TGUI_CheckBox*, GameOptionCount> Boxes{};
    std::array<TGUI_Label*, GameOptionCount> Labels{};
    std::array<TGUI_Button*, 4> Levels{};
    std::array<TGUI_Button*, 3> Shadows{};
    std::array<TGUI_Button*, 3> Textures{};
    std::array<TGUI_Button*, 3> Sizes{};
    std::array<TGUI_Button*, 3> Pages{};
    TGUI_ScrollBar* Music = nullptr;
    TGUI_ScrollBar* Effects = nullptr;
    TGUI_Button* Yes = nullptr;
    TGUI_Button* No = nullptr;
    TGUI_Label* LevelText = nullptr;
    // The slider positions last dealt with; the window's frame compares them with the bars to
    // notice a drag.
    float MusicSeen = 0, EffectsSeen = 0;
    // Shared by the Space and Escape shortcuts.
    bool KeyPressed = false;
};
TOptionControls Controls;

// The cases are positions in GameOptions, so reordering that table means changing these numbers
// too. Options without a byte variable of their own give nullptr, and callers then keep just the
// value in OptionValues.
uint8_t* OptionGlobal(int32_t option) {
    switch (option) {
    case 20:
        return &AutoSaveOption;
    case 21:
        return &CascadeBattleOption;
    case 22:
        return &UseTutorialOption;
    case 23:
        return &IndividualSortOption;
    case 24:
        return &TimeLiturgiaOption;
    case 25:
        return &BattleGridOption;
    case 26:
        return &ActionNumOption;
    default:
        return nullptr;
    }
}

// Shows one button of a group pressed and the others released.
template <size_t N> void ShowPressed(const std::array<TGUI_Button*, N>& group, size_t pressed) {
    // An index outside the group would leave its buttons all released; missing buttons are passed
    // over.
    for (size_t i = 0; i < N; ++i) {
        if (group[i] == nullptr)
            continue;
        if (i == pressed)
            group[i]->ShowPressed();
        else
            group[i]->Release();
    }
}

// Values other than 2048 and 4096 select the first button, so a texture quality of 512 shows as
// the lowest choice.
size_t SizeButton(int32_t value) {
    return value == 4096 ? 2 : value == 2048 ? 1 : 0;
}

// Volumes are stored in thousandths and the bars run from 0 to 1: a stored 750 puts the bar at
// 0.75.
void ShowSliders() {
    if (Controls.Music != nullptr)
        Controls.Music->SetPosition(static_cast<float>(OptionValues.Value[OptMusicVolume]) / 1000.0f);
    if (Controls.Effects != nullptr)
        Controls.Effects->SetPosition(static_cast<float>(OptionValues.Value[OptEffectsVolume]) / 1000.0f);
    // Read back from the bars after setting them, so that the next frame does not take this change
    // for a drag by the player.
    Controls.MusicSeen = Controls.Music != nullptr ? Controls.Music->Position : 0;
    Controls.EffectsSeen = Controls.Effects != nullptr ? Controls.Effects->Position : 0;
}

int32_t SliderVolume(TGUI_ScrollBar* bar, int32_t option) {
    if (bar == nullptr)
        return OptionValues.Value[static_cast<size_t>(option)];
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(bar->Position) * 1000.0L));
}

// The map's hold is released even when there is no window to close.
void CloseOptions() {
    if (OptionsWindow != nullptr)
        TGUI_Window::RequestState(OptionsWindow, GUI_STATE_CLOSE);
    MapHeld = false;
}

} // namespace

// Values 1 to 4 pass unchanged; 0 or 5, for example, becomes 2.
int32_t ValidDifficulty(int32_t stored) {
    return stored < 1 || stored > 4 ? 2 : stored;
}

// Accepts a button number as well as the enumeration's own value, so it serves both the options
// file and the button tags; whatever matches neither becomes Medium.
TShadowResolution ValidShadowResolution(int32_t stored) {
    switch (stored) {
    case ShadowButtonSmall:
    case static_cast<int32_t>(TShadowResolution::Small):
        return TShadowResolution::Small;
    case ShadowButtonLarge:
    case static_cast<int32_t>(TShadowResolution::Large):
        return TShadowResolution::Large;
    default:
        return TShadowResolution::Medium;
    }
}

// Keeps whatever lies from 256 to 4096, not just the values the buttons offer: 512 stays 512,
// while 255 and 5000 become 1024.
int32_t ValidTextureQuality(int32_t stored) {
    return stored < 256 || stored > 4096 ? 1024 : stored;
}

// A valid level goes to both the option and the running Difficulty. An invalid one leaves the
// option alone and sets Difficulty to 2; ChooseDifficulty corrects the level first, so it does not
// reach that branch.
void SetDifficulty(int32_t level) {
    if (level >= 1 && level <= 4) {
        DifficultyOption = level;
        Difficulty = level;
    } else {
        Difficulty = 2;
    }
}

void ChooseDifficulty(int32_t level) {
    // Has to come first, because level - 1 is used as a button index: level 3 presses button 2 and
    // shows the text "Level3".
    level = ValidDifficulty(level);
    ShowPressed(Controls.Levels, static_cast<size_t>(level - 1));
    if (Controls.LevelText != nullptr)
        Controls.LevelText->SetText(MenuText("Texts", "Level" + IntToText(level)));
    SetDifficulty(level);
}

// Changes the variable and the buttons; the file is written by SaveOptionsClick.
void ChooseShadows(TShadowResolution value) {
    ShadowResolutionOption = value;
    ShowPressed(Controls.Shadows, SizeButton(static_cast<int32_t>(ShadowResolutionOption)));
}

// Stricter than ValidTextureQuality: the result is 1024, 2048 or 4096, so a choice in the window
// replaces an in-between value from the file.
void ChooseTextures(int32_t value) {
    TextureQualityOption = value == 2048 || value == 4096 ? value : 1024;
    ShowPressed(Controls.Textures, SizeButton(TextureQualityOption));
}

// Pages count from 1; other numbers change nothing. The page is a layout value, so the window must
// be arranged again for the change to show.
void ChooseOptionsPage(int32_t page) {
    if (page < 1 || page > 3)
        return;
    ShowPressed(Controls.Pages, static_cast<size_t>(page - 1));
    if (OptionsWindow != nullptr) {
        OptionsWindow->SetValue("Menu.Page", IntToText(page), true);
        OptionsWindow->Arrange();
    }
}

void MoveVolumeSlider(int32_t option, float position) {
    if (option != OptMusicVolume && option != OptEffectsVolume)
        return;
    AppliedOptions.Value[static_cast<size_t>(option)] = static_cast<int32_t>(
        RoundHalfEven(static_cast<long double>(std::clamp(position, 0.0f, 1.0f)) * 1000.0L));
    ApplyVolumes();
}

void ApplyVolumes() {
    SetSoundVolumes(AppliedOptions.Value[OptMusicVolume], AppliedOptions.Value[OptEffectsVolume]);
}

// Takes each option from the file into OptionValues and on to its variable and control, then makes
// the result the applied set. It also works without a window, since missing controls are skipped.
void LoadGameOptions() {
    OptionsIni.SelectSection("Main");
    for (int32_t o = 0; o < GameOptionCount; ++o) {
        const TGameOption& option = GameOptions[static_cast<size_t>(o)];
        int32_t& value = OptionValues.Value[static_cast<size_t>(o)];
        switch (option.Kind) {
        case okYesNo:
            value = OptionsIni.ReadBool(option.Key, -1, false) ? 1 : 0;
            if (uint8_t* global = OptionGlobal(o))
                *global = static_cast<uint8_t>(value);
            if (TGUI_CheckBox* box = Controls.Boxes[static_cast<size_t>(o)])
                box->Ticked = value != 0;
            break;
        case okDifficulty:
            value = ValidDifficulty(OptionsIni.ReadInteger(option.Key, -1, 0));
            // This also sets the running Difficulty, so loading the options changes it as a button
            // press would.
            ChooseDifficulty(value);
            break;
        case okVolume:
            value = OptionsIni.ReadInteger(option.Key, -1, 0);
            break;
        case okShadow:
            ChooseShadows(ValidShadowResolution(OptionsIni.ReadInteger(option.Key, -1, 0)));
            value = static_cast<int32_t>(ShadowResolutionOption);
            break;
        case okTexture:
            value = ValidTextureQuality(OptionsIni.ReadInteger(option.Key, -1, 0));
            // Set directly because ChooseTextures would turn a permitted in-between value such as
            // 512 into 1024.
            TextureQualityOption = value;
            ShowPressed(Controls.Textures, SizeButton(value));
            break;
        case okNone:
            break;
        }
    }
    ShowSliders();
    // Drops volumes that were being tried out with the sliders; the caller still has to run
    // ApplyVolumes to make them heard.
    AppliedOptions = OptionValues;
}

// Finds the boxes and labels by option name, then reloads the file into them. Both arrays are
// emptied first so that no pointer to an earlier window's objects survives when there is no window
// now.
void BindOptionsControls() {
    Controls.Boxes.fill(nullptr);
    Controls.Labels.fill(nullptr);
    if (OptionsWindow != nullptr) {
        for (int32_t o = 0; o < GameOptionCount; ++o) {
            const TGameOption& option = GameOptions[static_cast<size_t>(o)];
            if (option.Kind == okYesNo) {
                auto* box =
                    dynamic_cast<TGUI_CheckBox*>(OptionsWindow->FindObject("cb_" + std::string(option.Name)));
                // The tag records which option the box belongs to.
                if (box != nullptr)
                    box->Tag = o;
                Controls.Boxes[static_cast<size_t>(o)] = box;
            }
            Controls.Labels[static_cast<size_t>(o)] =
                dynamic_cast<TGUI_Label*>(OptionsWindow->FindObject("c_" + std::string(option.Name)));
        }
    }
    // Follows the search because loading ticks the boxes that were just found.
    LoadGameOptions();
    ApplyVolumes();
}

// Collects the options from controls and variables, writes them and closes the window. The result
// tells whether the file was written.
bool SaveOptionsClick() {
    OptionsIni.SelectSection("Main");
    for (int32_t o = 0; o < GameOptionCount; ++o) {
        const TGameOption& option = GameOptions[static_cast<size_t>(o)];
        int32_t& value = OptionValues.Value[static_cast<size_t>(o)];
        switch (option.Kind) {
        case okYesNo:
            // Without a box the value from the last load is written back unchanged.
            if (TGUI_CheckBox* box = Controls.Boxes[static_cast<size_t>(o)])
                value = box->Ticked ? 1 : 0;
            OptionsIni.WriteBool(option.Key, value != 0);
            if (uint8_t* global = OptionGlobal(o))
                *global = static_cast<uint8_t>(value);
            break;
        case okDifficulty:
            // Difficulty, shadows and textures were already stored in their variables when a
            // button was pressed, so they are taken from there and not from the buttons.
            value = DifficultyOption;
            OptionsIni.WriteInteger(option.Key, value);
            break;
        case okVolume:
            value = SliderVolume(o == OptMusicVolume ? Controls.Music : Controls.Effects, o);
            OptionsIni.WriteFloat(option.Key, static_cast<float>(value));
            break;
        case okShadow:
            value = static_cast<int32_t>(ShadowResolutionOption);
            OptionsIni.WriteInteger(option.Key, value);
            break;
        case okTexture:
            value = TextureQualityOption;
            OptionsIni.WriteInteger(option.Key, value);
            break;
        case okNone:
            break;
        }
    }
    // When writing fails the player is told, but the choices still take effect for this session
    // and the window still closes.
    const bool saved = OptionsIni.Save();
    if (!saved)
        ReportToPlayer(MenuText("Texts", "OptionsNotSaved"));
    AppliedOptions = OptionValues;
    ApplyVolumes();
    CloseOptions();
    return saved;
}

// Cancelling reads the file again, which undoes button presses, ticks and tried volumes alike. It
// runs before the closing, so the values logged then are the restored ones.
void CancelOptionsClick() {
    BindOptionsControls();
    CloseOptions();
}

namespace {

void ClickYes(TGUI_Object*) {
    SaveOptionsClick();
}
void ClickNo(TGUI_Object*) {
    CancelOptionsClick();
}
void PressLevel(TGUI_Object* sender) {
    // The tag is the level itself, given by BindGroup.
    ChooseDifficulty(sender->Tag);
}
void PressShadows(TGUI_Object* sender) {
    // Turns the integer tag back into the enumeration.
    ChooseShadows(ValidShadowResolution(sender->Tag));
}
void PressTextures(TGUI_Object* sender) {
    ChooseTextures(sender->Tag);
}
void PressPage(TGUI_Object* sender) {
    ChooseOptionsPage(sender->Tag);
}
// Whichever size button is pressed, the third is shown chosen and no option changes.
void PressSize(TGUI_Object*) {
    ShowPressed(Controls.Sizes, 2);
}

void OptionsWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_ACTIVE:
        window->Draw();
        MenuFrameServices(window);
        // The bars are polled once a frame. Remembering the position before passing it on means a
        // bar at rest causes no further volume changes.
        if (Controls.Music != nullptr && Controls.Music->Position != Controls.MusicSeen) {
            Controls.MusicSeen = Controls.Music->Position;
            MoveVolumeSlider(OptMusicVolume, Controls.MusicSeen);
        }
        if (Controls.Effects != nullptr && Controls.Effects->Position != Controls.EffectsSeen) {
            Controls.EffectsSeen = Controls.Effects->Position;
            MoveVolumeSlider(OptEffectsVolume, Controls.EffectsSeen);
        }
        // While the console is visible the shortcuts are off, so a space typed there does not
        // press the button that applies the options.
        if (!IsConsoleVisible()) {
            // With one flag for both keys, the second key cannot press its button while the first
            // holds the flag set.
            WidgetKeys(Controls.Yes, win32::VK_SPACE, Controls.KeyPressed);
            WidgetKeys(Controls.No, win32::VK_ESCAPE, Controls.KeyPressed);
        }
        break;
    case GUI_STATE_OPEN:
        MenuWindowOpened(window);
        // A press left unfinished when the window last closed must not count as a click now.
        Controls.KeyPressed = false;
        break;
    case GUI_STATE_CLOSE:
        MenuWindowClosing(window);
        LogOptionValues(DifficultyOption, AppliedOptions.Value[OptMusicVolume],
                        AppliedOptions.Value[OptEffectsVolume]);
        break;
    default:
        break;
    }
}

// Object names count from 1: prefix "b_DL" with four tags finds b_DL1 to b_DL4. The shared N makes
// the compiler reject a tag list whose length differs from the group's. The handler is tied to
// mouse down, so a choice takes effect on pressing and not on release.
template <size_t N>
void BindGroup(std::array<TGUI_Button*, N>& group, const char* prefix, const int32_t (&tags)[N],
               TGUI_ObjectEvent press) {
    for (size_t i = 0; i < N; ++i) {
        group[i] = dynamic_cast<TGUI_Button*>(
            OptionsWindow->FindObject(prefix + IntToText(static_cast<int64_t>(i) + 1)));
        if (group[i] != nullptr) {
            group[i]->Tag = tags[i];
            group[i]->OnMouseDown = press;
        }
    }
}

} // namespace

// Functions are installed rather than values, so the saved game and the battle menu read the
// option as it stands when they ask.
void InstallGameOptions() {
    SavedGameView.OptionsDifficulty = [] { return DifficultyOption; };
    BattleMenuOptions.CascadeBattle = [] { return CascadeBattleOption; };
}

void CreateOptionsWindow() {
    // Frees an earlier window and clears its pointers, so this function can be called again.
    DestroyOptionsWindow();
    OptionsWindow = CreateMenuWindow(WindowNames::Options, "Options.ini", OptionsWindowProc);
    // Starting values; BindOptionsControls at the end replaces them with what the options file
    // yields.
    DifficultyOption = 2;
    ShadowResolutionOption = TShadowResolution::Medium;
    TextureQualityOption = 1024;
    CascadeBattleOption = 0;
    UseTutorialOption = 1;
    AutoSaveOption = 0;
    if (OptionsWindow != nullptr) {
        // An option's name serves twice: with "c_" in front it names the label, and alone it is
        // the key of the text.
        for (const TGameOption& option : GameOptions)
            SetCaption(OptionsWindow, "c_" + std::string(option.Name), option.Name);
        const std::pair<const char*, const char*> captions[] = {{"c_Title", "ButtonOptions"},
                                                                {"c_GameControl", "GameControl"},
                                                                {"c_MusicControl", "MusicControl"},
                                                                {"c_GraphicsControl", "GraphicsControl"},
                                                                {"c_Yes", "shApply"},
                                                                {"c_No", "shNo"}};
        for (const auto& [label, key] : captions)
            SetCaption(OptionsWindow, label, key);
        // The button captions use keys such as "Level1s", distinct from the "Level1" that
        // ChooseDifficulty shows for the chosen level.
        for (int32_t i = 1; i <= 4; ++i)
            SetCaption(OptionsWindow, "c_DL" + IntToText(i), "Level" + IntToText(i) + "s");
        for (int32_t i = 1; i <= 3; ++i) {
            SetCaption(OptionsWindow, "c_Page" + IntToText(i), "OptionsPage" + IntToText(i));
            SetCaption(OptionsWindow, "c_IS" + IntToText(i), "InterfaceSize" + IntToText(i));
            SetCaption(OptionsWindow, "c_SQ" + IntToText(i), "ShadowsResolution" + IntToText(i));
        }
        OptionsWindow->Arrange();
        // The tags are the values the press handlers receive: levels and pages by number, textures
        // by quality and shadows by enumeration value.
        BindGroup(Controls.Levels, "b_DL", {1, 2, 3, 4}, PressLevel);
        BindGroup(Controls.Shadows, "b_SQ",
                  {static_cast<int32_t>(TShadowResolution::Small),
                   static_cast<int32_t>(TShadowResolution::Medium),
                   static_cast<int32_t>(TShadowResolution::Large)},
                  PressShadows);
        BindGroup(Controls.Textures, "b_TQ", {1024, 2048, 4096}, PressTextures);
        BindGroup(Controls.Sizes, "b_IS", {1, 2, 3}, PressSize);
        // The interface is drawn at one size, the large one: the window shows it chosen from the start, as
        // a press of any size button does, rather than no size at all.
        ShowPressed(Controls.Sizes, 2);
        BindGroup(Controls.Pages, "b_Page", {1, 2, 3}, PressPage);
        // The page the layout opens on shows its button chosen, as a pressed page button does.
        ShowPressed(Controls.Pages,
                    static_cast<size_t>(std::clamp(OptionsWindow->GetValue("Menu.Page"), 1, 3) - 1));
        Controls.Music = dynamic_cast<TGUI_ScrollBar*>(OptionsWindow->FindObject("sb_BarMusic"));
        Controls.Effects = dynamic_cast<TGUI_ScrollBar*>(OptionsWindow->FindObject("sb_BarEffects"));
        Controls.Yes = dynamic_cast<TGUI_Button*>(OptionsWindow->FindObject("b_Yes"));
        Controls.No = dynamic_cast<TGUI_Button*>(OptionsWindow->FindObject("b_No"));
        Controls.LevelText = dynamic_cast<TGUI_Label*>(OptionsWindow->FindObject("s_LevelText"));
        for (TGUI_Button* b : {Controls.Yes, Controls.No})
            if (b != nullptr) {
                b->EnterFade = b->LeaveFade = 100;
                b->ClickFade = b->DownFade = 70;
            }
        if (Controls.Yes != nullptr)
            Controls.Yes->OnClick = ClickYes;
        if (Controls.No != nullptr)
            Controls.No->OnClick = ClickNo;
    }
    // Stands outside the window check so that options and volumes are loaded even without a
    // window, and after the groups are bound because loading also shows the chosen buttons
    // pressed.
    BindOptionsControls();
}

void DestroyOptionsWindow() {
    // The pointers are dropped before the window that owns their objects is freed, so later calls
    // find null and skip the controls.
    Controls = TOptionControls{};
    FreeMenuWindow(OptionsWindow);
}

// The window goes first, then the values return to their starting state; the options file is
// neither read nor written.
void ResetOptions() {
    DestroyOptionsWindow();
    OptionValues = {};
    AppliedOptions = {};
    DifficultyOption = 2;
    ShadowResolutionOption = TShadowResolution::Medium;
    TextureQualityOption = 1024;
    CascadeBattleOption = 0;
    UseTutorialOption = 1;
    IndividualSortOption = TimeLiturgiaOption = BattleGridOption = ActionNumOption = 0;
    AutoSaveOption = 0;
}
