#include "game/mapview/dialogue_markup.h"

#include "engine/game_clock.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_keywords.h"
#include "game/core/unit_types.h"
#include "game/mapview/event_pages.h"
#include "game/menus/hero_selection.h"
#include "game/shell/music.h"
#include "game/shell/sound_tables.h"

#include <algorithm>
#include <vector>

std::vector<TEventPage> EventPages;
int32_t EventMusicTrack = -1;

void ResetEventPages() {
    EventPages.clear();
    EventMusicTrack = -1;
}

namespace {

uint32_t dialogueSeed = 0;

// ---- 1-based text access ----

// Position of the first occurrence of what in text, 1-based; 0 when absent.
int32_t Pos(std::u16string_view what, const std::u16string& text) {
    const size_t at = text.find(what);
    return at == std::u16string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

int32_t Length(const std::u16string& text) {
    return static_cast<int32_t>(text.size());
}

// The character at the 1-based position k; 0 outside the text.
char16_t At(const std::u16string& text, int32_t k) {
    return k >= 1 && k <= Length(text) ? text[static_cast<size_t>(k - 1)] : u'\0';
}

// count characters from the 1-based start, clipped to the text.
std::u16string Copy(const std::u16string& text, int32_t start, int32_t count) {
    if (start < 1)
        start = 1;
    if (count <= 0 || start > Length(text))
        return {};
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

void Delete(std::u16string& text, int32_t start, int32_t count) {
    text = DeleteWide(text, start, count);
}

void RemoveAll(std::u16string& text, std::u16string_view tag) {
    text = ReplaceAllWide(text, tag, u"");
}

// ---- Sex and class sections ----

struct ClassSections {
    std::u16string_view KeepSex, DropSex, KeepClass, DropClass1, DropClass2;
};

void ApplyClassSections(std::u16string& text, const ClassSections& s) {
    const std::u16string open = u"<", close = u"</", end = u">";
    RemoveAll(text, open + std::u16string(s.KeepSex) + end);
    RemoveAll(text, close + std::u16string(s.KeepSex) + end);
    DeleteTaggedSections(open + std::u16string(s.DropSex) + end, close + std::u16string(s.DropSex) + end,
                         text);
    RemoveAll(text, open + std::u16string(s.KeepClass) + end);
    RemoveAll(text, close + std::u16string(s.KeepClass) + end);
    for (std::u16string_view drop : {s.DropClass1, s.DropClass2})
        DeleteTaggedSections(open + std::u16string(drop) + end, close + std::u16string(drop) + end, text);
}

void ApplySections(std::u16string& text) {
    // Capital and long closing forms become the short ones.
    for (auto [from, to] : {std::pair<std::u16string_view, std::u16string_view>{u"F>", u"f>"},
                            {u"M>", u"m>"},
                            {u"knight>", u"kn>"},
                            {u"mystic>", u"my>"},
                            {u"baroness>", u"ba>"}})
        text = ReplaceAllWide(text, from, to);
    switch (HeroClass) {
    case hcKnight:
        ApplyClassSections(text, {u"m", u"f", u"kn", u"my", u"ba"});
        break;
    case hcMystic:
        ApplyClassSections(text, {u"m", u"f", u"my", u"kn", u"ba"});
        break;
    case hcBaroness:
        ApplyClassSections(text, {u"f", u"m", u"ba", u"kn", u"my"});
        break;
    default:
        break; // the tags stay as written
    }
}

// ---- Hero name ----

void ApplyHeroName(std::u16string& text) {
    const int32_t p = Pos(u"#", text);
    if (p <= 0 || Length(text) - p < 8)
        return;
    const std::u16string spelled = Copy(text, p, 9);
    if (LowerCaseWide(spelled) != u"#heroname")
        return;
    text = ReplaceAllWide(text, spelled, HeroName);
}

// ---- Cues ----

// The number in the characters before ">": every decimal digit in order, negative when the first
// character is "-". Long digit runs saturate.
int32_t CueNumber(std::u16string_view digits) {
    int64_t n = 0;
    for (char16_t c : digits)
        if (c >= u'0' && c <= u'9')
            n = std::min<int64_t>(n * 10 + (c - u'0'), INT32_MAX);
    return !digits.empty() && digits[0] == u'-' ? static_cast<int32_t>(-n) : static_cast<int32_t>(n);
}

// Reads the first cue of the tag; returns true with its number when it has one. The tag (or only its
// word, for a cue without a number) is removed.
bool TakeCue(std::u16string& text, std::u16string_view tag, int32_t& number) {
    const int32_t p = Pos(tag, text);
    const int32_t tagLength = static_cast<int32_t>(tag.size());
    if (p <= 0 || Length(text) - p < 9)
        return false;
    const std::u16string after = Copy(text, p + tagLength, 11);
    const int32_t d = Pos(u">", after);
    if (d < 2) {
        Delete(text, p, tagLength);
        return false;
    }
    number = CueNumber(std::u16string_view(after).substr(0, static_cast<size_t>(d - 1)));
    Delete(text, p, d + tagLength);
    return true;
}

// The music table has this track and its file loaded.
bool MusicTrackLoaded(int32_t track) {
    return track >= 0 && static_cast<size_t>(track) < MusicTracks.size() &&
           MusicTracks[static_cast<size_t>(track)].Slot != 0;
}

void ApplyMusicCue(std::u16string& text, bool playSounds) {
    int32_t track = 0;
    if (!TakeCue(text, u"<music=", track) || !playSounds)
        return;
    // Tracks 60..68 belong to image pages; a number outside the music table plays nothing.
    if (track >= 60 && track <= 68)
        return;
    if (!MusicTrackLoaded(track))
        return;
    PlayMusicTrack(track, 0);
    EventMusicTrack = track;
}

void ApplySoundCue(std::u16string& text, bool playSounds) {
    int32_t entry = 0;
    if (!TakeCue(text, u"<sfx=", entry) || !playSounds || !SoundEnabled)
        return;
    if (entry < 1 || entry > SfxEntryCount || static_cast<size_t>(entry) > SoundEffects.size())
        return;
    Sound_Play(SoundEffects[static_cast<size_t>(entry - 1)].Copies[0].Slot, true, false);
}

// ---- Page parser ----

// The page's text with the leading colons, a trailing CR, ellipses and blanks handled; empty when
// it comes out shorter than two characters.
bool FinishPageText(std::u16string text, std::u16string& out) {
    if (text.rfind(u": ", 0) == 0)
        text.erase(0, 2);
    if (text.rfind(u":", 0) == 0)
        text.erase(0, 1);
    if (text.size() < 2) {
        out.clear();
        return false;
    }
    if (text.back() == u'\r')
        text.pop_back();
    text = ReplaceAllWide(text, u"\u2026", u"...");
    out = TrimWide(text);
    return true;
}

bool ArmyHeld(int32_t army) {
    return army >= 0 && static_cast<size_t>(army) < ArmyUnits.size() &&
           static_cast<size_t>(army) < MapArmies.size();
}

// The unit type in a slot of an army; 0 for an army the campaign does not hold.
int32_t SlotUnitType(int32_t army, int32_t slot) {
    return ArmyHeld(army) ? ArmyUnit(army, slot).Index : 0;
}

int32_t RandomSpeakerType() {
    if (!ArmyHeld(PlayerArmyIndex))
        return RandomSpeakerFallbackType;
    const int32_t count = MapArmy(PlayerArmyIndex).UnitCount;
    std::vector<int32_t> candidates;
    for (int32_t slot = 1; slot <= std::min(count, ArmySlots); ++slot) {
        const TPersonage& unit = ArmyUnit(PlayerArmyIndex, slot);
        if (unit.Index > 6 && unit.Nature < NatureKeywords.size() && NatureKeywords[unit.Nature] == "People")
            candidates.push_back(unit.Index);
    }
    if (count < 2 || candidates.empty())
        return RandomSpeakerFallbackType;
    if (candidates.size() == 1)
        return candidates[0];
    return candidates[static_cast<size_t>(DialogueRandom(static_cast<int32_t>(candidates.size())))];
}

// The unit type whose tag name (lower case) is the name, searched from the last unit type down through
// the scenario's NPCs; 0 with found false when none.
int32_t UnitTypeByTag(const std::u16string& lowerName, bool& found) {
    found = false;
    const std::string narrow = WideToNarrow(lowerName);
    for (int32_t t = UnitTypeCount; t >= -MapNpcUnitCount; --t) {
        const TPersonage* type = UnitTypes.Find(t);
        if (type != nullptr && LowerCaseText(type->TagName.Str()) == narrow) {
            found = true;
            return t;
        }
    }
    return 0;
}

void SetSpeaker(TEventPage& page, const std::u16string& name) {
    const std::u16string lower = LowerCaseWide(name);
    bool fixedSide = false;
    if (lower == u"hero") {
        page.Side = TSpeakerSide::Left;
        fixedSide = true;
        page.HasModel = true;
        page.UnitType = SlotUnitType(PlayerArmyIndex, 1);
    } else if (lower == u"random") {
        page.HasModel = true;
        page.UnitType = RandomSpeakerType();
    } else if (lower == u"leader" && ContactArmy > 0 && ArmyHeld(ContactArmy)) {
        page.HasModel = true;
        page.UnitType = SlotUnitType(ContactArmy, 1);
        if (ContactArmy <= MapArmyTexts.Count)
            page.SpeakerName = MapArmyTexts[ContactArmy].Text;
    } else {
        bool found = false;
        const int32_t type = UnitTypeByTag(lower, found);
        if (found) {
            page.UnitType = type;
            page.HasModel = true;
        }
    }
    if (!page.HasModel && page.SpeakerName.empty())
        page.SpeakerName = name;
    if (lower == u"author") {
        page.Side = TSpeakerSide::Left;
        fixedSide = true;
        page.HasModel = false;
        page.UnitType = 0;
        page.SpeakerName = u"author";
    }
    // Other speakers alternate: the same unit type as the page before keeps its side.
    if (!fixedSide && EventPages.size() >= 2) {
        const TEventPage& before = EventPages[EventPages.size() - 2];
        page.Side = before.UnitType == page.UnitType    ? before.Side
                    : before.Side == TSpeakerSide::Left ? TSpeakerSide::Right
                                                        : TSpeakerSide::Left;
    }
}

} // namespace

void DeleteTaggedSections(const std::u16string& openTag, const std::u16string& closeTag,
                          std::u16string& text) {
    if (openTag.empty())
        return;
    while (true) {
        const int32_t a = Pos(openTag, text);
        if (a <= 0)
            break;
        int32_t c = Pos(closeTag, text);
        if (c <= 0 || closeTag.empty())
            c = Length(text);
        const int32_t from = std::min(a, c);
        const int32_t count = static_cast<int32_t>(closeTag.size()) + std::max(a, c) - from;
        const size_t before = text.size();
        Delete(text, from, count);
        if (text.size() == before)
            break; // nothing could be deleted: stop rather than loop
    }
}

std::u16string ApplyDialogueMarkup(const std::u16string& source, bool playSounds) {
    std::u16string text = source;
    ApplySections(text);
    ApplyHeroName(text);
    ApplyMusicCue(text, playSounds);
    ApplySoundCue(text, playSounds);
    return text;
}

void ParseEventPages(const std::u16string& source) {
    EventPages.clear();
    std::u16string text = source;

    const int32_t a = Pos(u"<preamb", text);
    const int32_t c = Pos(u"</preamb>", text);
    if (a > 0 && c > a)
        Delete(text, a, c - a + 9);
    for (std::u16string_view form : {u"<P", u"< P", u"< p"})
        text = ReplaceAllWide(text, form, u"<p");

    const int32_t length = Length(text);
    int32_t j = -1; // end of the last marker
    for (int32_t k = 1; k <= length - 2; ++k) {
        const bool marker = At(text, k) == u'<' && At(text, k + 1) == u'p' && At(text, k + 2) == u'=';
        if (!marker && k != length - 3)
            continue;
        if (j >= 0 && !EventPages.empty()) {
            const std::u16string raw = marker ? Copy(text, j + 1, k - 2 - j) : Copy(text, j + 1, length - j);
            if (!FinishPageText(raw, EventPages.back().Text))
                continue; // too short: the open page stays open and this marker opens nothing
        }
        if (!marker)
            continue;
        EventPages.push_back(TEventPage{});
        TEventPage& page = EventPages.back();
        page.Side = TSpeakerSide::Right;
        const std::u16string rest = Copy(text, k + 3, length);
        const int32_t close = Pos(u">", rest);
        const std::u16string name = close > 0 ? rest.substr(0, static_cast<size_t>(close - 1)) : rest;
        j = close > 0 ? k + 2 + close : length;
        SetSpeaker(page, name);
    }
}

void SeedDialogueRandom(uint32_t seed) {
    dialogueSeed = seed;
}

void RandomizeDialogueSeed() {
    SeedDialogueRandom(RandomSeedSource != nullptr ? RandomSeedSource()
                                                   : static_cast<uint32_t>(GetGameTime(true)));
}

int32_t DialogueRandom(int32_t range) {
    dialogueSeed = dialogueSeed * 134775813u + 1u;
    if (range < 1)
        return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(dialogueSeed) * static_cast<uint32_t>(range)) >> 32);
}
