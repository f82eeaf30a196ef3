// Stand-ins named as the game names the main menu, the scenario loading screen and the map window, put
// where the menus find those windows, under a processor of the test's own: a test reads which of them the
// menus asked to open or close from the processor's request list, without building the real screens. The
// loading screen's stand-in is there only on request, since the loader's own steps draw into the real one.
#pragma once

#include "game/mapview/map_screen.h"
#include "game/menus/main_menu.h"
#include "game/menus/scenario_loader.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"

#include <string>
#include <vector>

class WindowRequestWatch {
public:
    WindowRequestWatch() : previous(GUIProcessor) {
        GUIProcessor = &processor;
        MainMenuWindow = &MainMenu;
        MapWindow = &Map;
    }
    ~WindowRequestWatch() {
        MainMenuWindow = nullptr;
        MapWindow = nullptr;
        StandInForLoadingScreen(false);
        GUIProcessor = previous;
    }
    WindowRequestWatch(const WindowRequestWatch&) = delete;
    WindowRequestWatch& operator=(const WindowRequestWatch&) = delete;

    void StandInForLoadingScreen(bool on) { ScenarioLoadingWindow = on ? &Loading : nullptr; }
    // The names of the windows asked for since the last call, in order.
    std::vector<std::string> Requested() {
        std::vector<std::string> names;
        for (const TGUI_Request& request : processor.RequestList)
            names.push_back(request.Window != nullptr ? request.Window->Name : std::string("(none)"));
        processor.RequestList.clear();
        return names;
    }

    TGUI_GraphicWindow MainMenu{nullptr, "MainMenu_Window"};
    TGUI_GraphicWindow Loading{nullptr, "ScenarioLoading_Window"};
    TGUI_GraphicWindow Map{nullptr, "Map_Window"};

private:
    TGUI_Processor processor{"window requests"};
    TGUI_Processor* previous;
};
