// Internal to platform/win32: where the lock files of named mutexes and the sockets of running windows
// live. Names come from callers (mutex names, window titles) and are encoded so that they can never
// leave the folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win32::detail {

// $XDG_RUNTIME_DIR when it is an absolute folder, else $TMPDIR or /tmp; no trailing separator.
std::string RuntimeFolder();

// Letters, digits, '-' and '_' stay; every other byte becomes %XX. The result holds no separator and
// no dot, and different names give different results.
std::string EncodeFileName(std::string_view name);

// Folder + "/velmora-" + kind + "-" + encoded name + suffix. In the shared temporary folder the user id
// is part of the name. When the whole path would pass maxPath bytes, the encoded name is replaced by a
// hash of the name.
std::string RuntimeFilePath(std::string_view kind, std::string_view name, std::string_view suffix,
                            size_t maxPath);

} // namespace win32::detail
