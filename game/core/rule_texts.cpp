// Bonus lists, bonus and spell descriptions with their "[...]" tokens replaced, and the game date.
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/content_keywords.h"
#include "game/core/game_texts.h"
#include "game/core/personage.h"

#include <cstdio>
#include <functional>

namespace {

// Widens each char to one UTF-16 unit without decoding, so it suits only plain ASCII such as
// keywords and digits.
std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// A token without digits, or with 0, counts as 1, so it shows the plain value and BonusToken can't
// divide by zero.
int64_t Multiplier(int64_t n) {
    return n == 0 ? 1 : n;
}

// Goes through BonusIndex to the group and level, then to the record. Null means that one of them
// is out of range, so callers must test for it.
const TBonusTTX* BonusRecord(uint8_t kind) {
    if (!BonusIndex.InRange(kind))
        return nullptr;
    const TBonusPlace& place = BonusIndex[kind];
    if (!Bonuses.InRange(place.Group) || place.Level < 1 || place.Level > BonusLevelMax)
        return nullptr;
    return &Bonuses[place.Group][place.Level];
}

int64_t BonusValue(uint8_t kind) {
    return BonusValues.InRange(kind) ? BonusValues[kind] : 0;
}

// A leading "#" divides the bonus value by the token's number, otherwise the two are multiplied.
// With a value of 50, "#10" gives 5, "10" gives 500 and "-2" gives -100.
int64_t BonusToken(std::u16string_view token, int64_t value) {
    int64_t n = Multiplier(TokenNumber(token));
    if (!token.empty() && token[0] == u'#')
        return RoundToInt64(static_cast<long double>(value) / n);
    return RoundToInt64(static_cast<long double>(n) * value);
}

// The text of a bonus kind, the value of a token coming from the function.
void FormatBonus(uint8_t kind, std::u16string& text,
                 const std::function<int64_t(std::u16string_view)>& token) {
    if (kind == 0) {
        text = u"Error! Attempt show empty bonus";
        return;
    }
    const TBonusTTX* record = BonusRecord(kind);
    if (record == nullptr) {
        text = u"Error! Incorrect bonus " +
               (kind < BonusKeywords.size() ? Ascii(BonusKeywords[kind]) : Ascii(std::to_string(kind)));
        return;
    }
    text = record->Name + std::u16string(DescriptionSeparator) + ReplaceTokens(record->Descript, token);
}

// The counter value of the four bonuses whose numbers follow the unit in battle.
int64_t SpecialValue(uint8_t kind, const TPersonage& unit) {
    // Rage and cohesion multiply the unit's level by the value of the matching t kind, not of the
    // e kind shown; the castle defence level is taken as it is.
    switch (static_cast<TBonusType>(kind)) {
    case TBonusType::eEncouragement:
        return static_cast<int64_t>(unit.EncouragementLevel) * BonusValue(kind);
    case TBonusType::eRage:
        return BonusValue(Ord(TBonusType::tRage)) * unit.RageLevel;
    case TBonusType::eCastleDefense:
        return unit.CastleDefenseLevel;
    case TBonusType::eCohesion:
        return static_cast<int64_t>(unit.CohesionLevel) * BonusValue(Ord(TBonusType::tCohesion));
    default:
        return 0;
    }
}

} // namespace

// The number of a token: its digits (other characters ignored), negative when it starts with "-";
// held within 32 bits.
int64_t TokenNumber(std::u16string_view token) {
    int64_t n = 0;
    for (char16_t c : token)
        if (c >= u'0' && c <= u'9') {
            n = n * 10 + (c - u'0');
            // Clamping after each digit keeps the next n * 10 + 9 well inside 64 bits, however
            // long the token is.
            if (n > INT32_MAX)
                n = INT32_MAX;
        }
    return !token.empty() && token[0] == u'-' ? -n : n;
}

// Copies the text with each "[token]" replaced by the number the function gives; an unclosed "[" and
// what follows it are copied as they are.
std::u16string ReplaceTokens(std::u16string_view text,
                             const std::function<int64_t(std::u16string_view)>& value) {
    std::u16string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find(u'[', pos);
        // With no "[" left, close becomes npos as well, so one test ends the loop in both cases,
        // with pos at the uncopied tail.
        size_t close = open == std::u16string_view::npos ? open : text.find(u']', open + 1);
        if (close == std::u16string_view::npos)
            break;
        out.append(text.substr(pos, open - pos));
        out += Ascii(std::to_string(value(text.substr(open + 1, close - open - 1))));
        pos = close + 1;
    }
    if (pos < text.size())
        out.append(text.substr(pos));
    return out;
}

