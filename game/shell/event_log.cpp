// The gameplay event log ("betazip"): its file, its timestamp and its appenders.
#include "game/shell/event_log.h"

#include "engine/file_utils.h"
#include "engine/packed_file.h"
#include "engine/records.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/personage.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/system_info.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns game events into length-prefixed binary records and adds them to one in-memory file, which
// goes to disk when the log is flushed. An appender builds a Record by chained calls and writes it
// at the file's cursor; an army snapshot instead joins the bytes of several Records and writes
// them in one go. OpenGameLog must run first, and once FlushGameLog has run the appenders drop
// what they are given. A save, a finished story event and a battle are followed by army snapshots,
// so one event can leave several records. Hooks set by InstallEventLog let the campaign start a
// session record and copy the log into saved games.
constexpr int32_t NewLogCapacity = 20971520;
// Write back packed at compression level 1.
constexpr uint8_t LogCloseMode = 57;

TZipFile logFile;
bool logOpen = false;

TLogDateTime LocalNow() {
    win32::SYSTEMTIME now;
    win32::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// Builds one record: the length is filled in when it is appended.
class Record {
public:
    // The first two bytes hold the place of the length, so the payload starts at offset 3.
    explicit Record(uint8_t type) : bytes_{0, 0, type} {}
    Record& U8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Record& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    // Shifting puts the low byte first whatever the machine's byte order: 0x01020304 is stored as
    // 04 03 02 01.
    Record& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // The bit pattern is kept, not the rounded value: 1.0f is 0x3F800000 and is stored as 00 00 80
    // 3F.
    Record& F32(float v) {
        uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(v));
        std::memcpy(&bits, &v, sizeof(bits));
        return U32(bits);
    }
    Record& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return *this;
    }
    // The bytes with the length field filled in.
    const std::vector<uint8_t>& Finished() {
        // The cast keeps only 16 bits, so a caller must rule out more than 65535 bytes beforehand,
        // as Append and WriteSnapshot do.
        const auto length = static_cast<uint16_t>(bytes_.size());
        bytes_[0] = static_cast<uint8_t>(length);
        bytes_[1] = static_cast<uint8_t>(length >> 8);
        return bytes_;
    }
    // Appends the record at the log's write position; a record that its length field cannot describe
    // is not written.
    void Append() {
        // Finished changes bytes in place and never the size, so the order in which the two
        // arguments are evaluated does not matter.
        if (bytes_.size() <= UINT16_MAX)
            logFile.Write(Finished().data(), static_cast<int32_t>(bytes_.size()));
    }

private:
    std::vector<uint8_t> bytes_;
};

// The log takes appends only while it is open: before OpenGameLog and after FlushGameLog nothing is kept.
bool Open() {
    return logOpen;
}

// MapTime is divided by 10000 and rounded, so 30000 gives 3. The cast through uint32_t keeps the
// low 32 bits of a larger result.
int32_t CampaignMinutes() {
    return static_cast<int32_t>(
        static_cast<uint32_t>(RoundToInt64(static_cast<long double>(MapTime) / 10000)));
}

std::string ScenarioTitle() {
    return WideToNarrow(MapStoryHeader.Title);
}

// Probes the accessors the snapshots rely on and takes a CampaignError as "no such army". Other
// exceptions pass through. Callers test this first, so that logging an invalid army number does
// not throw out of the appender.
bool ArmyExists(int32_t army) {
    try {
        MapArmy(army);
        ArmyUnit(army, 1);
        ArmyBag(army);
        return true;
    } catch (const CampaignError&) {
        return false;
    }
}

