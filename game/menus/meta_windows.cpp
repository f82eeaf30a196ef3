/*
 * Builds four menu windows from layout files in the interface folder and runs them through handler
 * procedures that receive a GUI state code: opening prepares the contents, the active state draws
 * one frame, and closing cleans up. A build function has to run before its window can be opened,
 * because it finds the named objects, connects the buttons and adds the objects that the layout
 * does not hold. The score labels and achievement icons are owned by containers here while their
 * windows refer to them by raw pointer, so the windows are freed first. The top scores and
 * achievements windows also share one key-press flag and one closing routine.
 */
#include "game/menus/meta_windows.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/mapview/map_screen.h"
#include "game/menus/achievements.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_end_window.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/top_scores.h"
#include "game/menus/transfer.h"
#include "game/menus/tutorials_window.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

TGUI_GraphicWindow* TopScoresWindow = nullptr;
TGUI_GraphicWindow* AchievementsWindow = nullptr;
TGUI_GraphicWindow* TransferWindow = nullptr;
TGUI_GraphicWindow* TutorReminderWindow = nullptr;

namespace {

// Reuses the scene "2D" if the renderer already has it and adds it otherwise, so windows built one
// after another land in the same scene.
int32_t GuiScene(T3D_Render* render) {
    if (T3D_Scene* scene = render->Scene_Find("2D"))
        return scene->Index;
    return render->Scene_Add("2D");
}

// The order matters in two other places: ShowTopScores lists its texts in the same order, and
// BuildTopScoresWindow picks font and line by index. Each name also gives the layout value for the
// column's position, as in "c_Num.x".
constexpr const char* RowColumns[10] = {"c_Num",      "c_UserName",  "c_Scenario", "c_DifLevel1",
                                        "c_Wounds1",  "c_Scores",    "c_Quests1",  "c_Time",
                                        "c_Battles1", "c_Experience"};

// One shown row: its labels in the order of RowColumns, and the row's top, which the handler needs
// again to place the row's icons.
struct TTopScoreLabels {
    std::array<std::unique_ptr<TGUI_Label>, 10> Labels;
    int32_t Y = 0;
};
std::array<TTopScoreLabels, TopScoreShownRows> rowLabels;
// Indexed by icon number minus one; -1 marks a picture that was not loaded, and drawing skips it.
std::array<int32_t, TopScoreIconCount> iconSprites{};
// Owns the icons that the achievements window shows; element i stands for achievement i + 1.
std::vector<std::unique_ptr<TGUI_Object>> achievementIcons;
// Shared by the top scores and achievements windows, and cleared when either opens so that a key
// press left over from one does not reach the other.
bool yesPressed = false;

// The folder and the layout name are joined as they are, so the folder must end with its
// separator. With a null renderer the window is still loaded and arranged, but gets no scene.
TGUI_GraphicWindow* MakeWindow(T3D_Render* render, const char* name, const char* folder, const char* layout,
                               TGUI_WindowHandler handler) {
    auto* w = new TGUI_GraphicWindow(render, name);
    w->Handler = handler;
    if (render)
        w->Scene = GuiScene(render);
    std::string base = folder;
    w->LoadFromFile(base + layout, "GUI", base + "Unknown.tga");
    w->Arrange();
    return w;
}

// One click handler serves both windows: it looks for the open window that has the sender among
// its children and requests the closing of that one.
void CloseOwn(TGUI_Object* sender) {
    for (TGUI_GraphicWindow* w : {TopScoresWindow, AchievementsWindow})
        if (w && w->IsOpen)
            for (TGUI_Object* child : w->Children)
                if (child == sender)
                    TGUI_Window::RequestState(w, GUI_STATE_CLOSE);
}

// Space and Escape share one flag and one button, so they act as a single shortcut. A layout
// without "b_Yes" simply has no shortcut.
void SpaceOrEscapePressYes(TGUI_GraphicWindow* w) {
    TGUI_Object* yes = w->FindObject("b_Yes");
    if (!yes)
        return;
    if (KeyStates[win32::VK_SPACE].Down || KeyStates[win32::VK_ESCAPE].Down)
        PressWidgetByKey(*yes, yesPressed);
    if (KeyStates[win32::VK_SPACE].Released || KeyStates[win32::VK_ESCAPE].Released)
        ReleaseWidgetByKey(*yes, yesPressed);
}

// Level 3, for example, is looked up under the key "Level3"; ShowTopScores passes this function on
// to the row formatter.
std::u16string LevelText(int32_t level) {
    return InterfaceText("Texts", "Level" + std::to_string(level));
}

void ReminderYes(TGUI_Object*) {
    TutorReminderYes();
}
void ReminderNo(TGUI_Object*) {
    TutorReminderNo();
}

// A window closing over the map that it covered: the map window's scene is "MAP" again.
void GiveTheCoveredMapItsScene() {
    if (MapWindowCovered())
        RestoreMapScene();
}

// Unlike the shared function of the same name, this one takes finished text instead of a key. The
// cast yields null both for a missing object and for one that is not a label, and then nothing is
// set.
void SetCaption(TGUI_GraphicWindow* w, const char* name, const std::u16string& text) {
    if (auto* label = dynamic_cast<TGUI_Label*>(w->FindObject(name)))
        label->SetText(text);
}

} // namespace

