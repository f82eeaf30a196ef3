// The saved games the player sees: the per-user save folder, the player's own saves and the autosaves
// (each sorted by time, newest shown first), the naming of new save files, the autosave rotation, the
// newest-save search and the start of loading a save; and the window "SaveLoad_Window" that lists,
// loads, writes, overwrites and deletes them. Every write goes through the campaign's SaveGame; a load
// goes through the scenario loading screen, which hands SaveToLoad to the loader. Main thread only.
//
// The map screen, the main menu, the loading screen and the shell's console and start file are called
// directly (menu_services.h).
#pragma once

#include "engine/game_clock.h"
#include "game/shell/game_start.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Button;
class TGUI_Object;
class TGUI_GraphicWindow;
struct TSaveSlotWidgets;
class TGUI_Window;

struct TSavedGameEntry {
    std::string FileName; // in the save folder, ".sav" included (code-page text, as game paths are)
    TTimeStamp Time = 0;
    std::u16string ScenarioTitle;
    std::u16string Title;
    // The slot button and its three texts while the window exists (save_load_window.cpp).
    std::shared_ptr<TSaveSlotWidgets> Slot;
    int32_t Millisecond = 0, Second = 0, Minute = 0, Hour = 0, Day = 0, Month = 0, Year = 0;
    int32_t Gold = 0;
    int32_t Reserved = 0;
    int32_t UnitCount = 0; // -1: an unreadable save, which cannot be loaded
    int32_t ClockMinutes = 0;
    int32_t TitleSprite = -1, ScenarioSprite = -1, DateSprite = -1;
};
using TSavedGameArr = std::vector<TSavedGameEntry>;

extern TSavedGameArr PrivateSaves;
extern TSavedGameArr AutoSaves;
enum class TSaveListMode : int32_t {
    Hidden = 0,   // the window is not shown
    LoadOwn = 1,  // load one of the player's own saves
    LoadAuto = 2, // load an autosave
    Save = 3,
};
extern TSaveListMode SaveListMode;
extern int32_t SaveSelection;
// The file name of the save the player asked to load (a path in the save folder): the loading screen hands
// it to the loader when the load starts, and empties it.
extern std::string SaveToLoad;
// Whether that load began with the map window open (running or covered): a refused save goes back to it.
extern bool LoadStartedOnMap;
extern int32_t QuicksaveNumber;
// Saves made (or loaded) since the scenario was loaded; the start file is deleted only while it is 0.
extern int32_t SaveCount;
// The option "AutoSave" (set by the options).
extern uint8_t AutoSaveOption;
// The default profile name of saved games is the start-up's ProfileName (game/shell/game_start.h).
// The window and the list region of "rgn_Saves".
extern TGUI_GraphicWindow* SaveLoadWindow;
struct TSaveListRegion {
    int32_t X = 0, Y = 0, Width = 802, Height = 752;
};
extern TSaveListRegion SaveListRegion;
// The scroll bar position 0..1 (mirrors "sb_Bar" while the window exists).
extern double SaveScrollPosition;

// The title of the save-mode placeholder: the interface text "NewSave", "New Save" when the texts have
// none.
std::u16string NewSaveTitle();
constexpr size_t SaveTitleMax = 58;
constexpr int32_t SlotWidth = 802, SlotHeight = 86, SlotPitch = 94, SlotMargin = 16;

// round(ticks / 10,000) minutes plus the whole days of extraMinutes.
int32_t ClockMinutes(int32_t extraMinutes, int64_t ticks);
// True for the autosave list: the lower-cased name holds "(autosave)".
bool IsAutoSaveName(std::string_view fileName);
// The file name of a new save of that title: ".sav" dropped, forbidden characters replaced, "[n]" added
// while that exact name is taken in the save folder (SaveNameTaken).
std::string MakeSaveFileName(std::u16string_view title);
// The text a title takes in a file name (":" becomes "-"; quotes, slashes, "|", "?", "*", "<", ">" and
// control characters "_"): in the code page when it holds every letter, else in UTF-8, the system's own form.
std::string SaveFileNameText(std::u16string_view title);
// A save's file name as wide text (UTF-8 beyond ASCII read as such, else the code page).
std::u16string SaveFileNameWide(std::string_view fileName);
// An exact existence test in the save folder (no wildcards): a file that can be read or deleted.
bool SaveFileExists(std::string_view fileName);
// True when anything at all stands under that name in the save folder (a file, a folder, a pipe, a
// link), so that a save cannot be written there under it.
bool SaveNameTaken(std::string_view fileName);
// "<profile> (YYYY-MM-DD HH-MM)" at the local time now.
std::u16string MakeDefaultSaveName();
std::u16string MakeAutoSaveName(int32_t n);

