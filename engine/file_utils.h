// File and path utilities: the only file access layer of the engine readers.
//
// Game paths are code-page texts that use the backslash as separator and match names without regard to
// case; '/' counts as a separator too, and a path that starts with '/' is absolute. ResolvePath turns
// such a path into the real Linux path (UTF-8), matching each component without regard to case.
#pragma once

#include "engine/game_clock.h"
#include "engine/text.h"

#include <cstdint>
#include <string>
#include <string_view>

// Paths.
std::string ExtractFolderPart(std::string_view path);
std::string ExtractNamePart(std::string_view path);
std::string ExtractBareName(std::string_view path);
std::string ExtractExtUpper(std::string_view path);
std::string ChangeExtension(std::string_view path, std::string_view extension);

// The real path of a game path. Components that exist under another case are found; the first missing
// component and everything after it are kept as given (so the result can be created).
std::string ResolvePath(std::string_view path);
// Forgets the cached folder listings (every write through this module does it too).
void InvalidatePathCache();
// The module back to its start: no cached listing and no hook before the rename.
void ResetFileUtils();

// Tests and listings. Wildcards follow the Windows rules: '*', '?', "*.*" matches every name, and a
// trailing ".*" also matches names without an extension. Listings come back sorted by upper-cased name.
bool IsFilePresent(std::string_view pattern);
bool IsDirectory(std::string_view path);
int32_t ListFiles(std::string_view pattern, TStringArray& list, bool append);
// Folders only, same rules ("." and ".." skipped).
int32_t ListFolders(std::string_view pattern, TStringArray& list, bool append);
bool GetFileStamp(std::string_view path, int32_t& size, TTimeStamp& stamp);
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// Direct file input and output. A handle of 0 or INVALID_FILE_HANDLE means failure; an offset of -1
// means the current position.
using TFileHandle = intptr_t;
constexpr TFileHandle INVALID_FILE_HANDLE = -1;

// Opens for reading and writing, creating an empty file when it does not exist; a file with no write
// bit is refused.
TFileHandle OpenFileShared(std::string_view path);
// Opens an existing file for reading only; never creates it.
TFileHandle OpenFileRead(std::string_view path);
int32_t ReadFileAt(TFileHandle handle, void* buffer, int32_t count, int64_t offset);
int32_t WriteFileAt(TFileHandle handle, const void* buffer, int32_t count, int64_t offset);
// Prefixed form: a 32-bit length and the bytes; gives bytes read + 4 (a length beyond the bytes left is
// damage: empty text, 4). Line form: up to and including a line feed, keeping bytes above 13; gives the
// bytes consumed.
int32_t ReadTextAt(TFileHandle handle, std::string& text, bool prefixed, int64_t offset);
int64_t FileSizeOf(TFileHandle handle);
void CloseFileHandle(TFileHandle handle);

// Whole-file helpers for the readers and writers above this layer.
// Reads the whole file; false when it cannot be opened. Opens read-only.
bool ReadWholeFile(std::string_view path, std::string& bytes);
// Writes a temporary file in the same folder ("<name>.vt-tmp-" and six characters, locked while it is
// written) and renames it over the target; false on any failure (the target is then untouched). The new
// file keeps the old one's permission bits; a target with no write bit is refused, whoever runs the
// program.
bool WriteFileAtomic(std::string_view path, std::string_view bytes);
// Removes the temporary files that an interrupted WriteFileAtomic left in the folder: plain files of that
// name with one link, owned by this user, that no writer (of this program or another) holds locked.
// Returns how many were removed.
int32_t RemoveStaleTemporaries(std::string_view folder);
// Called by WriteFileAtomic with the temporary's path when it is written and synced, just before the
// rename (tests hold a write open there). Null: nothing.
extern void (*AtomicWriteBeforeRename)(std::string_view temporary);
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(std::string_view path);
bool DeleteFileAt(std::string_view path);
// Copies a file (through WriteFileAtomic); false when the source cannot be read or the copy fails.
bool CopyFileTo(std::string_view source, std::string_view target);

// A file name built from data or player input: not empty, no separators, no "..", not absolute.
bool IsSafeFileName(std::string_view name);
