// The input recorder: with the command-line argument "gamerecord" the keyboard and mouse state of every
// frame in which it changed is written to a recording file, in blocks flushed about once a second of
// game time and once more at exit. "gamereplay" opens an existing recording and makes GetTimeMs the
// game's clock source; nothing of a recording is read back. Main thread.
//
// The file, little-endian, packed: int32 screen width, int32 screen height (at the first flush), then
// blocks until the end: int32 K, K key frames, int32 M, M mouse events. Each block starts with the full
// state, so every block can be read by itself.
#pragma once

#include "engine/file_utils.h"
#include "gui/gui_processor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct TKeyFrame {
    int32_t Time = 0; // FrameTime
    std::array<TKeyState, KeyStateCount> Keys{};
};
struct TMouseEvent {
    int32_t Time = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Wheel = 0;
};
#pragma pack(pop)
static_assert(sizeof(TKeyFrame) == 778 && offsetof(TKeyFrame, Keys) == 4);
static_assert(sizeof(TMouseEvent) == 16 && offsetof(TMouseEvent, X) == 4 && offsetof(TMouseEvent, Y) == 8 &&
              offsetof(TMouseEvent, Wheel) == 12);

constexpr uint8_t RecordOff = 0;
constexpr uint8_t RecordOn = 1;
constexpr uint8_t RecordReplay = 2;

extern uint8_t RecordMode;
extern TFileHandle RecordFile; // INVALID_FILE_HANDLE when none
extern std::string RecordFileName;
extern int32_t LastFlushTime; // 0 before the header is written
extern int32_t FlushInterval;
// The screen size a replay asks for; 0 x 0 while unknown.
extern int32_t ReplayWidth;
extern int32_t ReplayHeight;
// The window's client size in pixels (the start-up's, from the options).
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;

// The record buffers: the first Count entries are in use; a flush empties them and keeps the capacity.
extern std::vector<TKeyFrame> KeyFrames;
extern int32_t KeyFrameCount;
extern std::vector<TMouseEvent> MouseEvents;
extern int32_t MouseEventCount;

constexpr std::string_view DefaultRecordFileName = "Velmora.replay";
constexpr int32_t RecordGrowth = 10000;

// The command line's arguments after the program's name.
void InitGameRecord(const std::vector<std::string>& arguments);
// The GUI processor's frame procedure: records and flushes while recording.
void GameFrameProc();
void RecordInputFrame();
void WriteRecordFrame(bool force);
// A replay may take the recorded screen size when it fits; a replay without a known size keeps the
// size read from the options.
void CheckReplayScreenSize();

// Closes the file; everything back to off.
void ResetGameRecord();
