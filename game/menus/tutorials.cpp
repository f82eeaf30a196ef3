/*
 * Decides which tutorial page to show and remembers which pages have been seen. LoadTutorials
 * fills TutorialsList; ShowTutorialForEvent and ShowTutorial choose a page, and ShowTutorialPage
 * displays it and asks for the viewer to open. TutorialsOpened and TutorialsClosed then update the
 * shared TutorialsViewer state. TutorialBrowseMode separates pages picked from the list, which
 * leave the seen flags alone, from pop-ups, which set them. Without a built window, local
 * variables hold the viewer's state, so the same logic still runs.
 */
#include "game/menus/tutorials.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/menus/main_menu.h"
#include "game/menus/options.h"
#include "game/menus/tutorials_window.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"

#include <algorithm>

std::vector<tTutorialsList> TutorialsList;
TTutorialsViewer TutorialsViewer;
bool TutorialBrowseMode = false;
int32_t TutorialCount = 0;

namespace {

// The viewer's state while no window is built.
bool viewerOpen = false;
int32_t selectedItem = 0;

bool TutorialScenario() {
    return MapStoryHeader.IsTutorial != 0;
}
// The tutorial UID of story event start e.
int32_t StartUid(int32_t e) {
    if (e < 0 || static_cast<size_t>(e) >= StoryEventStarts.size())
        return -1;
    return StoryEventStarts[static_cast<size_t>(e)].EventId;
}
// The viewer's window once it is built; without it the open state and the selected title kept above.
std::string TopWindowName() {
    // The windowless viewer is not on the window stack, so its name is given here; otherwise
    // ShowTutorialPage would not recognise it as already on top.
    if (TutorialsWindow == nullptr && viewerOpen)
        return std::string(WindowNames::Tutorials);
    return WindowStack.empty() ? std::string() : WindowStack.back()->Name;
}
bool ViewerActive() {
    return TutorialsWindow != nullptr ? TutorialsViewerActive() : viewerOpen;
}
void OpenViewer() {
    // A built window receives a request. Without one, the opened handler is called directly, and
    // the flag keeps a second call from running it again.
    if (TutorialsWindow != nullptr) {
        RequestTutorialsViewerOpen();
    } else if (!viewerOpen) {
        viewerOpen = true;
        TutorialsOpened();
    }
}
void CloseViewer() {
    if (TutorialsWindow != nullptr) {
        RequestTutorialsViewerClose();
    } else if (viewerOpen) {
        // Cleared before the handler runs, so the viewer already counts as closed there.
        viewerOpen = false;
        TutorialsClosed();
    }
}
int32_t SelectedItem() {
    return TutorialsWindow != nullptr ? TutorialsSelectedItem() : selectedItem;
}
void SelectItem(int32_t item) {
    if (TutorialsWindow != nullptr)
        SelectTutorialsItem(item);
    else
        selectedItem = item;
}

bool ValidIndex(int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < TutorialsList.size();
}

// Searches in list order, which is the page order of the ini, and returns -1 when no unseen page
// matches.
int32_t FirstUnshown(auto match) {
    for (size_t i = 0; i < TutorialsList.size(); ++i)
        if (TutorialsList[i].Shown == 0 && match(TutorialsList[i]))
            return static_cast<int32_t>(i);
    return -1;
}

std::string PagePath(int32_t i) {
    if (!ValidIndex(i) || TutorialsList[static_cast<size_t>(i)].Image.empty())
        return {};
    return TutorialsFolder() + TutorialsList[static_cast<size_t>(i)].Image;
}

void MarkCurrentShown() {
    // Pages read in browse mode do not count as seen, so they can still pop up later.
    if (ValidIndex(TutorialsViewer.Current) && !TutorialBrowseMode)
        TutorialsList[static_cast<size_t>(TutorialsViewer.Current)].Shown = 1;
}

// One byte per page, in list order. A flag is tied to its page only by position, so reordering
// pages in the ini would shift the flags of existing saves.
std::vector<uint8_t> SavedFlags() {
    std::vector<uint8_t> flags;
    flags.reserve(TutorialsList.size());
    for (const tTutorialsList& t : TutorialsList)
        flags.push_back(t.Shown);
    return flags;
}

void RestoreFlag(size_t index, bool shown) {
    // Flags for pages the current list does not have are ignored.
    if (index < TutorialsList.size())
        TutorialsList[index].Shown = shown ? 1 : 0;
}

} // namespace

std::string TutorialsFolder() {
    return WindowsPath + "Tutorials\\";
}

