// The tutorials: the pages of Config\tutorials.ini, the viewer that browses them or pops a page up once
// when a screen opens or a story event starts in the tutorial scenario, the shown flags kept in saved
// games, and the tutorial's completion in the game options.
//
// The viewer's window (tutorials_window.h) is called directly once it is built; until then the rules keep
// the viewer's open state and selected title themselves (opening calls TutorialsOpened, closing
// TutorialsClosed), so that they run without a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIniFile;

struct tTutorialsList {
    int32_t UID = -1;
    std::string Window;
    std::string Image; // a plain file name inside the tutorials folder; empty when the file gave none safe
    uint8_t Shown = 0;
    std::u16string Title;
};

struct TTutorialsViewer {
    bool Shown = false;
    int32_t Current = -1;
};

extern std::vector<tTutorialsList> TutorialsList;
extern TTutorialsViewer TutorialsViewer;
extern bool TutorialBrowseMode;
extern int32_t TutorialCount;

// Whether pages pop up is the rules' own: the main menu's window is open (MenuScreenOpen), or the
// "UseTutorial" option is on and the loaded scenario is the tutorial scenario; an event's page is the one
// of its tutorial UID (the story event start's EventId). A page pops up for the window on top of the
// window stack.

// The folder of the page images: the windows folder's "Tutorials\".
std::string TutorialsFolder();
// The page image of a name read from the file: name + "_" + language code + ".DDS", name + "_eng.DDS",
// name + ".DDS", the first that exists in folder; the name itself when none does. A name that is not a
// plain file name gives "".
std::string ResolveTutorialImage(const std::string& name, const std::string& folder,
                                 const std::string& languageCode);
// Fills TutorialsList from section "Hints" of the document ("TutorialsCount" 0 or less reads 13 pages).
void LoadTutorials(TIniFile& ini, const std::string& folder);
// Loads Config\tutorials.ini (mod first; a missing file halts) into the list.
void InitTutorials();

void ShowTutorialForEvent(int32_t e, bool browse);
void ShowTutorial(int32_t start, bool browse);
void ShowTutorialPage(int32_t index, bool browse);
void NextTutorialPage();
void SelectTutorialPage(int32_t n);
void TutorialListClick();
void CloseTutorialsWindow();
void OpenTutorialsWindow(int32_t ignored = 0);
// The viewer's open and close steps (its handler's opened and closed codes).
void TutorialsOpened();
void TutorialsClosed();

enum class TTutorialKey : uint8_t { Up, Down, Home, End, Space, Escape };
// A key released while the viewer is active (not while the console is open).
void TutorialsKeyReleased(TTutorialKey key);

void ResetTutorialsSeen();
// "TutorialCompleted" on and "UseTutorial" off in section Main of the options, then the options saved.
void MarkTutorialCompleted();

// Points the saved game's tutorial flags at the list.
void InstallTutorialLinks();

// Test support: the list and the viewer back to their start values.
void ResetTutorials();
