// The closing handlers: game start with the hand-off, the editor start and Exit.
#include "launcher/launcher.h"

#include "launcher/exec_file.h"
#include "launcher/update_archive.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/sleep.h"

#include <algorithm>

namespace {

// The step of the hand-off's waits.
constexpr uint32_t HandOffPoll = 50;

// The started game is done with the hand-off once it holds "Velmora_Release" or has ended (an ended
// game is reaped here, so it does not linger as a zombie while the launcher waits).
bool GameDoneWithHandOff(const TExecFile& game) {
    if (game.ProcessInfo.hProcess == nullptr)
        return true;
    if (win32::WaitForSingleObject(game.ProcessInfo.hProcess, 0) == win32::WAIT_OBJECT_0)
        return true;
    return win32::ProcessHoldsMutex(game.ProcessInfo.dwProcessId, "Velmora_Release");
}

// Waits up to limit milliseconds, in steps, ending as soon as the game is done with the hand-off.
void WaitForHandOff(const TExecFile& game, uint32_t limit) {
    for (uint32_t waited = 0; waited < limit && !GameDoneWithHandOff(game);) {
        const uint32_t step = std::min(HandOffPoll, limit - waited);
        win32::Sleep(step);
        waited += step;
    }
}

void ReleaseAndClose(win32::HANDLE mutex) {
    if (mutex != nullptr) {
        win32::ReleaseMutex(mutex);
        win32::CloseHandle(mutex);
    }
}

} // namespace

// The game may run only while "Velmora_Release" exists: the launcher holds it for up to the start
// delay after the start, and "VelmoraMap" for up to 20 start delays more. Both waits end once the game
// has opened "Velmora_Release" or has ended.
void TLauncher::bbRunClick() {
    if (!SaveSettings())
        return;
    win32::HANDLE release = win32::CreateMutex("Velmora_Release", true);
    win32::HANDLE map = win32::CreateMutex("VelmoraMap", true);
    TExecFile game;
    game.CommandLine = LauncherFolder + GameFileName;
    if (!game.Execute()) {
        // Nothing to hand over: give both names back and let the user try again.
        ReleaseAndClose(release);
        ReleaseAndClose(map);
        ReportWarning("MessageGameStartFailed", std::to_string(game.LastError));
        ReopenOptions();
        UpdateMessageBox();
        Show();
        return;
    }
    // No messages are handled during the waits: the window goes away first.
    SetVisible(false);
    vcl::Application::ProcessMessages();
    WaitForHandOff(game, static_cast<uint32_t>(StartDelay));
    ReleaseAndClose(release);
    Hide();
    WaitForHandOff(game, static_cast<uint32_t>(StartDelay) * 20);
    ReleaseAndClose(map);
    Close();
}

void TLauncher::bbEditorClick() {
    if (!SaveSettings())
        return;
    {
        TExecFile exec;
        exec.CommandLine = LauncherFolder + "Velmora_MapEdit";
        exec.Execute();
        SetVisible(false);
    }
    Close();
}

// Exit never writes the options.
void TLauncher::bbExitClick() {
    if (bbRun->Enabled()) {
        Options.Clear();
        optionsOpen_ = false;
    }
    Close();
}

void TLauncher::FormClose() {
    if (ServiceStarted && SubscriptionService != nullptr) {
        SubscriptionService->Shutdown();
        ServiceStarted = false;
    }
}
