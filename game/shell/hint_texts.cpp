// Hint texts of items, bonuses and parameters.
#include "game/shell/hint_texts.h"

#include "engine/records.h"
#include "engine/text.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/shell/hint_frames.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"

#include <map>
#include <stdexcept>

namespace {

// Caption colours (ARGB): the shared caption colour and the colours of the special items.
constexpr uint32_t CaptionColor = 0xC8FFE997u;
// Case 1 has no entry of its own, so like any other value outside 0, 2, 3 and 4 it gets the shared
// caption colour.
uint32_t UniqueColor(int32_t unique) {
    switch (unique) {
    case 0:
        return 0xFFFFFFFFu;
    case 2:
        return 0xFF6CB4FFu;
    case 3:
        return 0xFFC88CFFu;
    case 4:
        return 0xFFFFA040u;
    default:
        return CaptionColor;
    }
}

// Both forms are recognised when a composed text is split into blocks; AddBonusHint writes only
// this one. The match is exact, so a different number of dashes is left as ordinary text.
constexpr std::u16string_view SeparatorBr = u"<br>----------------<br>";
constexpr std::u16string_view SeparatorHash = u"#\\----------------#\\";

// Sprite by icon file name, kept until ResetHintTexts, so that rebuilding a hint does not make its
// pictures again.
std::map<std::string, int32_t> iconSprites;

// An icon of "Windows\Common\Icons\", made once.
int32_t Icon(const std::string& file) {
    auto it = iconSprites.find(file);
    if (it != iconSprites.end())
        return it->second;
    int32_t sprite = HintPicture("Icons\\" + file);
    // HintPicture reports failure as -1, while a line block uses 0 for no picture. The 0 is stored
    // too, so a picture that failed is not tried again until the table is cleared.
    if (sprite < 0)
        sprite = 0;
    iconSprites[file] = sprite;
    return sprite;
}

// Widens unit by unit without decoding, so it is right only for ASCII such as numbers and
// keywords.
std::u16string Wide(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string ReplaceMarks(std::u16string_view text, std::u16string_view mark, std::u16string_view value) {
    return ReplaceAllWide(text, mark, value);
}

// Works on the last block only and does nothing when the hint has no block. A second call without
// AddHintLine in between replaces the caption.
void SetCaption(THint& hint, std::u16string_view text, uint32_t color) {
    if (TGUI_Label* caption = HintLineCaption(hint)) {
        caption->SetText(std::u16string(text));
        caption->SetColor(color);
    }
}

// Appends to the last block's list, so repeated calls stack texts in one block; without a block
// the text is dropped.
void AddText(THint& hint, std::u16string_view text) {
    if (TGUI_StringList* list = HintLineText(hint))
        AddHintText(*list, text, HintFont());
}

// The Texts key of an item's kind.
std::string KindKey(const TItems& item) {
    const auto type = static_cast<TItemType>(item.MainType);
    if (type == TItemType::Shield) {
        const auto shield = static_cast<TShieldKind>(item.SubType);
        if (shield == TShieldKind::BigShield)
            return "sBigShield";
        if (shield == TShieldKind::Pavise)
            return "sPavise";
    } else if (type == TItemType::Helm) {
        static const char* const keys[] = {"sClothes", "sLightArmor", "sMediumArmor", "sHeavyArmor"};
        // The kinds are taken as consecutive from Clothes: Clothes + 2 gives n = 2 and
        // "sMediumArmor". A subtype outside the four falls through to the general key of the item
        // type.
        const int32_t n = item.SubType - Ord(THelmKind::Clothes);
        if (n >= 0 && n < 4)
            return keys[n];
    } else if (type == TItemType::Armor) {
        static const char* const keys[] = {"sLightArmor", "sMediumArmor", "sHeavyArmor"};
        const int32_t n = item.SubType - Ord(TBodyArmorKind::LightArmor);
        if (n >= 0 && n < 3)
            return keys[n];
    }
    if (item.MainType < ItemTypeKeywords.size())
        return "s" + std::string(ItemTypeKeywords[item.MainType]);
    return {};
}

// The window icon of a bonus kind; 0 when it has none.
int32_t BonusPicture(uint8_t kind) {
    TBonusTTX record;
    GetBonusTTX(kind, record);
    return record.WindowIcon > 0 ? record.WindowIcon : 0;
}

// Starts from the sword and bow pictures and replaces at most one of them with the window icon of
// the bonus tied to the item's type. A type beyond the table, or one without a bonus or icon,
// keeps both defaults.
void AttackIcons(const TItems& item, int32_t& melee, int32_t& ranged) {
    melee = Icon("Weapon_Sword.tga");
    ranged = Icon("Weapon_Bow.tga");
    const uint8_t type = item.MainType;
    if (type >= BonusPresenceFlags.size())
        return;
    const uint8_t weapon = BonusPresenceFlags[type];
    if (weapon == 0)
        return;
    // The shooting range is tested first because the branch below has only an upper bound and
    // would claim any of these types that lie under it.
    if (type >= Ord(TItemType::Sling) && type <= Ord(TItemType::Canon)) {
        if (int32_t p = BonusPicture(weapon); p > 0)
            ranged = p;
    } else if (type <= Ord(TItemType::Spectral)) {
        if (int32_t p = BonusPicture(weapon); p > 0)
            melee = p;
    }
}

// The head of a composed text at the first separator of either form.
size_t SeparatorAt(std::u16string_view text, std::u16string_view& form) {
    const size_t br = text.find(SeparatorBr);
    // Looks for the bare two-character mark, not the whole separator: the <br> form is taken only
    // when no such mark stands before it. The form is set only on success, and the caller needs
    // its length to skip the separator.
    const size_t hash = text.find(u"#\\");
    if (br != std::u16string_view::npos && (hash == std::u16string_view::npos || hash > br)) {
        form = SeparatorBr;
        return br;
    }
    const size_t full = text.find(SeparatorHash);
    if (full != std::u16string_view::npos) {
        form = SeparatorHash;
        return full;
    }
    return std::u16string_view::npos;
}

} // namespace

std::u16string StripComment(std::u16string_view text) {
    // Without a '#' the position is npos and substr keeps the whole text.
    const size_t hash = text.find(u'#');
    return TrimWide(text.substr(0, hash));
}

THint& SharedHint() {
    // Makes a single slot on demand, so callers can compose a hint even before the full set of
    // slots exists.
    if (HintSlots.empty())
        CreateHintSlots(1);
    return HintSlots[0];
}

// The order matters: ClearHint drops the old blocks, AddHintLine supplies the block AddText needs,
// and ShowHint comes last because it measures what has been composed.
void ShowHintTextAt(std::u16string_view text, TGUI_Object* widget) {
    THint& hint = SharedHint();
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, widget);
    ClearHint(hint, 1, 0);
    AddHintLine(hint);
    AddText(hint, text);
    ShowHint(hint, 0);
}