// The layout is fixed at 22 four-byte values after the 3-byte head, 91 bytes in all.
// WriteSnapshot's length sum and WriteUnitSnapshot's result both repeat that 91, so a field added
// here must be counted there too.
Record UnitRecord(int32_t army, int32_t slot) {
    Record r(1);
    const TPersonage& unit = ArmyUnit(army, slot);
    r.I32(unit.Index);
    // Item list entries by slot number (entry k holds slot k).
    auto entry = [&unit](int k) { return k >= 1 && k <= 14 ? unit.Item[k - 1] : 0; };
    // The order is part of the record format and is not slot order: the first value written is
    // slot 5, which is Item[4].
    for (int k : {5, 6, 7, 8, 2, 1, 3, 4, 9, 10})
        r.I32(entry(k));
    // A constant zero holds the place between slots 10 and 12; slot 11 is not read.
    r.I32(0);
    for (int k : {12, 13, 14})
        r.I32(entry(k));
    // The natural equipment: the unit type's own items of the four body slots.
    for (int k = 0; k < 4; ++k)
        r.I32(unit.DefaultItem[k]);
    r.I32(unit.CurHits);
    // Narrowing to 16 bits and widening again extends the sign: low bits of 0xFFFF are stored as
    // -1.
    r.I32(static_cast<int16_t>(unit.HireCategory));
    r.I32(unit.Debt);
    return r;
}

