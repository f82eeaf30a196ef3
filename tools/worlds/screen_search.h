// Finding a target on the screen before a player acts on it: the figures that keep their idle motion on a
// map that otherwise stands still, and the points around an estimate that a player tries, nearest first,
// in every direction, none of them twice.
#pragma once

#include "tools/worlds/x_player.h"

#include <functional>
#include <vector>

namespace outside {

struct ScreenPoint {
    int X = 0, Y = 0;
};

struct ScreenRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // Right and Bottom not included
};

// A cluster of pixels that changed between the pictures: its centre (the mean of its changed pixels) and
// its bounds.
struct MovingCluster {
    ScreenPoint Centre;
    ScreenRect Bounds;
    int Pixels = 0;
};

// The clusters of pixels that change from one picture to the next within the area (pictures of the same
// size, taken a moment apart), nearest to the point first. A pixel counts as changed when a channel moved by
// more than the tolerance between two pictures in a row; pixels in blocks of 6 x 6 with at least three
// changed pixels form a cluster with the blocks within two blocks of them; clusters of fewer than minPixels
// changed pixels are left out.
std::vector<MovingCluster> MovingClusters(const std::vector<Picture>& pictures, ScreenRect area,
                                          ScreenPoint nearest, int minPixels = 12, int tolerance = 24);

// The clusters of the pixels of the area whose colour (0xRRGGBB) the test takes, formed as those of
// MovingClusters, nearest to the point first: a figure's cloth and leather against the grass and the road.
std::vector<MovingCluster> ColourClusters(const Picture& picture, ScreenRect area, ScreenPoint nearest,
                                          const std::function<bool(uint32_t)>& colour, int minPixels = 40);

// The colours of the map figures' cloth and leather: dark, brown to red (red above green above blue),
// unlike the grass (green above red) and the grey road.
bool FigureColour(uint32_t colour);

// The points of a grid around the estimate, stepX and stepY apart, up to reachX and reachY away in both
// directions of each axis, nearest to the estimate first (measured in grid steps, so that a step sideways
// and one up or down count alike); points within spacing pixels of one already tried are left out.
std::vector<ScreenPoint> PointsAround(ScreenPoint estimate, int stepX, int stepY, int reachX, int reachY,
                                      const std::vector<ScreenPoint>& tried, int spacing);

// One of the game's loading screens shows: the battle's (its dark background around the label and the
// progress bar) or that of a scenario or a saved game (a picture, with the progress bar's golden frame in
// the middle above the tip's frame at the foot of the screen).
bool LoadingScreenShown(const Picture& picture);

} // namespace outside
