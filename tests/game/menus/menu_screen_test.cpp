// The in-game menu, the save window and the options driven through the real window layer over a fake
// map window, with the sample window descriptions of the run folder: save under a typed title, load it
// back, move the music slider and leave the options with Escape.
#include "engine/file_utils.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/campaign/saved_game.h"
#include "game/core/game_texts.h"
#include "game/menus/map_menu.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/shell/console.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/dsound/dsound.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "tests/game/menus/group_levels.h"
#include "tests/game/menus/save_lists_fixture.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class MenuScreen : public GuiFixture, protected SaveFolderSetup {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        Start();
        MapHeld = false;
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        StartSound();
        OptionsIni.Clear();
        OptionsIni.LoadFromText("[Main]\nMusic_MusicVolume=600\nMusic_VolumeEffects=300\n");
        OptionsIni.SetPath(dir.Folder() + "Options_Game.ini");
        CreateSaveLoadWindow();
        CreateMapMenuWindow();
        CreateOptionsWindow();
        ASSERT_NE(SaveLoadWindow, nullptr);
        ASSERT_NE(MapMenuWindow, nullptr);
        ASSERT_NE(OptionsWindow, nullptr);
        map = MakeWindow(WindowNames::Map);
        loading = std::make_unique<TGUI_GraphicWindow>(Render, WindowNames::ScenarioLoading);
        ScenarioLoadingWindow = loading.get();
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        DestroyMapMenuWindow();
        DestroyOptionsWindow();
        ScenarioLoadingWindow = nullptr;
        if (loading->IsOpen)
            TGUI_Window::Close(loading.get());
        loading.reset();
        ResetSoundModule();
        SoundEnabled = false;
        dsound::SetDeviceOutput(true);
        Stop();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }

    // Opens the menu as the map screen's menu control does, during a frame of the map.
    void OpenMenu() {
        OnHandler(map, [](int32_t) { OpenMapMenu(); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
        ASSERT_EQ(WindowStack.back(), MapMenuWindow);
    }
    // Writes saves under the titles, a minute apart, then opens the save or load window from the menu.
    void SavesThenWindow(const std::vector<std::u16string>& titles, const char* opener) {
        for (const std::u16string& title : titles) {
            ASSERT_TRUE(AddNewSave(title, true, -1));
            JoinSaveWriter();
            NextMinute();
        }
        OpenMenu();
        Click(Find(MapMenuWindow, opener));
        ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    }
    // The new-save slot clicked and the name typed over the emptied name box; the box that took the
    // keyboard, nullptr when none did.
    TGUI_Edit* TypeNewSaveName(const char* name) {
        Click(SlotButton(PrivateSaves.back()));
        TGUI_Edit* box = FocusedEdit;
        if (box != nullptr) {
            SetSaveNameText(u"");
            Type(name);
            RunFrame();
        }
        return box;
    }
    void Click(TGUI_Object* widget) {
        ASSERT_NE(widget, nullptr);
        const int x = widget->X + widget->Width / 2, y = widget->Y + widget->Height / 2;
        MoveTo(x, y);
        RunFrame();
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        RunFrame();
    }
    void Key(SDL_Scancode code) {
        KeyDown(code);
        RunFrame();
        KeyUp(code);
        RunFrame();
        RunFrame();
    }
    TGUI_Object* Find(TGUI_GraphicWindow* window, const char* name) { return window->FindObject(name); }

    void StartSound() { levels.Start(dir); }
    std::pair<int32_t, int32_t> Volumes() const { return levels.Volumes(); }
    TGUI_Window* map = nullptr;
    // A window named as the scenario loading screen stands where the menus find it: loading a save opens it.
    std::unique_ptr<TGUI_GraphicWindow> loading;
    GroupLevels levels;
};

TEST_F(MenuScreen, SaveUnderATypedTitleLoadItBackAndCancelAVolumeChange) {
    OpenMenu();
    EXPECT_TRUE(MapHeld);
    Click(Find(MapMenuWindow, "b_SaveGame"));
    ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    ASSERT_EQ(SaveListMode, TSaveListMode::Save);
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "saves")); // the new-save slot has no file

    // The new-save slot is on top of the list: press it, type, confirm with Enter.
    TGUI_Object* slot = SlotButton(PrivateSaves.back());
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->Visible && slot->Enabled);
    Click(slot);
    EXPECT_EQ(SaveSelection, 0);
    SetSaveNameText(u"");
    Type("Camp one");
    RunFrame();
    Key(SDL_SCANCODE_RETURN);
    JoinSaveWriter();
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_EQ(PrivateSaves[0].FileName, "Camp one.sav");
    EXPECT_TRUE(IsFilePresent(SaveFolderPath + "Camp one.sav"));
    EXPECT_NE(WindowStack.back(), SaveLoadWindow);
    EXPECT_FALSE(MapHeld);

    // Load it back from the menu.
    OpenMenu();
    Click(Find(MapMenuWindow, "b_LoadGame"));
    ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    ASSERT_EQ(SaveListMode, TSaveListMode::LoadOwn);
    Click(SlotButton(PrivateSaves[0]));
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(SaveToLoad, "Camp one.sav");
    EXPECT_EQ(WindowStack.back(), loading.get()) << "the loading screen opens";
    TGUI_Window::Close(loading.get());

    // Options: the slider is heard at once, Escape puts the stored volume back.
    OpenMenu();
    Click(Find(MapMenuWindow, "b_Options"));
    ASSERT_EQ(WindowStack.back(), OptionsWindow);
    Click(Find(OptionsWindow, "b_Page2"));
    auto* music = dynamic_cast<TGUI_ScrollBar*>(Find(OptionsWindow, "sb_BarMusic"));
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Visible);
    EXPECT_EQ(Volumes(), (std::pair<int32_t, int32_t>{600, 300}));
    const int y = music->Y + music->Height / 2;
    MoveTo(music->X + music->Width - 25, y);
    RunFrame();
    Press(SDL_BUTTON_LEFT, music->X + music->Width - 25, y);
    RunFrame();
    Release(SDL_BUTTON_LEFT, music->X + music->Width - 25, y);
    RunFrame();
    EXPECT_NE(Volumes().first, 600) << "the slider is heard at once";
    EXPECT_EQ(Volumes().second, 300);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Volumes(), (std::pair<int32_t, int32_t>{600, 300}));
    EXPECT_NE(WindowStack.back(), OptionsWindow);
}

