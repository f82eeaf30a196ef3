#include "tools/mkscenario/november_battle.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t MapSize = 512;

// Places of the map, in cells (x selects the landscape row, z the column). Routes run on the path grid
// of cells 128 .. MapSize - 128, and operating areas hold only cells strictly inside it: every place, army
// and building stands in 129 .. MapSize - 129.
struct Place {
    int32_t x, z;
};
constexpr Place HeroStart{150, 150};
constexpr Place Town{175, 165};
constexpr Place Castle{360, 350};
constexpr Place Village{220, 300};
constexpr Place Tavern{175, 260};
constexpr Place Lake{265, 195};
constexpr int32_t LakeRadius = 25;
constexpr Place ClosedPoint{300, 300};
constexpr Place BanditCamp{230, 340};
constexpr Place BanditRoad{330, 220};
constexpr Place UndeadHost{350, 270};

void Ground(TLandscapeVertex& v, TTerrainKind kind, int texture, uint8_t weight, int second = 0,
            uint8_t secondWeight = 0) {
    v = TLandscapeVertex{};
    v.Height = 200;
    v.TerrainKind = kind;
    v.TextureWeights[texture - 1] = weight;
    if (second > 0)
        v.TextureWeights[second - 1] = secondWeight;
}

// Fields of walkable kinds; texture 3 (rock) stays below weight 75 everywhere.
void BuildLand(ScenarioBuilder& b) {
    for (int32_t x = 0; x <= MapSize; ++x)
        for (int32_t z = 0; z <= MapSize; ++z) {
            TLandscapeVertex& v = b.Vertex(x, z);
            const int band = ((x / 64) + (z / 64)) % 3;
            if (band == 0)
                Ground(v, TTerrainKind::Open1, 1, 80, 3, 20); // grass with some rock
            else if (band == 1)
                Ground(v, TTerrainKind::Open4, 2, 100); // meadow
            else
                Ground(v, TTerrainKind::Rough, 12, 100); // field
        }
    // The lake: water, impassable for armies.
    for (int32_t x = Lake.x - LakeRadius; x <= Lake.x + LakeRadius; ++x)
        for (int32_t z = Lake.z - LakeRadius; z <= Lake.z + LakeRadius; ++z)
            if ((x - Lake.x) * (x - Lake.x) + (z - Lake.z) * (z - Lake.z) <= LakeRadius * LakeRadius) {
                Ground(b.Vertex(x, z), TTerrainKind::Water, 13, 100);
                b.Vertex(x, z).Height = 100;
                b.Vertex(x, z).WaterLevel = 180;
            }
    // The road from the town to the castle, three cells wide.
    for (int32_t step = 0; step <= Castle.x - Town.x; ++step) {
        const int32_t x = Town.x + step;
        const int32_t z = Town.z + step * (Castle.z - Town.z) / (Castle.x - Town.x);
        for (int32_t d = -1; d <= 1; ++d)
            Ground(b.Vertex(x, z + d), TTerrainKind::Open3, 6, 100);
    }
}

// Trees in two woods and objects in three places, all far from the places above.
void BuildScenery(ScenarioBuilder& b) {
    const Place woods[] = {{140, 330}, {340, 140}};
    int variant = 0;
    for (const Place& w : woods)
        for (int32_t dx = 0; dx < 30; dx += 3)
            for (int32_t dz = 0; dz < 30; dz += 3) {
                TMapTree t;
                t.X = static_cast<float>(w.x + dx);
                t.Z = static_cast<float>(w.z + dz);
                t.Y = 2.0f;
                t.Scale = 1.0f;
                t.Yaw = 0.1f * static_cast<float>(variant % 60);
                t.TreeType = 1 + variant % 6;
                t.Variant = variant % 2;
                b.Trees.push_back(t);
                ++variant;
            }
    const Place objects[] = {{160, 210}, {300, 150}, {250, 370}};
    int type = 1;
    for (const Place& p : objects) {
        TMapObject o;
        o.X = static_cast<float>(p.x);
        o.Z = static_cast<float>(p.z);
        o.Y = 2.0f;
        o.Scale = 1.0f;
        o.ObjectType = type++;
        b.Objects.push_back(o);
    }
    TMapSound s;
    s.Data[0] = 1;
    b.Sounds.push_back(s);
}

