/*
 * Samples the keyboard and mouse once per frame into growing buffers and writes them out as blocks
 * once the flush interval has passed. InitGameRecord comes first: it sets the mode and opens the
 * file, and GameFrameProc and WriteRecordFrame return at once unless the mode is RecordOn. A
 * failed write switches the mode off, which silences both from then on. ResetGameRecord closes the
 * file without flushing, so samples still buffered are lost unless a forced WriteRecordFrame comes
 * before it.
 */
#include "game/shell/input_record.h"

#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/shell/frame_tick.h"
#include "game/shell/music.h"
#include "game/shell/shell_services.h"

#include <cstring>

uint8_t RecordMode = RecordOff;
TFileHandle RecordFile = INVALID_FILE_HANDLE;
std::string RecordFileName;
int32_t LastFlushTime = 0;
int32_t FlushInterval = 1000;
int32_t ReplayWidth = 0;
int32_t ReplayHeight = 0;
int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;
std::vector<TKeyFrame> KeyFrames;
int32_t KeyFrameCount = 0;
std::vector<TMouseEvent> MouseEvents;
int32_t MouseEventCount = 0;

namespace {

// The header is written once; LastFlushTime alone cannot tell, as the clock may read 0 then.
bool headerWritten = false;

// Both the invalid handle and 0 count as no file, so a handle of either value is not passed on for
// closing or writing.
bool FileOpen() {
    return RecordFile != INVALID_FILE_HANDLE && RecordFile != 0;
}

void CloseRecordFile() {
    if (FileOpen())
        CloseFileHandle(RecordFile);
    RecordFile = INVALID_FILE_HANDLE;
}

// A failed write ends the recording: the file would have a hole. Reported once.
bool Write(const void* data, size_t bytes) {
    // An empty part of a block, such as no mouse events, counts as written and does not end the
    // recording.
    if (bytes == 0)
        return true;
    if (FileOpen() &&
        WriteFileAt(RecordFile, data, static_cast<int32_t>(bytes), -1) == static_cast<int32_t>(bytes))
        return true;
    ShellReport("The input recording \"" + RecordFileName + "\" cannot be written; recording is off.");
    CloseRecordFile();
    RecordMode = RecordOff;
    return false;
}

// The count, not the vector's size, says where the next record goes. After a flush the count is 0
// and old entries are overwritten, so the vector grows by RecordGrowth just when a block outgrows
// all earlier ones.
template <typename T> void Append(std::vector<T>& buffer, int32_t& count, const T& record) {
    if (static_cast<size_t>(count) >= buffer.size())
        buffer.resize(buffer.size() + RecordGrowth);
    buffer[static_cast<size_t>(count)] = record;
    ++count;
}

} // namespace

void InitGameRecord(const std::vector<std::string>& arguments) {
    ResetGameRecord();
    if (arguments.empty())
        return;
    const std::string mode = LowerCaseText(arguments[0]);
    if (mode != "gamerecord" && mode != "gamereplay")
        return;
    RecordFileName = arguments.size() >= 2 ? arguments[1] : std::string(DefaultRecordFileName);
    // The file lies in the program folder: a name that would leave it is not taken.
    if (!IsSafeFileName(RecordFileName)) {
        ShellReport("The input recording name \"" + RecordFileName + "\" is not a plain file name.");
        RecordFileName.clear();
        return;
    }
    const std::string path = ProgramFolder + RecordFileName;
    if (mode == "gamerecord") {
        // An older recording's tail would read as blocks of this one: a writable old file is replaced.
        RecordFile = OpenFileShared(path);
        if (FileOpen() && FileSizeOf(RecordFile) > 0) {
            // Closing also sets the handle to invalid, so if the deletion fails the check below
            // reports the error instead of adding to the old file.
            CloseRecordFile();
            if (DeleteFileAt(path))
                RecordFile = OpenFileShared(path);
        }
        if (!FileOpen()) {
            ShellReport("The input recording \"" + RecordFileName +
                        "\" cannot be created; recording is off.");
            CloseRecordFile();
            return;
        }
        RecordMode = RecordOn;
        return;
    }
    // A missing recording leaves the mode off and the game clock as it was.
    if (!IsFilePresent(path))
        return;
    RecordFile = OpenFileShared(path);
    RecordMode = RecordReplay;
    GameClockProc = GetTimeMsClock;
}