// The player types a title and presses the save button (the press takes the focus from the name box).
TEST_F(MenuScreen, TheSaveButtonKeepsTheTypedTitle) {
    OpenMenu();
    Click(Find(MapMenuWindow, "b_SaveGame"));
    ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    Click(SlotButton(PrivateSaves.back()));
    SetSaveNameText(u"");
    Type("Camp two");
    RunFrame();
    Click(Find(SaveLoadWindow, "b_Yes"));
    JoinSaveWriter();
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_EQ(PrivateSaves[0].Title, u"Camp two");
    EXPECT_TRUE(IsFilePresent(SaveFolderPath + "Camp two.sav"));
}

// The new-save slot proposes a name; what the player types replaces it instead of running on after it.
// The name box proposes a name; the player erases it with Backspace and types his own.
TEST_F(MenuScreen, ANameTypedOverTheErasedProposalTitlesTheSave) {
    OpenMenu();
    Click(Find(MapMenuWindow, "b_SaveGame"));
    ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    Click(SlotButton(PrivateSaves.back()));
    const std::u16string proposed = SaveNameText();
    EXPECT_FALSE(proposed.empty());
    Type("x");
    RunFrame();
    EXPECT_EQ(SaveNameText(), proposed + u"x") << "typing goes on from the proposed text";
    for (size_t i = 0; i <= proposed.size(); ++i)
        Key(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(SaveNameText(), u"");
    Type("Camp three");
    RunFrame();
    EXPECT_EQ(SaveNameText(), u"Camp three");
    Key(SDL_SCANCODE_RETURN);
    JoinSaveWriter();
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_EQ(PrivateSaves[0].Title, u"Camp three");
    EXPECT_TRUE(IsFilePresent(SaveFolderPath + "Camp three.sav"));
}

// The delete mark shows only on a slot with a file: not on the new-save slot (whose Delete button stays
// off too), and not alone over an empty list after the mark stood on a slot of another opening.
TEST_F(MenuScreen, DeleteMarksStandOnlyOnSavesWithAFile) {
    ASSERT_TRUE(AddNewSave(u"Camp", true, -1));
    JoinSaveWriter();
    OpenMenu();
    Click(Find(MapMenuWindow, "b_SaveGame"));
    ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    ASSERT_EQ(PrivateSaves.size(), 2u);
    TGUI_Button* icon = SaveDeleteIcon();
    ASSERT_NE(icon, nullptr);
    // The pointer on the saved slot puts the mark on it.
    TGUI_Object* saved = SlotButton(PrivateSaves[0]);
    MoveTo(saved->X + 100, saved->Y + saved->Height / 2);
    RunFrame();
    EXPECT_EQ(icon->X, saved->X + 758);
    EXPECT_EQ(icon->Y, saved->Y + 40);
    // On the new-save slot: no mark, and selecting it leaves Delete off.
    TGUI_Object* fresh = SlotButton(PrivateSaves.back());
    MoveTo(fresh->X + 100, fresh->Y + fresh->Height / 2);
    RunFrame();
    EXPECT_LT(icon->X, 0);
    Click(fresh);
    EXPECT_EQ(SaveSelection, 1);
    EXPECT_TRUE(Find(SaveLoadWindow, "b_Yes")->Enabled);
    EXPECT_FALSE(Find(SaveLoadWindow, "b_D")->Enabled);
    // Selecting the saved slot turns Delete on.
    Click(saved);
    EXPECT_TRUE(Find(SaveLoadWindow, "b_D")->Enabled);
    MoveTo(saved->X + 100, saved->Y + saved->Height / 2);
    RunFrame();
    ASSERT_GE(icon->X, 0);
    // The autosaves' tab is empty: the mark left on the slot of the other list does not stay.
    OpenSaveLoadWindow(TSaveListMode::LoadAuto);
    RunFrame();
    ASSERT_TRUE(AutoSaves.empty());
    EXPECT_LT(icon->X, 0);
}

// The entry of the current list saved in the file; nullptr when there is none.
TSavedGameEntry* SaveNamed(std::string_view file) {
    TSavedGameArr& list = CurrentSaveList();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const TSavedGameEntry& e) { return e.FileName == file; });
    return it != list.end() ? &*it : nullptr;
}