TUnitEntry Units(int16_t type, uint8_t count, THireCategory category = THireCategory::Recruit) {
    TUnitEntry e;
    e.UnitType = type;
    e.Count = count;
    e.HireCategory = StoredHireCategory(category);
    return e;
}

THireSlotDef Slot(int16_t type, uint8_t max, uint8_t start, THireCategory category, bool garrison = false) {
    THireSlotDef s;
    s.UnitType = type;
    s.MaxCount = max;
    s.StartCount = start;
    s.RefillDays = 2;
    s.HireCategory = StoredHireCategory(category);
    s.OpenToHero = garrison ? 0 : 1;
    s.OpenToAI = 1;
    s.GarrisonSlot = garrison ? 1 : 0;
    return s;
}

TMapBuilding Building(Place p, uint8_t kind, int32_t model, int32_t id) {
    TMapBuilding b;
    b.X = static_cast<float>(p.x);
    b.Z = static_cast<float>(p.z);
    b.Y = 2.0f;
    b.Scale = 1.0f;
    b.Yaw = -1.5707964f;
    b.ModelType = model;
    b.Kind = kind;
    b.Owner = -1;
    b.OwnerGroup = -1;
    b.UniqueId = id;
    for (int k = 0; k < PricePercentCount; ++k)
        b.PricePercents[k] = 100;
    b.FifthPricePercent = 100;
    b.GarrisonBattlePercent = 100;
    return b;
}

void BuildBuildings(ScenarioBuilder& b) {
    TMapBuilding town = Building(Town, 0, 1, 1);
    town.Gold = 300;
    town.Income = 20;
    town.SupportGiven = 2;
    town.ServiceFlags[ServiceHireSlots] = 1;
    town.ServiceFlags[ServiceShop] = 1;
    town.ServiceFlags[ServiceTax] = 1;
    town.ServiceSettings[SettingHealing] = 1;
    town.HireSlotDefs[0] = Slot(sample::Militia, 6, 4, THireCategory::Recruit);
    town.HireSlotDefs[1] = Slot(sample::Spearman, 3, 2, THireCategory::Mercenary);
    town.ShopItems[0] = sample::Sword;
    town.ShopItems[1] = sample::Bow;
    town.ShopItems[2] = sample::Potion;
    town.TradeAlignments[1] = 1;
    for (int k = 0; k < 4; ++k) {
        town.TradeFlags[k] = 1;
        town.TradeLimits[k] = 3;
        town.TradePriceRanges[k] = 10;
        town.TradePriceRanges[k + 4] = 500;
    }
    for (int k = 0; k < HeroClassCount; ++k)
        town.OwnedByHeroClass[k] = 1;
    b.Buildings.push_back(town);

    TMapBuilding castle = Building(Castle, 1, 2, 2);
    castle.Gold = 800;
    castle.Income = 30;
    castle.SupportGiven = 4;
    castle.GarrisonLimit = 6;
    castle.ServiceFlags[ServiceFortified] = 1;
    castle.ServiceFlags[ServiceOwnerPaysGarrison] = 1;
    castle.ServiceFlags[ServiceHireSlots] = 1;
    castle.InfluenceRadius = 250;
    castle.FireValue = 20;
    castle.WallValue = 40;
    castle.FortValue = 1;
    castle.OwnerGroup = 2;
    castle.Garrison[0] = Units(sample::Skeleton, 4);
    castle.GarrisonItems[0] = sample::Shield;
    castle.HireSlotDefs[0] = Slot(sample::Skeleton, 6, 0, THireCategory::Recruit, true);
    b.Buildings.push_back(castle);

    TMapBuilding village = Building(Village, 6, 11, 3);
    village.Income = 5;
    // The village stands with the hero's side; the road's bandits come to take it.
    village.OwnerGroup = 0;
    village.SupportGiven = 1;
    village.ServiceFlags[ServiceHireSlots] = 1;
    village.ServiceFlags[ServiceTax] = 1;
    village.HireSlotDefs[0] = Slot(sample::Militia, 4, 2, THireCategory::Recruit);
    b.Buildings.push_back(village);

    TMapBuilding tavern = Building(Tavern, 8, 13, 4);
    tavern.ServiceFlags[ServiceHireSlots] = 1;
    tavern.ServiceFlags[ServiceShop] = 1;
    tavern.HireSlotDefs[0] = Slot(sample::Veteran, 1, 1, THireCategory::Leader);
    tavern.ShopItems[0] = sample::Potion;
    tavern.TradeFlags[3] = 1;
    tavern.TradeLimits[3] = 2;
    b.Buildings.push_back(tavern);
}

