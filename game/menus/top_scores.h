// The top-score table: 101 rows with their achievement icon lists, the file topscore.dat in the save
// folder (a data container with the entries "TopScoresMain" and "TopScoresVariable") and the texts and
// icon places of the ten rows the top-scores window shows.
#pragma once

#include "engine/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TopScoresMain {
    int32_t Key = 0;
    ShortString<128> UserName;
    ShortString<128> Scenario;
    ShortString<32> PlayTime;
    uint8_t Pad1 = 0;
    int32_t Score = 0;
    int32_t Experience = 0;
    int32_t Hidden1 = 0;
    uint16_t Wounds1 = 0;
    uint16_t Wounds2 = 0;
    uint16_t Battles = 0;
    uint16_t Hidden2 = 0;
    uint16_t QuestsDone = 0;
    uint16_t QuestsTotal = 0;
    uint8_t Difficulty = 2;
    uint8_t IconCount = 0;
    uint16_t Pad2 = 0;
};
#pragma pack(pop)
static_assert(sizeof(TopScoresMain) == 324 && alignof(TopScoresMain) == 1);
static_assert(offsetof(TopScoresMain, UserName) == 4 && offsetof(TopScoresMain, Scenario) == 133 &&
              offsetof(TopScoresMain, PlayTime) == 262 && offsetof(TopScoresMain, Pad1) == 295 &&
              offsetof(TopScoresMain, Score) == 296 && offsetof(TopScoresMain, Experience) == 300 &&
              offsetof(TopScoresMain, Hidden1) == 304 && offsetof(TopScoresMain, Wounds1) == 308 &&
              offsetof(TopScoresMain, Wounds2) == 310 && offsetof(TopScoresMain, Battles) == 312 &&
              offsetof(TopScoresMain, Hidden2) == 314 && offsetof(TopScoresMain, QuestsDone) == 316 &&
              offsetof(TopScoresMain, QuestsTotal) == 318 && offsetof(TopScoresMain, Difficulty) == 320 &&
              offsetof(TopScoresMain, IconCount) == 321 && offsetof(TopScoresMain, Pad2) == 322);

struct TTopScoreRow {
    TopScoresMain Main;
    std::vector<int32_t> Icons;
};

constexpr int32_t TopScoreRowCount = 101;
constexpr int32_t TopScoreShownRows = 10;
constexpr int32_t TopScoreIconCount = 15;
constexpr uint8_t TopScoreCloseMode = 48;

extern std::array<TTopScoreRow, TopScoreRowCount> TopScores;
// The icon pictures of the numbers 1..15 under "Big\Common\Icons\" (index 0 is number 1).
extern const std::array<const char*, TopScoreIconCount> TopScoreIconNames;

// Every row empty: key 0, texts empty, numbers 0, difficulty 2, no icon numbers.
void ClearTopScores();
// The table emptied (for tests).
void ResetTopScores();
// The save folder's topscore.dat.
std::string TopScoresPath();
// Reads the rows in order from the container at path; rows and icon lists the file does not hold keep
// their values. False when the file is not a container.
bool ReadTopScores(const std::string& path);
bool ReadTopScores();
// A new container with every row and its icon numbers, closed with mode 48; false when the write failed.
bool WriteTopScores(const std::string& path);
bool WriteTopScores();
// The generated rows of a missing file (key 111 x i, icons 1..i).
void FillPlaceholderTopScores();
// What opening the window does to the table: read the file, or generate and write it.
void LoadTopScoresForShow();

// The ten labels of a shown row.
struct TTopScoreRowTexts {
    std::u16string Num, UserName, Scenario, DifLevel, Wounds, Scores, Quests, Time, Battles, Experience;
};
// The texts of a row; the quest share is "-" for a quest total of 0 and the level "-" for a difficulty
// outside 1..4 (levelText gives "Level1".."Level4").
TTopScoreRowTexts TopScoreRowTextsOf(int32_t index, const TopScoresMain& row,
                                     std::u16string (*levelText)(int32_t level));
// Where a row's icons are drawn: the picture number (1..15) and the x of each, from iconX = "s_ml5.X";
// numbers outside 1..15 are skipped and take no place.
struct TTopScoreIconPlace {
    int32_t Number = 0;
    int32_t X = 0;
};
std::vector<TTopScoreIconPlace> TopScoreIconPlaces(const std::vector<int32_t>& icons, int32_t iconX);
// The y of row i from "s_inner_border.Y".
int32_t TopScoreRowY(int32_t borderY, int32_t row);

// The scroll bar's position after a wheel turn over the rows: each notch away from the user (positive)
// lowers it by 0.005, towards the user raises it; kept within 0..1.
float TopScoresWheel(float position, int32_t notches);