// The texts of the shared hint's lines, one after the other.
std::u16string SharedHintText() {
    std::u16string out;
    for (const THintLine& line : SharedHint().Lines)
        if (line.Text)
            for (int32_t i = 0; i < line.Text->Count; ++i)
                out += line.Text->Texts[static_cast<size_t>(i)];
    return out;
}

// Whether the slot shows the selected look: held down, or its glow image standing once its fade has run.
bool ShownSelected(const TGUI_Button& slot) {
    return slot.Pressed || slot.Current == slot.DownImage;
}

// The delete mark takes the pointer from the slot under it: hovered, it shows its hint; clicked, it deletes
// that save, and the slot under it is not selected. The same in the save window and in the load window.
TEST_F(MenuScreen, TheDeleteMarkShowsItsHintAndDeletesTheSaveUnderIt) {
    ASSERT_TRUE(TextsIni.Load(std::string(VELMORA_RUN_FOLDER) + "/Config/Texts.ini"));
    SetLanguageKeys("ENG");
    for (const char* opener : {"b_SaveGame", "b_LoadGame"}) {
        SCOPED_TRACE(opener);
        ASSERT_NO_FATAL_FAILURE(SavesThenWindow({u"Camp", u"Dusk"}, opener));
        const size_t listed = CurrentSaveList().size();
        ASSERT_NE(SaveNamed("Dusk.sav"), nullptr);
        TGUI_Object* slot = SlotButton(*SaveNamed("Dusk.sav"));
        ASSERT_TRUE(slot != nullptr && slot->Enabled);
        MoveTo(slot->X + 100, slot->Y + slot->Height / 2);
        RunFrame();
        TGUI_Button* icon = SaveDeleteIcon();
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->X, slot->X + 758);
        ASSERT_EQ(icon->Y, slot->Y + 40);

        const int x = icon->X + icon->Width / 2, y = icon->Y + icon->Height / 2;
        MoveTo(x, y);
        RunFrame();
        RunFrame();
        EXPECT_EQ(Processor->HoveredObject, icon) << "the mark has the pointer, not the slot under it";
        EXPECT_EQ(SharedHint().Owner, icon);
        EXPECT_EQ(SharedHintText(), u"Delete this save");

        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        RunFrame();
        EXPECT_EQ(SaveNamed("Dusk.sav"), nullptr);
        EXPECT_FALSE(IsFilePresent(SaveFolderPath + "Dusk.sav"));
        EXPECT_EQ(CurrentSaveList().size(), listed - 1) << "that save only";
        EXPECT_NE(SaveNamed("Camp.sav"), nullptr);
        EXPECT_EQ(SaveSelection, -1) << "the slot under the mark is not selected";
        EXPECT_EQ(WindowStack.back(), SaveLoadWindow);
        Click(Find(SaveLoadWindow, "b_No"));
        ASSERT_NE(WindowStack.back(), SaveLoadWindow);
    }
    TextsIni.Clear();
    ResetGameTexts();
}