TMapArmyDef Army(Place p, uint8_t kind, uint8_t group, int32_t id) {
    TMapArmyDef a;
    a.X = static_cast<float>(p.x);
    a.Z = static_cast<float>(p.z);
    a.Y = 2.0f;
    a.Kind = kind;
    a.Group = group;
    a.Active = 1;
    a.SpeedPercent = 100;
    a.BattlePercent = 100;
    a.SupportBase = 6;
    a.UniqueId = id;
    a.Heading = 1.0f;
    return a;
}

void BuildArmies(ScenarioBuilder& b) {
    TMapArmyDef camp = Army(BanditCamp, 9, 1, 1);
    camp.Gold = 120;
    camp.Units[0] = Units(sample::GormTheChief, 1, THireCategory::Leader);
    camp.Units[1] = Units(sample::Bandit, 4);
    camp.Items[0] = sample::Bow;
    // The camp's bandits roam a circle around it that takes in the village, to four patrol points at a
    // time, and wait where their walks end.
    camp.AreaPointCount = 1;
    camp.AreaPoints[0] = {(BanditCamp.z << 16) | BanditCamp.x, 1, 50};
    camp.ToArmy152[2] = 4; // patrol points offered to the route planner
    camp.ToArmy225[4] = 1;
    b.Armies.push_back(camp);
    TMapArmyDef road = Army(BanditRoad, 9, 1, 2);
    road.Gold = 60;
    // A leader and two more: the first entry of an army is its leader, one unit whatever its count.
    road.Units[0] = Units(sample::Bandit, 1);
    road.Units[1] = Units(sample::Bandit, 2);
    // The road's bandits walk a corridor north-west of their post and on to the village, four patrol
    // points at a time, and cross the undead host's ground at night.
    road.AreaPointCount = 3;
    road.AreaPoints[0] = {(BanditRoad.z << 16) | BanditRoad.x, 1, 10};
    road.AreaPoints[1] = {((BanditRoad.z + 40) << 16) | (BanditRoad.x - 30), 2, 10};
    road.AreaPoints[2] = {(Village.z << 16) | Village.x, 2, 10};
    road.ToArmy152[2] = 4;
    b.Armies.push_back(road);
    TMapArmyDef host = Army(UndeadHost, 14, 2, 3);
    host.Units[0] = Units(sample::Skeleton, 6);
    host.StrengthPercent = 100;
    // The host keeps to the east of the land (routes run on cells 128 .. 384), off the map by day; it
    // meets the road's bandits near their post.
    host.AreaPointCount = 1;
    host.AreaPoints[0] = {((UndeadHost.z - 20) << 16) | (UndeadHost.x - 30), 1, 60};
    host.ToArmy152[2] = 4;
    b.Armies.push_back(host);
}

TMapPoint Point(Place p, TMapPointKind kind, int32_t id) {
    TMapPoint m;
    m.X = static_cast<float>(p.x);
    m.Z = static_cast<float>(p.z);
    m.Y = 2.0f;
    m.Kind = kind;
    m.UniqueId = id;
    return m;
}

