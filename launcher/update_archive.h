// Update archives and the subscription service of the update run. An update archive is a "GBDF"
// container whose entries are files: the entry's name is the path under the game folder (backslashes
// between folders), its one record the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writes every entry of the archive as a file under GamePath (folders made as needed, an existing file
// replaced whole through a temporary file), then deletes the archive when asked. Entry names that climb
// out of the game folder ("..", a leading separator, a drive) are refused and not written. An entry
// whose sizes do not fit the archive, or whose data is short or damaged, ends the unpacking and leaves
// the file of its name as it was. True when every entry was written; files written before a failure
// stay.
bool UnpackDatArchive(std::string_view path, bool deleteAfterwards);
// True for an entry name that stays inside the game folder.
bool IsSafeArchiveEntryName(std::string_view name);

// The service that offers the items the player subscribed to. The launcher has none; tests implement
// it. Items are numbered from 0.
class TSubscriptionService {
public:
    virtual ~TSubscriptionService() = default;
    virtual bool Start() = 0;
    virtual void Shutdown() = 0;
    virtual int32_t ItemCount() = 0;
    virtual std::string ItemName(int32_t index) = 0;
    // UTF-8 text.
    virtual std::string ItemTitle(int32_t index) = 0;
    virtual uint32_t ItemSize(int32_t index) = 0;
    virtual uint32_t ItemTime(int32_t index) = 0;
    virtual void StartDownload(int32_t index) = 0;
    // Percent, 0 to 100.
    virtual int32_t DownloadProgress(int32_t index) = 0;
    // Copies the item's bytes (ItemSize of them) into the buffer.
    virtual void CopyData(int32_t index, void* buffer) = 0;
};
