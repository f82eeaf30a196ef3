/*
 * Finds candidate spots on a screen picture and orders them for a player to act on. MovingClusters
 * and ColourClusters each hand a per-pixel test to the shared routine Clusters, which tallies the
 * marked pixels in blocks, joins neighbouring blocks by a flood fill and sorts the groups by
 * distance. PointsAround turns an estimate into a list of points still to be tried, and
 * LoadingScreenShown compares fixed regions of a picture with known colours. Nothing is kept
 * between calls, so a caller passes the points it has tried itself.
 */
#include "tools/worlds/screen_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace outside {

namespace {

// Edge of a block in pixels. The reach of the flood fill and the minimum of marked pixels are
// counted per block, so another value here also changes how far apart parts may lie and still
// join.
constexpr int Block = 6;

// One channel over the tolerance is enough, and a difference equal to it does not count: with
// tolerance 24, 0x101010 against 0x102810 has not moved, against 0x102910 it has.
bool Moved(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return true;
    return false;
}

double Distance(ScreenPoint a, ScreenPoint b) {
    return std::hypot(double(a.X - b.X), double(a.Y - b.Y));
}

// The clusters of the pixels of the area for which marked holds (see MovingClusters).
std::vector<MovingCluster> Clusters(const Picture& first, ScreenRect area, ScreenPoint nearest, int minPixels,
                                    const std::function<bool(int, int)>& marked) {
    std::vector<MovingCluster> clusters;
    // Picture::At does not check its coordinates, so the area is cut to the picture before a pixel
    // is read. An area wholly outside ends up empty and gives no clusters.
    area.Left = std::max(area.Left, 0);
    area.Top = std::max(area.Top, 0);
    area.Right = std::min(area.Right, first.Width);
    area.Bottom = std::min(area.Bottom, first.Height);
    if (area.Right <= area.Left || area.Bottom <= area.Top)
        return clusters;
    // Rounded up so that a partial block at the right or bottom edge has a cell too: a width of 20
    // gives (20 + 5) / 6 = 4 columns, the last one 2 pixels wide.
    const int columns = (area.Right - area.Left + Block - 1) / Block;
    const int rows = (area.Bottom - area.Top + Block - 1) / Block;
    // Per block: its changed pixels and their sums.
    struct Cell {
        int Count = 0;
        long SumX = 0, SumY = 0;
        int MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
        int Label = -1;
    };
    std::vector<Cell> cells(size_t(columns) * size_t(rows));
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) {
            if (!marked(x, y))
                continue;
            Cell& c =
                cells[size_t((y - area.Top) / Block) * size_t(columns) + size_t((x - area.Left) / Block)];
            // The first marked pixel sets the bounds; left at their zero defaults, the minima
            // would stay at 0.
            if (c.Count == 0) {
                c.MinX = c.MaxX = x;
                c.MinY = c.MaxY = y;
            }
            ++c.Count;
            c.SumX += x;
            c.SumY += y;
            c.MinX = std::min(c.MinX, x);
            c.MaxX = std::max(c.MaxX, x);
            c.MinY = std::min(c.MinY, y);
            c.MaxY = std::max(c.MaxY, y);
        }
    // The range test comes before the lookup because the fill asks for neighbours beyond the grid.
    // A block with one or two marked pixels counts as noise: it neither starts nor extends a
    // cluster, and its pixels enter no total.
    const auto live = [&](int column, int row) {
        return column >= 0 && row >= 0 && column < columns && row < rows &&
               cells[size_t(row) * size_t(columns) + size_t(column)].Count >= 3;
    };
    int labels = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (!live(column, row) || cells[size_t(row) * size_t(columns) + size_t(column)].Label >= 0)
                continue;
            const int label = labels++;
            MovingCluster cluster;
            long sumX = 0, sumY = 0;
            bool firstCell = true;
            std::vector<std::pair<int, int>> stack{{column, row}};
            // Blocks are labelled when they are pushed, not when they are popped, so none is on
            // the stack twice and its pixels are added once.
            cells[size_t(row) * size_t(columns) + size_t(column)].Label = label;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                const Cell& c = cells[size_t(cy) * size_t(columns) + size_t(cx)];
                cluster.Pixels += c.Count;
                sumX += c.SumX;
                sumY += c.SumY;
                if (firstCell) {
                    // The maxima are pixels that belong to the cluster, while Right and Bottom of
                    // a ScreenRect are exclusive, hence the + 1.
                    cluster.Bounds = {c.MinX, c.MinY, c.MaxX + 1, c.MaxY + 1};
                    firstCell = false;
                } else {
                    cluster.Bounds.Left = std::min(cluster.Bounds.Left, c.MinX);
                    cluster.Bounds.Top = std::min(cluster.Bounds.Top, c.MinY);
                    cluster.Bounds.Right = std::max(cluster.Bounds.Right, c.MaxX + 1);
                    cluster.Bounds.Bottom = std::max(cluster.Bounds.Bottom, c.MaxY + 1);
                }
                // Reaching two blocks each way, diagonals included, bridges a gap of one block:
                // columns 3 and 5 join directly, 3 and 6 only through a live block between them.
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (!live(nx, ny))
                            continue;
                        Cell& n = cells[size_t(ny) * size_t(columns) + size_t(nx)];
                        if (n.Label < 0) {
                            n.Label = label;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            // A cluster that is too small is dropped, but its blocks keep their label, so the scan
            // does not start from them again.
            if (cluster.Pixels < minPixels)
                continue;
            // The starting block holds at least three pixels, so the divisor is above zero even
            // when minPixels is 0.
            cluster.Centre = {int(sumX / cluster.Pixels), int(sumY / cluster.Pixels)};
            clusters.push_back(cluster);
        }
    // Stable, so clusters equally far from the point stay in the order in which the scan met them,
    // row by row.
    std::stable_sort(clusters.begin(), clusters.end(),
                     [nearest](const MovingCluster& a, const MovingCluster& b) {
                         return Distance(a.Centre, nearest) < Distance(b.Centre, nearest);
                     });
    return clusters;
}

} // namespace