void BuildHeader(ScenarioBuilder& b) {
    TMapStory& h = b.Header;
    h.MapSizeClass = 1;
    h.EndEventRef = 70; // the winter truce (event 7) wins the scenario
    h.GroupCount = 2;
    h.StartMinutes = 9 * 60;
    h.TextLanguage = 1;
    const int16_t heroes[] = {sample::Knight, sample::Mystic, sample::Baroness};
    for (int16_t hero : heroes) {
        THeroClassSetup& s = h.HeroClassSetup[hero - 1];
        h.HeroClassAvailable[hero - 1] = 1;
        s.Gold = 500;
        s.SupportBase = 6;
        s.Income = 10;
        s.Coat = 1;
        s.Items[0] = sample::Potion;
        s.Items[1] = sample::Helmet;
        s.Units[0] = Units(hero, 0);
        s.Units[1] = Units(sample::Militia, 2);
        s.Units[2] = Units(sample::Spearman, 1);
    }
    // Group 0 is the hero's; groups 1 (bandits) and 2 (undead) are hostile to it and to each other.
    b.Groups = {{100, -100, -100}, {-100, 100, -100}, {-100, -100, 100}};
}

TEventCondition Condition(uint8_t kind, int8_t form, int32_t v8, int32_t v12, int32_t v16, uint8_t b4 = 0) {
    TEventCondition c;
    c.Kind = kind;
    c.Form = form;
    c.V8 = v8;
    c.V12 = v12;
    c.V16 = v16;
    c.B4 = b4;
    return c;
}

TEventResult Result(uint8_t kind, int8_t form, int32_t v8, int32_t v12) {
    TEventResult r;
    r.Kind = kind;
    r.Form = form;
    r.V8 = v8;
    r.V12 = v12;
    return r;
}

// The dialogue texts: speaker markers cut them into pages; sections by the hero's sex and class, the hero's
// name and a music cue are filled in as they are shown.
constexpr const char16_t* NovemberOpeningText =
    u"<p=author><image=court>The bandits of the marsh road have taken the tolls.\r\n"
    u"<p=hero>#heroname will not let them keep the road.<kn> A knight's word on it.</kn><my> The dead bear "
    u"witness.</my><f> A lady's word on it.</f><ba> The barony stands behind you.</ba>\r\n"
    u"<p=author><music=2>The hunt begins before the first snow.";
constexpr const char16_t* ChiefText = u"<p=gorm>Pay the toll, #heroname, or draw your sword.\r\n"
                                      u"<p=hero>Gorm blocks the road.";
constexpr const char16_t* FerryText = u"<p=author>A ferryman waits at the ford.\r\n"
                                      u"<p=hero>Can you take us across?\r\n"
                                      u"<p=author>He names his price: ten crowns. Pay it?";
constexpr const char16_t* TruceText = u"<p=gorm>The bandits sue for a truce before winter.\r\n"
                                      u"<p=hero>The marsh road is free again.";

