// The hero selection of a new game: the window, the classes and the coat of arms.
#include "game/menus/hero_selection.h"

#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_module.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "gui/gui.h"
#include "gui/gui_edit.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <array>
#include <cmath>
#include <memory>

int32_t HeroChoice = 0;
int32_t CoatChoice = 1;
TGUI_GraphicWindow* SelectHeroWindow = nullptr;

namespace {

// Row is the hero choice less 1, column the coat choice less 1: baroness (2) with coat 4 gives 71.
constexpr std::array<std::array<int32_t, 6>, 3> CoatTable = {{
    {11, 12, 13, 68, 69, 70}, // knight
    {14, 15, 16, 71, 72, 73}, // baroness
    {17, 18, 19, 74, 75, 76}, // mystic
}};
constexpr std::array<const char*, 3> HeroButtons = {"Btn_Knight", "Btn_Baroness", "Btn_Mystic"};
constexpr std::array<const char*, 3> DefaultNames = {"HeroNameKnight", "HeroNameBaroness", "HeroNameMystic"};
// The keys carry the hero class number (1, 6, 2), not the choice number, so they stay in the order
// of the buttons.
constexpr std::array<const char*, 3> Descriptions = {"Hero1", "Hero6", "Hero2"};

struct TButtonImages {
    int32_t Normal = -1, Hover = -1, Down = -1;
};
// The button pictures as the layout gave them, by choice less 1. Selecting a hero changes the
// button, and this copy is what RestoreImages puts back.
std::array<TButtonImages, 3> remembered;
// This module owns the list and the edit box; the window only gets plain pointers to them, so
// FreeSelectHeroWindow has to take them out before they are freed.
std::unique_ptr<TGUI_StringList> descriptionList;
std::unique_ptr<TGUI_Edit> nameEdit;
bool keyPressed = false;
// The screen was under another (the difficulty) since its last active frame.
bool heroCovered = false;

// Gives nullptr without a window, for a choice outside 1..3, or when the layout has no button of
// that name, so callers test the result.
TGUI_Button* HeroButton(int32_t choice) {
    if (SelectHeroWindow == nullptr || choice < 1 || choice > 3)
        return nullptr;
    return dynamic_cast<TGUI_Button*>(
        SelectHeroWindow->FindObject(HeroButtons[static_cast<size_t>(choice - 1)]));
}

// The choice must be 1..3, as it indexes the table unchecked. Clearing DisabledImage also removes
// the hover picture that SetDefaultHeroNames puts there for the chosen hero.
void RestoreImages(TGUI_Button& button, int32_t choice) {
    const TButtonImages& images = remembered[static_cast<size_t>(choice - 1)];
    button.NormalImage = images.Normal;
    button.HoverImage = images.Hover;
    button.DownImage = images.Down;
    button.DisabledImage = -1;
    button.Current = images.Normal;
}

// The header class byte of a hero choice (knight byte 20, baroness 25, mystic 21).
bool ClassOffered(int32_t choice) {
    // Class numbers start at 1 and the header's array at 0, so the baroness (6) reads element 5.
    // The -1 of an unknown choice fails the lower bound before the array is read.
    const int32_t heroClass = HeroClassOfChoice(choice);
    return heroClass >= 1 && heroClass <= HeroClassCount &&
           ScenarioListHeader.HeroClassAvailable[heroClass - 1] != 0;
}

} // namespace

int32_t HeroCoatOf(int32_t heroChoice, int32_t coatChoice) {
    // HeroChoice is 0 while no hero is chosen, which ends here as coat 0.
    if (heroChoice < 1 || heroChoice > 3 || coatChoice < 1 || coatChoice > 6)
        return 0;
    return CoatTable[static_cast<size_t>(heroChoice - 1)][static_cast<size_t>(coatChoice - 1)];
}

int32_t HeroClassOfChoice(int32_t heroChoice) {
    switch (heroChoice) {
    case 1:
        return hcKnight;
    case 2:
        return hcBaroness;
    case 3:
        return hcMystic;
    default:
        return -1;
    }
}

std::string PackFolderOf(const std::string& entryFolder) {
    std::string folder = entryFolder;
    if (folder.compare(0, GamePath.size(), GamePath) == 0)
        folder.erase(0, GamePath.size());
    // The tail is cut by its length, ten characters for "Scenarios\". With the game folder
    // removed, "Packs\One\Scenarios\" becomes "Packs\One\", and "Scenarios\" alone becomes empty
    // and so "\".
    if (folder.size() >= 10)
        folder.erase(folder.size() - 10);
    else
        folder.clear();
    if (folder.size() > 64)
        folder.erase(64);
    return folder.empty() ? "\\" : folder;
}