// Fills an entry from the file's header (the file name relative to the save folder).
void ReadSaveHeader(std::string_view fileName, TSavedGameEntry& entry);
// Appends an existing save file to its list.
void AddExistingSave(std::string_view fileName);
// Lists every "*.sav" of the save folder into the two lists (emptied first) and sorts them.
void ReadSaveFolder();
void SortSaveLists();
// The program ends (its window closed by any means): the save writer finishes, then the scenario's start
// file goes as "Quit game" removes it, when no save was made since the scenario began.
void LeaveGameAtProgramEnd();
// Sets SaveFolderPath (UserDataPath) and creates it; false when it cannot be created.
bool PrepareSaveFolder();

// Writes a new save; false when nothing was written (empty title, the writer busy or refused).
bool AddNewSave(std::u16string_view title, bool isPrivate, int32_t index);
bool WriteAutoSave();
// After an overwrite: the current game's data and time; an empty title gives the bare file name.
void UpdateSavedGameEntry(std::u16string_view title, TSavedGameEntry& entry);
std::string FindNewestSave();
void BeginLoadSavedGame(std::string_view fileName);
// Removes an entry of a list and deletes its file. A file that cannot be deleted keeps its entry and the
// player is told; false then, and for an index outside the list.
bool RemoveSaveEntry(TSavedGameArr& list, int32_t index);
// A save that could not be written (the path handed to SaveGame): a new entry of that file leaves its
// list, an overwritten one whose old file stays shows that file again, so that every listed save is one
// written whole; then the player is told. The game installs it as the saved games' failure report.
void SaveWriteFailed(std::string_view path);
// The text of that report in the interface texts' language, naming the file by its real path; the
// scenario's start file, which the game writes by itself, is told apart from a save of the player's.
std::u16string SaveFailureMessage(std::string_view path);
// Appends the "New Save" slot of save mode: an entry with the current game's data and no file yet.
void AddPlaceholderSave();
// Drops the "New Save" placeholder entry, when the last private entry is one.
void RemovePlaceholderSaves();
// The list shown in the current mode.
TSavedGameArr& CurrentSaveList();

// Scrolling of a list of n entries in a region of height h: the wheel step (0 when the list fits) and the
// snapped position.
double SaveScrollStep(int32_t n, int32_t h);
double SnapSaveScroll(int32_t n, double position);
// The y of slot i of n at the scroll position.
int32_t SaveSlotY(int32_t i, int32_t n, const TSaveListRegion& region, double position);

// The window (save_load_window.cpp).
void CreateSaveLoadWindow();
void OpenSaveLoadWindow(TSaveListMode mode);
void ShowAllSaveSlots();
void LayoutSaveLists();
// The name edit box text (the typed title of the new-save slot).
std::u16string SaveNameText();
void SetSaveNameText(std::u16string_view text);
void SaveWindowSelect(int32_t index);
// Confirm ("b_Yes"), cancel ("b_No"), delete ("b_D") and a wheel turn over the list.
void SaveWindowConfirm();
void SaveWindowCancel();
void SaveWindowDelete();
void SaveWindowWheel(int32_t notches);
// Creates the slot button and texts of an entry (nothing without a window) and frees them.
void SetupSlotWidgets(TSavedGameEntry& entry, int32_t index);
void FreeSlotWidgets(TSavedGameEntry& entry);
void RefreshSlotTexts(TSavedGameEntry& entry);
// The date text of a slot: "hh:mm", the day, the month's name of the interface texts and the year; empty
// for an entry without a clock or a month.
std::u16string SaveDateText(const TSavedGameEntry& entry);
// The slot button of an entry; nullptr without a window.
TGUI_Button* SlotButton(const TSavedGameEntry& entry);
// The delete mark that follows the pointer over the slots; nullptr without a window.
TGUI_Button* SaveDeleteIcon();
// The transparent object over the list region that takes the wheel where no slot is; nullptr without a
// window.
TGUI_Object* SaveWheelCatcher();
void DestroySaveLoadWindow();

// Every list and global back to the start (the window freed).
void ResetSaveLists();