void BuildStory(ScenarioBuilder& b) {
    b.Variables = {"BanditsBeaten", "ChiefMet"};
    // 1: the opening at the start; one choice that sets story variable 2.
    ScenarioBuilder::Event opening;
    opening.Start.EventId = 1;
    opening.Start.RepeatLimit = 0;
    opening.Conditions = {Condition(2, 0, 0, 0, 0)};
    opening.Choices.resize(1);
    // The main quest: its journal mark lies on the town (building 1).
    opening.Choices[0].Select.CompletesQuest = 1;
    TEventResult townMark = Result(8, 2, 1, 0);
    townMark.B2 = 1;
    // The hero's army sets out with the experience of its earlier service: the hero starts the scenario
    // with a level-up to spend (a skill to learn in the camp).
    opening.Choices[0].Results = {Result(1, 0, 2, 1), townMark, Result(1, 0, 100, 0)};
    // 2: the hero near the town: take the road or rest.
    ScenarioBuilder::Event town;
    town.Start.EventId = 2;
    town.Start.ChoiceMode = TChoiceMode::PlayerPicks;
    town.Start.RepeatLimit = -1;
    town.Start.OncePerDay = 1;
    town.Conditions = {Condition(8, 0, 0, 1, 5, 0)};
    town.Choices.resize(2);
    town.Choices[0].Results = {Result(2, 0, 50, 0)};
    town.Choices[1].Results = {Result(1, 0, 1, 1)};
    town.Choices[1].Select.CompletesQuest = 1;
    // 3: the tax money arrives on day 2 between 09:00 and 17:00; the bandit chief rides to meet the hero.
    ScenarioBuilder::Event tax;
    tax.Start.EventId = 3;
    tax.Start.RepeatLimit = 0;
    tax.Conditions = {Condition(2, 0, 2, 0, 3)};
    tax.Choices.resize(1);
    TEventResult toHero = Result(4, 5, 1, 0);
    toHero.B3 = 3; // next to army 0
    // A sub-quest of the opening's hunt.
    tax.Choices[0].Select.OpensQuest = 1;
    tax.Choices[0].Results = {Result(0, 0, 150, 0), toHero, Result(8, 3, 1, 0)};
    // 4: the meeting with the chief on day 2, two labelled choices.
    ScenarioBuilder::Event meeting;
    meeting.Start.EventId = 4;
    meeting.Start.ChoiceMode = TChoiceMode::PlayerPicks;
    meeting.Start.RepeatLimit = 0;
    meeting.Conditions = {Condition(2, 0, 2, 0, 0), Condition(8, 2, 1, 0, 6, 0)};
    meeting.Choices.resize(2);
    TEventResult chiefMet = Result(6, 0, 2, 1);
    chiefMet.B2 = 2; // ChiefMet := 1
    TEventResult friendlier = Result(9, 0, 0, 1);
    friendlier.V16 = 30; // the crown and the bandits by 30 closer
    meeting.Choices[0].Results = {chiefMet, friendlier, Result(0, 0, -40, 0)};
    TEventResult attack = Result(4, 2, 1, 0);
    attack.B3 = 3; // the chief goes for the hero
    meeting.Choices[1].Results = {attack};
    // 5: chained to the meeting: two of the chief's men join the hero.
    ScenarioBuilder::Event recruits;
    recruits.Start.EventId = 5;
    recruits.Start.RepeatLimit = 0;
    recruits.Conditions = {Condition(11, 0, 4, 0, 0)};
    recruits.Choices.resize(1);
    TEventResult men = Result(3, 0, sample::Bandit, 0);
    men.B3 = 2;
    men.B4 = 1;
    // The new men bring the dues along: the tax quest is done.
    recruits.Choices[0].Results = {men, Result(8, 0, 3, 0)};
    // 6: a yes/no question over three pages on day 4: pay the ferryman or wade.
    ScenarioBuilder::Event ferry;
    ferry.Start.EventId = 6;
    ferry.Start.ChoiceMode = TChoiceMode::YesNo;
    ferry.Start.RepeatLimit = 0;
    ferry.Conditions = {Condition(2, 0, 4, 0, 3)};
    ferry.Choices.resize(2);
    // Paid, the ferryman joins the hero as a companion.
    ferry.Choices[0].Results = {Result(0, 0, -10, 0), Result(2, 0, sample::Ferryman, 0)};
    // 7: the winter truce on day 25 wins the scenario (the header's victory reference).
    ScenarioBuilder::Event truce;
    truce.Start.EventId = 7;
    truce.Start.RepeatLimit = 0;
    truce.Conditions = {Condition(2, 0, 25, 0, 3)};
    truce.Choices.resize(1);
    b.Events = {opening, town, tax, meeting, recruits, ferry, truce};
    b.EventTexts = {u"November",
                    NovemberOpeningText,
                    u"Take up the hunt",
                    u"Town gate",
                    u"The gate keepers wave you in.",
                    u"Ride on",
                    u"Rest",
                    u"",
                    u"",
                    u"The bandits are beaten.",
                    u"Tax money",
                    u"The tax collector brings the autumn dues.",
                    u"Bring the dues to Harwick",
                    u"The chief",
                    ChiefText,
                    u"Share the road",
                    u"Draw swords",
                    u"Gorm laughs and takes a toll.",
                    u"Gorm spits and rides off.",
                    u"New men",
                    u"Two of Gorm's men stay with you.",
                    u"The ferryman",
                    FerryText,
                    u"He ferries you over for ten crowns.",
                    u"You wade through the cold ford.",
                    u"Winter truce",
                    TruceText};
}

} // namespace

