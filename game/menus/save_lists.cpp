// The save lists: reading the save folder, the header of each save, naming and writing new saves, the
// autosave rotation and the newest-save search.
#include "game/menus/save_lists.h"

#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/records.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/menus/hero_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_services.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/screen_utils.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/code_page.h"
#include "platform/win32/system_info.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

// Keeps two in-memory lists of saves in step with the ".sav" files of the save folder.
// PrepareSaveFolder has to run first, as paths are built from the folder it sets; ReadSaveFolder
// then fills the lists from the file headers and sorts them oldest first. AddNewSave lists a save
// as soon as its write is accepted, and SaveWriteFailed puts the lists right if that write fails
// later. An entry's index also places its slot, so inserting, erasing and sorting are followed by
// SetupSlotWidgets for the entries that moved. An entry with an empty FileName is the new-save
// slot, kept last.
TSavedGameArr PrivateSaves;
TSavedGameArr AutoSaves;
TSaveListMode SaveListMode = TSaveListMode::Hidden;
// An index into CurrentSaveList(), -1 when nothing is selected. It means another save once the
// list or the mode changes.
int32_t SaveSelection = -1;
std::string SaveToLoad;
bool LoadStartedOnMap = false;
// The highest number ReadSaveFolder found in the profile's "(quicksave)" titles, 0 when there is
// none.
int32_t QuicksaveNumber = 0;
int32_t SaveCount = 0;
uint8_t AutoSaveOption = 0;
TSaveListRegion SaveListRegion;
double SaveScrollPosition = 0;