// A double click on a save's delete mark deletes that save only: the older save that slides under the
// pointer after the delete neither takes the second click's delete nor is selected by it, however the
// hand trembles between the clicks (the system takes them for one double click). The parked mark takes
// no click where it stands; it comes back once a double click's time has passed and the pointer moves.
TEST_F(MenuScreen, ADoubleClickOnTheDeleteMarkDeletesOneSave) {
    struct Case {
        const char* Opener;
        int MoveX, MoveY; // pixels the pointer moves between the two clicks
    };
    const Case cases[] = {{"b_SaveGame", 0, 0},  {"b_LoadGame", 0, 0},  {"b_LoadGame", 2, 1},
                          {"b_SaveGame", 3, 0},  {"b_LoadGame", -3, 0}, {"b_SaveGame", 0, 4},
                          {"b_LoadGame", 0, -4}, {"b_SaveGame", -4, 0}, {"b_LoadGame", 4, 0},
                          {"b_SaveGame", 6, 0},  {"b_LoadGame", 0, 6}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Opener) + " moving " + std::to_string(c.MoveX) + "," +
                     std::to_string(c.MoveY));
        const std::string n = std::to_string(++round);
        // Two saves only: no slot stands at the screen's corner once one is gone.
        while (!PrivateSaves.empty())
            ASSERT_TRUE(RemoveSaveEntry(PrivateSaves, 0));
        ASSERT_NO_FATAL_FAILURE(
            SavesThenWindow({NarrowToWide("Camp" + n), NarrowToWide("Dusk" + n)}, c.Opener));
        const size_t listed = CurrentSaveList().size();
        ASSERT_NE(SaveNamed("Dusk" + n + ".sav"), nullptr);
        TGUI_Object* slot = SlotButton(*SaveNamed("Dusk" + n + ".sav"));
        ASSERT_TRUE(slot != nullptr && slot->Enabled);
        MoveTo(slot->X + 100, slot->Y + slot->Height / 2);
        RunFrame();
        TGUI_Button* icon = SaveDeleteIcon();
        ASSERT_EQ(icon->X, slot->X + 758);
        const int x = icon->X + icon->Width / 2, y = icon->Y + icon->Height / 2;
        MoveTo(x, y);
        RunFrame();
        ASSERT_EQ(Processor->HoveredObject, icon);

        // A player's double click: press and release, some 55 ms with frames, the tremble, some 55 ms
        // more, press and release.
        const auto wait = [&](uint32_t ms) {
            for (uint32_t t = 0; t < ms; t += 11) {
                Now += 11;
                RunFrame();
            }
        };
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        wait(55);
        MoveTo(x + c.MoveX, y + c.MoveY);
        wait(55);
        Press(SDL_BUTTON_LEFT, x + c.MoveX, y + c.MoveY);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x + c.MoveX, y + c.MoveY);
        wait(44);

        EXPECT_EQ(SaveNamed("Dusk" + n + ".sav"), nullptr);
        ASSERT_NE(SaveNamed("Camp" + n + ".sav"), nullptr) << "the save that slid under the pointer stays";
        EXPECT_TRUE(IsFilePresent(SaveFolderPath + "Camp" + n + ".sav"));
        EXPECT_EQ(CurrentSaveList().size(), listed - 1);
        EXPECT_EQ(SaveSelection, -1) << "the second click selects nothing";
        EXPECT_FALSE(Find(SaveLoadWindow, "b_Yes")->Enabled);
        EXPECT_FALSE(Find(SaveLoadWindow, "b_D")->Enabled);
        for (const TSavedGameEntry& e : CurrentSaveList())
            EXPECT_FALSE(SlotButton(e)->Pressed) << "no slot is held selected";
        EXPECT_LT(icon->X, 0) << "the mark stays parked";
        EXPECT_FALSE(icon->Enabled);

        // Where the parked mark stands, at the screen's corner, a click deletes nothing.
        MoveTo(0, 0);
        RunFrame();
        Press(SDL_BUTTON_LEFT, 0, 0);
        RunFrame();
        Release(SDL_BUTTON_LEFT, 0, 0);
        RunFrame();
        RunFrame();
        EXPECT_NE(Processor->HoveredObject, icon) << "the parked mark does not take the pointer";
        EXPECT_LT(icon->X, 0);
        EXPECT_FALSE(icon->Enabled) << "a parked mark takes no click";
        EXPECT_EQ(CurrentSaveList().size(), listed - 1);

        // A double click's time later, the pointer back on the list: the mark stands on the save under it
        // again.
        Now += 500;
        TGUI_Object* camp = SlotButton(*SaveNamed("Camp" + n + ".sav"));
        MoveTo(camp->X + 120, camp->Y + camp->Height / 2);
        RunFrame();
        EXPECT_EQ(icon->X, camp->X + 758);
        EXPECT_EQ(icon->Y, camp->Y + 40);
        EXPECT_TRUE(icon->Enabled);
        Click(Find(SaveLoadWindow, "b_No"));
        ASSERT_NE(WindowStack.back(), SaveLoadWindow);
    }
}

// Only a double click's second press is swallowed: a press on the save that slid under a pointer held
// still selects it once a double click's time has passed since the delete.
TEST_F(MenuScreen, APressAfterADoubleClicksTimeSelectsTheSaveUnderAStillPointer) {
    for (const char* opener : {"b_SaveGame", "b_LoadGame"}) {
        SCOPED_TRACE(opener);
        while (!PrivateSaves.empty())
            ASSERT_TRUE(RemoveSaveEntry(PrivateSaves, 0));
        ASSERT_NO_FATAL_FAILURE(SavesThenWindow({u"Camp", u"Dusk"}, opener));
        TGUI_Object* slot = SlotButton(*SaveNamed("Dusk.sav"));
        MoveTo(slot->X + 100, slot->Y + slot->Height / 2);
        RunFrame();
        TGUI_Button* icon = SaveDeleteIcon();
        const int x = icon->X + icon->Width / 2, y = icon->Y + icon->Height / 2;
        Click(icon);
        ASSERT_EQ(SaveNamed("Dusk.sav"), nullptr);
        for (int t = 0; t < 600; t += 20) {
            Now += 20;
            RunFrame();
        }
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        ASSERT_NE(SaveNamed("Camp.sav"), nullptr) << "the press selects, it deletes nothing";
        EXPECT_EQ(SaveSelection, static_cast<int32_t>(SaveNamed("Camp.sav") - CurrentSaveList().data()));
        EXPECT_TRUE(Find(SaveLoadWindow, "b_Yes")->Enabled);
        EXPECT_TRUE(Find(SaveLoadWindow, "b_D")->Enabled);
        Click(Find(SaveLoadWindow, "b_No"));
        ASSERT_NE(WindowStack.back(), SaveLoadWindow);
    }
}

