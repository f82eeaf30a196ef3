// The gameplay event log: a binary record of the player's play (windows opened and closed, camera
// moves, saves, story events, battles, orders, unit and item actions, snapshots of the hero's army),
// held in one memory buffer that is loaded at start from "Velmora_beta.dat" in the folder "Velmora\"
// beside the per-user folder, appended to by the screens and written back packed at the end. Nothing
// reads the records back; every saved game carries a copy of the whole buffer. Main thread only.
//
// A record is an unsigned 16-bit length counting the whole record, an 8-bit type and the payload, all
// little-endian; texts are bytes of the active code page ending with a zero byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TZipFile;

// The local date and time as the log stamps it.
struct TLogDateTime {
    int32_t Year = 1980;
    int32_t Month = 1; // 1..12
    int32_t Day = 1;   // 1..31
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
};

// The log's buffer and path (empty before OpenGameLog).
TZipFile& GameLogFile();

// The log file's path from the local application-data folder.
std::string GameLogPath();
// Loads the log (an existing file whole, unpacked when packed; else an empty buffer of 20 MB) and puts
// the write position at its end, so that every run appends.
void OpenGameLog();
// Writes the log back packed at level 1 and frees it. Without the folder "Velmora\" (which the game does
// not make) nothing is written and nothing is said; a failed write is reported on standard error with
// the file's real path. False when the write failed.
bool FlushGameLog();
// The whole content, for the saved game's "StatData" section.
std::vector<uint8_t> GameLogData();

// Seconds since 1980 with months of 32 days and years of 12 months, computed in 64 bits; the low 32
// bits are stored. The local time now (win32::GetLocalTime) stamped.
uint32_t GameLogTimestamp();
uint32_t LogTimestampOf(const TLogDateTime& time);

// ---- Appenders ----
void LogMapAction(uint8_t code, int32_t a, int32_t b, int32_t c);
void LogMapAction(uint8_t code, float a, float b, float c);
void LogArmyAction(int32_t army, int32_t unit, uint8_t code, int32_t value);
void LogPlayerAction(int32_t unit, uint8_t code, int32_t value);
void LogUnitAction(int32_t army, int32_t slot, int32_t value, uint8_t code);
void LogPlayerUnitAction(int32_t slot, int32_t value, uint8_t code);
// Writes the 91-byte unit record unless measureOnly; gives its length.
int32_t WriteUnitSnapshot(int32_t army, int32_t slot, bool measureOnly);
void LogHeroSnapshot(int32_t army, uint8_t type);
void LogHeroWealth(int32_t army);
void LogSessionStart();
void LogSaveGame(std::u16string_view title, uint8_t flag);
void LogStoryEvent(int32_t event, bool finished);
void LogBattleResult(int32_t army1, int32_t army2, int32_t flag);
void LogWindowEvent(std::string_view window, int32_t code);
// What happened to an item that LogItemMove records.
enum class TItemMoveKind : int32_t {
    PutOn = 0,     // put on a personage
    IntoList = 1,  // dropped into an item list
    Returned = 2,  // handed back to the return list: no record type of its own, so nothing is written
    PlusMark = 3,  // the "+" record
    StarMark = 4,  // the "*" record
    OtherMove = 5, // the third move that has a form of its own inside a building
};
// The type byte of an item record; None writes no record.
enum class TItemRecordType : uint8_t {
    None = 0,
    PutOn = 35,
    IntoList = 36,
    OtherMove = 37,
    PutOnInBuilding = 39,
    IntoListInBuilding = 40,
    OtherMoveInBuilding = 41,
    StarMark = 42, // "*"
    PlusMark = 43, // "+"
};
static_assert(static_cast<uint8_t>(TItemRecordType::PutOn) == 35 &&
              static_cast<uint8_t>(TItemRecordType::OtherMoveInBuilding) == 41 &&
              static_cast<uint8_t>(TItemRecordType::StarMark) == '*' &&
              static_cast<uint8_t>(TItemRecordType::PlusMark) == '+');
// Kinds without a record type write nothing.
void LogItemMove(int32_t item, TItemMoveKind kind);
void LogOptionValues(int32_t difficulty, int32_t music, int32_t effects);
void LogBattleSnapshot();
void LogTentSnapshot();
void LogBuildingSnapshot();

// The kind byte of a save record; the type byte of a window record; the type byte of an item record.
uint8_t SaveRecordKind(std::u16string_view title);
uint8_t WindowRecordType(int32_t code);
TItemRecordType ItemRecordType(TItemMoveKind kind, bool inBuilding);

// Points the campaign's seams at the log: the session-start record and the saved game's copy.
void InstallEventLog();

// Test support: the buffer freed.
void ResetEventLog();