void ShowTopScores() {
    // Loading comes first because the rows below are formatted from TopScores.
    LoadTopScoresForShow();
    for (int32_t i = 0; i < TopScoreShownRows; ++i) {
        TTopScoreRowTexts t = TopScoreRowTextsOf(i, TopScores[static_cast<size_t>(i)].Main, LevelText);
        // Must stay in the order of RowColumns, since index k selects both the text and the label
        // that receives it.
        const std::u16string* texts[10] = {&t.Num,    &t.UserName, &t.Scenario, &t.DifLevel, &t.Wounds,
                                           &t.Scores, &t.Quests,   &t.Time,     &t.Battles,  &t.Experience};
        for (size_t k = 0; k < 10; ++k)
            if (TGUI_Label* label = rowLabels[static_cast<size_t>(i)].Labels[k].get())
                label->SetText(*texts[k]);
    }
}

void TopScoresWindowProc(int32_t code, TGUI_Window* window) {
    auto* w = static_cast<TGUI_GraphicWindow*>(window);
    switch (code) {
    case GUI_STATE_ACTIVE: {
        // The window is drawn before the icons so that they lie on top of it, and both come before
        // MenuFrameServices, which renders and presents the scene.
        w->Draw();
        int32_t iconX = w->GetValue("s_ml5.x");
        // Without a renderer the loop ends at once. Icon numbers start at 1, so number 1 reads
        // iconSprites[0]; the height comes from the row's stored Y.
        for (int32_t i = 0; i < TopScoreShownRows && w->Render; ++i)
            for (const TTopScoreIconPlace& p :
                 TopScoreIconPlaces(TopScores[static_cast<size_t>(i)].Icons, iconX))
                if (int32_t sprite = iconSprites[static_cast<size_t>(p.Number - 1)]; sprite >= 0)
                    GuiDrawSprite(w->Render, w->Scene, sprite, static_cast<float>(p.X),
                                  static_cast<float>(rowLabels[static_cast<size_t>(i)].Y), 255);
        MenuFrameServices(w);
        SpaceOrEscapePressYes(w);
        break;
    }
    case GUI_STATE_OPEN:
        CursorKind = TCursorKind::Normal;
        yesPressed = false;
        // Loaded again at each opening, so results added since the last time appear.
        ShowTopScores();
        break;
    case GUI_STATE_CLOSE:
        GiveTheCoveredMapItsScene();
        break;
    default:
        break;
    }
}

// The layout supplies the frame and the column positions; the ten labels of each row are created
// here, and their texts wait for ShowTopScores.
void BuildTopScoresWindow(T3D_Render* render, const char* folder) {
    TopScoresWindow =
        MakeWindow(render, WindowNames::TopScores, folder, "TopScores.ini", TopScoresWindowProc);
    if (TGUI_Object* yes = TopScoresWindow->FindObject("b_Yes"))
        yes->OnClick = CloseOwn;
    int32_t borderY = TopScoresWindow->GetValue("s_inner_border.y");
    for (int32_t i = 0; i < TopScoreShownRows; ++i) {
        TTopScoreLabels& row = rowLabels[static_cast<size_t>(i)];
        row.Y = TopScoreRowY(borderY, i);
        for (size_t k = 0; k < 10; ++k) {
            auto label = std::make_unique<TGUI_Label>(render);
            label->Align = TTextAlign::Centre;
            // Column 3, the difficulty, has a font of its own; the others share one.
            label->SetFont(UIFonts[k == 3 ? 27 : 25]);
            label->X = TopScoresWindow->GetValue(std::string(RowColumns[k]) + ".x");
            label->Y = row.Y + (k >= 6 ? 20 : 0);
            if (render)
                UseInterfaceSpriteShaders(label->TextSprite);
            // The window gets the raw pointer and rowLabels takes over ownership; moving the
            // unique_ptr leaves the label at the same address, so the window's pointer stays
            // valid.
            TopScoresWindow->AddObject(label.get(), "", pmByCode);
            row.Labels[k] = std::move(label);
        }
    }
    // Loading depends on the global MainRender, not on the renderer passed in; without it the
    // entries become -1.
    for (size_t i = 0; i < iconSprites.size(); ++i)
        iconSprites[i] =
            MainRender ? NewImageSprite(InterfacePath + "Big\\Common\\Icons\\" + TopScoreIconNames[i], 0)
                       : -1;
    ClearTopScores();
}