namespace {

// The local date and time to the second (new saves' default names and times).
TTimeStampParts LocalNow() {
    win32::SYSTEMTIME now;
    win32::GetLocalTime(&now);
    TTimeStampParts p;
    p.Year = now.wYear;
    p.Month = now.wMonth;
    p.Day = now.wDay;
    p.Hour = now.wHour;
    p.Minute = now.wMinute;
    p.Second = now.wSecond;
    return p;
}

std::u16string Wide(std::string_view s) {
    return NarrowToWide(s);
}

// Sets the stamp and its decoded parts together so that they can't disagree. Sorting, the autosave
// rotation and the newest-save search compare Time alone.
void SetTime(TSavedGameEntry& e, TTimeStamp time) {
    e.Time = time;
    const TTimeStampParts p = DecodeTimeStamp(time);
    e.Year = p.Year;
    e.Month = p.Month;
    e.Day = p.Day;
    e.Hour = p.Hour;
    e.Minute = p.Minute;
    e.Second = p.Second;
    e.Millisecond = p.Millisecond;
}

TTimeStamp NowStamp() {
    const TTimeStampParts p = LocalNow();
    return EncodeTimeStamp(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.Millisecond);
}

// The current game's data for a new or overwritten save.
void FillFromGame(TSavedGameEntry& e) {
    SetTime(e, NowStamp());
    e.ScenarioTitle = MapStoryHeader.Title;
    e.Reserved = 0;
    // Without armies there is no player army to read, so the entry shows zeros; -1 is kept for
    // unreadable files.
    if (!MapArmies.empty()) {
        e.Gold = MapArmy(PlayerArmyIndex).Gold;
        e.UnitCount = MapArmy(PlayerArmyIndex).UnitCount;
    } else {
        e.Gold = 0;
        e.UnitCount = 0;
    }
    e.ClockMinutes = ClockMinutes(0, MapTime);
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

std::u16string CutTitle(std::u16string_view title) {
    return std::u16string(title.substr(0, std::min(title.size(), SaveTitleMax)));
}

bool SubmitSave(std::u16string_view caption, const std::string& fileName) {
    // True means only that the save was accepted. A write that fails afterwards is reported
    // through SaveWriteFailed, so callers may list the save at once.
    if (SaveGame(caption, SaveFolderPath + fileName, HeroName, MapSpeedFactor, nullptr, nullptr))
        return true;
    ReportToPlayer(MenuText("Texts", "SaveRefused"));
    return false;
}

} // namespace

// Only whole days of extraMinutes count; the time of day comes from the ticks alone. With
// 15,000,000 ticks, m is 1500, one day and 60 minutes; 3000 extra minutes add two days and their
// remaining 120 are dropped, giving 3 * 1440 + 60 = 4380.
int32_t ClockMinutes(int32_t extraMinutes, int64_t ticks) {
    const int64_t m = static_cast<int64_t>(RoundHalfEven(static_cast<long double>(ticks) / 10000.0L));
    const int64_t days = m / 1440 + extraMinutes / 1440;
    const int64_t r = days * 1440 + m % 1440;
    // The sum is made in 64 bits and clamped, so a huge tick count stops at the limit instead of
    // wrapping round.
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

bool IsAutoSaveName(std::string_view fileName) {
    // Looks for the mark that MakeAutoSaveName writes, so the two texts must change together. The
    // file name alone decides the list, whatever the header holds.
    return LowerCaseText(fileName).find("(autosave)") != std::string::npos;
}

bool SaveFileExists(std::string_view fileName) {
    if (fileName.empty())
        return false;
    std::error_code ec;
    // The error_code form turns a failed query into false instead of an exception.
    return std::filesystem::is_regular_file(ResolvePath(SaveFolderPath + std::string(fileName)), ec);
}

bool SaveNameTaken(std::string_view fileName) {
    if (fileName.empty())
        return false;
    // symlink_status does not follow links, so a link whose target is gone still counts as taken.
    std::error_code ec;
    const auto status =
        std::filesystem::symlink_status(ResolvePath(SaveFolderPath + std::string(fileName)), ec);
    // A query that fails with type none counts as free. Otherwise the numbering loops, which go on
    // until a name is free, might never end.
    return status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::none;
}

// Characters are replaced one for one, so the length stays the same: Day 1: "X"? becomes Day 1-
// _X__.
std::string SaveFileNameText(std::u16string_view title) {
    std::u16string base(title);
    for (char16_t& c : base) {
        if (c == u':')
            c = u'-';
        else if (c == u'"' || c == u'\'' || c == u'/' || c == u'\\' || c == u'|' || c == u'?' || c == u'*' ||
                 c == u'<' || c == u'>' || c < 32)
            c = u'_';
    }
    // The code page when it holds every letter; otherwise UTF-8, the system's own form, so that no letter
    // of the title is lost.
    std::string narrow = WideToNarrow(base);
    // The round trip is the test: a letter the code page lacks comes back different, and the whole
    // name then goes to UTF-8 rather than a part of it.
    return NarrowToWide(narrow) == base ? narrow : win32::WideToUtf8(base);
}

std::u16string SaveFileNameWide(std::string_view fileName) {
    // Valid UTF-8 beyond ASCII is a name the code page could not hold (as the system paths read it).
    const bool ascii = std::all_of(fileName.begin(), fileName.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::u16string utf8 = win32::Utf8ToWide(fileName);
    // Only a name that comes back byte for byte is taken as UTF-8; other non-ASCII names are read
    // in the code page. This undoes the choice SaveFileNameText makes.
    if (!ascii && win32::WideToUtf8(utf8) == fileName)
        return utf8;
    return NarrowToWide(fileName);
}

namespace {

// The title without a trailing ".sav" (in any case), which the file name puts back; a ".sav" inside the
// title stays.
std::u16string WithoutSaveExtension(std::u16string_view title) {
    constexpr std::u16string_view Extension = u".sav";
    if (title.size() >= Extension.size()) {
        const std::u16string_view tail = title.substr(title.size() - Extension.size());
        // Only the title's letters A to Z are lowered before the comparison, so Extension itself
        // must stay in lower case. "Camp.SAV" gives "Camp".
        const bool same = std::equal(tail.begin(), tail.end(), Extension.begin(), [](char16_t a, char16_t b) {
            return (a >= u'A' && a <= u'Z' ? a + (u'a' - u'A') : a) == b;
        });
        if (same)
            title.remove_suffix(Extension.size());
    }
    return std::u16string(title);
}

} // namespace

std::string MakeSaveFileName(std::u16string_view title) {
    const std::u16string base = WithoutSaveExtension(title);
    const std::string narrow = SaveFileNameText(base);
    std::string name = narrow + ".sav";
    // The number is put after the base name each time, not after the last attempt: with "Camp.sav"
    // and "Camp[1].sav" taken, the result is "Camp[2].sav".
    for (int32_t n = 1; SaveNameTaken(name); ++n)
        name = narrow + "[" + IntToText(n) + "]" + ".sav";
    return name;
}

std::u16string MakeDefaultSaveName() {
    const TTimeStampParts p = LocalNow();
    // Hour and minute are joined by "-", which SaveFileNameText would make of ":" anyway, so the
    // time reads the same in the title and in the file name.
    return Wide(ProfileName + " (" + IntToTextZero(p.Year, 4) + "-" + IntToTextZero(p.Month, 2) + "-" +
                IntToTextZero(p.Day, 2) + " " + IntToTextZero(p.Hour, 2) + "-" + IntToTextZero(p.Minute, 2) +
                ")");
}

std::u16string MakeAutoSaveName(int32_t n) {
    // For the profile "Hero" and n = 7 this gives "Hero 007 (autosave)". IsAutoSaveName depends on
    // the mark and WriteAutoSave on the profile standing first.
    return Wide(ProfileName + " " + IntToTextZero(n, 3) + " " + "(autosave)");
}

void ReadSaveHeader(std::string_view fileName, TSavedGameEntry& entry) {
    const std::string path = SaveFolderPath + std::string(fileName);
    entry.FileName = std::string(fileName);
    // An unreadable save stays listed, marked by UnitCount -1, so that the player can see and
    // delete it. Time is not touched: a fresh entry keeps 0, sorts as the oldest and is never
    // picked by FindNewestSave.
    if (!SavedGameScenarioExists(path)) {
        entry.Title = SaveFileNameWide(fileName);
        entry.ScenarioTitle = MenuText("Texts", "FileCorrupt");
        entry.Gold = entry.Reserved = entry.UnitCount = -1;
        entry.ClockMinutes = 0;
        return;
    }
    int32_t size = 0;
    TTimeStamp stamp = 0;
    // The time shown and sorted by is the file's own stamp, not a value from the header.
    if (GetFileStamp(path, size, stamp))
        SetTime(entry, stamp);
    TDatFile file;
    file.Init();
    TGameHead head;
    if (file.Open(path)) {
        file.ReadRecords("GameHead", &head, 0, 1, static_cast<int32_t>(sizeof(TGameHead)));
        // The wide scenario title comes first; the narrow one is read only when the wide one is
        // empty.
        entry.ScenarioTitle = file.ReadWide("GameScenarioWide");
        if (entry.ScenarioTitle.empty())
            entry.ScenarioTitle = Wide(file.ReadLine("GameScenario"));
    }
    file.Done();
    // CaptionLength comes from the file, so it is limited to the array's size; a larger number
    // would make the assignment below read past Caption.
    const size_t length = std::min<size_t>(head.CaptionLength, std::size(head.Caption));
    entry.Title.assign(head.Caption, head.Caption + length);
    if (entry.Title.empty())
        entry.Title = SaveFileNameWide(ExtractBareName(fileName));
    entry.Gold = head.Gold;
    entry.Reserved = head.Zero28;
    entry.UnitCount = head.UnitCount;
    entry.ClockMinutes = ClockMinutes(head.MapStartMinutes, head.MapTime);
}

void AddExistingSave(std::string_view fileName) {
    if (LowerCaseText(fileName).find(".sav") == std::string::npos || !SaveFileExists(fileName))
        return;
    TSavedGameArr& list = IsAutoSaveName(fileName) ? AutoSaves : PrivateSaves;
    // The entry is appended first and filled in place, so its index is already the last one when
    // its slot is set up.
    list.emplace_back();
    ReadSaveHeader(fileName, list.back());
    // A scenario title of fewer than two characters counts as missing and takes the current map's,
    // which also lets the save pass the scenario filter of FindNewestSave.
    if (list.back().ScenarioTitle.size() < 2)
        list.back().ScenarioTitle = MapStoryHeader.Title;
    SetupSlotWidgets(list.back(), static_cast<int32_t>(list.size()) - 1);
}

void LeaveGameAtProgramEnd() {
    // Waiting comes first, so that the start file is not removed while a write is still under way.
    JoinSaveWriter();
    DeleteStartScenarioFile(SaveCount);
}

bool PrepareSaveFolder() {
    // File names are appended with no separator between, so UserDataPath must end with one. The
    // path is set even when the folder can't be created and false is returned.
    SaveFolderPath = UserDataPath;
    return ForceDirectories(SaveFolderPath);
}

void ReadSaveFolder() {
    // Widgets are freed while the entries that hold them still exist; clearing the lists comes
    // after.
    for (TSavedGameEntry& e : PrivateSaves)
        FreeSlotWidgets(e);
    for (TSavedGameEntry& e : AutoSaves)
        FreeSlotWidgets(e);
    PrivateSaves.clear();
    AutoSaves.clear();
    TStringArray names;
    ListFiles(SaveFolderPath + "*.sav", names, false);
    for (const std::string& name : names)
        AddExistingSave(ExtractNamePart(name));
    // AddExistingSave gave out indices in the order of the folder listing; sorting sets the slots
    // up again with their final ones.
    SortSaveLists();
    QuicksaveNumber = 0;
    const std::u16string profile = Wide(ProfileName);
    for (const TSavedGameEntry& e : PrivateSaves) {
        if (!Contains(e.Title, profile) || !Contains(e.Title, u"(quicksave)"))
            continue;
        // The number is the second word of the title: "Hero 012 (quicksave)" gives "012" and so
        // 12. A title without a space, or with two spaces in a row there, is passed over.
        const size_t first = e.Title.find(u' ');
        if (first == std::u16string::npos)
            continue;
        const size_t end = e.Title.find(u' ', first + 1);
        // When no second space follows, the npos length takes the rest of the title.
        const std::u16string word =
            e.Title.substr(first + 1, end == std::u16string::npos ? end : end - first - 1);
        if (word.empty())
            continue;
        QuicksaveNumber = std::max(QuicksaveNumber, static_cast<int32_t>(TextToInt(WideToNarrow(word))));
    }
}

namespace {

void SortList(TSavedGameArr& list) {
    // The unsaved new-save slot stays last, so that it is shown first.
    std::stable_sort(list.begin(), list.end(), [](const TSavedGameEntry& a, const TSavedGameEntry& b) {
        // When just one of the two has no file, the one with a file goes first. Two without a file
        // fall through to the time, which keeps the ordering consistent for the sort.
        if (a.FileName.empty() != b.FileName.empty())
            return b.FileName.empty();
        // Times ascend because SaveSlotY draws the last index at the top. Equal times keep their
        // order, as the sort is stable.
        return a.Time < b.Time;
    });
}

} // namespace

void SortSaveLists() {
    SortList(PrivateSaves);
    SortList(AutoSaves);
    for (TSavedGameArr* list : {&PrivateSaves, &AutoSaves})
        for (size_t i = 0; i < list->size(); ++i)
            SetupSlotWidgets((*list)[i], static_cast<int32_t>(i));
}

bool AddNewSave(std::u16string_view title, bool isPrivate, int32_t index) {
    if (title.empty())
        return false;
    const std::u16string cut = CutTitle(title);
    TSavedGameArr& list = isPrivate ? PrivateSaves : AutoSaves;
    // An index counts only for autosaves. A private save, or an autosave with -1 or an index
    // outside the list, gets a new file.
    const bool overwrite = !isPrivate && index >= 0 && index < static_cast<int32_t>(list.size());
    // An overwritten autosave keeps its file name: the writer's rename replaces the old file only once
    // the new one is complete.
    const std::string fileName =
        overwrite ? list[static_cast<size_t>(index)].FileName : MakeSaveFileName(cut);
    // The save stores its file name, extension included, as its title; the slot shows the given title
    // until the folder is listed again.
    if (!SubmitSave(SaveFileNameWide(fileName), fileName))
        return false;
    // Counted on acceptance, before the file is complete. From here on LeaveGameAtProgramEnd keeps
    // the scenario's start file.
    ++SaveCount;
    // The lists change only after the save was accepted, so a refusal leaves them as they were.
    TSavedGameEntry entry;
    entry.FileName = fileName;
    entry.Title = cut;
    FillFromGame(entry);
    if (overwrite) {
        // The old entry's widgets must go before the assignment replaces the entry that holds
        // them.
        FreeSlotWidgets(list[static_cast<size_t>(index)]);
        list[static_cast<size_t>(index)] = std::move(entry);
        SetupSlotWidgets(list[static_cast<size_t>(index)], index);
    } else {
        // A new save goes in front of the unsaved new-save slot, which stays last.
        auto at = list.end();
        if (!list.empty() && list.back().FileName.empty())
            --at;
        at = list.insert(at, std::move(entry));
        // Entries from the insertion point on have moved. With three saves and the new-save slot,
        // the new entry takes index 3, the slot moves to 4, and both are set up again.
        for (size_t i = static_cast<size_t>(at - list.begin()); i < list.size(); ++i)
            SetupSlotWidgets(list[i], static_cast<int32_t>(i));
    }
    return true;
}

void UpdateSavedGameEntry(std::u16string_view title, TSavedGameEntry& entry) {
    // The entry keeps its file name and its place in the list; only its data and texts change.
    FillFromGame(entry);
    entry.Title = title.empty() ? SaveFileNameWide(ExtractBareName(entry.FileName)) : std::u16string(title);
    RefreshSlotTexts(entry);
}

bool WriteAutoSave() {
    if (AutoSaveOption == 0)
        return false;
    int32_t count = 0;
    int32_t oldest = -1;
    // Autosaves are files named after the profile: its name as it stands in a file name.
    const std::string profile = SaveFileNameText(Wide(ProfileName));
    for (size_t i = 0; i < AutoSaves.size(); ++i) {
        const TSavedGameEntry& e = AutoSaves[i];
        // Autosaves of other profiles are neither counted nor overwritten. With an empty profile
        // name every autosave counts.
        if (profile.empty() ? false : e.FileName.compare(0, profile.size(), profile) != 0)
            continue;
        ++count;
        // The oldest is found by Time, not by position, because an overwritten autosave keeps its
        // index but has a new time.
        if (oldest < 0 || e.Time < AutoSaves[static_cast<size_t>(oldest)].Time)
            oldest = static_cast<int32_t>(i);
    }
    bool written;
    // With 11 autosaves a twelfth file is still created; from 12 on the oldest is overwritten, so
    // writing here adds no thirteenth.
    if (count > 11) {
        written =
            AddNewSave(SaveFileNameWide(AutoSaves[static_cast<size_t>(oldest)].FileName), false, oldest);
    } else {
        int32_t n = 1;
        // Takes the lowest free number, so gaps are filled: with 001 and 003 present the next is
        // 002. Testing the finished file name here keeps MakeSaveFileName from adding "[1]" to a
        // title within SaveTitleMax.
        while (SaveNameTaken(SaveFileNameText(MakeAutoSaveName(n)) + ".sav"))
            ++n;
        written = AddNewSave(MakeAutoSaveName(n), false, -1);
    }
    LayoutSaveLists();
    return written;
}

std::string FindNewestSave() {
    const std::u16string& scenario = MapStoryHeader.Title;
    auto newest = [&](const TSavedGameArr& list) -> const TSavedGameEntry* {
        const TSavedGameEntry* best = nullptr;
        TTimeStamp bestTime = 0;
        // Runs from the end with a strict comparison, so of equal times the later entry wins, and
        // an entry with time 0 is never chosen.
        for (size_t i = list.size(); i-- > 0;) {
            const TSavedGameEntry& e = list[i];
            // Skips the new-save slot, which has no file to load. With no scenario title set,
            // saves of every scenario are considered.
            if (e.FileName.empty() || (!scenario.empty() && e.ScenarioTitle != scenario))
                continue;
            if (e.Time > bestTime) {
                bestTime = e.Time;
                best = &e;
            }
        }
        return best;
    };
    const TSavedGameEntry* own = newest(PrivateSaves);
    const TSavedGameEntry* autosave = newest(AutoSaves);
    // At equal times the autosave wins. With no match in either list the result is an empty
    // string.
    if (own != nullptr && (autosave == nullptr || own->Time > autosave->Time))
        return own->FileName;
    return autosave != nullptr ? autosave->FileName : std::string();
}

void BeginLoadSavedGame(std::string_view fileName) {
    SaveToLoad = std::string(fileName);
    // Noted before the close requests below, since they may change what the map window reports.
    LoadStartedOnMap = MapWindowRunning() || MapWindowCovered();
    if (MapWindowRunning()) {
        // Holds a running map and drops its waiting click, so that the click is not carried out
        // once a load has been asked for.
        MapHeld = true;
        MapClickPending = TMapClick::None;
    }
    if (MainMenuWindow != nullptr && MainMenuWindow->IsOpen)
        RequestMenuWindow(WindowNames::MainMenu, GUI_STATE_CLOSE);
    // Only a covered map is asked to close here; a running one was held above.
    if (MapWindowCovered())
        RequestMenuWindow(WindowNames::Map, GUI_STATE_CLOSE);
    RequestMenuWindow(WindowNames::ScenarioLoading, GUI_STATE_OPEN);
}

bool RemoveSaveEntry(TSavedGameArr& list, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
        return false;
    TSavedGameEntry& e = list[static_cast<size_t>(index)];
    // The file goes before the entry, so a failed deletion leaves both. An entry without a file,
    // such as the new-save slot, skips the deletion and is just removed.
    if (SaveFileExists(e.FileName) && !DeleteFileAt(SaveFolderPath + e.FileName)) {
        // The file stays (a folder the player may not write to): so does its entry.
        ReportToPlayer(MenuText("Texts", "SaveNotDeleted") + u" " +
                       win32::Utf8ToWide(ResolvePath(SaveFolderPath + e.FileName)));
        return false;
    }
    FreeSlotWidgets(e);
    list.erase(list.begin() + index);
    // Later entries moved down by one and need their slots set up again. SaveSelection is not
    // adjusted here; that is left to the caller.
    for (size_t i = static_cast<size_t>(index); i < list.size(); ++i)
        SetupSlotWidgets(list[i], static_cast<int32_t>(i));
    return true;
}

void SaveWriteFailed(std::string_view path) {
    for (TSavedGameArr* list : {&PrivateSaves, &AutoSaves})
        for (size_t i = list->size(); i-- > 0;) {
            TSavedGameEntry& e = (*list)[i];
            // The paths are compared as text, so the path must be spelled as SubmitSave built it:
            // the folder followed by the file name.
            if (e.FileName.empty() || SaveFolderPath + e.FileName != path)
                continue;
            // A file still there is the old one, whose replacement was not completed. Its header
            // is read again, since the entry already shows the data of the failed save.
            if (SaveFileExists(e.FileName)) {
                ReadSaveHeader(e.FileName, e);
                RefreshSlotTexts(e);
                continue;
            }
            // Cleared before the removal, while i still means this entry; kept, the index would
            // select whichever save moves into its place.
            if (list == &CurrentSaveList() && SaveSelection == static_cast<int32_t>(i))
                SaveSelection = -1;
            RemoveSaveEntry(*list, static_cast<int32_t>(i));
        }
    LayoutSaveLists();
    if (CampaignView.InterfaceRunning != nullptr && CampaignView.InterfaceRunning() &&
        CampaignView.ShowMessageBox != nullptr)
        CampaignView.ShowMessageBox(win32::WideToUtf8(SaveFailureMessage(path)),
                                    win32::WideToUtf8(MenuText("Texts", "TitleSave")));
}

std::u16string SaveFailureMessage(std::string_view path) {
    // The file as the system names it (UTF-8 whatever the code page holds), after the interface text.
    const std::u16string file = win32::Utf8ToWide(ResolvePath(path));
    if (ExtractExtUpper(ExtractNamePart(path)) == "STARTSCENARIO")
        return MenuText("Texts", "StartFileNotWritten") + u" " + file + u"\n" +
               MenuText("Texts", "StartFileNotWrittenNote");
    return MenuText("Texts", "SaveNotWritten") + u" " + file;
}

std::u16string NewSaveTitle() {
    const std::u16string text = InterfaceText("Texts", "NewSave");
    return text.empty() ? std::u16string(u"New Save") : text;
}

void AddPlaceholderSave() {
    // Removing first means there is never more than one new-save slot, however often this is
    // called.
    RemovePlaceholderSaves();
    // FileName stays empty, which is what marks the entry as the new-save slot elsewhere.
    TSavedGameEntry entry;
    entry.Title = NewSaveTitle();
    FillFromGame(entry);
    PrivateSaves.push_back(std::move(entry));
    SetupSlotWidgets(PrivateSaves.back(), static_cast<int32_t>(PrivateSaves.size()) - 1);
}

void RemovePlaceholderSaves() {
    // Checks the whole list, not just its end, and goes backwards so that erasing skips nothing.
    for (size_t i = PrivateSaves.size(); i-- > 0;)
        if (PrivateSaves[i].FileName.empty()) {
            FreeSlotWidgets(PrivateSaves[i]);
            PrivateSaves.erase(PrivateSaves.begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (size_t i = 0; i < PrivateSaves.size(); ++i)
        SetupSlotWidgets(PrivateSaves[i], static_cast<int32_t>(i));
    LayoutSaveLists();
}

TSavedGameArr& CurrentSaveList() {
    // Every mode but LoadAuto, Hidden included, gives the player's own saves.
    return SaveListMode == TSaveListMode::LoadAuto ? AutoSaves : PrivateSaves;
}

double SaveScrollStep(int32_t n, int32_t h) {
    if (static_cast<int64_t>(n) * SlotPitch <= h)
        return 0;
    // With n = 20 and h = 752, 760 / 94 gives 8 rows, so 12 are hidden and a step is 1/12. With n
    // = 8 and h = 751 the list just fails to fit yet hidden is 0, and one step covers the whole
    // way.
    const int32_t hidden = n - (h + 8) / SlotPitch;
    return hidden > 0 ? 1.0 / hidden : 1.0;
}

double SnapSaveScroll(int32_t n, double position) {
    position = std::clamp(position, 0.0, 1.0);
    if (n < 10)
        return position;
    // Rounds to a whole row: n = 20 at 0.3 gives 3.6, so 4, and 4/12 = 0.333. The 8 agrees with
    // the rows SaveScrollStep finds at the default height of 752, and n >= 10 keeps the divisor at
    // 2 or more.
    return static_cast<double>(RoundHalfEven((n - 8) * static_cast<long double>(position))) / (n - 8);
}

int32_t SaveSlotY(int32_t i, int32_t n, const TSaveListRegion& region, double position) {
    // The last index comes out on top. With Y = 0, height 752 and n = 10, slot 9 is at 16 and slot
    // 0 at 862; at position 1 both move up by 940 + 32 - 752 - 8 = 212, which puts slot 0 at 650
    // and its lower edge at 736, SlotMargin above the region's end.
    int32_t y = region.Y + SlotMargin + (n - i - 1) * SlotPitch;
    if (region.Height - 2 * SlotMargin < n * SlotPitch)
        y -= static_cast<int32_t>(
            RoundHalfEven(static_cast<long double>(n * SlotPitch + 32 - region.Height - 8) * position));
    return y;
}

void ResetSaveLists() {
    // The window goes first, while the entries holding its slot widgets still exist.
    // SaveFolderPath is not reset here.
    DestroySaveLoadWindow();
    PrivateSaves.clear();
    AutoSaves.clear();
    SaveListMode = TSaveListMode::Hidden;
    SaveSelection = -1;
    SaveToLoad.clear();
    LoadStartedOnMap = false;
    QuicksaveNumber = 0;
    SaveCount = 0;
    AutoSaveOption = 0;
    ProfileName.clear();
    SaveListRegion = {};
    SaveScrollPosition = 0;
}
