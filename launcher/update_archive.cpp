#include "launcher/update_archive.h"

#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/support_folders.h"

#include <climits>
#include <vector>

bool IsSafeArchiveEntryName(std::string_view name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/')
        return false;
    if (name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return true;
}

namespace {

// The entry's sizes fit the archive: its stored bytes lie inside the file, it is one record (an empty
// file may have none), and stored plain its length fits its stored bytes. Checked before anything is
// read or allocated, so that a damaged size can neither empty a game file nor reserve gigabytes.
bool EntryFitsArchive(const TDatEntry& entry, int64_t archiveSize, bool plain) {
    if (entry.RecordCount > 1 || (entry.RecordCount == 0 && entry.RecordSize != 0))
        return false;
    const uint64_t length = uint64_t{entry.RecordSize} * entry.RecordCount;
    if (length == 0)
        return true;
    if (length > INT32_MAX || entry.DataOffset >= archiveSize)
        return false;
    const int64_t left = archiveSize - entry.DataOffset;
    return entry.StoredSize <= left && (!plain || length <= entry.StoredSize);
}

} // namespace

bool UnpackDatArchive(std::string_view path, bool deleteAfterwards) {
    if (!IsFilePresent(path))
        return false;
    TDatFile archive;
    if (!archive.Open(path))
        return false;
    bool complete = true;
    const bool plain = archive.Header.Level == 0;
    for (size_t i = 0; i < archive.Directory.size(); ++i) {
        const TDatEntry entry = archive.Directory[i];
        const std::string name(entry.Name.Str());
        if (!IsSafeArchiveEntryName(name)) {
            complete = false;
            continue;
        }
        // Damage stops the unpacking; a file that would be written from it keeps its old bytes.
        if (!EntryFitsArchive(entry, archive.FileSize(), plain)) {
            complete = false;
            break;
        }
        const uint64_t length = uint64_t{entry.RecordSize} * entry.RecordCount;
        const std::vector<uint8_t>* bytes = length > 0 ? archive.EntryBytes(i) : nullptr;
        if (length > 0 && (bytes == nullptr || bytes->size() != length)) {
            complete = false;
            break;
        }
        const std::string target = GamePath + name;
        const std::string folder = ExtractFolderPart(target);
        const std::string_view content =
            bytes != nullptr ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                             : std::string_view();
        const bool written = (folder.empty() || ForceDirectories(folder)) && WriteFileAtomic(target, content);
        archive.ReleaseEntry(i);
        if (!written) {
            complete = false;
            break;
        }
    }
    archive.Done();
    if (complete && deleteAfterwards)
        DeleteFileAt(path);
    return complete;
}
