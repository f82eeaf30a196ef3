#include "tools/worlds/screen_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using outside::Picture;
using outside::ScreenPoint;

// Pictures cut from the outside road's runs (tests/tools/worlds/fixtures): the top right corner of the
// battle screen (100 x 100) with the enemy's panel empty and showing two of the road's bandits, the
// town's pop-up on the map (325 x 242 from 744, 138 of the screen, the parchment's top two rows down) with
// the same place of the map before the right button was pressed, the tops of the road's bandits' and
// Gorm's band's pop-ups (the bandits' also held near the screen's top and foot), and the battlefield around
// a struck enemy (below).
Picture Fixture(const std::string& name) {
    Picture p;
    EXPECT_TRUE(outside::LoadPng(std::string(VELMORA_SCREEN_PICTURES) + "/" + name, p)) << name;
    return p;
}

// A fixture picture laid with its top left corner at the given place on a whole screen of grass.
Picture OnTheField(const std::string& name, ScreenPoint at) {
    const Picture part = Fixture(name);
    Picture screen;
    screen.Width = 1280;
    screen.Height = 720;
    screen.Pixels.assign(size_t(screen.Width) * size_t(screen.Height), 0x6E9A4A);
    for (int y = 0; y < part.Height; ++y)
        for (int x = 0; x < part.Width; ++x)
            screen.Pixels[size_t(at.Y + y) * size_t(screen.Width) + size_t(at.X + x)] = part.At(x, y);
    return screen;
}

// A corner of the battle screen laid at its place on a whole screen of grass.
Picture BattleScreen(const std::string& corner) {
    return OnTheField(corner, {1180, 0});
}

// The panel counts only where it came while the pointer rested on the enemy: a portrait that showed
// already with the pointer off the battlefield is left from an enemy the pointer rested on before, or
// from a frame the game has not drawn anew, whichever enemy it shows.
TEST(ScreenChecks, TheEnemyPanelCountsOnlyWhereItCameAfterStandingEmpty) {
    const Picture empty = BattleScreen("enemy_panel_empty.png");
    const Picture unit = BattleScreen("enemy_panel_unit.png");
    const Picture other = BattleScreen("enemy_panel_other_unit.png");
    ASSERT_FALSE(outside::EnemyPanelShown(empty));
    ASSERT_TRUE(outside::EnemyPanelShown(unit));
    ASSERT_TRUE(outside::EnemyPanelShown(other));
    struct Case {
        const Picture& Off;
        const Picture& On;
        bool Came;
        const char* What;
    };
    const Case cases[] = {{empty, unit, true, "empty, then the enemy's portrait"},
                          {unit, unit, false, "the portrait left from before"},
                          {unit, other, false, "another portrait where none went first"},
                          {empty, empty, false, "empty both times"}};
    for (const Case& c : cases)
        EXPECT_EQ(outside::EnemyPanelCame(c.Off, c.On), c.Came) << c.What;
}

// The town's pop-up held on the map: a parchment that came at the corner, as an army's does, but with the
// town's green relation line and its income and access icons.
TEST(ScreenChecks, ABuildingsPopUpIsNoHostileArmys) {
    const Picture before = Fixture("town_pop_up_before.png");
    const Picture now = Fixture("town_pop_up.png");
    const ScreenPoint corner{0, 2};
    ASSERT_TRUE(outside::PopUpParchmentCame(before, now, corner));
    EXPECT_FALSE(outside::PopUpShowsHostile(now, corner));
    EXPECT_TRUE(outside::PopUpShowsBuildingIcons(now, corner));
    EXPECT_FALSE(outside::PopUpOfAHostileArmy(before, now, corner));
}

// The road's bandits' pop-up as a run held it (its top 100 rows, the parchment's top two rows down): the
// red "Hostile" under their title and no icons under it.
TEST(ScreenChecks, TheRoadBanditsPopUpShowsAHostileArmy) {
    const Picture bandits = Fixture("road_thieves_pop_up_top.png");
    const ScreenPoint corner{0, 2};
    EXPECT_TRUE(outside::PopUpShowsHostile(bandits, corner));
    EXPECT_FALSE(outside::PopUpShowsBuildingIcons(bandits, corner));
}

// The same pop-up as a hostile army's shows it: its relation line in the game's red (the town's green
// letters recoloured) and only parchment where the town has its icons.
TEST(ScreenChecks, AHostileArmysPopUpIsTakenAndItsPlaceMatters) {
    const Picture before = Fixture("town_pop_up_before.png");
    Picture army = Fixture("town_pop_up.png");
    const ScreenPoint corner{0, 2};
    const uint32_t parchment = army.At(corner.X + 30, corner.Y + 60);
    for (int y = corner.Y + 20; y < corner.Y + 34; ++y)
        for (int x = 0; x < army.Width; ++x) {
            uint32_t& c = army.Pixels[size_t(y) * size_t(army.Width) + size_t(x)];
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (g > r + 30)
                c = uint32_t(std::min(255, g + 120)) << 16 | uint32_t(r / 2) << 8 | uint32_t(b / 2);
        }
    for (int y = corner.Y + 40; y < corner.Y + 90; ++y)
        for (int x = 30; x < army.Width - 30; ++x)
            army.Pixels[size_t(y) * size_t(army.Width) + size_t(x)] = parchment;
    EXPECT_TRUE(outside::PopUpShowsHostile(army, corner));
    EXPECT_FALSE(outside::PopUpShowsBuildingIcons(army, corner));
    EXPECT_TRUE(outside::PopUpOfAHostileArmy(before, army, corner));
    // Looked for where no pop-up came (the pointer elsewhere), the map before and after is no pop-up.
    EXPECT_FALSE(outside::PopUpOfAHostileArmy(before, before, corner));
}

