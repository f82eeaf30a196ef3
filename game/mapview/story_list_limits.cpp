#include "game/mapview/story_list_limits.h"

#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_window.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/quest_list_widgets.h"
#include "game/shell/hint_texts.h"
#include "gui/gui_string_list.h"
#include "platform/win32/code_page.h"
#include "render/render_glue.h"

#include <algorithm>

namespace {

constexpr size_t QuotedLength = 60;

// A text named in a refusal, in the code page, cut after 60 characters.
std::string Quoted(const std::u16string& text) {
    const std::u16string shown = text.size() > QuotedLength ? text.substr(0, QuotedLength) + u"..." : text;
    return "\"" + win32::WideToCodePage(shown) + "\"";
}

// A list of fixed capacity filled item by item: the rows taken and the first item that would not fit,
// the one the list's own halt would name.
struct TListFill {
    explicit TListFill(int32_t capacity) : Capacity(capacity) {}

    int32_t Capacity = 0;
    int32_t Rows = 0;
    std::u16string Overflow;
    bool Overflowed = false;

    void Add(const std::u16string& item, int32_t rows) {
        if (!Overflowed && Rows + rows > Capacity) {
            Overflowed = true;
            Overflow = item;
        }
        Rows += rows;
    }
    // Every piece AddText makes of the text, each wrapped.
    void AddText(const std::u16string& text, int32_t font, int32_t available) {
        for (const std::u16string& piece : ListTextPieces(text))
            Add(piece, ListItemRows(MainRender, piece, font, -1000, available));
    }
    std::string Holds() const {
        return " takes " + std::to_string(Rows) + " rows, the list holds " + std::to_string(Capacity) +
               ", over at " + Quoted(Overflow);
    }
};

const TStoryEventText* EventTexts(int32_t e) {
    return e >= 1 && static_cast<size_t>(e) < StoryEventTexts.size()
               ? &StoryEventTexts[static_cast<size_t>(e)]
               : nullptr;
}

// The choice list as the event's last page fills it: the linked events' titles, then the own choices,
// each one item in the choice font at the list's width (the narrow column when the event shows an
// image).
std::string ChoiceListOverflow(int32_t e) {
    const TStoryEventText* texts = EventTexts(e);
    int32_t width = EventListWidth(false);
    if (texts != nullptr && texts->Text.find(u"<image=") != std::u16string::npos)
        width = std::min(width, EventListWidth(true));
    const int32_t available = width - 2 * EventListMargin;
    const int32_t font = EventChoiceFont();
    TListFill list(EventChoiceListRows);
    if (static_cast<size_t>(e) < DependentEvents.size())
        for (const int32_t linked : DependentEvents[static_cast<size_t>(e)]) {
            const TStoryEventText* t = EventTexts(linked);
            const std::u16string title =
                t != nullptr ? ApplyDialogueMarkup(StripComment(t->Title), false) : std::u16string();
            list.Add(title, ListItemRows(MainRender, title, font, 0, available));
        }
    if (texts != nullptr)
        for (const std::u16string& label : texts->ChoiceLabels)
            list.Add(label, ListItemRows(MainRender, label, font, 0, available));
    return list.Overflowed ? "event " + std::to_string(e) + "'s choice list" + list.Holds() : std::string();
}

// Each journal text as an expanded quest shows it.
std::string StageListOverflow(int32_t e) {
    const TStoryEventText* texts = EventTexts(e);
    if (texts == nullptr)
        return {};
    const int32_t available = QuestStageListWidth(JournalQuestAreaWidth());
    for (size_t k = 0; k < texts->JournalTexts.size(); ++k) {
        TListFill list(QuestStageListRows);
        list.AddText(QuestStageText(ApplyDialogueMarkup(texts->JournalTexts[k], false)), QuestStageFont(),
                     available);
        if (list.Overflowed)
            return "event " + std::to_string(e) + "'s journal text " + std::to_string(k) + list.Holds();
    }
    return {};
}

// Every companion's name under its portrait.
std::string CompanionNameOverflow() {
    const int32_t last = std::min(ItemCount, ItemMax);
    for (int32_t i = 1; i <= last; ++i) {
        if (Items[i].MainType != Ord(TItemType::NPC))
            continue;
        TListFill list(CompanionNameRows);
        list.AddText(StripComment(ItemNames[i].Name), CompanionNameFont(), CompanionNameWidth);
        if (list.Overflowed)
            return "companion item " + std::to_string(i) + "'s name under its portrait" + list.Holds();
    }
    return {};
}

} // namespace

int32_t TextListPieces(std::u16string_view text) {
    return static_cast<int32_t>(ListTextPieces(std::u16string(text)).size());
}

std::string StoryListOverflow() {
    for (int32_t e = 1; e <= StoryEventCount; ++e) {
        const auto index = static_cast<size_t>(e);
        if (index < StoryEventStarts.size() && StoryEventStarts[index].ChoiceMode == TChoiceMode::PlayerPicks)
            if (std::string overflow = ChoiceListOverflow(e); !overflow.empty())
                return overflow;
        if (std::string overflow = StageListOverflow(e); !overflow.empty())
            return overflow;
    }
    return CompanionNameOverflow();
}

std::string StoryListRefusal() {
    const std::string overflow = StoryListOverflow();
    return overflow.empty() ? std::string() : "Scenario " + LastScenarioName + ": " + overflow;
}

void CheckStoryListLimits() {
    if (std::string refusal = StoryListRefusal(); !refusal.empty())
        throw CampaignError(refusal);
}
