#include "tools/worlds/screen_checks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace outside {

namespace {

int Brightness(uint32_t rgb) {
    return (int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF)) / 3;
}

// Pixels of the rectangle whose colour the test takes.
int PixelsWhere(const Picture& picture, int x, int y, int w, int h, bool (*test)(int r, int g, int b)) {
    int n = 0;
    for (int row = std::max(y, 0); row < std::min(y + h, picture.Height); ++row)
        for (int column = std::max(x, 0); column < std::min(x + w, picture.Width); ++column) {
            const uint32_t c = picture.At(column, row);
            n += test(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)) ? 1 : 0;
        }
    return n;
}

// The damage number's loss colour, 0xFF4000, and its blends with the letters' dark outline: red with a
// quarter as much green and no blue. The enemies' red rings (about D86F47), the health bars and the health
// icon's cross (with blue) are not.
bool LossColoured(uint32_t c) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r >= 170 && b <= 12 && std::abs(4 * g - r) <= 24;
}

// Where the damage number is looked for around the point clicked on the enemy's figure: the number starts
// above its head and rises about 200 rows, and stands centred over the unit (its line about 110 columns
// wide here). The letters of a whole number have about 240 pixels of its colour. The columns looked at
// reach past the point by more than a number's width, so that a number over a neighbour is seen whole and
// its middle found where it is.
constexpr int DamageRegionHalfWidth = 180;
constexpr int DamageRegionAbove = 300;
constexpr int DamageRegionBelow = 20;
constexpr int DamageNumberPixels = 40;
// A number is the clicked enemy's when its middle stands within a figure's half-width of the point clicked
// (the point lies on the figure, up to about 30 columns off its middle); a fighter beside the enemy stands
// about 90 columns away, and a number over it (the enemy's answering blow, the next enemy's blow) is not
// the order's.
constexpr int DamageNumberOffMiddle = 45;
// The rows of one number's line stand together; lines of two numbers (one risen higher than the other)
// stand apart by more than this many rows without the colour. Within a line, letters stand at most a
// space apart; two numbers side by side farther.
constexpr int DamageLineGapRows = 3;
constexpr int DamageLetterGapColumns = 20;

// The numbers among the new pixels of the loss colour: each line of rows that holds them, split where the
// columns stand farther apart than letters do. Per number, its pixels and the sum of their columns.
struct NumberInk {
    int Pixels = 0;
    long Columns = 0;
};

std::vector<NumberInk> NumbersAmong(const std::vector<std::vector<int>>& columnsByRow) {
    std::vector<NumberInk> numbers;
    size_t row = 0;
    while (row < columnsByRow.size()) {
        if (columnsByRow[row].empty()) {
            ++row;
            continue;
        }
        // A line: rows with the colour, no more than DamageLineGapRows empty rows between them.
        std::vector<int> columns;
        size_t empty = 0;
        for (; row < columnsByRow.size() && empty <= DamageLineGapRows; ++row) {
            empty = columnsByRow[row].empty() ? empty + 1 : 0;
            columns.insert(columns.end(), columnsByRow[row].begin(), columnsByRow[row].end());
        }
        std::sort(columns.begin(), columns.end());
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i == 0 || columns[i] - columns[i - 1] > DamageLetterGapColumns)
                numbers.emplace_back();
            ++numbers.back().Pixels;
            numbers.back().Columns += columns[i];
        }
    }
    return numbers;
}

// Ink for the title and the pop-up's edge: dark in every channel (the red relation line is not).
bool Ink(uint32_t c) {
    return std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}) < 100;
}

} // namespace

bool EnemyPanelShown(const Picture& picture) {
    return Brightness(picture.Mean(1196, 8, 70, 80)) < 120;
}

bool EnemyPanelCame(const Picture& pointerOff, const Picture& pointerOn) {
    return !EnemyPanelShown(pointerOff) && EnemyPanelShown(pointerOn);
}

bool DamageNumberBy(const Picture& before, const Picture& now, ScreenPoint clicked) {
    const int left = std::max(clicked.X - DamageRegionHalfWidth, 0),
              right = std::min(clicked.X + DamageRegionHalfWidth, now.Width),
              top = std::max(clicked.Y - DamageRegionAbove, 0),
              bottom = std::min(clicked.Y + DamageRegionBelow, now.Height);
    std::vector<std::vector<int>> columnsByRow(size_t(std::max(bottom - top, 0)));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (LossColoured(now.At(x, y)) && !LossColoured(before.At(x, y)))
                columnsByRow[size_t(y - top)].push_back(x);
    for (const NumberInk& number : NumbersAmong(columnsByRow))
        if (number.Pixels >= DamageNumberPixels &&
            std::abs(number.Columns - long(clicked.X) * number.Pixels) <=
                long(DamageNumberOffMiddle) * number.Pixels)
            return true;
    return false;
}