void ShowHintText(std::u16string_view text) {
    // Keeps whatever owner the shared hint already has, which is null if none was set.
    ShowHintTextAt(text, SharedHint().Owner);
}

// For -5 and the title "Health", '=' gives "Health = -5 ", a space gives "-5 Health" and '%' gives
// "-5% Health". Any other format character is likewise put straight after the number.
std::u16string StatHintText(int32_t value, char16_t format, std::u16string_view title) {
    const std::u16string number = Wide(IntToText(value, value > 0));
    if (format == u' ')
        return number + u" " + std::u16string(title);
    if (format == u'=')
        return std::u16string(title) + u" = " + number + u" ";
    return number + format + u" " + std::u16string(title);
}

// Fills the last block, then appends an empty one for the next line, so the hint must already end
// in an empty block. A zero value leaves both the hint and the counter alone.
void AddStatHintLine(int32_t value, int32_t picture, char16_t format, std::u16string_view title,
                     int32_t& counter) {
    if (value == 0)
        return;
    THint& hint = SharedHint();
    SetHintLinePicture(hint, picture);
    AddText(hint, StatHintText(value, format, title));
    AddHintLine(hint);
    ++counter;
}

// Only adds blocks to the shared hint. The caller must have given it a block beforehand, or the
// first caption is lost, and must call ShowHint afterwards, since nothing here measures the
// result.
void ShowPersonageStatsHint(int32_t itemNumber) {
    THint& hint = SharedHint();
    if (itemNumber == CapturedGoldItem) {
        const std::u16string text = InterfaceText("Texts", "CapturedGold");
        SetCaption(hint, ReplaceMarks(text, u"%%", Wide(IntToText(BattleOutcome.TrophyGold))), CaptionColor);
        return;
    }
    if (!Items.InRange(itemNumber) || itemNumber > ItemCount)
        return;
    const TItems& item = Items[itemNumber];
    SetCaption(hint, StripComment(ItemNames[itemNumber].Name), UniqueColor(item.Unique));
    AddHintLine(hint);

    const std::string kindKey = KindKey(item);
    // An item type without a key, or a key without text, gives an empty string and the kind
    // caption is left out.
    const std::u16string kind = kindKey.empty() ? std::u16string() : InterfaceText("Texts", kindKey);
    if (!kind.empty())
        SetCaption(hint, u"(" + kind + u")", HintColor);

    int32_t melee = 0, ranged = 0;
    AttackIcons(item, melee, ranged);

    // If the kind caption was left out, the previous block is still empty and this adds nothing,
    // so no blank block appears.
    AddHintLine(hint);
    struct Stat {
        const char* Title;
        int32_t Icon;
    };
    const Stat stats[8] = {
        {"Health_Title", Icon("Charact_Health.tga")},
        {"Initiative_Title", Icon("Charact_Initiative.tga")},
        {"AttackMelee_Title", melee},
        {"AttackBow_Title", ranged},
        {"MeleeDefense_Title", Icon("Charact_MeleeArmor.tga")},
        {"DistanceDefense_Title", Icon("Charact_DistantArmor.tga")},
        {"SpellPower_Title", Icon("Charact_SpellPower.tga")},
        {"MagicDefense_Title", Icon("Charact_Willpower.tga")},
    };
    // The item's groups store Hits, Initiative, AttackBlow, AttackShot, MagicPower, Defense, Protect,
    // Will; the lines go health, initiative, melee, ranged, melee defence, distance defence, spell power,
    // magic defence.
    static constexpr int order[8] = {0, 1, 2, 3, 5, 6, 4, 7};
    // Counts the lines written below the name and kind; zero at the end selects the "no special"
    // text.
    int32_t counter = 0;
    // Each group pairs with the format at the same index: Max with '=', Abs with a space, Prc with
    // '%'. The outer loop runs over the groups, so all Max lines come before the Abs lines. Within
    // a group, order turns the display row into the stored index: row 4, melee defence, reads
    // index 5, and row 6, spell power, reads index 4.
    const std::array<int16_t, 8>* groups[3] = {&item.Max, &item.Abs, &item.Prc};
    const char16_t formats[3] = {u'=', u' ', u'%'};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 8; ++i)
            AddStatHintLine((*groups[g])[static_cast<size_t>(order[i])], stats[i].Icon, formats[g],
                            InterfaceText("Hints", stats[i].Title), counter);
    AddStatHintLine(item.dHit, stats[0].Icon, u' ', InterfaceText("Hints", "PotionHealth"), counter);
    AddStatHintLine(item.dWound, Icon("Charact_WoundHeal.tga"), u' ',
                    InterfaceText("Hints", "PotionWoundHeal"), counter);
    AddStatHintLine(item.dMana, stats[6].Icon, u' ', InterfaceText("Hints", "PotionMana"), counter);

    for (uint8_t bonus : item.Bns) {
        if (bonus == 0)
            continue;
        TBonusTTX record;
        GetBonusTTX(bonus, record);
        SetHintLinePicture(hint, record.WindowIcon > 0 ? record.WindowIcon : 0);
        AddText(hint, record.Name);
        AddHintLine(hint);
        ++counter;
    }

    if (counter == 0) {
        AddHintLine(hint);
        if (TGUI_StringList* list = HintLineText(hint)) {
            list->Width = 280;
            AddHintText(*list, InterfaceText("Texts", "sItemNoSpecial"), HintFont());
        }
    }
}

