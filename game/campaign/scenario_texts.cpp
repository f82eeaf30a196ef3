// The texts stored in the scenario file: header texts, then the texts of buildings, points, armies,
// story events and NPCs, 8-bit or from the "Wide" twins.
#include "engine/text.h"
#include "game/campaign/scenario_internal.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/unit_types.h"

namespace scenario {

namespace {

// Fills the scenario's text tables by reading strings one after another, so the order and number
// of Next calls have to match the layout of the file. ReadHeaderTexts takes the title first and
// thereby settles whether the wide streams are used; its wide result is what ReadRecordTexts
// expects as its argument. ReadRecordTexts then works through buildings, points, armies and events
// by their loaded counts and ends with the NPC names.
bool HasJournalFlag(const TSelect& choice) {
    return choice.CompletesQuest != 0 || choice.OpensQuest != 0;
}

// How many strings an event takes depends on its choice mode, choices and journal flags, so
// StoryEventStarts must be loaded first; one string too many or too few would shift the texts of
// the events after it.
void ReadEventTexts(TextSource& texts) {
    StoryEventTexts.assign(static_cast<size_t>(StoryEventCount) + 1, TStoryEventText{});
    for (int32_t i = 1; i <= StoryEventCount; ++i) {
        const TStoryEvent& e = StoryEventStarts[static_cast<size_t>(i)];
        TStoryEventText& t = StoryEventTexts[static_cast<size_t>(i)];
        t.Title = texts.Next("MapStoryEventText");
        t.Text = texts.Next("MapStoryEventText");
        if (e.ChoiceMode == TChoiceMode::PlayerPicks)
            for (size_t j = 0; j < e.Choices.size(); ++j)
                t.ChoiceLabels.push_back(texts.Next("MapStoryEventText"));
        const bool automatic = HasOutcomeTexts(e.ChoiceMode);
        // The outcome texts come first as a block, then the journal texts. With two choices of
        // which the second alone has a journal flag, three strings are read and JournalTexts holds
        // an empty string and then the third one, so its index stays that of the choice.
        if (automatic && e.SharedOutcomeText == 0) {
            for (size_t j = 0; j < e.Choices.size(); ++j)
                t.OutcomeTexts.push_back(texts.Next("MapStoryEventText"));
            for (const TStoryChoice& c : e.Choices)
                t.JournalTexts.push_back(HasJournalFlag(c) ? texts.Next("MapStoryEventText")
                                                           : std::u16string());
        } else if (automatic) {
            t.OutcomeTexts.push_back(texts.Next("MapStoryEventText"));
            bool any = false;
            for (const TStoryChoice& c : e.Choices)
                any = any || HasJournalFlag(c);
            t.JournalTexts.push_back(any ? texts.Next("MapStoryEventText") : std::u16string());
        } else {
            // Without outcome texts, the flags of the first choice alone decide whether a journal
            // string follows.
            const bool first = !e.Choices.empty() && HasJournalFlag(e.Choices[0]);
            t.JournalTexts.push_back(first ? texts.Next("MapStoryEventText") : std::u16string());
        }
    }
}

void ReadNpcTexts(TextSource& texts) {
    const bool present = MapNpcUnitCount > 0 && texts.Has("MapNpcPeopleText");
    for (int32_t i = 1; i <= MapNpcUnitCount; ++i) {
        TPersonage& npc = UnitTypes[-i];
        if (!present) {
            UnitTypeNames[-i].Name = NarrowToWide(npc.Name.Str());
            continue;
        }
        std::u16string name = texts.Next("MapNpcPeopleText");
        // Each NPC has two strings; the second is read and dropped to keep the next name in step.
        texts.Next("MapNpcPeopleText");
        UnitTypeNames[-i].Name = name;
        npc.Name = WideToNarrow(name);
    }
}

} // namespace

void ReadHeaderTexts(TDatFile& file, bool& wide) {
    TMapStoryHeader& h = MapStoryHeader;
    h.Title = file.ReadWide("MapNamesWide");
    wide = !h.Title.empty();
    TextSource texts(file, wide);
    // A wide title has already been read, so asking again would take the description for the
    // title.
    if (!wide)
        h.Title = texts.Next("MapNames");
    h.Description = texts.Next("MapNames");
    for (std::string& name : h.GroupNames)
        name = WideToNarrow(texts.Next("MapNames"));
    if (h.IsCampaign) {
        h.CampaignTitle = texts.Next("MapNames");
        for (int i = 0; i < 3; ++i)
            if (h.BranchEventRefs[i] > 0)
                h.NextScenarioNames[i] = WideToNarrow(texts.Next("MapNames"));
    }
}

void ReadRecordTexts(TDatFile& file, bool wide) {
    TextSource texts(file, wide);
    if (MapBuildings.Count > 0 && texts.Has("MapBuildingText"))
        for (int32_t b = 1; b <= MapBuildings.Count; ++b) {
            MapBuildingTexts[b].Title = texts.Next("MapBuildingText");
            MapBuildingTexts[b].Text = texts.Next("MapBuildingText");
            MapBuildingTexts[b].Subtitle = texts.Next("MapBuildingText");
        }
    if (MapPoints.Count > 0 && texts.Has("MapPointText"))
        for (int32_t p = 1; p <= MapPoints.Count; ++p)
            MapPointTexts[p] = WideToNarrow(texts.Next("MapPointText"));
    if (MapArmyDefs.Count > 0 && texts.Has("MapArmyText"))
        for (int32_t a = 1; a <= MapArmyDefs.Count; ++a) {
            MapArmyTexts[a].Title = texts.Next("MapArmyText");
            MapArmyTexts[a].Text = texts.Next("MapArmyText");
            MapArmyTexts[a].Subtitle = texts.Next("MapArmyText");
        }
    if (StoryEventCount > 0 && texts.Has("MapStoryEventText"))
        ReadEventTexts(texts);
    // Called without a Has test because it also fills the wide names from the narrow ones when the
    // section is absent.
    ReadNpcTexts(texts);
}

} // namespace scenario