// Does nothing until the edit box exists, so ShowHeroCoat can end with it at any time.
void FocusHeroNameEdit() {
    if (!nameEdit)
        return;
    nameEdit->Click();
    nameEdit->ReleaseTime = GuiClockNow();
}

void RefocusHeroNameEdit() {
    if (SelectHeroWindow != nullptr && SelectHeroWindow->IsOpen && nameEdit && nameEdit->Visible)
        FocusHeroNameEdit();
}

// Run after each change of HeroChoice or CoatChoice. HeroCoat is set even without a window; the
// picture changes only when the window, both sprites and the icon's texture are there.
void ShowHeroCoat() {
    HeroCoat = HeroCoatOf(HeroChoice, CoatChoice);
    if (SelectHeroWindow != nullptr && SelectHeroWindow->Render != nullptr && HeroCoat >= 0 &&
        HeroCoat < static_cast<int32_t>(CoatIcons.size())) {
        T3D_Render* render = SelectHeroWindow->Render;
        const T3D_Sprite* icon = render->Sprite_Get(CoatIcons[static_cast<size_t>(HeroCoat)].Source);
        T3D_Sprite* coat = render->Sprite_Get(SelectHeroWindow->FindSprite("s_Coat"));
        if (icon != nullptr && coat != nullptr && !icon->Textures.empty()) {
            // A new texture lays the picture out from the origin again: it is centred again on the place
            // the layout gave the coat, between the arrows.
            const float x = coat->Vertices.empty() ? 0.0f : coat->Vertices[0].X;
            const float y = coat->Vertices.empty() ? 0.0f : coat->Vertices[0].Y;
            const float width = coat->Width, height = coat->Height;
            coat->SetTexture(icon->Textures[0].Texture, 0);
            if (width > 0.0f && height > 0.0f)
                coat->SetPosition(std::round(x + (width - coat->Width) / 2),
                                  std::round(y + (height - coat->Height) / 2));
            else
                coat->SetPosition(x, y);
        }
    }
    FocusHeroNameEdit();
}

void PrevCoatClick(TGUI_Object*) {
    // One step back within 1..6. Adding 4 instead of subtracting 2 keeps the remainder from going
    // negative: 1 gives 5 % 6 + 1 = 6, and 3 gives 7 % 6 + 1 = 2.
    CoatChoice = (CoatChoice + 4) % 6 + 1;
    ShowHeroCoat();
}

void NextCoatClick(TGUI_Object*) {
    // One step forward, 6 wrapping to 1.
    CoatChoice = CoatChoice % 6 + 1;
    ShowHeroCoat();
}

// Serves both as the click handler of the hero buttons and as the first selection in HeroOpened.
// The Tag set in CreateSelectHeroWindow tells which hero is meant.
void SetDefaultHeroNames(TGUI_Object* button) {
    const int32_t a = button->Tag;
    if (a < 1 || a > 3)
        return;
    // Choosing the current hero again keeps the name the player has typed; going on would
    // overwrite it with the default.
    if (a == HeroChoice) {
        FocusHeroNameEdit();
        return;
    }
    for (int32_t n = 1; n <= 3; ++n) {
        TGUI_Button* b = HeroButton(n);
        if (b == nullptr)
            continue;
        // The chosen button is disabled and wears its hover picture as the disabled one, so it
        // stays highlighted. The other two get their own pictures back.
        if (n == a) {
            b->Enabled = false;
            b->DisabledImage = remembered[static_cast<size_t>(n - 1)].Hover;
        } else {
            b->Enabled = true;
            RestoreImages(*b, n);
        }
    }
    // Must be set before ShowHeroCoat below, which works out the coat from it.
    HeroChoice = a;
    HeroName = MenuText("Texts", DefaultNames[static_cast<size_t>(a - 1)]);
    if (descriptionList) {
        descriptionList->Clear();
        descriptionList->AddText(MenuText("Texts", Descriptions[static_cast<size_t>(a - 1)]), UIFonts[26],
                                 UIFonts[26], TTextAlign::Centre, 0, -1000);
    }
    if (nameEdit)
        nameEdit->Text = HeroName;
    ShowHeroCoat();
}

// Runs on mouse down and ignores the button pressed: it releases the button of the hero chosen so
// far. HeroChoice itself stays, and changes only when the click arrives in SetDefaultHeroNames.
void RestoreHeroButton(TGUI_Object*) {
    if (HeroChoice == 0)
        return;
    TGUI_Button* b = HeroButton(HeroChoice);
    if (b == nullptr)
        return;
    b->Enabled = true;
    RestoreImages(*b, HeroChoice);
    b->HoverStart = GuiClockNow();
    b->MouseLeave();
}