std::u16string FillBonusTemplate(std::u16string_view text, int64_t value) {
    return ReplaceTokens(text, [value](std::u16string_view token) {
        // A token number of 0 becomes 1, which avoids division by zero and makes such a token
        // yield the plain value. With value 20 and token number 4, a token starting with '%' gives
        // 20 / 4 = 5, any other gives 4 * 20 = 80.
        int64_t n = TokenNumber(token);
        if (n == 0)
            n = 1;
        if (!token.empty() && token[0] == u'%')
            return RoundToInt64(static_cast<long double>(value) / n);
        return RoundToInt64(static_cast<long double>(n) * value);
    });
}

void AddBonusHint(uint8_t kind, std::u16string& out) {
    // Built before the try block so the handler only has to assign it. A kind beyond the keyword
    // table is named by its number.
    const std::u16string error =
        u"Error! Incorrect bonus " +
        (kind < BonusKeywords.size() ? Wide(BonusKeywords[kind]) : Wide(IntToText(kind)));
    try {
        const TBonusPlace& place = BonusIndex[kind];
        // Only a bonus placed in the table has a description: any other leaves the text as it was.
        if (place.Group < 1 || place.Group > 21 || place.Level < 1 || place.Level > 203)
            return;
        const TBonusTTX& record = Bonuses[place.Group][place.Level];
        out = FillBonusTemplate(record.Descript, BonusValues[kind]);
        // With an empty description the hint is left untouched, yet the name and separator are
        // still put into the text below.
        if (!out.empty()) {
            THint& hint = SharedHint();
            // Leaves a new empty block after the separator, which takes the icon and the name; the
            // description gets a block of its own.
            AddHintSeparator(hint);
            SetHintLinePicture(hint, record.WindowIcon > 0 ? record.WindowIcon : 0);
            AddText(hint, record.Name);
            AddHintLine(hint);
            AddText(hint, out);
            ShowHint(hint, 0);
        }
        // The name and the separator go in front of the description, in the description's own text.
        out.insert(0, SeparatorBr);
        // Inserted after the separator because both go to position 0, giving name, separator,
        // description. SplitHintText can take this apart again for ShowBonusHint.
        out.insert(0, record.Name);
    } catch (const std::exception&) {
        out = error;
    }
}