// Positions are computed from the layout's "w_" origin and the icon number. The picture is chosen
// anew on each call, so this has to run again after achievements are unlocked.
void LayoutAchievementIcons() {
    if (!AchievementsWindow)
        return;
    int32_t x = AchievementsWindow->GetValue("w_.x");
    int32_t y = AchievementsWindow->GetValue("w_.y");
    for (size_t i = 0; i < achievementIcons.size(); ++i) {
        int32_t icon = static_cast<int32_t>(i) + 1;
        TAchievementPlace p = AchievementIconPlace(icon, x, y);
        achievementIcons[i]->X = p.X;
        achievementIcons[i]->Y = p.Y;
        achievementIcons[i]->Sprite = AchievementIconSprite(icon);
    }
}

namespace {

// The shared pointer-entry hint, owned by the icon, with the icon's hint text.
void ShowAchievementHint(TGUI_Object* sender) {
    if (HintSlots.empty() || sender == nullptr)
        return;
    THint& hint = HintSlots[0];
    // Slot 0 is shared, so what it held is cleared before the new owner and text are set.
    ClearHint(hint, 1, 0);
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, sender);
    // The icon's Tag holds its achievement number, set in BuildAchievementsWindow.
    ShowTextHint(hint, AchievementHint(sender->Tag), HintFont());
}

// The unlocked list as the window fills it on opening: the five achievements of a player who has a top
// scores file. (The file itself is the top scores window's to write: an empty one made here would leave
// that window nothing to show.)
void FillUnlockedAchievements() {
    if (!IsFilePresent(TopScoresPath()))
        return;
    for (int32_t number : {1, 2, 5, 14, 23})
        UnlockAchievement(number);
}

} // namespace

void AchievementsWindowProc(int32_t code, TGUI_Window* window) {
    auto* w = static_cast<TGUI_GraphicWindow*>(window);
    switch (code) {
    case GUI_STATE_ACTIVE:
        w->Draw();
        MenuFrameServices(w);
        SpaceOrEscapePressYes(w);
        break;
    case GUI_STATE_OPEN:
        CursorKind = TCursorKind::Normal;
        yesPressed = false;
        // Unlocking has to precede the layout, which picks the picture for each icon.
        FillUnlockedAchievements();
        LayoutAchievementIcons();
        break;
    case GUI_STATE_CLOSE:
        GiveTheCoveredMapItsScene();
        break;
    default:
        break;
    }
}

void BuildAchievementsWindow(T3D_Render* render, const char* folder) {
    AchievementsWindow =
        MakeWindow(render, WindowNames::Achievements, folder, "Achievements.ini", AchievementsWindowProc);
    if (TGUI_Object* yes = AchievementsWindow->FindObject("b_Yes"))
        yes->OnClick = CloseOwn;
    ResetAchievements();
    achievementIcons.clear();
    // Achievements count from 1 and index tAllAchievements directly, while achievementIcons counts
    // from 0.
    for (int32_t i = 1; i <= AchievementIconCount; ++i) {
        TAchievementIcon& e = tAllAchievements[static_cast<size_t>(i)];
        if (MainRender) {
            std::string file = InterfacePath + "Common\\Icons\\Achievements\\" + AchievementIconName(i);
            e.LockedSprite = NewImageSprite(file, 0);
            e.UnlockedSprite = NewImageSprite(file, 0);
        }
        auto icon = std::make_unique<TGUI_Object>(render);
        icon->Tag = i;
        // These icons are made in code and have no layout entry to give them a size.
        icon->Width = 64;
        icon->Height = 64;
        icon->Sprite = e.LockedSprite;
        icon->OnEnter = ShowAchievementHint;
        // The window is given the raw pointer before ownership moves into achievementIcons; the
        // object itself does not move.
        AchievementsWindow->AddObject(icon.get(), "", pmByCode);
        achievementIcons.push_back(std::move(icon));
    }
    LayoutAchievementIcons();
}

void TransferWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        TransferOpened();
        break;
    case GUI_STATE_ACTIVE:
        window->Draw();
        MenuFrameServices(window);
        // Runs after the frame has been presented, so what it changes shows in the next frame at
        // the earliest.
        TransferFrame();
        break;
    default:
        break;
    }
}

void BuildTransferWindow(T3D_Render* render, const char* folder) {
    TransferWindow = MakeWindow(render, WindowNames::Transfer, folder, "Transfer.ini", TransferWindowProc);
    SetCaption(TransferWindow, "c_Title", InterfaceText("Texts", "Transfer"));
}

// The argument of PlayMenuWindowSound tells opening (true) from closing (false).
void TutorReminderWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        CursorKind = TCursorKind::Normal;
        PlayMenuWindowSound(true);
        break;
    case GUI_STATE_ACTIVE:
        window->Draw();
        MenuFrameServices(window);
        break;
    case GUI_STATE_CLOSE:
        PlayMenuWindowSound(false);
        break;
    default:
        break;
    }
}

void BuildTutorReminderWindow(T3D_Render* render, const char* folder) {
    TutorReminderWindow =
        MakeWindow(render, WindowNames::TutorReminder, folder, "TutorReminder.ini", TutorReminderWindowProc);
    SetCaption(TutorReminderWindow, "c_Title", InterfaceText("Texts", "TutorReminder_Title"));
    SetCaption(TutorReminderWindow, "c_Text", InterfaceText("Texts", "TutorReminder_Text"));
    SetCaption(TutorReminderWindow, "c_No", InterfaceText("Texts", "EventNo"));
    SetCaption(TutorReminderWindow, "c_Yes", InterfaceText("Texts", "EventYes"));
    if (TGUI_Object* yes = TutorReminderWindow->FindObject("b_Yes"))
        yes->OnClick = ReminderYes;
    if (TGUI_Object* no = TutorReminderWindow->FindObject("b_No"))
        no->OnClick = ReminderNo;
}

// The argument is ignored. Opening is a state request, and nothing happens before the window has
// been built.
void OpenTutorReminder(int32_t) {
    if (TutorReminderWindow)
        TGUI_Window::RequestState(TutorReminderWindow, GUI_STATE_OPEN);
}

void CreateTopScoresWindow() {
    BuildTopScoresWindow(MainRender, InterfacePath.c_str());
}
void CreateAchievementsWindow() {
    BuildAchievementsWindow(MainRender, InterfacePath.c_str());
}
void CreateTransferWindow() {
    BuildTransferWindow(MainRender, InterfacePath.c_str());
}
void CreateTutorReminderWindow() {
    BuildTutorReminderWindow(MainRender, InterfacePath.c_str());
}

TGUI_Window* MenuWindowByName(std::string_view name) {
    // The list is put together on each call because the globals change as windows are built and
    // freed; those not built are null and are skipped.
    TGUI_Window* windows[] = {TutorialsWindow,     ScenarioEndWindow, TransferWindow,
                              TutorReminderWindow, TopScoresWindow,   AchievementsWindow};
    for (TGUI_Window* w : windows)
        if (w && w->Name == name)
            return w;
    return nullptr;
}

void FreeMetaWindows() {
    // Goes through pointers to the globals so that each can be set to null. An open window is
    // handed to TGUI_Window::Free, a closed one is deleted directly.
    for (TGUI_GraphicWindow** w :
         {&TopScoresWindow, &AchievementsWindow, &TransferWindow, &TutorReminderWindow}) {
        if (*w) {
            if ((*w)->IsOpen)
                TGUI_Window::Free(*w);
            else
                delete *w;
        }
        *w = nullptr;
    }
    // Labels and icons go after the windows, so no window is left holding a pointer to a destroyed
    // object.
    for (TTopScoreLabels& row : rowLabels)
        for (auto& label : row.Labels)
            label.reset();
    achievementIcons.clear();
}

void ResetMetaWindows() {
    FreeMetaWindows();
    iconSprites.fill(0);
    yesPressed = false;
}