// A save's mark pressed and held stays on that save while the pointer slides on with the button down,
// over other saves and their marks or off the list; the release deletes the save it was pressed on and
// no other. The same in the save window and in the load window.
TEST_F(MenuScreen, TheDeleteMarkDeletesTheSaveItWasPressedOnWhereverItIsReleased) {
    enum class Slide { AcrossTwoSavesOffTheList, OntoTheNextMark };
    struct Case {
        const char* Opener;
        Slide Path;
    };
    const Case cases[] = {{"b_SaveGame", Slide::AcrossTwoSavesOffTheList},
                          {"b_SaveGame", Slide::OntoTheNextMark},
                          {"b_LoadGame", Slide::AcrossTwoSavesOffTheList},
                          {"b_LoadGame", Slide::OntoTheNextMark}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Opener) +
                     (c.Path == Slide::OntoTheNextMark ? " onto the next mark" : " off the list"));
        const std::string n = std::to_string(++round);
        while (!PrivateSaves.empty())
            ASSERT_TRUE(RemoveSaveEntry(PrivateSaves, 0));
        ASSERT_NO_FATAL_FAILURE(SavesThenWindow(
            {NarrowToWide("Camp" + n), NarrowToWide("Dusk" + n), NarrowToWide("Dawn" + n)}, c.Opener));
        const size_t listed = CurrentSaveList().size();
        // The newest save stands highest, the two older ones below it.
        TGUI_Object* dawn = SlotButton(*SaveNamed("Dawn" + n + ".sav"));
        TGUI_Object* dusk = SlotButton(*SaveNamed("Dusk" + n + ".sav"));
        TGUI_Object* camp = SlotButton(*SaveNamed("Camp" + n + ".sav"));
        ASSERT_TRUE(dawn->Enabled && dusk->Enabled && camp->Enabled);
        ASSERT_LT(dawn->Y, dusk->Y);
        ASSERT_LT(dusk->Y, camp->Y);
        MoveTo(dawn->X + 100, dawn->Y + dawn->Height / 2);
        RunFrame();
        TGUI_Button* icon = SaveDeleteIcon();
        ASSERT_EQ(icon->Y, dawn->Y + 40);
        int x = icon->X + icon->Width / 2, y = icon->Y + icon->Height / 2;
        MoveTo(x, y);
        RunFrame();
        ASSERT_EQ(Processor->HoveredObject, icon);
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();

        // The slide, 10 pixels a frame.
        const int endY = c.Path == Slide::OntoTheNextMark ? dusk->Y + 40 + icon->Height / 2
                                                          : SaveListRegion.Y + SaveListRegion.Height + 30;
        const int endX = c.Path == Slide::OntoTheNextMark ? x : SaveListRegion.X - 30;
        while (y < endY) {
            y = std::min(y + 10, endY);
            MoveTo(x, y);
            RunFrame();
            ASSERT_EQ(icon->Y, dawn->Y + 40)
                << "the held mark stays on the save it was pressed on, at y " << y;
            ASSERT_EQ(icon->X, dawn->X + 758);
        }
        x = endX;
        MoveTo(x, y);
        RunFrame();
        if (c.Path == Slide::AcrossTwoSavesOffTheList) {
            ASSERT_EQ(Processor->HoveredObject, nullptr) << "released on the window's empty part";
        }
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        RunFrame();

        EXPECT_EQ(SaveNamed("Dawn" + n + ".sav"), nullptr) << "the save pressed on is gone";
        EXPECT_FALSE(IsFilePresent(SaveFolderPath + "Dawn" + n + ".sav"));
        EXPECT_EQ(CurrentSaveList().size(), listed - 1) << "and no other";
        for (const char* kept : {"Dusk", "Camp"}) {
            EXPECT_NE(SaveNamed(kept + n + ".sav"), nullptr) << kept;
            EXPECT_TRUE(IsFilePresent(SaveFolderPath + kept + n + ".sav")) << kept;
        }
        EXPECT_EQ(SaveSelection, -1);
        Click(Find(SaveLoadWindow, "b_No"));
        ASSERT_NE(WindowStack.back(), SaveLoadWindow);
    }
}

// One save selected, another deleted by its mark: nothing is selected any more, and the first save is
// no longer drawn selected.
TEST_F(MenuScreen, ASaveDeletedByItsMarkLeavesNoSaveDrawnSelected) {
    int round = 0;
    for (const char* opener : {"b_SaveGame", "b_LoadGame"}) {
        SCOPED_TRACE(opener);
        const std::string n = std::to_string(++round);
        ASSERT_NO_FATAL_FAILURE(SavesThenWindow(
            {NarrowToWide("Camp" + n), NarrowToWide("Dusk" + n), NarrowToWide("Dawn" + n)}, opener));
        TGUI_Object* yes = Find(SaveLoadWindow, "b_Yes");
        TGUI_Button* dawn = SlotButton(*SaveNamed("Dawn" + n + ".sav"));
        Click(dawn);
        ASSERT_EQ(CurrentSaveList()[static_cast<size_t>(SaveSelection)].FileName, "Dawn" + n + ".sav");
        ASSERT_TRUE(yes->Enabled);
        Now += 200;
        RunFrame();
        ASSERT_TRUE(ShownSelected(*dawn)) << "a selected save shows it";

        // The mark of the save below it.
        TGUI_Object* dusk = SlotButton(*SaveNamed("Dusk" + n + ".sav"));
        MoveTo(dusk->X + 100, dusk->Y + dusk->Height / 2);
        RunFrame();
        Click(SaveDeleteIcon());
        ASSERT_EQ(SaveNamed("Dusk" + n + ".sav"), nullptr);
        EXPECT_EQ(SaveSelection, -1);
        EXPECT_FALSE(yes->Enabled);
        EXPECT_FALSE(Find(SaveLoadWindow, "b_D")->Enabled);
        Now += 200; // the slot's fade back has run
        RunFrame();
        EXPECT_FALSE(ShownSelected(*dawn)) << "the first save is not shown selected";
        Click(Find(SaveLoadWindow, "b_No"));
        ASSERT_NE(WindowStack.back(), SaveLoadWindow);
    }
}