std::string ResolveTutorialImage(const std::string& name, const std::string& folder,
                                 const std::string& languageCode) {
    // A rejected name gives an empty result, which PagePath treats as a page without an image.
    if (!IsSafeFileName(name))
        return {};
    // Tried in this order: the chosen language, English, then no suffix. For "move" and "ger" that
    // is move_ger.DDS, move_eng.DDS, move.DDS. Each result is checked again because the language
    // code has become part of the name. If no file is present, the plain name is returned without
    // an extension.
    const std::string candidates[3] = {name + "_" + languageCode + ".DDS", name + "_eng.DDS", name + ".DDS"};
    for (const std::string& c : candidates)
        if (IsSafeFileName(c) && IsFilePresent(folder + c))
            return c;
    return name;
}

void LoadTutorials(TIniFile& ini, const std::string& folder) {
    ini.SelectSection("Hints");
    TutorialCount = ini.ReadInteger("TutorialsCount", -1, 0);
    // A count above the pages a save can flag (a damaged or wrapped number) is read as no count.
    constexpr int32_t MaxTutorialPages = 1 << 16;
    // A count of 0 or less, or above 65536, falls back to 13 pages. A usable count is then limited
    // by the lines in the section: 500 pages in a section of 40 lines become 40.
    int32_t pages = TutorialCount <= 0 || TutorialCount > MaxTutorialPages ? 13 : TutorialCount;
    // A page is read from lines of the section: a count beyond its lines names pages the file cannot hold.
    if (TutorialCount > 0 && TutorialCount <= MaxTutorialPages)
        pages = std::min(pages, std::max(ini.LineCount(), 1));
    // Stored back so that the count always equals the list's size; the End key and
    // SelectTutorialPage rely on it.
    TutorialCount = pages;
    TutorialsList.assign(static_cast<size_t>(pages), tTutorialsList{});
    for (int32_t n = 1; n <= pages; ++n) {
        // Keys in the ini count from 1 and the list from 0, so "Image1" belongs to entry 0.
        tTutorialsList& t = TutorialsList[static_cast<size_t>(n - 1)];
        std::string key = std::to_string(n);
        t.Image = ResolveTutorialImage(WideToNarrow(ini.ReadWideString("Image" + key)), folder, LanguageCode);
        GetLocalizedText(ini, "Line" + key, t.Title);
        t.Window = ini.ReadString("Window" + key);
        t.UID = ini.ReadInteger("UID" + key, -1, 0);
        // Loading clears the seen flags, so flags from a save must be restored after it.
        t.Shown = 0;
    }
}

void InitTutorials() {
    std::string path = ResolveModFile(GamePath + "Config\\tutorials.ini");
    TIniFile ini;
    if (!ini.Load(path))
        FatalError("FILE NOT FOUND: " + ResolvePath(path));
    LoadTutorials(ini, TutorialsFolder());
    // The old Current was an index into the replaced list, so the viewer's state starts afresh.
    TutorialsViewer = {};
}

void ShowTutorialForEvent(int32_t e, bool browse) {
    // An open menu screen is enough by itself; elsewhere both the option and a tutorial scenario
    // are required.
    bool allowed = MenuScreenOpen || (UseTutorialOption != 0 && TutorialScenario());
    if (!allowed)
        return;
    // A positive e names a story event start and leads to the first page with its UID; an event
    // without a page shows nothing. Any other e passes -1, which makes ShowTutorial choose by the
    // window on top.
    if (e > 0) {
        int32_t uid = StartUid(e);
        for (size_t i = 0; i < TutorialsList.size(); ++i)
            if (TutorialsList[i].UID == uid) {
                ShowTutorial(static_cast<int32_t>(i), browse);
                return;
            }
        return;
    }
    ShowTutorial(-1, browse);
}

void ShowTutorial(int32_t start, bool browse) {
    TutorialBrowseMode = browse;
    if (!TutorialScenario() && !MenuScreenOpen && !browse)
        return;
    if (browse) {
        // The page is already current, so showing it again is skipped.
        if (start == TutorialsViewer.Current)
            return;
        TutorialsViewer.Current = start;
        ShowTutorialPage(start, true);
        return;
    }
    if (TutorialsViewer.Shown) {
        if (MenuScreenOpen && StoryEventCount < 2) {
            ShowTutorialPage(SelectedItem(), false);
            return;
        }
        if (!ValidIndex(start))
            return;
        // With the viewer already open, the call moves on to the first unseen page of the same
        // UID. If pages 4, 5 and 6 share a UID and 4 has been seen, asking for 4 shows 5.
        int32_t uid = TutorialsList[static_cast<size_t>(start)].UID;
        int32_t i = FirstUnshown([uid](const tTutorialsList& t) { return t.UID == uid; });
        if (i >= 0)
            ShowTutorialPage(i, false);
        return;
    }
    // Cleared first, so that the early returns below leave no current page behind.
    TutorialsViewer.Current = -1;
    if (start >= 0) {
        if (!ValidIndex(start) || TutorialsList[static_cast<size_t>(start)].Shown != 0)
            return;
        // Current must be set before ShowTutorialPage, which refuses a pop-up while Current is
        // negative and the viewer is not active.
        TutorialsViewer.Current = start;
        TutorialsViewer.Shown = true;
        ShowTutorialPage(start, false);
        return;
    }
    // Without a start page, the first unseen page assigned to the window on top is taken.
    std::string top = TopWindowName();
    int32_t i = FirstUnshown([&top](const tTutorialsList& t) { return t.Window == top; });
    if (i < 0)
        return;
    TutorialsViewer.Current = i;
    TutorialsViewer.Shown = true;
    ShowTutorialPage(i, false);
}