// The damage number of the fixture below (its line in the top 60 rows of the battlefield cut at the
// place given) laid onto the picture given, moved right and down by the columns and rows.
Picture NumberMoved(const Picture& onto, const Picture& struck, ScreenPoint cut, int columns, int rows) {
    Picture moved = onto;
    for (int y = cut.Y; y < cut.Y + 60; ++y)
        for (int x = cut.X; x < cut.X + 260 - columns; ++x) {
            const uint32_t c = struck.At(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            // The number's letters and their dark outline: not the grass.
            if (!(g > r && g > b))
                moved.Pixels[size_t(y + rows) * size_t(moved.Width) + size_t(x + columns)] = c;
        }
    return moved;
}

// The order's damage shows only as the number by the enemy clicked: not before it rose, not as a number
// over a unit elsewhere on the field, not from what stood there before the click (the enemies' red rings).
// The fixtures: the battlefield around an enemy struck on the road, 260 x 260 from 420, 0 of the screen, the
// pointer having clicked the enemy at 531, 235: before the click, 2 s after it with the fighter arrived
// beside the enemy, and 3.7 s after it with the enemy's damage number ("Damage -6") risen to the screen's
// top.
TEST(ScreenChecks, TheDamageNumberCountsOnlyByTheClickedEnemy) {
    const ScreenPoint where{420, 0}, elsewhere{900, 0};
    const ScreenPoint clicked{531, 235};
    const Picture before = OnTheField("damage_before_the_strike.png", where);
    const Picture notYet = OnTheField("damage_not_yet.png", where);
    const Picture struck = OnTheField("damage_of_the_strike.png", where);
    // The same battlefield and number laid far to the right: the number stands over another unit.
    const Picture struckElsewhere = OnTheField("damage_of_the_strike.png", elsewhere);
    struct Case {
        const Picture& Now;
        bool Shows;
        const char* What;
    };
    const Case cases[] = {{struck, true, "the number risen over the clicked enemy"},
                          {notYet, false, "the fighter beside the enemy, no number yet"},
                          {before, false, "the picture before the click"},
                          {struckElsewhere, false, "the number over a unit elsewhere only"}};
    for (const Case& c : cases)
        EXPECT_EQ(outside::DamageNumberBy(before, c.Now, clicked), c.Shows) << c.What;
    // The fighter beside the enemy (its figure about 95 columns to the right) struck by the enemy's answer
    // or the next enemy's blow: the same number risen over it, not over the enemy clicked.
    EXPECT_FALSE(outside::DamageNumberBy(before, NumberMoved(before, struck, where, 95, 0), clicked));
    // The enemy's number with a lower one, just risen, over its neighbour still shows.
    EXPECT_TRUE(outside::DamageNumberBy(before, NumberMoved(struck, struck, where, 95, 80), clicked));
    // A number that stood there before the click is not this order's.
    EXPECT_FALSE(outside::DamageNumberBy(struck, struck, clicked));
    // Looked for by another enemy of the same picture (its figure at the right), the number is not there.
    EXPECT_FALSE(outside::DamageNumberBy(before, struck, ScreenPoint{885, 500}));
}

// Gorm's band stands near the road's bandits and is as hostile: only the title tells their pop-ups apart,
// and a town's is no army's either.
TEST(ScreenChecks, OnlyTheRoadBanditsPopUpBearsTheirTitle) {
    const ScreenPoint corner{0, 2};
    struct Case {
        const char* Picture;
        bool Theirs;
    };
    for (const Case c : {Case{"road_thieves_pop_up_top.png", true}, Case{"gorms_band_pop_up_top.png", false},
                         Case{"town_pop_up.png", false}, Case{"town_pop_up_before.png", false}})
        EXPECT_EQ(outside::PopUpTitled(Fixture(c.Picture), corner, outside::RoadThievesTitle), c.Theirs)
            << c.Picture;
    // Gorm's band is as hostile, with no building's icons: the title is all that is not theirs.
    const Picture gorm = Fixture("gorms_band_pop_up_top.png");
    EXPECT_TRUE(outside::PopUpShowsHostile(gorm, corner));
    EXPECT_FALSE(outside::PopUpShowsBuildingIcons(gorm, corner));
}

// Held near the screen's top or foot, the pop-up stands some rows lower or higher than its corner tells
// (its dark top edge in the picture), and its letters fall on other columns: still the bandits' pop-up,
// with its red relation line and no icons. The pictures are cut from the screen's top row, and from 20
// rows above the corner.
TEST(ScreenChecks, TheBanditsPopUpHeldAtTheScreensTopOrFootIsRead) {
    struct Case {
        const char* Picture;
        ScreenPoint Corner;
        int DrawnY;
    };
    for (const Case c : {Case{"road_thieves_pop_up_at_the_top.png", {0, 0}, 7},
                         Case{"road_thieves_pop_up_at_the_foot.png", {0, 20}, 14}}) {
        const Picture bandits = Fixture(c.Picture);
        EXPECT_EQ(outside::PopUpDrawnCorner(bandits, c.Corner).Y, c.DrawnY) << c.Picture;
        EXPECT_TRUE(outside::PopUpShowsHostile(bandits, c.Corner)) << c.Picture;
        EXPECT_FALSE(outside::PopUpShowsBuildingIcons(bandits, c.Corner)) << c.Picture;
        EXPECT_TRUE(outside::PopUpTitled(bandits, c.Corner, outside::RoadThievesTitle)) << c.Picture;
    }
}

} // namespace