ScreenPoint ArmyPopUpCorner(ScreenPoint pointer) {
    return {std::clamp(pointer.X - 162, 0, 1280 - 325), std::clamp(pointer.Y - 237, 0, 720 - 475)};
}

bool PopUpParchmentCame(const Picture& before, const Picture& now, ScreenPoint corner) {
    const int x = corner.X + 20, y = corner.Y + 8, w = 285, h = 60;
    return now.ChangedPerMille(before, x, y, w, h) > 600 && Brightness(now.Mean(x, y, w, h)) > 140;
}

ScreenPoint PopUpDrawnCorner(const Picture& picture, ScreenPoint corner) {
    const int left = std::max(corner.X + 20, 0), right = std::min(corner.X + 305, picture.Width);
    if (right <= left)
        return corner;
    // The pop-up's dark top edge spans the width; its last row has the parchment below it. Nothing
    // further down in the pop-up's top is as dark across, so the last such row near the corner is its edge.
    const auto edgeRow = [&](int row) {
        if (row < 0 || row >= picture.Height)
            return false;
        int ink = 0;
        for (int column = left; column < right; ++column)
            ink += Ink(picture.At(column, row)) ? 1 : 0;
        return ink * 20 >= (right - left) * 19;
    };
    int edge = corner.Y - 5;
    for (int row = corner.Y - 16; row <= corner.Y + 12; ++row)
        if (edgeRow(row) && !edgeRow(row + 1))
            edge = row;
    return {corner.X, edge + 5};
}

bool PopUpShowsHostile(const Picture& picture, ScreenPoint corner) {
    const ScreenPoint drawn = PopUpDrawnCorner(picture, corner);
    return PixelsWhere(picture, drawn.X + 40, drawn.Y + 14, 245, 22,
                       [](int r, int g, int b) { return r > 150 && r - g > 80 && r - b > 80; }) >= 10;
}

bool PopUpShowsBuildingIcons(const Picture& picture, ScreenPoint corner) {
    const ScreenPoint drawn = PopUpDrawnCorner(picture, corner);
    return PixelsWhere(picture, drawn.X + 40, drawn.Y + 40, 245, 50,
                       [](int r, int g, int b) { return r > 170 && g > 110 && b < 90 && r > g; }) >= 40;
}

bool PopUpOfAHostileArmy(const Picture& before, const Picture& now, ScreenPoint corner) {
    return PopUpParchmentCame(before, now, corner) && PopUpShowsHostile(now, corner) &&
           !PopUpShowsBuildingIcons(now, corner);
}

const std::vector<InkRun> RoadThievesTitle{{0, 41}, {55, 119}};

std::vector<InkRun> PopUpTitleWords(const Picture& picture, ScreenPoint corner) {
    const ScreenPoint drawn = PopUpDrawnCorner(picture, corner);
    const int left = std::max(drawn.X + 20, 0), right = std::min(drawn.X + 305, picture.Width);
    const int top = std::max(drawn.Y - 3, 0), bottom = std::min(drawn.Y + 16, picture.Height);
    std::vector<InkRun> words;
    int origin = -1, lastInk = -100;
    for (int column = left; column < right; ++column) {
        bool ink = false;
        for (int row = top; row < bottom && !ink; ++row)
            ink = Ink(picture.At(column, row));
        if (!ink)
            continue;
        if (origin < 0)
            origin = column;
        // Letters stand up to 5 columns apart; the space between two words is about 13.
        if (column - lastInk > 8)
            words.push_back({column - origin, column - origin});
        words.back().Last = column - origin;
        lastInk = column;
    }
    return words;
}

bool PopUpTitled(const Picture& picture, ScreenPoint corner, const std::vector<InkRun>& title) {
    const std::vector<InkRun> words = PopUpTitleWords(picture, corner);
    if (words.size() != title.size())
        return false;
    for (size_t i = 0; i < words.size(); ++i)
        if (std::abs(words[i].First - title[i].First) > 3 || std::abs(words[i].Last - title[i].Last) > 3)
            return false;
    return true;
}

} // namespace outside