// Splits at the first separator and drops it; without one, the whole text is the head and the rest
// is empty. The text must not view into either output, because head is written before rest is read
// from it.
void SplitHintText(std::u16string_view text, std::u16string& head, std::u16string& rest) {
    std::u16string_view form;
    const size_t at = SeparatorAt(text, form);
    if (at == std::u16string_view::npos) {
        head = std::u16string(text);
        rest.clear();
        return;
    }
    head = std::u16string(text.substr(0, at));
    rest = std::u16string(text.substr(at + form.size()));
}

// Needs an existing block for the first part and leaves ShowHint to the caller.
void ShowBonusHint(std::u16string_view text) {
    if (text.empty())
        return;
    THint& hint = SharedHint();
    std::u16string head;
    std::u16string rest;
    SplitHintText(text, head, rest);
    AddText(hint, head);
    // Each pass removes one separator, so the loop ends. A separator at the very end leaves an
    // empty rest and adds no block.
    while (!rest.empty()) {
        AddHintSeparator(hint);
        // A copy is needed because the call overwrites rest while still reading its input.
        const std::u16string remaining = rest;
        SplitHintText(remaining, head, rest);
        AddText(hint, head);
    }
}

void ResetHintTexts() {
    // Forgets the stored sprite numbers, so the next use of each icon asks HintPicture again.
    iconSprites.clear();
}
