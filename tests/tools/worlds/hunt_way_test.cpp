#include "tools/worlds/hunt_way.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using outside::ArmyInTheWay;
using outside::ChooseHuntWay;
using outside::DistanceToWalk;
using outside::HuntClearance;
using outside::HuntWay;
using outside::MapPlace;
using outside::NearerTheHunted;
using outside::ScreenPoint;

double Distance(MapPlace a, MapPlace b) {
    return std::hypot(a.X - b.X, a.Z - b.Z);
}

// Places from a road that failed: every reload walked the hero from where he stood into Gorm's band (army 1)
// on his way to the road's bandits (army 2) until the hunt gave up.
constexpr MapPlace Hero{223, 296}, GormsBand{233, 291}, RoadBandits{243, 284};

TEST(HuntWay, AStraightWayClearOfTheOtherArmiesLeadsAtTheArmyHunted) {
    struct Case {
        const char* What;
        std::vector<ArmyInTheWay> Others;
    };
    const Case cases[] = {
        {"no other army", {}},
        {"the band behind the hero", {{1, {213, 302}}}},
        {"the band beside the way, farther than the clearance", {{1, {228, 280}}}},
        {"the band beyond the army hunted", {{1, {258, 275}}}},
        // Every way to the bandits passes within four cells of it: no way round.
        {"the band where the army hunted stands", {{1, RoadBandits}}},
    };
    for (const Case& c : cases) {
        const HuntWay way = ChooseHuntWay(Hero, RoadBandits, c.Others);
        EXPECT_EQ(way.Around, -1) << c.What;
        EXPECT_DOUBLE_EQ(way.Toward.X, RoadBandits.X) << c.What;
        EXPECT_DOUBLE_EQ(way.Toward.Z, RoadBandits.Z) << c.What;
    }
}

TEST(HuntWay, AnArmyInTheWayIsGoneRoundWithBothWalksClearOfIt) {
    struct Case {
        const char* What;
        MapPlace From, Hunted;
        std::vector<ArmyInTheWay> Others;
        int Around;
    };
    const Case cases[] = {
        {"Gorm's band before the road's bandits", Hero, RoadBandits, {{1, GormsBand}}, 1},
        {"the road's thieves before the camp", {300, 250}, {260, 250}, {{2, {282, 251}}}, 2},
        {"the first of two armies in the way", Hero, {263, 272}, {{3, {250, 280}}, {1, GormsBand}}, 1},
    };
    for (const Case& c : cases) {
        const HuntWay way = ChooseHuntWay(c.From, c.Hunted, c.Others);
        EXPECT_EQ(way.Around, c.Around) << c.What;
        for (const ArmyInTheWay& o : c.Others) {
            EXPECT_GE(DistanceToWalk(o.Place, c.From, way.Toward), HuntClearance) << c.What;
            EXPECT_GE(DistanceToWalk(o.Place, way.Toward, c.Hunted), HuntClearance) << c.What;
        }
        // A way round, not a journey: at most twice the straight walk.
        EXPECT_LT(Distance(c.From, way.Toward) + Distance(way.Toward, c.Hunted),
                  2 * Distance(c.From, c.Hunted))
            << c.What;
    }
}

// The hops of a hunt as the road walks them: each a walk of at most 28 cells toward where the way heads, the
// way chosen again from where the hero then stands. The hero reaches the bandits (three cells start the
// battle) and never comes within three cells of Gorm's band on the way.
TEST(HuntWay, HopAfterHopTheHeroReachesTheArmyHuntedWithoutMeetingTheOneInTheWay) {
    const std::vector<ArmyInTheWay> others{{1, GormsBand}};
    MapPlace at = Hero;
    double nearestToTheBand = Distance(at, GormsBand);
    bool reached = false;
    for (int hop = 0; hop < 10 && !reached; ++hop) {
        const HuntWay way = ChooseHuntWay(at, RoadBandits, others);
        const double length = Distance(at, way.Toward), walked = std::min(length, 28.0);
        const MapPlace to{at.X + (way.Toward.X - at.X) * walked / std::max(length, 1e-9),
                          at.Z + (way.Toward.Z - at.Z) * walked / std::max(length, 1e-9)};
        // A battle starts where the walk first comes within three cells of an army.
        for (int i = 1; i <= 100 && !reached; ++i) {
            const MapPlace p{at.X + (to.X - at.X) * i / 100, at.Z + (to.Z - at.Z) * i / 100};
            nearestToTheBand = std::min(nearestToTheBand, Distance(p, GormsBand));
            reached = Distance(p, RoadBandits) <= 3;
        }
        at = to;
    }
    EXPECT_TRUE(reached) << "the hero stopped at " << at.X << " " << at.Z;
    EXPECT_GT(nearestToTheBand, 3);
}

TEST(HuntWay, FigureCandidatesNearerAnotherArmysEstimateAreRefused) {
    // On the screen the bandits are estimated at 700,300 and Gorm's band at 640,330.
    const ScreenPoint bandits{700, 300};
    const std::vector<ScreenPoint> others{{640, 330}};
    const std::vector<ScreenPoint> candidates{{645, 328}, {702, 296}, {668, 318}, {690, 320}, {720, 260}};
    const std::vector<ScreenPoint> kept = NearerTheHunted(candidates, bandits, others);
    const std::vector<std::pair<int, int>> expected{{702, 296}, {690, 320}, {720, 260}};
    std::vector<std::pair<int, int>> got;
    for (const ScreenPoint& p : kept)
        got.emplace_back(p.X, p.Y);
    EXPECT_EQ(got, expected);
    // With no other army on the screen every candidate stays, in its order.
    EXPECT_EQ(NearerTheHunted(candidates, bandits, {}).size(), candidates.size());
}

} // namespace
