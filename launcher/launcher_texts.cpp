// The dialog's language: the locale table, the Texts.Ini keys and the captions.
#include "launcher/launcher.h"

#include <algorithm>

namespace {

// The primary language of a locale identifier is its low 10 bits.
constexpr uint32_t PrimaryLanguage(uint32_t lcid) {
    return lcid & 0x3FF;
}

} // namespace

// Exact identifiers are matched first, then whole language families by their low 10 bits, and
// everything left is "Eng". "Ukr" is never returned: 0x0422, the Ukrainian locale, yields "Rus".
std::string LanguageFromLocale(uint32_t lcid) {
    switch (lcid) {
    case 0x0407:
    case 0x0807:
    case 0x0C07:
    case 0x1007:
    case 0x1407:
        return "Deu";
    case 0x0419:
    case 0x0819:
    case 0x0422:
        return "Rus";
    case 0x0423:
        return "Bel";
    // Needs its own case: 0xE40C >> 10 is 0x39, outside the French range tested below.
    case 0xE40C:
        return "Fra";
    default:
        break;
    }
    // Spanish: 0x040A to 0x580A; French: 0x040C to 0x3C0C, in steps of 0x0400.
    const uint32_t sublanguage = lcid >> 10;
    // For example 0x080A has primary language 0x0A and sublanguage 2, so it is Spanish. A bare
    // 0x000A has sublanguage 0 and falls through to "Eng".
    if (PrimaryLanguage(lcid) == 0x0A && sublanguage >= 1 && sublanguage <= 0x16)
        return "Spa";
    if (PrimaryLanguage(lcid) == 0x0C && sublanguage >= 1 && sublanguage <= 0x0F)
        return "Fra";
    return "Eng";
}

// Scales by logPixels / 96, rounding toward zero: 1920 at 144 gives 2880. The product is formed in
// 64 bits so that it cannot overflow before the division.
void ScaleDesktopSize(int32_t logPixels, int32_t screenWidth, int32_t screenHeight, int32_t& width,
                      int32_t& height) {
    width = static_cast<int32_t>(static_cast<int64_t>(logPixels) * screenWidth / 96);
    height = static_cast<int32_t>(static_cast<int64_t>(logPixels) * screenHeight / 96);
}

// Tries the current language, then its fallback, then English: "Bel" looks for _Bel, _Rus and _Eng
// in that order. An empty result means that none of these keys exists.
std::string TLauncher::LocalizedKey(std::string_view name) {
    std::string key = std::string(name) + "_" + LanguageCode;
    if (Texts.KeyExists(key))
        return key;
    key = std::string(name) + (LanguageCode == "Bel" || LanguageCode == "Ukr" ? "_Rus" : "_Eng");
    if (Texts.KeyExists(key))
        return key;
    key = std::string(name) + "_Eng";
    return Texts.KeyExists(key) ? key : std::string();
}

std::u16string TLauncher::Text(std::string_view name) {
    const std::string key = LocalizedKey(name);
    return key.empty() ? std::u16string() : Texts.ReadWideString(key);
}

// Each component's name is the stem of its text key; one without a key keeps its present caption.
// The class name selects the cast, so a new kind of control needs its own branch here.
void TLauncher::ApplyLanguage() {
    for (const auto& component : Components()) {
        const std::string key = LocalizedKey(component->Name());
        if (key.empty())
            continue;
        const std::string& kind = component->ClassName();
        if (kind == "TsBitBtn") {
            static_cast<vcl::TsBitBtn*>(component.get())->SetCaption(Texts.ReadWideString(key));
        } else if (kind == "TsCheckBox") {
            static_cast<vcl::TsCheckBox*>(component.get())->SetCaption(Texts.ReadWideString(key));
        } else if (kind == "TsGroupBox") {
            static_cast<vcl::TsGroupBox*>(component.get())->SetCaption(Texts.ReadWideString(key));
        } else if (kind == "TsLabel") {
            static_cast<vcl::TsLabel*>(component.get())->SetCaption(Texts.ReadWideString(key));
        } else if (kind == "TsRadioGroup") {
            auto* group = static_cast<vcl::TsRadioGroup*>(component.get());
            // Index 1 holds the group's caption and the item texts start at 2. The language
            // group's items are read by language number instead of position: if item 0 stands for
            // language 3, it reads index 5.
            group->SetCaption(Texts.ReadWideString(key, 1));
            for (int32_t i = 0; i < group->Count(); ++i)
                group->SetItem(i,
                               Texts.ReadWideString(key, (group == rgLanguage ? LanguageOfItem(i) : i) + 2));
        }
    }
    if (ListBoxMod->Count() > 0)
        ListBoxMod->SetItem(0, Text("DefaultGame"));
    FillResolutions(cbAspectRatio->Checked());
    // Placed after the captions are set, because the label's width enters the position. The width
    // leaves the same margin on the right as sComboBoxResolution has on the left.
    sComboBoxVideo->SetLeft(LabelrunOn->Left() + LabelrunOn->Width() + 5);
    sComboBoxVideo->SetWidth(GroupBoxGraph->Width() - sComboBoxVideo->Left() - sComboBoxResolution->Left());
    // The messages reported so far follow the language too.
    TranslateMessages();
}

int32_t TLauncher::LanguageOfItem(int32_t item) const {
    if (item < 0 || item >= static_cast<int32_t>(languageItems_.size()))
        return -1;
    return languageItems_[static_cast<size_t>(item)];
}

// The inverse of LanguageOfItem; -1 when the language is not offered in the group.
int32_t TLauncher::ItemOfLanguage(int32_t language) const {
    const auto found = std::find(languageItems_.begin(), languageItems_.end(), language);
    return found == languageItems_.end() ? -1 : static_cast<int32_t>(found - languageItems_.begin());
}

void TLauncher::rgLanguageClick() {
    // Indexed by language number like LanguageCodes, so the two tables must keep the same length
    // and order.
    static constexpr std::array<uint8_t, 9> Charsets = {238, 204, 238, 204, 238, 238, 238, 238, 238};
    const int32_t item = LanguageOfItem(rgLanguage->ItemIndex());
    // With no valid selection LanguageOfItem gives -1: language and charset stay as they are, and
    // the captions are merely applied again.
    if (item >= 0 && item < static_cast<int32_t>(LanguageCodes.size())) {
        LanguageCode = LanguageCodes[static_cast<size_t>(item)];
        SetFontCharset(Charsets[static_cast<size_t>(item)]);
        languageClicked_ = true;
    }
    for (vcl::TControl* control :
         std::initializer_list<vcl::TControl*>{Memo, ListBoxMod, bbEditor, bbExit, bbRun})
        control->SetFontCharset(FontCharset());
    ApplyLanguage();
}