// With the new save's name box open for typing, the arrow keys scroll the list: the box stands on its
// slot wherever the slot stands, leaves the view with it (taking no typing there) and comes back with it.
TEST_F(MenuScreen, TheNameBoxMovesWithTheNewSaveSlot) {
    ASSERT_NO_FATAL_FAILURE(SavesThenWindow(std::vector<std::u16string>(6, u"Camp"), "b_SaveGame"));
    ASSERT_GT(SaveScrollStep(static_cast<int32_t>(PrivateSaves.size()), SaveListRegion.Height), 0);
    TGUI_Button* fresh = SlotButton(PrivateSaves.back());
    TGUI_Edit* box = TypeNewSaveName("Ridge");
    ASSERT_NE(box, nullptr);
    const auto onSlot = [&] {
        return std::vector<int32_t>{box->X, box->Y} == std::vector<int32_t>{fresh->X + 30, fresh->Y + 14};
    };
    ASSERT_TRUE(box->Visible);
    ASSERT_TRUE(onSlot());

    Key(SDL_SCANCODE_DOWN);
    ASSERT_GT(SaveScrollPosition, 0);
    ASSERT_FALSE(fresh->Visible) << "the new-save slot scrolled out of the list";
    EXPECT_FALSE(box->Visible) << "the box leaves the view with its slot";
    Type("x");
    RunFrame();
    EXPECT_EQ(SaveNameText(), u"Ridge");

    Key(SDL_SCANCODE_UP);
    ASSERT_TRUE(fresh->Visible);
    EXPECT_TRUE(box->Visible) << "and comes back with it";
    EXPECT_TRUE(onSlot());
    EXPECT_EQ(FocusedEdit, box);

    // Scrolled a little: the box stands where its slot stands.
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(Find(SaveLoadWindow, "sb_Bar"));
    ASSERT_NE(bar, nullptr);
    bar->SetPosition(0.05f);
    RunFrame();
    ASSERT_TRUE(fresh->Visible);
    ASSERT_NE(fresh->Y, SaveListRegion.Y + SlotMargin);
    EXPECT_TRUE(box->Visible);
    EXPECT_TRUE(onSlot());

    Type("s");
    RunFrame();
    Key(SDL_SCANCODE_RETURN);
    JoinSaveWriter();
    EXPECT_TRUE(IsFilePresent(SaveFolderPath + "Ridges.sav"));
}

