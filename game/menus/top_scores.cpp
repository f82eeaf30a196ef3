/*
 * Keeps a fixed table of score rows, moves it to and from topscore.dat, and turns rows into label
 * texts, icon positions and scroll steps. LoadTopScoresForShow joins the storage half: it reads an
 * existing file, or else generates rows and writes them. A row is stored as one fixed-size record
 * plus a variable list of icon numbers, so reading and writing must go through rows and entries in
 * the same order. The formatting functions work from their arguments and leave the table alone.
 */
#include "game/menus/top_scores.h"

#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/text.h"

#include <algorithm>
#include <cmath>

std::array<TTopScoreRow, TopScoreRowCount> TopScores;

// The rows and the file store positions in this list, not names, so reordering it would give saved
// rows different icons.
const std::array<const char*, TopScoreIconCount> TopScoreIconNames = {
    "Bonus_DuelOfHonor",    "Bonus_BlessedWeapon", "Bonus_FlameOfFaith",     "Bonus_Poisoned",
    "Charact_DistantArmor", "Bonus_HolySoul",      "Bonus_TournamentWinner", "Bonus_TerribleCurse",
    "Skill_Book",           "Bonus_Undead",        "Charact_MeleeArmor",     "Bonus_Counterblow",
    "Charact_Health",       "Unit_Companion",      "Unit_Mercenary"};