// Units and items are gathered before anything is written, because their counts come ahead of them
// in the record and the total length must be known. Callers must have checked that the log is open
// and the army exists.
void WriteSnapshot(int32_t army, uint8_t type) {
    std::vector<int32_t> slots;
    const int32_t count = MapArmy(army).UnitCount;
    for (int32_t slot = 1; slot <= count && slot <= 15; ++slot)
        if (ArmyUnit(army, slot).Index > 0)
            slots.push_back(slot);
    std::vector<int32_t> items;
    const TIntArray& bag = ArmyBag(army);
    const int32_t bagCount = MapArmy(army).BagCount;
    // The bag counts from 1, so entry 0 is skipped. The second test stops at the end of the array
    // when BagCount is larger than what it holds.
    for (int32_t i = 1; i <= bagCount && static_cast<size_t>(i) < bag.size(); ++i)
        if (bag[static_cast<size_t>(i)] > 0)
            items.push_back(bag[static_cast<size_t>(i)]);
    // The 15 is the 3-byte head, two 4-byte counts and 4 bytes of gold. Two units and three items
    // give 15 + 182 + 12 = 209. A snapshot too long for the length field is dropped whole.
    const size_t length = 15 + 91 * slots.size() + 4 * items.size();
    if (length > UINT16_MAX)
        return;
    // One record in the length field: the head, the unit records, the items and the gold.
    Record head(type);
    head.I32(static_cast<int32_t>(slots.size()));
    std::vector<uint8_t> bytes = head.Finished();
    for (int32_t slot : slots) {
        Record unit = UnitRecord(army, slot);
        const std::vector<uint8_t>& b = unit.Finished();
        // Each unit keeps its own 3-byte head inside the snapshot.
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // Finished returns a reference into the temporary Record, so the bytes must be copied into a
    // vector here; a reference would dangle after this statement.
    std::vector<uint8_t> tail = Record(0).I32(static_cast<int32_t>(items.size())).Finished();
    for (int32_t item : items)
        for (int i = 0; i < 4; ++i)
            tail.push_back(static_cast<uint8_t>(static_cast<uint32_t>(item) >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        tail.push_back(static_cast<uint8_t>(static_cast<uint32_t>(MapArmy(army).Gold) >> (8 * i)));
    // The tail's own 3-byte head is skipped, since only its payload belongs to the snapshot.
    bytes.insert(bytes.end(), tail.begin() + 3, tail.end());
    // The head was finished with its own length of 7; the total replaces it, while the type in
    // byte 2 stays.
    bytes[0] = static_cast<uint8_t>(length);
    bytes[1] = static_cast<uint8_t>(length >> 8);
    logFile.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::vector<uint8_t> EventLogCopy() {
    return GameLogData();
}

} // namespace

TZipFile& GameLogFile() {
    return logFile;
}

// Without a user folder the path is empty instead of starting at the root, and FlushGameLog does
// not write to an empty path.
std::string GameLogPath() {
    const std::string folder = GetSpecialFolder(0x1C);
    return folder.empty() ? std::string() : folder + "\\Velmora\\" + "Velmora_beta.dat";
}

void OpenGameLog() {
    logFile.Init();
    logFile.Open(GameLogPath(), NewLogCapacity);
    // Writes go to the cursor, so one left inside the loaded content would overwrite earlier
    // records.
    logFile.Cursor = logFile.Size();
    logOpen = true;
}

bool FlushGameLog() {
    if (!logOpen)
        return true;
    // Cleared before the file is closed, on every path, so a second call returns true at once and
    // later appends are dropped.
    logOpen = false;
    const std::string path = logFile.Path;
    // The folder "Velmora\" is the player's to make: without it (or without a user folder, never the file
    // system's root) the log is not written, and that is no fault.
    if (path.empty() || !IsDirectory(ExtractFolderPart(path))) {
        logFile.Close(CloseNoWrite);
        return true;
    }
    const bool written = logFile.Close(LogCloseMode);
    if (!written)
        std::fprintf(stderr,
                     "The gameplay event log could not be written to %s; this run's records are lost.\n",
                     ResolvePath(path).c_str());
    return written;
}

// Gives an independent copy that later appends do not change, or an empty vector while the log is
// closed.
std::vector<uint8_t> GameLogData() {
    if (!logOpen)
        return {};
    return std::vector<uint8_t>(logFile.Data(), logFile.Data() + logFile.Size());
}

// Months of 32 days leave gaps but keep dates in order. 2 February 1980 at midnight is 1 * 32 + 2
// = 34 days, or 2937600 seconds. The stored 32 bits wrap during 2109.
uint32_t LogTimestampOf(const TLogDateTime& t) {
    const int64_t months = static_cast<int64_t>(t.Year - 1980) * 12 + (t.Month - 1);
    const int64_t days = months * 32 + t.Day;
    const int64_t seconds = ((days * 24 + t.Hour) * 60 + t.Minute) * 60 + t.Second;
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds));
}

uint32_t GameLogTimestamp() {
    return LogTimestampOf(LocalNow());
}

void LogMapAction(uint8_t code, int32_t a, int32_t b, int32_t c) {
    if (Open())
        Record(code).I32(a).I32(b).I32(c).Append();
}

// Has the same 15-byte layout as the integer form, so only the code tells a reader how to take the
// three values.
void LogMapAction(uint8_t code, float a, float b, float c) {
    if (Open())
        Record(code).F32(a).F32(b).F32(c).Append();
}

void LogArmyAction(int32_t army, int32_t unit, uint8_t code, int32_t value) {
    if (Open())
        Record(code).I32(army).I32(unit).I32(value).Append();
}

void LogPlayerAction(int32_t unit, uint8_t code, int32_t value) {
    LogArmyAction(PlayerArmyIndex, unit, code, value);
}

// Stores the unit's Index, not its slot. A negative slot is read by its absolute value, so -3
// looks up slot 3; an unknown army or a slot outside 1..15 still writes the record, with 0 for the
// unit.
void LogUnitAction(int32_t army, int32_t slot, int32_t value, uint8_t code) {
    if (!Open())
        return;
    int32_t type = 0;
    const int32_t s = slot < 0 ? -slot : slot;
    if (ArmyExists(army) && s >= 1 && s <= 15)
        type = ArmyUnit(army, s).Index;
    Record(code).I32(army).I32(type).I32(value).Append();
}

void LogPlayerUnitAction(int32_t slot, int32_t value, uint8_t code) {
    LogUnitAction(PlayerArmyIndex, slot, value, code);
}

// The result is 91 even when nothing was written, so it does not show whether a record was added.
int32_t WriteUnitSnapshot(int32_t army, int32_t slot, bool measureOnly) {
    if (!measureOnly && Open() && ArmyExists(army) && slot >= 1 && slot <= 15)
        UnitRecord(army, slot).Append();
    return 91;
}

void LogHeroSnapshot(int32_t army, uint8_t type) {
    if (Open() && ArmyExists(army))
        WriteSnapshot(army, type);
}

void LogHeroWealth(int32_t army) {
    if (!Open() || !ArmyExists(army))
        return;
    const TMapArmy& a = MapArmy(army);
    Record(10).I32(a.Gold).I32(a.Support).I32(a.Support - a.ClassCounts[0]).Append();
}

void LogSessionStart() {
    if (Open())
        Record(18).U32(GameLogTimestamp()).Text(ScenarioTitle()).Append();
}

// The tests run in order, so a title with both marks counts as a quicksave.
uint8_t SaveRecordKind(std::u16string_view title) {
    if (title.find(u"(quicksave)") != std::u16string_view::npos)
        return 0;
    if (title.find(u"(autosave)") != std::u16string_view::npos)
        return 1;
    const std::u16string profile = NarrowToWide(UserName);
    // An empty name would be found in every title, so it is ruled out first.
    if (!profile.empty() && title.find(profile) != std::u16string_view::npos)
        return 2;
    return 3;
}

void LogSaveGame(std::u16string_view title, uint8_t flag) {
    if (!Open())
        return;
    Record(20).U8(flag).U8(SaveRecordKind(title)).I32(CampaignMinutes()).Text(ScenarioTitle()).Append();
    LogHeroSnapshot(PlayerArmyIndex, 2);
}

void LogStoryEvent(int32_t event, bool finished) {
    if (!Open())
        return;
    Record(finished ? 24 : 23).I32(event).U32(GameLogTimestamp()).I32(CampaignMinutes()).Append();
    if (finished) {
        LogHeroWealth(PlayerArmyIndex);
        LogHeroSnapshot(PlayerArmyIndex, 2);
    }
}

// An army that does not exist is skipped by LogHeroSnapshot, so fewer than two snapshots may
// follow the result.
void LogBattleResult(int32_t army1, int32_t army2, int32_t flag) {
    if (!Open())
        return;
    Record(25).U32(GameLogTimestamp()).I32(CampaignMinutes()).I32(flag).Append();
    LogHeroSnapshot(army1, 2);
    LogHeroSnapshot(army2, 2);
}

uint8_t WindowRecordType(int32_t code) {
    if (code == GUI_STATE_OPEN || code == 1)
        return 11;
    if (code == GUI_STATE_CLOSE || code == 2)
        return 12;
    return 13;
}

// The raw code is stored beside the type, so the codes that share type 13 can still be told apart.
void LogWindowEvent(std::string_view window, int32_t code) {
    if (Open())
        Record(WindowRecordType(code))
            .U32(GameLogTimestamp())
            .I32(CampaignMinutes())
            .I32(code)
            .Text(window)
            .Append();
}

TItemRecordType ItemRecordType(TItemMoveKind kind, bool inBuilding) {
    using R = TItemRecordType;
    switch (kind) {
    case TItemMoveKind::PutOn:
        return inBuilding ? R::PutOnInBuilding : R::PutOn;
    case TItemMoveKind::IntoList:
        return inBuilding ? R::IntoListInBuilding : R::IntoList;
    case TItemMoveKind::OtherMove:
        return inBuilding ? R::OtherMoveInBuilding : R::OtherMove;
    case TItemMoveKind::PlusMark:
        return R::PlusMark;
    case TItemMoveKind::StarMark:
        return R::StarMark;
    default:
        return R::None;
    }
}

void LogItemMove(int32_t item, TItemMoveKind kind) {
    if (!Open())
        return;
    // Only the topmost window decides: with another window above the building's, or no GUI at all,
    // the move gets the plain type.
    const TGUI_Window* top = GUIProcessor == nullptr ? nullptr : GUIProcessor->TopWindow;
    const TItemRecordType type = ItemRecordType(kind, top != nullptr && top->Name == WindowNames::Building);
    if (type != TItemRecordType::None)
        Record(static_cast<uint8_t>(type)).I32(item).Append();
}

void LogOptionValues(int32_t difficulty, int32_t music, int32_t effects) {
    // This is one record of 17 bytes, with 50 and 51 as single bytes inside its payload; they have
    // no length of their own.
    if (Open())
        Record(49).I32(difficulty).U8(50).I32(music).U8(51).I32(effects).Append();
}

// This and the next two differ from other snapshots only in the type byte, which tells a reader
// the occasion.
void LogBattleSnapshot() {
    LogHeroSnapshot(PlayerArmyIndex, 32);
}

void LogTentSnapshot() {
    LogHeroSnapshot(PlayerArmyIndex, 34);
}

void LogBuildingSnapshot() {
    LogHeroSnapshot(PlayerArmyIndex, 38);
}

void InstallEventLog() {
    CampaignView.LogSessionStart = LogSessionStart;
    SavedGameView.EventLogData = EventLogCopy;
}

// Drops the buffered records without writing them; the hooks from InstallEventLog stay set.
void ResetEventLog() {
    logFile.Init();
    logOpen = false;
}