// This window is not asked to close here, so the typed name stays in its box and can be read
// through HeroNameEditText.
void SelectHeroNextClick(TGUI_Object*) {
    OpenSelectLevelWindow();
}

void SelectHeroBackClick(TGUI_Object*) {
    if (SelectHeroWindow != nullptr)
        TGUI_Window::RequestState(SelectHeroWindow, GUI_STATE_CLOSE);
    OptionsIni.SelectSection("Main");
    // The scenario list comes back only when the options say the tutorial is completed; a missing
    // entry counts as not completed.
    if (OptionsIni.ReadBool("TutorialCompleted", -1, false) && SelectScenarioWindow != nullptr)
        TGUI_Window::RequestState(SelectScenarioWindow, GUI_STATE_OPEN);
}

std::u16string HeroNameEditText() {
    return nameEdit ? nameEdit->Text : std::u16string();
}

namespace {

void HeroOpened(TGUI_Window* window) {
    heroCovered = false;
    // Cleared before the first hero is selected below. Otherwise the same hero as last time would
    // take the early return in SetDefaultHeroNames, and the default name, description and coat
    // would not be set.
    HeroChoice = 0;
    keyPressed = false;
    const TScenarioList& list = ShownScenarioList();
    const bool hasEntry = SelectedScenarioIndex >= 0 && SelectedScenarioIndex < list.Count();
    bool headerRead = false;
    if (hasEntry) {
        // The header has to be read before ClassOffered looks at it. Without a selected entry, or
        // when the reading fails, headerRead stays false and all hero buttons are hidden.
        headerRead = ReadScenarioHeader(ScenarioEntryPath(list, SelectedScenarioIndex));
        ScenarioPackFolder = PackFolderOf(list.Folders[static_cast<size_t>(SelectedScenarioIndex)]);
    }
    TGUI_Button* first = nullptr;
    for (int32_t n = 1; n <= 3; ++n) {
        TGUI_Button* b = HeroButton(n);
        if (b == nullptr)
            continue;
        const bool offered = headerRead && ClassOffered(n);
        // Visible is the lasting mark of a class the scenario leaves out, because
        // SetDefaultHeroNames enables the buttons of the heroes not chosen, hidden ones included.
        b->Visible = offered;
        b->Enabled = offered;
        RestoreImages(*b, n);
        // The lowest offered choice is preselected: with only baroness and mystic offered, the
        // baroness. With none offered, HeroChoice stays 0 and HeroName keeps its old value.
        if (offered && first == nullptr)
            first = b;
    }
    if (first != nullptr)
        SetDefaultHeroNames(first);
    MenuWindowOpened(window);
}

} // namespace

// Opening prepares the choice, and each active frame draws before it looks at the keys. The
// covered state only leaves a mark, which the next active frame uses to give the name box the
// keyboard once.
void SelectHeroWindowProc(int32_t code, TGUI_Window* window) {
    auto* w = static_cast<TGUI_GraphicWindow*>(window);
    switch (code) {
    case GUI_STATE_OPEN:
        HeroOpened(window);
        break;
    case GUI_STATE_COVERED:
        heroCovered = true;
        break;
    case GUI_STATE_ACTIVE:
        // Back on top (the difficulty screen cancelled): the name box has the keyboard again.
        if (heroCovered) {
            heroCovered = false;
            RefocusHeroNameEdit();
        }
        w->Draw();
        MenuFrameServices(window);
        // Keys typed into the name go to the name, not to the buttons.
        if (!IsConsoleVisible() && !(nameEdit && nameEdit->IsFocused())) {
            auto* yes = dynamic_cast<TGUI_Button*>(w->FindObject("b_Yes"));
            auto* no = dynamic_cast<TGUI_Button*>(w->FindObject("b_No"));
            // Both keys share one pressed flag. Escape is looked at only if Space left the flag
            // unchanged, so a single frame does not handle both.
            bool wasPressed = keyPressed;
            WidgetKeys(yes, win32::VK_SPACE, keyPressed);
            if (keyPressed == wasPressed)
                WidgetKeys(no, win32::VK_ESCAPE, keyPressed);
        }
        break;
    case GUI_STATE_CLOSE:
        // The edited name reaches HeroName here, whichever way the window closes; until then
        // HeroName holds the default of the chosen hero.
        if (nameEdit)
            HeroName = nameEdit->Text;
        LogWindowEvent(window->Name, GUI_STATE_CLOSE);
        PlayMenuWindowSound(false);
        break;
    default:
        break;
    }
}

