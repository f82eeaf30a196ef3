// The launcher program: one dialog that checks the machine, edits the options and starts the game.
#include "engine/run_log.h"
#include "engine/system.h"
#include "launcher/launcher.h"
#include "platform/vcl/vcl.h"
#include "platform/win32/window.h"

int main(int argc, char** argv) {
    // The window layer must leave the termination signals alone: the launcher reads no quit events
    // from it, so it would never end on them. The game it starts keeps them (it ends in order on them).
    win32::LeaveTerminationSignals();
    SystemStartup();
    RunLogStartup(GetSpecialFolder(0x1C), ProgramName);
    EngineLog("KV7_Render.Initialization", "");
    EngineLog("Support.Initialization", "");
    vcl::Application::Initialize(argc, argv);
    {
        TLauncherStart start;
        start.Folder = ProgramFolder;
        for (int i = 1; i < argc; ++i)
            start.Arguments.emplace_back(argv[i]);
        start.LocalAppData = GetSpecialFolder(0x1C);
        if (start.LocalAppData.empty())
            start.LocalAppData = ProgramFolder.substr(0, ProgramFolder.size() - 1);
        TLauncher form(std::move(start));
        form.FormCreate();
        if (!form.Closed())
            vcl::Application::Run();
    }
    EngineLog("Support.Finalization", "");
    EngineLog("KV7_Render.Finalization", "");
    RunLogShutdown();
    SystemShutdown();
    return ErrorLog.empty() ? 0 : 1;
}