void GameFrameProc() {
    if (RecordMode != RecordOn)
        return;
    // Sampling comes before writing, so a block flushed in this frame includes this frame's state.
    RecordInputFrame();
    WriteRecordFrame(false);
}

void RecordInputFrame() {
    // A flush sets the counts to 0, and an empty buffer counts as changed; that is how the next
    // block gets its full starting state even when no input moved.
    const bool keysChanged =
        KeyFrameCount == 0 || std::memcmp(KeyFrames[static_cast<size_t>(KeyFrameCount - 1)].Keys.data(),
                                          KeyStates.data(), sizeof(TKeyState) * KeyStateCount) != 0;
    if (keysChanged) {
        TKeyFrame frame;
        frame.Time = FrameTime;
        frame.Keys = KeyStates;
        Append(KeyFrames, KeyFrameCount, frame);
    }
    const TMouseEvent* last =
        MouseEventCount == 0 ? nullptr : &MouseEvents[static_cast<size_t>(MouseEventCount - 1)];
    if (last == nullptr || last->Wheel != MouseState.Wheel || last->X != MouseState.X ||
        last->Y != MouseState.Y)
        Append(MouseEvents, MouseEventCount,
               TMouseEvent{FrameTime, MouseState.X, MouseState.Y, MouseState.Wheel});
}

void WriteRecordFrame(bool force) {
    if (RecordMode != RecordOn)
        return;
    const int32_t now = GetTimeMs(false);
    // The first call writes just the header, even when forced; samples already buffered wait for
    // the next flush.
    if (!headerWritten) {
        headerWritten = true;
        LastFlushTime = now;
        const int32_t header[2] = {ScreenWidth, ScreenHeight};
        Write(header, sizeof header);
        return;
    }
    // The comparison is strict: with the interval at 1000, a difference of 1000 ms still waits and
    // 1001 flushes.
    if (!force && ClockDiffMs(now, LastFlushTime) <= FlushInterval)
        return;
    LastFlushTime = now;
    // The counts are copied before they are zeroed; the vectors keep their contents, so the writes
    // below still find the records.
    const int32_t keys = KeyFrameCount;
    const int32_t mice = MouseEventCount;
    KeyFrameCount = 0;
    MouseEventCount = 0;
    // The chain stops at the first failed part, so nothing follows a hole and the error is
    // reported once.
    if (Write(&keys, sizeof keys) && Write(KeyFrames.data(), sizeof(TKeyFrame) * static_cast<size_t>(keys)) &&
        Write(&mice, sizeof mice))
        Write(MouseEvents.data(), sizeof(TMouseEvent) * static_cast<size_t>(mice));
}

void CheckReplayScreenSize() {
    // Nothing reads a recording's header yet: without a recorded size the options' size stays.
    if (ReplayWidth <= 0 || ReplayHeight <= 0)
        return;
    // Both dimensions must fit: a 1024 x 768 recording on a 1280 x 720 screen fails on the height
    // and turns the replay off.
    if (ScreenWidth >= ReplayWidth && ScreenHeight >= ReplayHeight) {
        ScreenWidth = ReplayWidth;
        ScreenHeight = ReplayHeight;
    } else {
        RecordMode = RecordOff;
    }
}

void ResetGameRecord() {
    CloseRecordFile();
    RecordMode = RecordOff;
    RecordFileName.clear();
    LastFlushTime = 0;
    headerWritten = false;
    FlushInterval = 1000;
    ReplayWidth = 0;
    ReplayHeight = 0;
    KeyFrames.clear();
    KeyFrameCount = 0;
    MouseEvents.clear();
    MouseEventCount = 0;
    // The clock is given back only if it is the one a replay installs; any other clock source
    // stays in place.
    if (GameClockProc == GetTimeMsClock)
        GameClockProc = GetGameTime;
}
