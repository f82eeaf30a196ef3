// The closing handlers: game start with the hand-off, the editor start and Exit.
#include "launcher/launcher.h"

#include "launcher/exec_file.h"
#include "launcher/update_archive.h"
#include "platform/win32/named_mutex.h"

// The game may run only while "Velmora_Release" exists: the launcher holds it for the start delay
// after the start, and "VelmoraMap" for 20 start delays more.
void TLauncher::bbRunClick() {
    if (!SaveSettings())
        return;
    win32::HANDLE release = win32::CreateMutex("Velmora_Release", true);
    win32::HANDLE map = win32::CreateMutex("VelmoraMap", true);
    bool started = false;
    uint32_t error = 0;
    {
        TExecFile exec;
        exec.CommandLine = LauncherFolder + GameFileName;
        started = exec.Execute();
        error = exec.LastError;
    }
    if (!started) {
        // Nothing to hand over: give both names back and let the user try again.
        for (win32::HANDLE mutex : {release, map}) {
            if (mutex != nullptr) {
                win32::ReleaseMutex(mutex);
                win32::CloseHandle(mutex);
            }
        }
        ReportWarning("MessageGameStartFailed", std::to_string(error));
        ReopenOptions();
        UpdateMessageBox();
        Show();
        return;
    }
    // No messages are handled during the waits: the window goes away first.
    SetVisible(false);
    vcl::Application::ProcessMessages();
    LauncherHooks().Sleep(static_cast<uint32_t>(StartDelay));
    if (release != nullptr) {
        win32::ReleaseMutex(release);
        win32::CloseHandle(release);
    }
    Hide();
    LauncherHooks().Sleep(static_cast<uint32_t>(StartDelay) * 20);
    if (map != nullptr) {
        win32::ReleaseMutex(map);
        win32::CloseHandle(map);
    }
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
