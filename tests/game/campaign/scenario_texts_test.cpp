// Texts of a scenario: the texts stored in the file (8-bit and wide) and the text file of a language.
#include "game/core/content_paths.h"
#include "game/core/unit_types.h"
#include "tests/game/campaign/scenario_fixture.h"

namespace {

// Checks which texts reach the tables after a load: the plain or wide ones stored in the scenario,
// or those of a language's text file laid over them. Stored event texts form one flat list, cut up
// by each event's choice mode and choices. TextFileTest gives the fake view the path of a text
// file before loading; the last test puts the real file search in its place.
TEST_F(ScenarioTest, WideModeTakesEveryTextFromTheWideTwins) {
    ScenarioBuilder b;
    b.Texts = ScenarioBuilder::TextKind::Wide;
    b.Names = {u"\u0416ar", u"Desc"};
    b.Buildings.resize(1);
    b.BuildingTexts = {u"Hall", u"Big", u"sub"};
    b.Points.resize(1);
    b.PointTexts = {u"Ford"};
    ASSERT_TRUE(Load(b));
    EXPECT_EQ(MapStoryHeader.Title, u"\u0416ar");
    EXPECT_EQ(MapStoryHeader.Description, u"Desc");
    EXPECT_EQ(MapBuildingTexts[1].Title, u"Hall");
    EXPECT_EQ(MapBuildingTexts[1].Text, u"Big");
    EXPECT_EQ(MapBuildingTexts[1].Subtitle, u"sub");
    // Point texts are held as 8-bit text even when the file's texts are wide.
    EXPECT_EQ(MapPointTexts[1], "Ford");
}

TEST_F(ScenarioTest, AWideTwinWithoutItsPlainSectionGivesNoTexts) {
    ScenarioBuilder b;
    b.Texts = ScenarioBuilder::TextKind::Wide;
    b.Names = {u"Wide"};
    b.Buildings.resize(1);
    b.BuildingTexts = {u"Hall", u"Big", u"sub"};
    // Just the plain building section is left out. Its wide twin is then ignored, while the
    // scenario's title still arrives.
    b.Omit.insert("MapBuildingText");
    ASSERT_TRUE(Load(b));
    EXPECT_EQ(MapStoryHeader.Title, u"Wide");
    EXPECT_TRUE(MapBuildingTexts[1].Title.empty());
    EXPECT_TRUE(MapBuildingTexts[1].Text.empty());
}

TEST_F(ScenarioTest, EventTextsFollowTheChoiceModeInTheFile) {
    ScenarioBuilder b;
    auto withChoices = [](TChoiceMode mode, uint8_t shared, std::vector<uint8_t> opens) {
        ScenarioBuilder::Event e;
        e.Start.ChoiceMode = mode;
        e.Start.SharedOutcomeText = shared;
        for (uint8_t o : opens) {
            ScenarioBuilder::Choice c;
            c.Select.OpensQuest = o;
            e.Choices.push_back(c);
        }
        return e;
    };
    b.Events = {withChoices(TChoiceMode::PlayerPicks, 0, {0, 1}),
                withChoices(TChoiceMode::ByWeight, 1, {0, 1}), withChoices(TChoiceMode::Plain, 0, {1})};
    // Nothing marks where an event ends, so one miscounted text shifts the rest. After title and
    // text, the first event takes two labels, two outcomes and a journal for the choice that opens
    // a quest, 7 in all; the others take 4 and 3.
    b.EventTexts = {u"T1", u"X1", u"L1",     u"L2",
                    u"O1", u"O2", u"J2",                 // labels, outcomes, journal of choice 2
                    u"T2", u"X2", u"Shared", u"SharedJ", // shared outcome and journal
                    u"T3", u"X3", u"J"};                 // journal of the first choice
    ASSERT_TRUE(Load(b));
    const TStoryEventText& one = StoryEventTexts[1];
    EXPECT_EQ(Joined(one.ChoiceLabels), "L1|L2");
    EXPECT_EQ(Joined(one.OutcomeTexts), "O1|O2");
    EXPECT_EQ(Joined(one.JournalTexts), "|J2");
    EXPECT_EQ(Joined(StoryEventTexts[2].OutcomeTexts), "Shared");
    EXPECT_EQ(Joined(StoryEventTexts[2].JournalTexts), "SharedJ");
    EXPECT_EQ(StoryEventTexts[3].Title, u"T3");
    EXPECT_TRUE(StoryEventTexts[3].OutcomeTexts.empty());
    EXPECT_EQ(Joined(StoryEventTexts[3].JournalTexts), "J");
}

// The text file of a language, over the texts of the file.
class TextFileTest : public ScenarioTest {
protected:
    // The base set-up comes first because it provides the view that LoadWith uses. Record ids such
    // as 17 and -2 differ from the table index 1, so a section matched by position instead of id
    // would fail.
    void SetUp() override {
        ScenarioTest::SetUp();
        b.Names = {u"File title", u"File text"};
        b.Header.GroupCount = 1;
        b.Groups = {{0, 0}, {0, 0}};
        b.Names.insert(b.Names.end(), {u"Own", u"Foes"});
        TMapBuilding hall;
        hall.UniqueId = 17;
        hall.ServiceFlags[0] = 1;
        b.Buildings = {hall};
        b.BuildingTexts = {u"Old hall", u"Old text", u"Old sub"};
        TMapArmyDef army;
        army.UniqueId = -2;
        b.Armies = {army};
        TMapPoint point;
        point.UniqueId = 5;
        b.Points = {point};
        ScenarioBuilder::Event e;
        e.Start.ChoiceMode = TChoiceMode::ByWeight;
        e.Start.EventId = 9;
        e.Choices.resize(3);
        e.Choices[1].Select.OpensQuest = 1;
        b.Events = {e};
        b.EventTexts = {u"t", u"x", u"o1", u"o2", u"o3", u"j2"};
        b.Npcs = {MakeNpcRecord(1, -4, "Npc")};
    }
    // Loads the scenario with a text file of these lines.
    void LoadWith(const std::string& text) {
        view->TextFile = dir.Write("Test.Eng", text);
        // A failed ASSERT returns from this helper only; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(Load(b));
    }
    ScenarioBuilder b;
};

TEST_F(TextFileTest, SectionsReplaceTheTextsOfTheirRecords) {
    LoadWith("[Name]\nNew title\nNew text\n[B#17]\nCastle / of the North\nStrong walls\n"
             "[A#-2]\nRaiders\n[P#5]\nCrossing\n[U#-4]\nOld Mara\nunused\n");
    EXPECT_EQ(MapStoryHeader.Title, u"New title");
    EXPECT_EQ(MapStoryHeader.Description, u"New text");
    EXPECT_EQ(MapBuildingTexts[1].Title, u"Castle");
    EXPECT_EQ(MapBuildingTexts[1].Subtitle, u"of the North");
    EXPECT_EQ(MapBuildingTexts[1].Text, u"Strong walls");
    EXPECT_EQ(MapArmyTexts[1].Title, u"Raiders");
    EXPECT_EQ(MapArmyTexts[1].Text, u""); // the section is applied whole
    EXPECT_EQ(MapPointTexts[1], "Crossing");
    // The section is found by the NPC's id -4, but the name lands at type -1, the first NPC, in
    // both name tables and both text widths.
    EXPECT_EQ(UnitTypeNames[-1].Name, u"Old Mara");
    EXPECT_EQ(UnitTypes[-1].Name.Str(), "Old Mara");
    EXPECT_EQ(UnitTypes[-1].NameWide.Str(), u"Old Mara");
    EXPECT_EQ(MapStoryHeader.GroupNames, (std::vector<std::string>{"Own", "Foes"})); // no "Group" section
}

TEST_F(TextFileTest, LinesAreSplitAndBrokenAsWritten) {
    struct Case {
        const char* line;
        std::u16string title, subtitle;
    };
    // The first slash splits title from subtitle, and the blanks around it go. A slash after % is
    // a line break instead, as is the br tag, and a blank before either is dropped. The mark -//-
    // means an empty text only when it is the whole line.
    const Case cases[] = {
        {"Name / Sub", u"Name", u"Sub"},
        {"Whole line", u"Whole line", u""},
        {"A/B/C", u"A", u"B/C"},
        {"-//-", u"", u""},
        {"One %/two", u"One\r\ntwo", u""},
        {"One<br>two <br>three", u"One\r\ntwo\r\nthree", u""},
        {"keeps -//- inside", u"keeps -", u"/- inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoadWith(std::string("[B#17]\n") + c.line + "\n-//-\n");
        EXPECT_EQ(MapBuildingTexts[1].Title, c.title);
        EXPECT_EQ(MapBuildingTexts[1].Subtitle, c.subtitle);
        EXPECT_EQ(MapBuildingTexts[1].Text, u"");
    }
    // A point has no subtitle, so its line is not split at the slash.
    LoadWith("[P#5]\nkeeps -//- inside\n");
    EXPECT_EQ(MapPointTexts[1], "keeps -//- inside");
}

TEST_F(TextFileTest, EventWithRandomChoicesTakesTwoPlusThreePlusOneLines) {
    LoadWith("[E#9]\nTitle\nText\nOut 1\nOut 2\nOut 3\nJournal 2\nextra\n");
    ASSERT_EQ(StoryEventTexts.size(), 2u);
    const TStoryEventText& t = StoryEventTexts[1];
    EXPECT_EQ(t.Title, u"Title");
    EXPECT_EQ(Joined(t.OutcomeTexts), "Out 1|Out 2|Out 3");
    // The single journal line goes to the second choice, the one that opens a quest, and the
    // surplus line is ignored.
    EXPECT_EQ(Joined(t.JournalTexts), "|Journal 2|");
    EXPECT_EQ(StoryEventStarts[1].HasText, 1);
}

TEST_F(TextFileTest, GroupSectionAndHeaderOnlyMode) {
    LoadWith("[Name]\nListed\n[Group]\nUs\n");
    // One name is given for two groups, so the second becomes empty instead of staying Foes.
    EXPECT_EQ(MapStoryHeader.GroupNames, (std::vector<std::string>{"Us", ""}));
    ASSERT_TRUE(ReadScenarioHeader(dir.Folder() + "Test.ToV"));
    EXPECT_EQ(ScenarioListHeader.Title, u"Listed");
    EXPECT_EQ(ScenarioListHeader.Description, u"");
    // Reading just the header applies the Name section but not the Group section, so the stored
    // names remain.
    EXPECT_EQ(ScenarioListHeader.GroupNames, (std::vector<std::string>{"Own", "Foes"}));
}

TEST_F(ScenarioTest, TextFileIsTheCurrentLanguagesThenEnglishThenTheScenarios) {
    struct Case {
        uint8_t current, textLanguage;
        std::vector<const char*> files;
        const char* expected;
    };
    // The cases step down the order of search: German, then English, then the scenario's own
    // language. In the last one just a Polish file exists, which none of the three leads to, so
    // the title stays empty.
    const Case cases[] = {
        {LangDeu, 0, {"Deu", "Eng"}, "Deu"},
        {LangDeu, 0, {"Eng", "Rus"}, "Eng"},
        {LangDeu, LangRus, {"Rus"}, "Rus"},
        {LangDeu, 30, {"Pol"}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder per case keeps the files of earlier cases out of the search.
        const std::string folder = "case" + std::to_string(n++) + "/";
        ScenarioBuilder b;
        b.Header.TextLanguage = c.textLanguage;
        const std::string path = Save(b, folder + "Map.ToV");
        for (const char* code : c.files)
            dir.Write(folder + "Map." + code, "[Name]\n" + std::string(code) + "\n");
        CampaignView.FindLocalizedFile = FindScenarioTextFile;
        CurrentLanguage = c.current;
        ASSERT_TRUE(LoadScenarioMap(path));
        EXPECT_EQ(WideToNarrow(MapStoryHeader.Title), c.expected);
    }
    // A global that outlives the test, so German must not stay set for later ones.
    CurrentLanguage = 0;
}

} // namespace