namespace {

constexpr const char* MainEntry = "TopScoresMain";
constexpr const char* IconEntry = "TopScoresVariable";
// The record size used for both reading and writing, 324 bytes. Changing the struct's layout would
// make existing files unreadable as rows.
constexpr int32_t MainSize = static_cast<int32_t>(sizeof(TopScoresMain));

// Digits and the minus sign are ASCII, so widening character by character is enough.
std::u16string Num(int64_t v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

std::u16string Ansi(const std::string& s) {
    return NarrowToWide(s);
}

} // namespace

void ClearTopScores() {
    for (TTopScoreRow& row : TopScores) {
        row.Main = TopScoresMain{};
        row.Icons.clear();
    }
}

std::string TopScoresPath() {
    std::string folder = SaveFolderPath;
    // A separator is added only where one is needed: "C:\Save" becomes "C:\Save\topscore.dat", and
    // an empty folder gives the bare file name.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + "topscore.dat";
}

bool ReadTopScores(const std::string& path) {
    TDatFile file;
    file.Init();
    if (!file.Open(path))
        return false;
    for (TTopScoreRow& row : TopScores) {
        // Reading goes into a copy, so a failed read cannot leave a half-filled row in the table.
        TopScoresMain record = row.Main;
        if (file.ReadRecords(MainEntry, &record, 0, 1, MainSize) != 1)
            break; // the rows beyond the stored records keep their values
        row.Main = record;
        // The count is one byte, so a list has at most 255 numbers. New places are filled with 0,
        // which TopScoreIconPlaces skips if the file supplies no number for them.
        size_t n = record.IconCount;
        if (row.Icons.size() != n)
            row.Icons.resize(n, 0);
        if (n > 0)
            file.ReadRecords(IconEntry, row.Icons.data(), 0, static_cast<int32_t>(n), 4);
    }
    file.Close(CloseNoWrite);
    return true;
}

bool ReadTopScores() {
    return ReadTopScores(TopScoresPath());
}

bool WriteTopScores(const std::string& path) {
    TDatFile file;
    file.Init();
    for (const TTopScoreRow& row : TopScores) {
        // A copy, because the count byte is replaced by the length actually written and the table
        // itself stays unchanged.
        TopScoresMain record = row.Main;
        // The count byte describes the list that is written with it.
        size_t n = std::min<size_t>(row.Icons.size(), 255);
        record.IconCount = static_cast<uint8_t>(n);
        file.WriteRecords(MainEntry, &record, 1, MainSize);
        if (n > 0)
            file.WriteRecords(IconEntry, row.Icons.data(), static_cast<int32_t>(n), 4);
    }
    // The path is first given here, so the result of closing decides whether the whole write
    // succeeded.
    return file.Close(TopScoreCloseMode, path);
}

bool WriteTopScores() {
    return WriteTopScores(TopScoresPath());
}

void FillPlaceholderTopScores() {
    for (int32_t i = 0; i < TopScoreRowCount; ++i) {
        TopScoresMain& m = TopScores[static_cast<size_t>(i)].Main;
        m = TopScoresMain{};
        m.Key = 111 * i;
        m.UserName = "Velmir Karo";
        m.Scenario = "The Grey Vale 01";
        int32_t h = RandomInt(5) + 1;
        int32_t mi = RandomInt(50) + 10;
        int32_t s = RandomInt(50) + 10;
        m.PlayTime = std::to_string(h) + ":" + std::to_string(mi) + ":" + std::to_string(s);
        m.Score = 50 * RandomInt(60);
        m.Experience = RandomInt(3000) + 1000;
        m.Hidden1 = 1234;
        m.Battles = static_cast<uint16_t>(RandomInt(30) + 10);
        m.Hidden2 = 10;
        m.QuestsDone = static_cast<uint16_t>(RandomInt(50) + 10);
        m.QuestsTotal = 60;
        m.Wounds1 = static_cast<uint16_t>(RandomInt(20) + 10);
        m.Wounds2 = static_cast<uint16_t>(RandomInt(10) + 5);
        m.Difficulty = static_cast<uint8_t>(RandomInt(3) + 1);
        m.IconCount = static_cast<uint8_t>(i);
        std::vector<int32_t>& icons = TopScores[static_cast<size_t>(i)].Icons;
        icons.resize(static_cast<size_t>(i));
        // Row i gets the numbers 1 to i, so row 0 has no icons and row 20 holds 1 to 20, of which
        // only 1 to 15 are given a place when drawn.
        for (int32_t k = 0; k < i; ++k)
            icons[static_cast<size_t>(k)] = k + 1;
    }
}

void LoadTopScoresForShow() {
    std::string path = TopScoresPath();
    // A file that is present is not overwritten here, even when reading it fails; the table then
    // keeps its current rows.
    if (IsFilePresent(path)) {
        ReadTopScores(path);
        return;
    }
    FillPlaceholderTopScores();
    WriteTopScores(path);
}

TTopScoreRowTexts TopScoreRowTextsOf(int32_t index, const TopScoresMain& row,
                                     std::u16string (*levelText)(int32_t level)) {
    TTopScoreRowTexts t;
    t.Num = Num(index);
    t.UserName = Ansi(row.UserName.Str());
    t.Scenario = Ansi(row.Scenario.Str());
    t.Time = Ansi(row.PlayTime.Str());
    t.Scores = Num(row.Score);
    t.Experience = Num(row.Experience);
    t.Battles = Num(row.Battles);
    // The test avoids a division by zero. Otherwise the share is rounded to the nearest percent:
    // 30 of 60 gives "50%" and 1 of 3 gives "33%".
    if (row.QuestsTotal == 0)
        t.Quests = u"-";
    else
        t.Quests = Num(std::llround(static_cast<double>(row.QuestsDone) / row.QuestsTotal * 100.0)) + u"%";
    t.Wounds = Num(row.Wounds1) + u" / " + Num(row.Wounds2);
    // A null levelText is accepted and gives "-", just like a difficulty outside the range.
    if (row.Difficulty >= 1 && row.Difficulty <= 4 && levelText)
        t.DifLevel = levelText(row.Difficulty);
    else
        t.DifLevel = u"-";
    return t;
}

std::vector<TTopScoreIconPlace> TopScoreIconPlaces(const std::vector<int32_t>& icons, int32_t iconX) {
    std::vector<TTopScoreIconPlace> places;
    for (int32_t v : icons)
        if (v >= 1 && v <= TopScoreIconCount)
            places.push_back({v, iconX + 10 + 40 * static_cast<int32_t>(places.size())});
    return places;
}

// Rows are 50 apart, starting 80 below the border: a border at 10 puts row 2 at 190.
int32_t TopScoreRowY(int32_t borderY, int32_t row) {
    return borderY + 50 * row + 80;
}

float TopScoresWheel(float position, int32_t notches) {
    // From 0.5, three notches give 0.485; from 0.01 they would give -0.005, which is clamped to 0.
    float p = position - 0.005f * static_cast<float>(notches);
    return std::clamp(p, 0.0f, 1.0f);
}

void ResetTopScores() {
    ClearTopScores();
}