// Presses on the scroll bar while the new save is named: the arrows and the thumb move the list, and the
// name box keeps the typed name and the keyboard, standing on its slot whenever the slot is in view.
TEST_F(MenuScreen, TheNameBoxKeepsTheTypedNameThroughPressesOnTheScrollBar) {
    ASSERT_NO_FATAL_FAILURE(SavesThenWindow(std::vector<std::u16string>(6, u"Camp"), "b_SaveGame"));
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(Find(SaveLoadWindow, "sb_Bar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Horizontal, 0u);
    TGUI_Button* fresh = SlotButton(PrivateSaves.back());
    TGUI_Edit* box = TypeNewSaveName("Kilo");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(SaveNameText(), u"Kilo");

    const int x = bar->X + bar->Width / 2;
    struct BarPress {
        const char* What;
        int From, To;  // pointer y at the press and at the release
        uint32_t Held; // milliseconds the button is held
        bool SlotInView;
    };
    const int thumbTop = bar->Y + bar->ArrowSize + bar->ThumbHeight / 2;
    const BarPress presses[] = {
        {"the lower arrow, briefly", bar->Y + bar->Height - bar->ArrowSize / 2,
         bar->Y + bar->Height - bar->ArrowSize / 2, 40, true},
        {"the thumb, dragged to the end", thumbTop, bar->Y + bar->Height - bar->ArrowSize - 2, 100, false},
        {"the upper arrow, held to the top", bar->Y + bar->ArrowSize / 2, bar->Y + bar->ArrowSize / 2, 3000,
         true},
    };
    std::u16string typed = u"Kilo";
    for (const BarPress& p : presses) {
        SCOPED_TRACE(p.What);
        const double before = SaveScrollPosition;
        MoveTo(x, p.From);
        RunFrame();
        Press(SDL_BUTTON_LEFT, x, p.From);
        RunFrame();
        for (uint32_t t = 0; t < p.Held; t += 20) {
            Now += 20;
            MoveTo(x, p.From + (p.To - p.From) * static_cast<int>(t + 20) / static_cast<int>(p.Held));
            RunFrame();
        }
        Release(SDL_BUTTON_LEFT, x, p.To);
        RunFrame();
        RunFrame();
        ASSERT_NE(SaveScrollPosition, before) << "the list moved";
        ASSERT_EQ(fresh->Visible, p.SlotInView);
        EXPECT_EQ(box->Visible, p.SlotInView) << "the box stands with its slot";
        if (p.SlotInView) {
            EXPECT_EQ(box->X, fresh->X + 30);
            EXPECT_EQ(box->Y, fresh->Y + 14);
        }
        EXPECT_EQ(FocusedEdit, box) << "the box keeps the keyboard";
        EXPECT_EQ(SaveNameText(), typed);
        if (p.SlotInView) {
            Type("o");
            RunFrame();
            typed += u"o";
            EXPECT_EQ(SaveNameText(), typed) << "typing goes on";
        }
    }
    // A press on the slot being named (it stands selected) keeps the name too.
    Click(fresh);
    EXPECT_EQ(SaveNameText(), typed);
    Key(SDL_SCANCODE_RETURN);
    JoinSaveWriter();
    EXPECT_TRUE(IsFilePresent(SaveFolderPath + WideToNarrow(typed) + ".sav"));
}

// The delete mark stays on the slot the pointer entered last while the list scrolls under it, and leaves
// the list, disabled, when that slot scrolls out.
TEST_F(MenuScreen, TheDeleteMarkFollowsItsSlotWhenTheListScrolls) {
    ASSERT_NO_FATAL_FAILURE(SavesThenWindow(std::vector<std::u16string>(8, u"Camp"), "b_LoadGame"));
    // The third slot from the top.
    TGUI_Button* slot = SlotButton(PrivateSaves[PrivateSaves.size() - 3]);
    ASSERT_TRUE(slot->Enabled);
    MoveTo(slot->X + 100, slot->Y + slot->Height / 2);
    RunFrame();
    TGUI_Button* icon = SaveDeleteIcon();
    ASSERT_EQ(icon->Y, slot->Y + 40);
    // The pointer goes on to the scroll bar; the arrow keys scroll the list.
    TGUI_Object* bar = Find(SaveLoadWindow, "sb_Bar");
    MoveTo(bar->X + bar->Width / 2, bar->Y + bar->Height / 2);
    RunFrame();
    const int32_t before = slot->Y;
    Key(SDL_SCANCODE_DOWN);
    ASSERT_LT(slot->Y, before);
    ASSERT_TRUE(slot->Enabled);
    EXPECT_EQ(icon->X, slot->X + 758);
    EXPECT_EQ(icon->Y, slot->Y + 40);
    EXPECT_TRUE(icon->Enabled);

    Key(SDL_SCANCODE_DOWN);
    Key(SDL_SCANCODE_DOWN);
    ASSERT_FALSE(slot->Enabled) << "the slot scrolled out of the list";
    EXPECT_LT(icon->Y, 0);
    EXPECT_FALSE(icon->Enabled);
}

// The wheel scrolls a list too long for its region wherever the pointer is over it: over a slot, over the
// scroll bar, and over the list's margin, where no slot is and the transparent object over the list
// takes it.
TEST_F(MenuScreen, TheWheelOverTheListScrollsIt) {
    ASSERT_NO_FATAL_FAILURE(SavesThenWindow(std::vector<std::u16string>(8, u"Camp"), "b_LoadGame"));
    ASSERT_EQ(SaveListMode, TSaveListMode::LoadOwn);
    const TSaveListRegion r = SaveListRegion;
    ASSERT_LT(r.Height - 32, 8 * 94) << "the list does not fit its region";
    const double step = SaveScrollStep(8, r.Height);
    ASSERT_GT(step, 0);
    ASSERT_EQ(SaveScrollPosition, 0);

    TGUI_Object* catcher = SaveWheelCatcher();
    ASSERT_NE(catcher, nullptr);
    EXPECT_EQ(std::vector<int32_t>({catcher->X, catcher->Y, catcher->Width, catcher->Height}),
              std::vector<int32_t>({r.X, r.Y, r.Width, r.Height}));
    TGUI_Object* top = SlotButton(PrivateSaves.back());
    TGUI_Object* bar = Find(SaveLoadWindow, "sb_Bar");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bar, nullptr);
    struct Place {
        const char* What;
        int X, Y;
        TGUI_Object* Taker;
    };
    // In this order: the top slot leaves the region once the list has moved.
    const Place places[] = {
        {"a slot", top->X + 200, top->Y + top->Height / 2, top},
        {"the margin over the first slot", r.X + r.Width / 2, r.Y + 8, catcher},
        {"the scroll bar", bar->X + bar->Width / 2, bar->Y + bar->Height / 2, bar},
    };
    double position = 0;
    for (const Place& p : places) {
        SCOPED_TRACE(p.What);
        const int32_t topY = top->Y;
        MoveTo(p.X, p.Y);
        RunFrame();
        EXPECT_EQ(Processor->HoveredObject, p.Taker);
        Wheel(-1, p.X, p.Y); // towards the player: down the list
        RunFrame();
        position += step;
        EXPECT_DOUBLE_EQ(SaveScrollPosition, position);
        EXPECT_LT(top->Y, topY) << "the slots move up";
    }
}

// A damaged save in the load list can be selected and deleted, but Load stays off for it and Enter loads
// nothing.
TEST_F(MenuScreen, ADamagedSaveCanBeDeletedButNotLoaded) {
    ASSERT_TRUE(AddNewSave(u"Camp", true, -1));
    JoinSaveWriter();
    dir.Write("saves/broken.sav", "not a data container, only a few bytes");
    ReadSaveFolder();
    OpenMenu();
    Click(Find(MapMenuWindow, "b_LoadGame"));
    ASSERT_EQ(WindowStack.back(), SaveLoadWindow);
    ASSERT_NE(SaveNamed("broken.sav"), nullptr);
    ASSERT_EQ(SaveNamed("broken.sav")->UnitCount, -1);
    TGUI_Object* yes = Find(SaveLoadWindow, "b_Yes");
    TGUI_Object* remove = Find(SaveLoadWindow, "b_D");
    Click(SlotButton(*SaveNamed("Camp.sav")));
    EXPECT_TRUE(yes->Enabled) << "a sound save loads";

    Click(SlotButton(*SaveNamed("broken.sav")));
    ASSERT_GE(SaveSelection, 0);
    EXPECT_EQ(CurrentSaveList()[static_cast<size_t>(SaveSelection)].FileName, "broken.sav");
    EXPECT_FALSE(yes->Enabled) << "Load stays off";
    EXPECT_TRUE(remove->Enabled);
    Key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(SaveToLoad.empty());
    EXPECT_EQ(WindowStack.back(), SaveLoadWindow);

    Click(remove);
    EXPECT_FALSE(IsFilePresent(SaveFolderPath + "broken.sav"));
    EXPECT_EQ(SaveNamed("broken.sav"), nullptr);
    EXPECT_NE(SaveNamed("Camp.sav"), nullptr);
}

TEST_F(MenuScreen, EscapeClosesTheMenuExceptWhileTheConsoleIsOpen) {
    OpenMenu();
    ShadersPath = InterfacePath + "Shaders\\";
    InitConsole();
    ConsoleState = ConsoleOpen;
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(WindowStack.back(), MapMenuWindow);
    EXPECT_TRUE(MapHeld);
    ConsoleState = ConsoleHidden;
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(WindowStack.back(), map);
    EXPECT_FALSE(MapHeld);
    ResetConsole();
}

TEST_F(MenuScreen, RestartAcceptsClicksOnlyWithAStartFile) {
    StartScenarioName = "fixture";
    OpenMenu();
    EXPECT_FALSE(Find(MapMenuWindow, "b_RestartScenario")->Enabled);
    Click(Find(MapMenuWindow, "b_Close"));
    dir.Write("saves/fixture.startscenario", "start");
    OpenMenu();
    ASSERT_TRUE(Find(MapMenuWindow, "b_RestartScenario")->Enabled);
    Click(Find(MapMenuWindow, "b_RestartScenario"));
    EXPECT_EQ(SaveToLoad, "fixture.startscenario");
    // The menu closes with the restart: left open, it stayed under the reloaded map, owned it, and the
    // map's later destruction (quitting the game) then brought the menu back instead of ending the game.
    EXPECT_FALSE(MapMenuWindow->IsOpen);
    EXPECT_EQ(WindowStack, (std::vector<TGUI_Window*>{map, loading.get()})) << "the loading screen opens";
}

} // namespace

namespace {

// The blurred picture behind the menu is the map as it stands when the menu opens: the map is drawn
// behind the window first and the scene's "BLUR" pass then blurs it while the menu is open; before, the
// pass stayed off and the menu showed whatever picture an earlier window had left in the blur target.
TEST_F(MenuScreen, TheMenuBlursTheMapAsItStandsWhenItOpens) {
    T3D_Scene& scene = *Render->Scene_Get(MapMenuWindow->Scene);
    if (scene.FindPass("BLUR") == nullptr)
        scene.AddPass("BLUR", 0, 0, 0, 0);
    scene.EnablePass("BLUR", false);
    static T3D_Scene* blurScene = nullptr;
    blurScene = &scene;
    auto blurOn = [] {
        const T3D_Scene& s = *blurScene;
        for (size_t i = 0; i < s.Passes.size(); ++i)
            if (s.Passes[i]->Name == "BLUR")
                return s.PassEnabled[i] != 0;
        return false;
    };
    OpenMenu();
    EXPECT_TRUE(blurOn());
    Click(Find(MapMenuWindow, "b_Close"));
    EXPECT_EQ(WindowStack.back(), map);
    EXPECT_FALSE(blurOn());
    blurScene = nullptr;
}

} // namespace