int32_t BonusSetToList(const ByteSet<26>& bonusSet, TBonusList& list) {
    list.clear();
    for (size_t kind = 1; kind <= 203; ++kind)
        if (bonusSet.Has(kind))
            list.push_back(static_cast<uint8_t>(kind));
    return static_cast<int32_t>(list.size());
}

// For kind 0 or a kind without a record, the caller's record keeps its earlier contents.
void GetBonusTTX(uint8_t kind, TBonusTTX& record) {
    if (kind == 0)
        return;
    if (const TBonusTTX* found = BonusRecord(kind))
        record = *found;
}

void FormatBonusText(uint8_t kind, std::u16string& text) {
    int64_t value = BonusValue(kind);
    FormatBonus(kind, text, [value](std::u16string_view token) { return BonusToken(token, value); });
}

void FormatBonusTextTTX(uint8_t kind, const TPersonage& unit, std::u16string& text) {
    int64_t value = BonusValue(kind);
    int64_t special = SpecialValue(kind, unit);
    FormatBonus(kind, text, [value, special](std::u16string_view token) {
        // A "%" token shows the unit's own figure and its digits are ignored. So does every token
        // of a kind whose value is 0, which prints 0 for kinds that SpecialValue doesn't list.
        if (value == 0 || (!token.empty() && token[0] == u'%'))
            return special;
        return BonusToken(token, value);
    });
}

void FormatSpellText(int32_t spell, int32_t percent, std::u16string& text) {
    text.clear();
    if (spell < 1 || spell > SpellCount || !Spells.InRange(spell))
        return;
    const TSpell& s = Spells[spell];
    // At 25 percent the factor is 1.25, so "[20]" becomes 25. "#" and "%" have no special meaning
    // in spell texts.
    long double factor = 1.0L + percent / 100.0L;
    text = s.Name + std::u16string(DescriptionSeparator) +
           ReplaceTokens(s.Descript, [factor](std::u16string_view token) {
               return RoundToInt64(static_cast<long double>(Multiplier(TokenNumber(token))) * factor);
           });
}

// In mode 0 the index is a spell book place from 1 to 7 and the percentage is the current mana; in
// other modes it is the spell number and the percentage is Stat[4]. The text stays empty when the
// place or spell is out of range.
void FormatSpellTextDefault(int32_t index, const TPersonage& unit, int32_t mode, std::u16string& text) {
    text.clear();
    if (index == 0)
        return;
    int32_t spell = index;
    int32_t percent = unit.Stat[4];
    if (mode == 0) {
        if (index < 1 || index > 7)
            return;
        spell = unit.SpellBook[index - 1][0];
        percent = unit.CurMana;
    }
    uint8_t weapon = unit.UnitBonus[2];
    // Relies on the wand kinds having consecutive ordinals. Each of them adds the value of bWand,
    // whatever its own value is.
    if (weapon >= Ord(TBonusType::bWand) && weapon <= Ord(TBonusType::bWand5))
        percent += static_cast<int32_t>(BonusValue(Ord(TBonusType::bWand)));
    FormatSpellText(spell, percent, text);
}

void FormatGameDate(std::string& text, int64_t time) {
    const TCampaignServices* campaign = CampaignServices();
    int64_t start = campaign != nullptr ? campaign->ScenarioStartMinutes() : 0;
    if (time == 0)
        time = campaign != nullptr ? campaign->MapTime() : 0;
    // The start is cut down to midnight before the map time, in 1/10000 minute, is added. Start
    // 2000 and time 600000 give 1440 + 60 = 1500, shown as 02.01.1000 01:00.
    int64_t m = start / 1440 * 1440 + time / 10000;
    if (m < 0)
        m = 0;
    // The calendar has 12 months of 30 days, and minute 0 falls in year 1000.
    int64_t year = m / 518400 + 1000;
    int64_t month = m % 518400 / 43200 + 1;
    int64_t day = m % 43200 / 1440 + 1;
    int64_t hour = m % 1440 / 60;
    int64_t minute = m % 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld.%02lld.%04lld %02lld:%02lld", static_cast<long long>(day),
                  static_cast<long long>(month), static_cast<long long>(year), static_cast<long long>(hour),
                  static_cast<long long>(minute));
    text = buffer;
}
