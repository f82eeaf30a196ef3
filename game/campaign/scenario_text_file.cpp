// The scenario text file of one language: an ini document whose sections are lists of lines that
// replace the texts of the scenario file.
#include "engine/ini_file.h"
#include "engine/text.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_internal.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/unit_types.h"

#include <string>

namespace {

// Select chooses a section and Next then takes its lines in order, so callers must ask for lines
// in exactly the order in which the section lists them.
class TextFile {
public:
    explicit TextFile(std::string_view fileName) { ini_.Load(fileName); }
    bool Select(std::string_view section) { return ini_.SelectSection(section); }
    bool Select(std::string_view prefix, int32_t id) { return Select(std::string(prefix) + IntToText(id)); }

    // The next line with its line breaks; a line that reads exactly "-//-" is empty.
    std::u16string Next() {
        std::u16string line = ini_.ReadNextLineWide();
        // The forms with a leading space go first so that the space disappears with the mark: "One
        // <br>Two" becomes One, line break, Two. With the bare form first, the space would stay at
        // the end of the line.
        line = ReplaceAllWide(line, u" <br>", u"\r\n");
        line = ReplaceAllWide(line, u"<br>", u"\r\n");
        line = ReplaceAllWide(line, u" %/", u"\r\n");
        line = ReplaceAllWide(line, u"%/", u"\r\n");
        if (line == u"-//-")
            line.clear();
        return line;
    }

private:
    TIniFile ini_;
};

// Line 1 is "name / subtitle"; line 2 the text.
void ApplyTextInfo(TextFile& file, TTextInfo& info) {
    // Splits at the first slash only: "Fort / North / East" gives the title "Fort" and the
    // subtitle "North / East". Without a slash the whole line is the title and any earlier
    // subtitle is dropped.
    std::u16string first = file.Next();
    size_t slash = first.find(u'/');
    if (slash == std::u16string::npos) {
        info.Title = first;
        info.Subtitle.clear();
    } else {
        info.Title = TrimWide(std::u16string_view(first).substr(0, slash));
        info.Subtitle = TrimWide(std::u16string_view(first).substr(slash + 1));
    }
    info.Text = file.Next();
}

bool HasJournalFlag(const TSelect& choice) {
    return choice.CompletesQuest != 0 || choice.OpensQuest != 0;
}

// The event's own data decides how many lines are read, so it must be loaded before. One line too
// many or too few would shift all later texts of the section.
void ApplyEvent(TextFile& file, const TStoryEvent& e, TStoryEventText& t) {
    t.Title = file.Next();
    t.Text = file.Next();
    if (e.ChoiceMode == TChoiceMode::PlayerPicks) {
        t.ChoiceLabels.clear();
        for (size_t j = 0; j < e.Choices.size(); ++j)
            t.ChoiceLabels.push_back(file.Next());
    }
    const bool automatic = HasOutcomeTexts(e.ChoiceMode);
    if (!automatic) {
        // Here only the first choice decides whether a journal line follows; without its flag the
        // journal texts already present are kept.
        if (!e.Choices.empty() && HasJournalFlag(e.Choices[0]))
            t.JournalTexts.assign(1, file.Next());
        return;
    }
    // One outcome text serves all choices, followed by a single journal line if at least one
    // choice has a flag.
    if (e.SharedOutcomeText != 0) {
        t.OutcomeTexts.assign(1, file.Next());
        bool any = false;
        for (const TStoryChoice& c : e.Choices)
            any = any || HasJournalFlag(c);
        if (any)
            t.JournalTexts.assign(1, file.Next());
        return;
    }
    t.OutcomeTexts.clear();
    for (size_t j = 0; j < e.Choices.size(); ++j)
        t.OutcomeTexts.push_back(file.Next());
    t.JournalTexts.clear();
    // An empty entry keeps the journal texts parallel to the choices without using up a line. With
    // three choices, flags on the first and third, three outcome lines are followed by two journal
    // lines, stored at 0 and 2.
    for (const TStoryChoice& c : e.Choices)
        t.JournalTexts.push_back(HasJournalFlag(c) ? file.Next() : std::u16string());
}

void ApplyName(TextFile& file, TMapStoryHeader& header) {
    // Without the section the texts already in the header stay.
    if (!file.Select("Name"))
        return;
    header.Title = file.Next();
    header.Description = file.Next();
    if (header.IsCampaign)
        header.CampaignTitle = file.Next();
}

} // namespace

// Runs after the scenario itself is read, because the counts, ids and events in the tables decide
// which sections are looked up. A missing section leaves the existing texts in place.
void ReadScenarioTexts(std::string_view fileName, bool headerOnly) {
    if (fileName.empty())
        return;
    TextFile file(fileName);
    // Only the list header is written in this case, so the loaded scenario's tables are untouched.
    if (headerOnly) {
        ApplyName(file, ScenarioListHeader);
        return;
    }
    ApplyName(file, MapStoryHeader);
    if (MapStoryHeader.GroupCount > 0 && file.Select("Group"))
        for (std::string& name : MapStoryHeader.GroupNames)
            name = WideToNarrow(file.Next());
    // Sections are named by the record's id, not its table index: army 2 with UniqueId 40 reads
    // "A#40" and fills MapArmyTexts[2].
    for (int32_t a = 1; a <= MapArmyDefs.Count; ++a)
        if (file.Select("A#", MapArmyDefs[a].UniqueId))
            ApplyTextInfo(file, MapArmyTexts[a]);
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        if (file.Select("B#", MapBuildings[b].UniqueId))
            ApplyTextInfo(file, MapBuildingTexts[b]);
    for (int32_t p = 1; p <= MapPoints.Count; ++p)
        if (file.Select("P#", MapPoints[p].UniqueId))
            MapPointTexts[p] = WideToNarrow(file.Next());
    for (int32_t i = 1; i <= StoryEventCount && !StoryEventTexts.empty(); ++i) {
        const TStoryEvent& e = StoryEventStarts[static_cast<size_t>(i)];
        if (file.Select("E#", e.EventId))
            ApplyEvent(file, e, StoryEventTexts[static_cast<size_t>(i)]);
    }
    for (int32_t i = 1; i <= MapNpcUnitCount; ++i) {
        TPersonage& npc = UnitTypes[-i];
        if (!file.Select("U#", npc.NpcUID))
            continue;
        // One line feeds three copies of the name, wide and narrow, which have to agree.
        std::u16string name = file.Next();
        UnitTypeNames[-i].Name = name;
        npc.Name = WideToNarrow(name);
        npc.NameWide = name;
    }
}