// Builds the window once; what depends on the scenario is left to HeroOpened. When the window
// can't be made, nothing else is created, and the other functions here cope with the missing
// pointers.
void CreateSelectHeroWindow() {
    SelectHeroWindow = CreateMenuWindow(WindowNames::SelectHero, "SelectHero.ini", SelectHeroWindowProc);
    TGUI_GraphicWindow* w = SelectHeroWindow;
    if (w == nullptr)
        return;
    constexpr std::pair<const char*, const char*> Captions[] = {{"c_Title", "TitleSelectHero"},
                                                                {"c_KnightName", "HeroKnight"},
                                                                {"c_BaronessName", "HeroBaroness"},
                                                                {"c_MysticName", "HeroMystic"},
                                                                {"c_Hero", "HeroName"},
                                                                {"c_CoatName", "CoatName"},
                                                                {"c_Yes", "shYes"},
                                                                {"c_No", "shNo"}};
    for (const auto& [label, key] : Captions)
        SetCaption(w, label, key);
    w->Arrange();
    if (TGUI_Object* yes = w->FindObject("b_Yes"))
        yes->OnClick = SelectHeroNextClick;
    if (TGUI_Object* no = w->FindObject("b_No"))
        no->OnClick = SelectHeroBackClick;
    TGUI_Object* knight = w->FindObject("Btn_Knight");
    descriptionList = std::make_unique<TGUI_StringList>(w->Render, 100);
    // The description is placed relative to the knight's button, so it moves with the layout.
    // Without that button the offsets count from 0.
    descriptionList->X = (knight != nullptr ? knight->X : 0) + 200;
    descriptionList->Y = (knight != nullptr ? knight->Y : 0) + 380;
    descriptionList->Width = 570;
    descriptionList->Height = 200;
    descriptionList->Visible = true;
    w->AddObject(descriptionList.get(), "", pmByCode);
    w->SendToBack(descriptionList.get());
    if (TGUI_Object* left = w->FindObject("b_ArrowLeft"))
        left->OnClick = PrevCoatClick;
    if (TGUI_Object* right = w->FindObject("b_ArrowRight"))
        right->OnClick = NextCoatClick;
    for (int32_t n = 1; n <= 3; ++n)
        if (TGUI_Button* b = HeroButton(n)) {
            b->Tag = n;
            b->OnMouseDown = RestoreHeroButton;
            b->OnClick = SetDefaultHeroNames;
            // Must be taken before the window first opens, since HeroOpened already writes these
            // pictures back to the buttons.
            remembered[static_cast<size_t>(n - 1)] = {b->NormalImage, b->HoverImage, b->DownImage};
        }
    nameEdit = std::make_unique<TGUI_Edit>(w->Render);
    // The layout's label only marks the place: the edit box takes over its position, font and
    // text, and the label is hidden so that the name isn't drawn twice.
    if (auto* label = dynamic_cast<TGUI_Label*>(w->FindObject("c_HeroName"))) {
        // With the width of 400 set below, this centres the box on the label's X: a label at 500
        // gives a box from 300 to 700.
        nameEdit->X = label->X - 200;
        nameEdit->Y = label->Y;
        nameEdit->Height = label->Height > 0 ? label->Height : 24;
        nameEdit->SetFont(label->GetFont());
        nameEdit->Text = label->Text;
        label->Visible = false;
    } else {
        nameEdit->Height = 24;
    }
    nameEdit->Width = 400;
    // The typed name stays when the player clicks elsewhere (a hero, the coat, "b_Yes").
    nameEdit->RevertOnLoss = false;
    nameEdit->Visible = true;
    w->AddObject(nameEdit.get(), "c_HeroNameEdit", pmByCode);
}

// The order matters: the objects leave the window while they still exist, then they are freed,
// then the window. Calling it without a window is allowed, as ResetHeroSelection may do.
void FreeSelectHeroWindow() {
    if (SelectHeroWindow != nullptr) {
        if (descriptionList)
            SelectHeroWindow->RemoveObject(descriptionList.get());
        if (nameEdit)
            SelectHeroWindow->RemoveObject(nameEdit.get());
    }
    // Cleared before the edit box is freed, or FocusedEdit would be left pointing at a destroyed
    // object.
    if (FocusedEdit == nameEdit.get())
        FocusedEdit = nullptr;
    descriptionList.reset();
    nameEdit.reset();
    FreeMenuWindow(SelectHeroWindow);
    remembered = {};
}

// The only place here that puts CoatChoice back to 1; opening the window keeps the coat last
// chosen. The window goes first, so no box is left holding the old name.
void ResetHeroSelection() {
    FreeSelectHeroWindow();
    HeroName.clear();
    HeroChoice = 0;
    CoatChoice = 1;
    keyPressed = false;
    heroCovered = false;
}
