// The subscription update run: download the newer subscribed items and unpack them into the game folder.
#include "launcher/launcher.h"

#include "engine/file_utils.h"
#include "launcher/update_archive.h"
#include "platform/win32/code_page.h"
#include "platform/win32/sleep.h"
#include "platform/win32/system_info.h"

#include <vector>

namespace {

// The download folder: TMP, else the system's temporary folder.
std::string DownloadFolder() {
    std::string folder = win32::GetEnvironmentVariable("TMP");
    if (folder.empty())
        folder = "/tmp";
    // Callers append a file name directly, so the result must end in a separator. The fallback
    // above guarantees that back() has a character to read.
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

} // namespace

// Runs on the calling thread and pumps messages to keep the window painted. Returns true when at
// least one item was downloaded and written to the download folder.
bool TLauncher::UpdateSubscriptions() {
    vcl::Application::SetBusyCursor(true);
    // The pumped messages could deliver clicks on these buttons in the middle of the run. Their
    // states are saved so that a button disabled before the run stays disabled after it.
    const bool editorEnabled = bbEditor->Enabled();
    const bool runEnabled = bbRun->Enabled();
    const bool exitEnabled = bbExit->Enabled();
    bbEditor->SetEnabled(false);
    bbRun->SetEnabled(false);
    bbExit->SetEnabled(false);
    // An empty savedText also records that the message box was hidden or blank; the end of the run
    // hides it again in that case.
    const std::u16string savedText = GroupBoxMessage->Visible() ? Memo->Text() : std::u16string();

    Memo->SetText(Text("MessageUpdateStart"));
    GroupBoxMessage->SetVisible(true);
    ArrangeLayout();
    vcl::Application::ProcessMessages();
    const std::u16string updateText = Text("MessageUpdate");

    bool updated = false;
    // The service is started once and stays up for later runs until FormClose shuts it down. A
    // failed start leaves the flag false, so the next run tries again.
    if (!ServiceStarted && SubscriptionService != nullptr && SubscriptionService->Start())
        ServiceStarted = true;
    if (ServiceStarted) {
        Subscriptions.Clear();
        Subscriptions.Load(LauncherFolder + "Subscribes.Ini");
        bool changed = false;
        TSubscriptionService& service = *SubscriptionService;
        for (int32_t item = 0; item < service.ItemCount(); ++item) {
            const std::string name = service.ItemName(item);
            if (name.empty())
                continue;
            Memo->AddLine(updateText + u" " + win32::Utf8ToWide(service.ItemTitle(item)));
            ArrangeLayout();
            vcl::Application::ProcessMessages();
            // The name becomes a file of the download folder: it must be a plain file name.
            if (!IsSafeFileName(name))
                continue;
            // A new item gets its section by appending "[name]" to the text form and parsing it
            // again. The line break added first keeps the header from joining an unfinished last
            // line.
            if (!Subscriptions.SelectSection(name)) {
                std::string text = Subscriptions.SaveToText();
                if (!text.empty() && text.back() != '\n')
                    text += "\r\n";
                Subscriptions.LoadFromText(text + "[" + name + "]\r\n");
                Subscriptions.SelectSection(name);
                changed = true;
            }
            const auto stored = static_cast<uint32_t>(Subscriptions.ReadInteger("UpdateTime", -1, 0));
            const uint32_t time = service.ItemTime(item);
            // Only a strictly newer item is fetched: stored 1000 skips time 1000 but not 1001. An
            // item whose time is 0 is never downloaded.
            if (stored >= time)
                continue;
            std::vector<uint8_t> buffer(service.ItemSize(item));
            service.StartDownload(item);
            uint32_t waited = 0;
            // The limit counts only the sleeps of 100 ms; time spent handling messages comes on
            // top.
            while (service.DownloadProgress(item) < 100 && waited < DownloadTimeLimit) {
                win32::Sleep(100);
                waited += 100;
                vcl::Application::ProcessMessages();
            }
            // Progress is asked once more, so an item finishing in the last step still counts.
            // After a timeout UpdateTime stays unchanged and the next run tries the item again.
            if (service.DownloadProgress(item) < 100)
                continue;
            service.CopyData(item, buffer.data());
            const std::string file = DownloadFolder() + name;
            if (!WriteFileAtomic(
                    file, std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size())))
                continue;
            // Recorded only after the file is written, so a failed write is also tried again on
            // the next run.
            Subscriptions.WriteInteger("UpdateTime", time);
            changed = true;
            vcl::Application::ProcessMessages();
            // Passing false keeps the archive in the download folder after unpacking.
            UnpackDatArchive(file, false);
            updated = true;
        }
        if (changed)
            Subscriptions.Save(LauncherFolder + "Subscribes.Ini");
    }

    Memo->AddLine(Text("MessageUpdateEnd"));
    ArrangeLayout();
    vcl::Application::ProcessMessages();
    // Leaves the closing line readable for half a second before the earlier text replaces it.
    win32::Sleep(500);
    GroupBoxMessage->SetVisible(!savedText.empty());
    Memo->SetText(savedText);
    ArrangeLayout();
    bbEditor->SetEnabled(editorEnabled);
    bbRun->SetEnabled(runEnabled);
    bbExit->SetEnabled(exitEnabled);
    vcl::Application::SetBusyCursor(false);
    return updated;
}

void TLauncher::bbUpdateClick() {
    UpdateSubscriptions();
}