void ShowTutorialPage(int32_t index, bool browse) {
    if (TutorialsViewer.Current < 0 && !browse && !ViewerActive())
        return;
    if (!ValidIndex(index))
        return;
    TutorialsViewer.Current = index;
    TutorialBrowseMode = browse;
    // Every page a pop-up shows counts as shown, the middle pages of a tutorial too.
    if (!browse)
        TutorialsList[static_cast<size_t>(index)].Shown = 1;
    ShowTutorialsPageImage(PagePath(index), browse);
    // An open request is made only if the viewer is not on top yet; otherwise just the image
    // changes.
    if (TopWindowName() != WindowNames::Tutorials)
        OpenViewer();
}

void NextTutorialPage() {
    int32_t c = TutorialsViewer.Current;
    // A pop-up continues while the following page has the same UID and window. If pages 2 and 3
    // match and 4 does not, page 2 leads to 3, and the next call closes the viewer. In browse mode
    // it closes at once.
    if (!TutorialBrowseMode && ValidIndex(c) && ValidIndex(c + 1)) {
        const tTutorialsList& now = TutorialsList[static_cast<size_t>(c)];
        const tTutorialsList& next = TutorialsList[static_cast<size_t>(c + 1)];
        if (next.UID == now.UID && next.Window == now.Window) {
            ShowTutorialPage(c + 1, false);
            return;
        }
    }
    CloseTutorialsWindow();
}

void SelectTutorialPage(int32_t n) {
    // Indexes outside the list are ignored, so Up on the first page and Down on the last do
    // nothing.
    if (n < 0 || n >= TutorialCount || !ValidIndex(n))
        return;
    SelectItem(n);
    ShowTutorialPage(n, true);
}

void TutorialListClick() {
    ShowTutorial(SelectedItem(), true);
}

void CloseTutorialsWindow() {
    CloseViewer();
}

void OpenTutorialsWindow(int32_t) {
    ShowTutorialPage(0, true);
}

void TutorialsOpened() {
    TutorialsViewer.Shown = true;
    MarkCurrentShown();
    if (TutorialBrowseMode)
        SelectItem(0);
}

void TutorialsClosed() {
    TutorialsViewer.Shown = false;
    // Must run before Current is cleared, or the page just closed could not be marked.
    MarkCurrentShown();
    TutorialsViewer.Current = -1;
    ReleaseTutorialsPage();
}

void TutorialsKeyReleased(TTutorialKey key) {
    // With no current page c is -1, so Down leads to page 0 and Up to -2, which is ignored. The
    // four movement keys go through SelectTutorialPage and so switch to browse mode.
    int32_t c = TutorialsViewer.Current;
    switch (key) {
    case TTutorialKey::Up:
        SelectTutorialPage(c - 1);
        break;
    case TTutorialKey::Down:
        SelectTutorialPage(c + 1);
        break;
    case TTutorialKey::Home:
        SelectTutorialPage(0);
        break;
    case TTutorialKey::End:
        SelectTutorialPage(TutorialCount - 1);
        break;
    case TTutorialKey::Space:
    case TTutorialKey::Escape:
        NextTutorialPage();
        break;
    }
}

void ResetTutorialsSeen() {
    for (tTutorialsList& t : TutorialsList)
        t.Shown = 0;
}

void MarkTutorialCompleted() {
    OptionsIni.SelectSection("Main");
    OptionsIni.WriteBool("TutorialCompleted", true);
    OptionsIni.WriteBool("UseTutorial", false);
    // Saved at once, so both settings reach the options file together.
    OptionsIni.Save();
}

// Gives the saved-game code its access to the seen flags; until this has run, these two functions
// are not connected to SavedGameView.
void InstallTutorialLinks() {
    SavedGameView.TutorialFlags = SavedFlags;
    SavedGameView.SetTutorialFlag = RestoreFlag;
}

void ResetTutorials() {
    TutorialsList.clear();
    TutorialsViewer = {};
    TutorialBrowseMode = false;
    TutorialCount = 0;
    viewerOpen = false;
    selectedItem = 0;
}