ScenarioBuilder NovemberBattle() {
    ScenarioBuilder b(MapSize);
    BuildHeader(b);
    BuildLand(b);
    BuildScenery(b);
    BuildBuildings(b);
    BuildArmies(b);
    // The closed point keeps the kind byte 2, which the game reads as a plain point.
    b.Points = {Point(HeroStart, TMapPointKind::HeroStart, 1), Point(ClosedPoint, TMapPointKind{2}, 2)};
    b.Points[1].Radius = 5;
    b.Points[1].Closed = 1;
    BuildStory(b);
    // The chief speaks in the stories by his tag: they start by the calendar, with no contact army whose
    // leader could speak.
    TPersonage gorm = MakeNpcRecord(sample::GormTheChief, 1, "Gorm");
    gorm.TagName = "gorm";
    b.Npcs = {gorm};
    b.NpcBonusLines = {""};
    b.Texts = ScenarioBuilder::TextKind::Wide;
    b.Names = {u"November Battle", u"Drive the bandits from the marsh road before winter.", u"Crown",
               u"Bandits", u"Undead"};
    b.BuildingTexts = {u"Harwick",  u"A market town.", u"Town", u"Greymoor", u"The old castle.", u"Castle",
                       u"Elm Ford", u"A village.",     u"",     u"The Crow", u"A tavern.",       u""};
    b.PointTexts = {u"Start", u"Barrow"};
    b.ArmyTexts = {u"Gorm's band", u"", u"", u"Road thieves", u"", u"", u"The restless dead", u"", u""};
    b.NpcTexts = {u"Gorm the Chief", u""};
    return b;
}

std::string NovemberBattleEnglishTexts() {
    return "[Name]\n"
           "November Battle\n"
           "Drive the bandits from the marsh road before winter.%/The first snow is near.\n"
           "[Group]\nCrown\nBandits\nUndead\n"
           "[B#1]\nHarwick / Town\nA market town on the marsh road.\n"
           "[B#2]\nGreymoor / Castle\nThe old castle, held by the dead.\n"
           "[B#3]\nElm Ford\nA village by the ford.\n"
           "[B#4]\nThe Crow\n-//-\n"
           "[A#1]\nGorm's band / Bandits\nThe chief and his men.\n"
           "[P#1]\nStart\n"
           "[E#1]\nNovember\n<p=author><image=court>The bandits of the marsh road have taken the tolls.%/"
           "<p=hero>#heroname will not let them keep the road.<kn> A knight's word on it.</kn><my> The dead "
           "bear witness.</my><f> A lady's "
           "word on "
           "it.</f><ba> The barony stands behind you.</ba>%/<p=author><music=2>The hunt begins before the "
           "first "
           "snow.\nTake up the hunt\n"
           "[E#2]\nTown gate\nThe gate keepers wave you in.\nRide on\nRest\n-//-\n-//-\nThe bandits are "
           "beaten.\n"
           "[E#3]\nTax money\nThe tax collector brings the autumn dues.\nBring the dues to Harwick\n"
           "[E#4]\nThe chief\n<p=gorm>Pay the toll, #heroname, or draw your sword.%/<p=hero>Gorm blocks "
           "the "
           "road.\nShare the road\nDraw swords\nGorm laughs and takes a toll.\nGorm spits and rides off.\n"
           "[E#5]\nNew men\nTwo of Gorm's men stay with you.\n"
           "[E#6]\nThe ferryman\n<p=author>A ferryman waits at the ford.%/<p=hero>Can you take us across?%/"
           "<p=author>He names his price: ten crowns. Pay it?\nHe ferries you over for ten crowns.\nYou wade "
           "through the cold ford.\n"
           "[E#7]\nWinter truce\n<p=gorm>The bandits sue for a truce before winter.%/<p=hero>The marsh "
           "road is "
           "free again.\n"
           "[U#1]\nGorm the Chief\n-//-\n";
}
