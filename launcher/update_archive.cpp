#include "launcher/update_archive.h"

#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/support_folders.h"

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

bool UnpackDatArchive(std::string_view path, bool deleteAfterwards) {
    if (!IsFilePresent(path))
        return false;
    TDatFile archive;
    if (!archive.Open(path))
        return false;
    bool complete = true;
    // A copy of the directory: reading an entry may not change which entries there are.
    const std::vector<TDatEntry> entries = archive.Directory;
    for (const TDatEntry& entry : entries) {
        const std::string name(entry.Name.Str());
        if (!IsSafeArchiveEntryName(name)) {
            complete = false;
            continue;
        }
        const int32_t size = static_cast<int32_t>(entry.RecordSize);
        std::vector<uint8_t> buffer(static_cast<size_t>(size > 0 ? size : 0));
        if (size > 0 && archive.ReadRecords(name, buffer.data(), 0, 1, size) != 1) {
            complete = false;
            break;
        }
        const std::string target = GamePath + name;
        const std::string folder = ExtractFolderPart(target);
        if ((!folder.empty() && !ForceDirectories(folder)) ||
            !WriteFileAtomic(target,
                             std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()))) {
            complete = false;
            break;
        }
    }
    archive.Done();
    if (complete && deleteAfterwards)
        DeleteFileAt(path);
    return complete;
}
