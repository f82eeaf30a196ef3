// Reading scenario files: header, landscape, record-size versioning, story events, variables, NPCs, the
// globals of a load and every refusal.
#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "game/core/unit_types.h"
#include "tests/game/campaign/scenario_fixture.h"

#include <cstring>
#include <functional>

namespace {

using Step = std::function<void(ScenarioBuilder&)>;

// Each number in resultCounts adds one choice holding that many default results, so {2, 0} gives a
// choice with two results followed by one with none, and {} gives an event without choices.
ScenarioBuilder::Event EventWith(std::vector<TEventCondition> conditions, std::vector<int32_t> resultCounts) {
    ScenarioBuilder::Event e;
    e.Conditions = std::move(conditions);
    for (int32_t n : resultCounts) {
        ScenarioBuilder::Choice c;
        c.Results.assign(static_cast<size_t>(n), TEventResult{});
        e.Choices.push_back(c);
    }
    return e;
}

// Sets just the kind, the army in V8 and the comparison in B4; the other fields keep their
// defaults. The slot test depends on exactly these three.
TEventCondition Distance(int32_t army, uint8_t comparison) {
    TEventCondition c;
    c.Kind = static_cast<uint8_t>(TEventConditionKind::Distance);
    c.V8 = army;
    c.B4 = comparison;
    return c;
}

TEST_F(ScenarioTest, HeaderReadsTitleGroupsAndAvailableClasses) {
    ScenarioBuilder b;
    b.Header.GroupCount = 2;
    b.Header.IsCampaign = 1;
    // The second branch gets a reference and the first keeps its default. The one next-map name
    // must therefore land in NextScenarioNames[1] and leave entry 0 empty.
    b.Header.BranchEventRefs[1] = 30;
    // The file offers every class, so a class that reads back as 0 was turned off by the reader.
    // Classes 0 and 1 are given a hero unit type below and stay available; class 3 has none.
    for (int c = 0; c < HeroClassCount; ++c)
        b.Header.HeroClassAvailable[c] = 1;
    b.Header.HeroClassSetup[0].Units[0].UnitType = 1;
    b.Header.HeroClassSetup[1].Units[0].UnitType = 2;
    b.Groups = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
    // The texts are consumed in sequence: title, description, one name per group, campaign title,
    // next map. A miscounted group would shift the ones after it. GroupCount is 2 here, yet three
    // group names are read.
    b.Names = {u"Title", u"About", u"G0", u"G1", u"G2", u"Saga", u"Next_Map"};
    b.Armies.resize(3);
    ASSERT_TRUE(ReadScenarioHeader(Save(b)));
    const TMapStoryHeader& h = ScenarioListHeader;
    EXPECT_EQ(h.Title, u"Title");
    EXPECT_EQ(h.Description, u"About");
    EXPECT_EQ(h.GroupNames, (std::vector<std::string>{"G0", "G1", "G2"}));
    EXPECT_EQ(h.CampaignTitle, u"Saga");
    EXPECT_EQ(h.NextScenarioNames[0], "");
    EXPECT_EQ(h.NextScenarioNames[1], "Next_Map");
    EXPECT_EQ(h.Groups[2][1], 21);
    EXPECT_EQ(h.HeroClassAvailable[0], 1);
    EXPECT_EQ(h.HeroClassAvailable[1], 1);
    EXPECT_EQ(h.HeroClassAvailable[3], 0); // hero unit type 0
    EXPECT_EQ(ScenarioArmyCount, 3);
}

TEST_F(ScenarioTest, HeaderLargerThanOursIsRefusedWithABoxWhileTheInterfaceRuns) {
    ScenarioBuilder b;
    // A stored record size above the reader's own header struct triggers the refusal. The refusal
    // cases at the end use 833 for the same check.
    b.RecordSizes["MapStory"] = 900;
    std::string path = Save(b);
    EXPECT_FALSE(ReadScenarioHeader(path));
    EXPECT_TRUE(view->Boxes.empty());
    // The file stays the same and just this flag changes, so the box depends on the running
    // interface and not on the kind of failure.
    view->Running = true;
    EXPECT_FALSE(ReadScenarioHeader(path));
    ASSERT_EQ(view->Boxes.size(), 1u);
    EXPECT_EQ(view->Boxes[0].Text, path + "\nOlder versions of the scenarios header is not supported.");
    EXPECT_EQ(view->Boxes[0].Caption, "Game map load");
    EXPECT_FALSE(LoadScenarioMap(path));
    EXPECT_EQ(view->Boxes.size(), 1u); // the full load refuses without a box
}

TEST_F(ScenarioTest, MissingFileIsNotAScenario) {
    EXPECT_FALSE(ReadScenarioHeader(dir.Folder() + "None.ToV"));
    EXPECT_FALSE(LoadScenarioMap(dir.Folder() + "None.ToV"));
}

// The landscape holds the scenario's (N + 1) x (N + 1) points, rows N + 1 apart, whichever map was read
// before: a larger map after a smaller one and the reverse.
TEST_F(ScenarioTest, LandscapeHoldsTheMapsOwnPointsRowsNPlusOneApart) {
    // The order goes from large to small and up again, so a stride or points left over from the
    // previous map would show in the next one.
    for (int32_t n : {1024, 300, 512}) {
        SCOPED_TRACE(n);
        ScenarioBuilder b(n);
        // The two neighbours of the origin get different heights, 7 and 6, so swapped axes would
        // be caught. The first argument is the row, as the flat index n + 1 further down confirms.
        b.Vertex(0, 0).Height = 5;
        b.Vertex(1, 0).Height = 7;
        b.Vertex(0, 1).Height = 6;
        b.Vertex(n, n).Height = 9;
        b.Vertex(n, n).TextureWeights[15] = 33;
        ASSERT_TRUE(Load(b, "Map" + std::to_string(n) + ".ToV"));
        ASSERT_EQ(LandscapeStride(), n + 1);
        EXPECT_EQ(Val(LandscapeAt(0, 0).Height), 5);
        EXPECT_EQ(Val(LandscapeAt(1, 0).Height), 7);
        EXPECT_EQ(Val(LandscapeAt(0, 1).Height), 6);
        EXPECT_EQ(Val(LandscapeAt(n, n).Height), 9);
        EXPECT_EQ(Val(LandscapeAt(n, n).TextureWeights[15]), 33);
        // Row 1 starts N + 1 points after row 0.
        EXPECT_EQ(Val(LandscapeVertices()[n + 1].Height), 7);
        // The last point closes the array: for n = 300 the index is 301 * 301 - 1 = 90600, the
        // same point as (n, n).
        EXPECT_EQ(Val(LandscapeVertices()[static_cast<size_t>(n + 1) * (n + 1) - 1].Height), 9);
        // Column n + 1 is one past the row. As a flat index it would silently hit the first point
        // of row 1, so the accessor has to throw instead.
        EXPECT_THROW(LandscapeAt(0, n + 1), CampaignError);
    }
}

// A file without landscape points still gets the grid of its own map, all zero (not one of the largest
// map's 1025 x 1025 points), and its height band from those points.
TEST_F(ScenarioTest, AMapWithoutLandscapePointsGetsItsOwnZeroGrid) {
    ScenarioBuilder b(300);
    b.Omit.insert("MapLandscape");
    ASSERT_TRUE(Load(b, "Flat.ToV"));
    EXPECT_EQ(LandscapeStride(), 301);
    EXPECT_EQ(Val(LandscapeAt(300, 300).Height), 0);
    // With all heights zero the band still spans one unit, half on either side, so it never
    // collapses to an empty range on a flat map.
    EXPECT_FLOAT_EQ(MinTerrainHeight, -0.5f);
    EXPECT_FLOAT_EQ(MaxTerrainHeight, 0.5f);
}

TEST_F(ScenarioTest, ShorterStoredVerticesLeaveTheirLastBytesZero) {
    ScenarioBuilder b(300);
    b.Vertex(2, 3).Height = 11;
    b.Vertex(2, 3).PlantValue2 = 4;
    // Vertices are stored in 33 bytes, which still cover Height but cut off PlantValue2. The 4 set
    // above never reaches the loaded point, and the field must read as zero rather than as bytes
    // of the following vertex.
    b.RecordSizes["MapLandscape"] = 33;
    ASSERT_TRUE(Load(b));
    EXPECT_EQ(Val(LandscapeAt(2, 3).Height), 11);
    EXPECT_EQ(Val(LandscapeAt(2, 3).PlantValue2), 0);
}

// Records the loader does not correct come back byte for byte.
template <class T> T Pattern(uint8_t seed) {
    T record;
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    // Byte i becomes (seed + 7 * i) & 0x7F, so seed 3 gives 3, 10, 17 and so on. Neighbouring
    // bytes differ, which exposes shifted fields, and the cleared top bit keeps signed fields from
    // being negative.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7) & 0x7F;
    return record;
}

// Compares raw memory, padding included, so pattern bytes that form a NaN in a float field still
// count as equal. Suitable only for trivially copyable records.
template <class T> bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST_F(ScenarioTest, UncorrectedRecordsRoundTripByteForByte) {
    ScenarioBuilder b;
    b.Trees = {Pattern<TMapTree>(1), Pattern<TMapTree>(2)};
    TMapObject object = Pattern<TMapObject>(3);
    object.Yaw = 1.5f; // a negative yaw would be corrected
    b.Objects = {object};
    b.Sounds = {Pattern<TMapSound>(4), Pattern<TMapSound>(5)};
    ScenarioBuilder::Event e;
    TEventCondition condition = Pattern<TEventCondition>(6);
    // The pattern would leave an arbitrary kind here. A fixed one keeps the condition a plain
    // record, and the result below likewise gets a kind whose bytes come back unchanged, unlike
    // rkItems, where byte 3 is altered on load.
    condition.Kind = 1;
    TEventResult result = Pattern<TEventResult>(7);
    result.Kind = rkRelations;
    e.Conditions = {condition};
    e.Choices.resize(1);
    e.Choices[0].Results = {result};
    b.Events = {e};
    ASSERT_TRUE(Load(b));
    // Trees, objects and events are numbered from 1 after loading, so MapTrees[1] is the first
    // stored tree. Sounds keep their zero-based index, which is why MapSounds[1] is compared with
    // the second stored one.
    EXPECT_TRUE(SameBytes(MapTrees[1], b.Trees[0]));
    EXPECT_TRUE(SameBytes(MapTrees[2], b.Trees[1]));
    EXPECT_TRUE(SameBytes(MapObjects[1], object));
    EXPECT_TRUE(SameBytes(MapSounds[1], b.Sounds[1]));
    EXPECT_TRUE(SameBytes(StoryEventStarts[1].Conditions[0], condition));
    EXPECT_TRUE(SameBytes(StoryEventStarts[1].Choices[0].Results[0], result));
}

TEST_F(ScenarioTest, TreesOf36BytesReadOneByOneWithZeroBlock) {
    ScenarioBuilder b;
    for (int i = 0; i < 3; ++i) {
        TMapTree t;
        t.X = 10.0f + i;
        t.TreeType = 2;
        t.Variant = i;
        // A nonzero Block in the source shows that the zero after loading comes from the short
        // record and not from the input.
        t.Block = 77;
        b.Trees.push_back(t);
    }
    b.RecordSizes["MapTree"] = 36;
    ASSERT_TRUE(Load(b));
    ASSERT_EQ(MapTrees.Count, 3);
    for (int i = 1; i <= 3; ++i) {
        // The X values stored are 10, 11 and 12 and the table starts at 1, so tree i holds 9 + i.
        // A reader stepping by its own record size instead of 36 would go wrong from the second
        // tree on.
        EXPECT_EQ(Val(MapTrees[i].X), 9.0f + i);
        EXPECT_EQ(Val(MapTrees[i].Variant), i - 1);
        EXPECT_EQ(Val(MapTrees[i].Block), 0);
    }
}

TEST_F(ScenarioTest, LongerStoredRecordsKeepOurBytes) {
    ScenarioBuilder b;
    TMapPoint p;
    p.UniqueId = 42;
    p.ObjectsHidden = 1;
    b.Points.push_back(p);
    // The stored record is longer than TMapPoint. The leading bytes fill the struct and the
    // surplus is dropped.
    b.RecordSizes["MapPoint"] = 64;
    ASSERT_TRUE(Load(b));
    EXPECT_EQ(Val(MapPoints[1].UniqueId), 42);
    EXPECT_EQ(MapPoints[1].ObjectsHidden, 1);
}

TEST_F(ScenarioTest, EventsTakeTheirConditionsChoicesAndResultsInOrder) {
    ScenarioBuilder b;
    TEventCondition a;
    a.Kind = 1;
    a.V8 = 1;
    TEventCondition c2;
    c2.Kind = 2;
    c2.V12 = 99;
    // Conditions, choices and results are handed out by running position across events. The first
    // event takes one condition, two choices and two results; the second continues with the second
    // condition and the third result.
    b.Events.push_back(EventWith({a}, {2, 0}));
    b.Events.push_back(EventWith({c2, a}, {1}));
    b.Events[0].Choices[0].Results[1].V16 = 5;
    b.Events[1].Choices[0].Results[0].Kind = rkItems; // byte 3 becomes 1
    b.Events[1].Start.EventId = 17;
    ASSERT_TRUE(Load(b));
    ASSERT_EQ(StoryEventCount, 2);
    EXPECT_EQ(StoryEventStarts[1].Conditions.size(), 1u);
    EXPECT_EQ(Val(StoryEventStarts[2].Conditions[0].V12), 99);
    EXPECT_EQ(Val(StoryEventStarts[1].Choices[0].Results[1].V16), 5);
    // A choice with no results must stay empty and not take the result that belongs to the next
    // event.
    EXPECT_TRUE(StoryEventStarts[1].Choices[1].Results.empty());
    EXPECT_EQ(StoryEventStarts[2].Choices[0].Results[0].B3, 1);
    EXPECT_EQ(Val(StoryEventStarts[2].EventId), 17);
    EXPECT_EQ(Val(StoryEventStarts[2].ConditionsSlot), 0u);
}

TEST_F(ScenarioTest, DistanceConditionsOfOneArmyShareACalculationSlot) {
    struct Case {
        std::vector<TEventCondition> conditions;
        std::vector<int32_t> slots;
        int32_t count;
    };
    // Carries the same army field as a distance condition but another kind, to show that the kind
    // decides whether a slot is given.
    TEventCondition other;
    other.Kind = 1;
    other.V8 = 5;
    // Slots are numbered from 1 in order of first appearance, and 0 means none. In the first case
    // army 5 appears twice and shares slot 1, while army 7 gets slot 2. In the second, comparisons
    // 4, 5, 128 and 200 get no slot at all. In the third, the leading non-distance condition keeps
    // its 0 without using up a number.
    const Case cases[] = {
        {{Distance(5, 0), Distance(5, 2), Distance(7, 6)}, {1, 1, 2}, 2},
        {{Distance(5, 4), Distance(5, 5), Distance(5, 128), Distance(5, 200)}, {0, 0, 0, 0}, 0},
        {{other, Distance(3, 1), Distance(4, 3), Distance(3, 0)}, {0, 1, 2, 1}, 2},
    };
    for (const Case& c : cases) {
        ScenarioBuilder b;
        b.Events.push_back(EventWith(c.conditions, {}));
        ASSERT_TRUE(Load(b));
        EXPECT_EQ(StoryEventCalkData[1].Slots, c.slots);
        EXPECT_EQ(StoryEventCalkData[1].SlotCount, c.count);
    }
}

TEST_F(ScenarioTest, VariablesAndSoundsAreRead) {
    ScenarioBuilder b;
    b.Variables = {"Gate", "", "Count"};
    TMapSound s;
    s.Data[8] = 3;
    b.Sounds = {s, s};
    ASSERT_TRUE(Load(b));
    EXPECT_EQ(EventVariableCount, 3);
    // The leading separator shows that entry 0 is an empty name and that real variables start at
    // 1. The unnamed second variable keeps its place, so Count stays number 3.
    EXPECT_EQ(Joined(EventVariableNames), "|Gate||Count");
    ASSERT_EQ(MapSounds.size(), 2u);
    EXPECT_EQ(MapSounds[1].Data[8], 3);
}

TEST_F(ScenarioTest, NpcsBecomeNegativeUnitTypesWithTheirBaseModelsAndBonuses) {
    ScenarioBuilder b;
    b.Npcs = {MakeNpcRecord(3, -4, "Old_Name"), MakeNpcRecord(99, 8, "Stray")};
    b.Npcs[0].LevelUp = 1;
    b.Npcs[1].LevelUp = 5;
    b.Npcs[1].WoundLimit = 7;
    // Bonus names are matched by position between commas. The first eight fields go to Bonus and
    // the last two to BonusAdd; an unknown name gives 0 but still holds its place, so VampireBat
    // lands in Bonus[2]. The second NPC has an empty line.
    b.NpcBonusLines = {"Regeneration,NoSuchBonus,VampireBat,,,,,,pMagicRecoil,ThePhantom", ""};
    // Two texts belong to each NPC and the first is the name, so the second NPC is named from
    // index 2. The text wins over the name stored in the record, here Old_Name.
    b.NpcTexts = {u"Mara", u"unused", u"Tolk", u"unused"};
    ASSERT_TRUE(Load(b));
    ASSERT_EQ(MapNpcUnitCount, 2);
    const TPersonage& first = UnitTypes[-1];
    EXPECT_EQ(Val(first.ModelHandle), 103);
    EXPECT_EQ(Val(first.ModelHandle2), 203);
    EXPECT_EQ(Val(first.WoundLimit), 4);
    EXPECT_EQ(Val(first.MainAction), 13);
    EXPECT_EQ(first.Bonus[0], 1);
    EXPECT_EQ(first.Bonus[1], 0);
    EXPECT_EQ(first.Bonus[2], 2);
    EXPECT_EQ(first.BonusAdd[0], 203);
    EXPECT_EQ(first.BonusAdd[1], 3);
    EXPECT_EQ(first.Name.Str(), "Mara");
    EXPECT_EQ(UnitTypeNames[-1].Name, u"Mara");
    const TPersonage& second = UnitTypes[-2];
    EXPECT_EQ(Val(second.ModelHandle), -1); // base type 99 is outside the unit types
    EXPECT_EQ(Val(second.WoundLimit), 7);
    EXPECT_EQ(Val(second.MainAction), 16);
    EXPECT_EQ(UnitTypeNames[-2].Name, u"Tolk");
}

TEST_F(ScenarioTest, NpcsWithoutTextsAreNamedFromTheirRecords) {
    ScenarioBuilder b;
    // No NpcTexts are given, so the name falls back to the one in the record.
    b.Npcs = {MakeNpcRecord(1, 1, "Stored")};
    ASSERT_TRUE(Load(b));
    EXPECT_EQ(UnitTypeNames[-1].Name, u"Stored");
}

TEST_F(ScenarioTest, LoadGlobalsFollowTheScenarioName) {
    ScenarioBuilder b;
    b.Names = {u"T"};
    b.Header.MapSizeClass = 2;
    std::string path = Save(b, "Sub/Big_Map.ToV");
    ASSERT_TRUE(LoadScenarioMap(path));
    // The remembered name drops the folder and extension and is lowercased, while the pack folder
    // keeps its case and its trailing slash.
    EXPECT_EQ(LastScenarioName, "big_map");
    EXPECT_EQ(ScenarioPackFolder, dir.Folder() + "Sub/");
    EXPECT_TRUE(ScenarioChanged);
    EXPECT_TRUE(MapSizeClassChanged);
    EXPECT_EQ(view->SessionStarts, 1);
    // Loading the same file again must report neither a new scenario nor a new size class, since
    // both flags compare against the previous load.
    ASSERT_TRUE(LoadScenarioMap(path));
    EXPECT_FALSE(ScenarioChanged);
    EXPECT_FALSE(MapSizeClassChanged);
    ASSERT_FALSE(view->Resizes.empty());
}

// Every refusal leaves the tables cleared and the scenario name forgotten.
TEST_F(ScenarioTest, FilesThatCannotFitTheTablesAreRefused) {
    // Fills a table with default records, so what the case varies is the count alone.
    auto many = [](auto& table, size_t n) { table.resize(n); };
    const std::pair<const char*, Step> cases[] = {
        {"trees", [&](ScenarioBuilder& b) { many(b.Trees, 65536); }},
        {"buildings", [&](ScenarioBuilder& b) { many(b.Buildings, 1501); }},
        {"objects", [&](ScenarioBuilder& b) { many(b.Objects, 3001); }},
        {"armies", [&](ScenarioBuilder& b) { many(b.Armies, 251); }},
        {"points", [&](ScenarioBuilder& b) { many(b.Points, 251); }},
        {"npcs", [&](ScenarioBuilder& b) { many(b.Npcs, 256); }},
        {"map 255", [](ScenarioBuilder& b) { b.SetMapSize(255); }},
        {"map 1025", [](ScenarioBuilder& b) { b.Init.MapSize = 1025; }},
        {"no map init", [](ScenarioBuilder& b) { b.Omit.insert("MapInit"); }},
        {"negative conditions",
         [](ScenarioBuilder& b) {
             // Keeps the builder from deriving the counts from its vectors, so the wrong count set
             // by hand reaches the file.
             b.AutoCounts = false;
             b.Events.push_back(EventWith({}, {}));
             b.Events[0].Start.ConditionCount = -1;
         }},
        {"conditions past the section",
         [](ScenarioBuilder& b) {
             b.AutoCounts = false;
             b.Events.push_back(EventWith({Distance(1, 0)}, {}));
             // One condition is stored and two are claimed, so reading the second would run past
             // the end of the section.
             b.Events[0].Start.ConditionCount = 2;
         }},
        {"choices past the section",
         [](ScenarioBuilder& b) {
             b.AutoCounts = false;
             b.Events.push_back(EventWith({}, {0}));
             b.Events[0].Start.ChoiceCount = 2;
         }},
        {"negative choices",
         [](ScenarioBuilder& b) {
             b.AutoCounts = false;
             b.Events.push_back(EventWith({}, {}));
             b.Events[0].Start.ChoiceCount = -3;
         }},
        {"results past the section",
         [](ScenarioBuilder& b) {
             b.AutoCounts = false;
             b.Events.push_back(EventWith({}, {1}));
             // With automatic counts off, the choice count has to be set correctly by hand;
             // otherwise the loader would not get to the choice whose result count is wrong.
             b.Events[0].Start.ChoiceCount = 1;
             b.Events[0].Choices[0].Select.ResultCount = 2;
         }},
        {"negative results",
         [](ScenarioBuilder& b) {
             b.AutoCounts = false;
             b.Events.push_back(EventWith({}, {0}));
             b.Events[0].Start.ChoiceCount = 1;
             b.Events[0].Choices[0].Select.ResultCount = -1;
         }},
        {"header too large", [](ScenarioBuilder& b) { b.RecordSizes["MapStory"] = 833; }},
    };
    ScenarioBuilder good;
    good.Names = {u"Good"};
    good.Trees.resize(2);
    const std::string goodPath = Save(good, "Good.ToV");
    for (const auto& [name, step] : cases) {
        SCOPED_TRACE(name);
        // A good load before each case fills the tables and the scenario name, so the empty values
        // checked afterwards prove that the refusal cleared them.
        ASSERT_TRUE(LoadScenarioMap(goodPath));
        ScenarioBuilder b;
        // The refused file also has a title, a tree and a variable of its own, so a load that
        // stopped halfway without clearing up would leave some of them visible.
        b.Names = {u"Bad"};
        b.Trees.resize(1);
        b.Variables = {"v"};
        step(b);
        EXPECT_FALSE(Load(b, "Bad.ToV"));
        EXPECT_EQ(MapTrees.Count, 0);
        EXPECT_TRUE(MapStoryHeader.Title.empty());
        EXPECT_EQ(StoryEventCount, 0);
        EXPECT_EQ(EventVariableCount, 0);
        EXPECT_EQ(MapInitData.MapSize, 0);
        EXPECT_EQ(LastScenarioName, "");
        EXPECT_FALSE(ScenarioChanged);
    }
    // After a refusal the next load counts as a new scenario.
    ASSERT_TRUE(LoadScenarioMap(goodPath));
    // Good.ToV was also the last file loaded successfully, but the refusal in between erased the
    // remembered name, so the same file counts as changed again.
    EXPECT_TRUE(ScenarioChanged);
}

TEST_F(ScenarioTest, TruncatedSectionIsRefused) {
    ScenarioBuilder b;
    // The generated tree section is left out and replaced by 90 raw bytes, enough for two 40-byte
    // records and a quarter of a third.
    b.Omit.insert("MapTree");
    std::vector<uint8_t> bytes(40 * 2 + 10, 0);
    b.RawSections["MapTree"] = bytes;
    std::string path = Save(b);
    // A directory claim larger than the data: 40-byte records, 3 of them, in 90 bytes.
    std::string file;
    ASSERT_TRUE(ReadWholeFile(path, file));
    size_t at = file.find("MapTree");
    ASSERT_NE(at, std::string::npos);
    const uint32_t size = 40, count = 3;
    // The name is preceded by one byte inside the directory entry, so the entry starts at at - 1
    // and the field offsets are added from there. memcpy is used because the position in the
    // string need not be aligned for a 32-bit write.
    std::memcpy(file.data() + at - 1 + offsetof(TDatEntry, RecordSize), &size, 4);
    std::memcpy(file.data() + at - 1 + offsetof(TDatEntry, RecordCount), &count, 4);
    ASSERT_TRUE(WriteFileAtomic(path, file));
    // The patched entry claims 3 * 40 = 120 bytes where 90 exist, so the load must fail instead of
    // reading beyond the section.
    EXPECT_FALSE(LoadScenarioMap(path));
}

} // namespace