std::vector<MovingCluster> MovingClusters(const std::vector<Picture>& pictures, ScreenRect area,
                                          ScreenPoint nearest, int minPixels, int tolerance) {
    if (pictures.size() < 2)
        return {};
    const Picture& first = pictures.front();
    for (const Picture& p : pictures)
        if (p.Width != first.Width || p.Height != first.Height)
            return {};
    // Each picture is compared with the one before it, not with the first. A slow drift therefore
    // stays unmarked: 100, 120, 140 in a channel passes a tolerance of 24 although the ends differ
    // by 40.
    return Clusters(first, area, nearest, minPixels, [&](int x, int y) {
        for (size_t i = 1; i < pictures.size(); ++i)
            if (Moved(pictures[i].At(x, y), pictures[i - 1].At(x, y), tolerance))
                return true;
        return false;
    });
}

std::vector<MovingCluster> ColourClusters(const Picture& picture, ScreenRect area, ScreenPoint nearest,
                                          const std::function<bool(uint32_t)>& colour, int minPixels) {
    return Clusters(picture, area, nearest, minPixels,
                    [&](int x, int y) { return colour(picture.At(x, y)); });
}

bool FigureColour(uint32_t colour) {
    const int r = int((colour >> 16) & 0xFF), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
    // 0x5A4632 (90, 70, 50) passes all four tests; the grey 0x505050 fails because red must exceed
    // green by more than 5. Blue may be up to 4 above green.
    return std::max({r, g, b}) < 150 && r > g + 5 && g + 4 >= b && r - b > 8;
}

std::vector<ScreenPoint> PointsAround(ScreenPoint estimate, int stepX, int stepY, int reachX, int reachY,
                                      const std::vector<ScreenPoint>& tried, int spacing) {
    std::vector<ScreenPoint> points;
    // A step of zero or less would divide by zero below and keep the loops from advancing.
    stepX = std::max(stepX, 1);
    stepY = std::max(stepY, 1);
    // The start is a whole number of steps from the estimate, so the estimate itself is on the
    // grid: reach 25 with step 10 gives -20, -10, 0, 10, 20.
    for (int dx = -(reachX / stepX) * stepX; dx <= reachX; dx += stepX)
        for (int dy = -(reachY / stepY) * stepY; dy <= reachY; dy += stepY) {
            const ScreenPoint p{estimate.X + dx, estimate.Y + dy};
            if (std::none_of(tried.begin(), tried.end(),
                             [&](const ScreenPoint& t) { return Distance(t, p) <= spacing; }))
                points.push_back(p);
        }
    // Nearest first, in the grid's own units so that a step sideways and a step up or down count alike.
    const auto cost = [&](const ScreenPoint& p) {
        // With steps of 40 and 20, the offsets (40, 0) and (0, 20) both cost 1, though one is
        // twice as far in pixels.
        return std::hypot(double(p.X - estimate.X) / stepX, double(p.Y - estimate.Y) / stepY);
    };
    std::stable_sort(points.begin(), points.end(),
                     [&](const ScreenPoint& a, const ScreenPoint& b) { return cost(a) < cost(b); });
    return points;
}

bool LoadingScreenShown(const Picture& picture) {
    if (picture.Width < 200 || picture.Height < 200)
        return false;
    // The interface's space (1866 x 1050) shown over the whole screen.
    const double sx = picture.Width / 1866.0, sy = picture.Height / 1050.0;
    const auto near = [](uint32_t a, uint32_t b, int tolerance) { return !Moved(a, b, tolerance); };
    // The battle's: its dark background (0C1010) everywhere but the label and the bar in the middle.
    const int w = picture.Width / 4, h = picture.Height / 4;
    // Three corners are compared by their mean colour, each a quarter of the width and height; the
    // top right one is not looked at.
    if (near(picture.Mean(0, 0, w, h), 0x0C1010, 12) &&
        near(picture.Mean(picture.Width - w, picture.Height - h, w, h), 0x0C1010, 12) &&
        near(picture.Mean(0, picture.Height - h, w, h), 0x0C1010, 12))
        return true;
    // The others': the bar's frame, 234 x 19, in the middle 60 above the tip's frame at the foot, its
    // golden line (EDC76B) along the frame's whole width.
    const int left = int(816 * sx), right = int(1050 * sx);
    // At 1920 x 1080 the scan covers columns 839 to 1079 and rows 853 to 909. One row with 70
    // percent golden pixels is enough, here 169 of 241, which leaves room for scaling and blending
    // at the edges.
    for (int y = int(830 * sy); y < int(885 * sy) && y < picture.Height; ++y) {
        int gold = 0;
        for (int x = left; x < right && x < picture.Width; ++x)
            gold += near(picture.At(x, y), 0xEDC76B, 48) ? 1 : 0;
        if (gold * 10 >= (right - left) * 7)
            return true;
    }
    return false;
}

} // namespace outside
