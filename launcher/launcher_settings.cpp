// The launcher's keys of the shared options file, the resolution list and the small control handlers.
#include "launcher/launcher.h"

#include "engine/text.h"
#include "platform/win32/code_page.h"

#include <algorithm>

// FillResolutions offers the modes in this order, widest first, and divides by Height, so no entry
// may have a height of 0.
const std::array<TDisplayMode, 22> DisplayModeTable = {{
    {4094, 2160}, {3840, 2160}, {2560, 1600}, {2560, 1440}, {2560, 1080}, {2048, 1536},
    {2048, 1080}, {1920, 1200}, {1920, 1080}, {1680, 1050}, {1600, 1200}, {1600, 900},
    {1440, 1080}, {1440, 960},  {1440, 900},  {1400, 1050}, {1366, 768},  {1280, 1024},
    {1280, 960},  {1280, 854},  {1280, 800},  {1280, 768},
}};

namespace {

const char* YesNo(bool value) {
    return value ? "Yes" : "No";
}

// Ignores case, since the table itself mixes "eng" and "Ita". The result is a language index, not
// a radio item; ItemOfLanguage has to translate it because items may have been dropped.
int32_t LanguageItemOf(std::string_view stored) {
    const std::string lower = LowerCaseText(stored);
    for (size_t i = 0; i < LanguageOptionValues.size(); ++i)
        if (lower == LowerCaseText(LanguageOptionValues[i]))
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

// sComboBoxResolutionChange parses this text back into numbers, so the blanks and the "x" have to
// stay where they are.
std::u16string TLauncher::SizeText(int32_t width, int32_t height) {
    return win32::Utf8ToWide(std::to_string(width) + " x " + std::to_string(height));
}

void TLauncher::ReadOptions() {
    const std::string language = Options.ReadString("Global_Language");
    const int32_t item = LanguageItemOf(language);
    // A value outside the list is kept as it is unless the user picks a language.
    languageKnown_ = item >= 0 || language.empty();
    if (ItemOfLanguage(item) >= 0)
        rgLanguage->SetItemIndex(ItemOfLanguage(item));

    // A stored 4096 also shows as checked. SaveSettings writes the key only when the box differs
    // from this state, so the 4096 survives a save.
    shadowCheckedAtStart_ = Options.ReadInteger("Render_ShadowsResolution", -1, 0) >= 2048;
    cbShadowQuality->SetChecked(shadowCheckedAtStart_);
    cbAntiAliasing->SetChecked(Options.ReadBool("Render_AntiAliasing", -1, false));
    cbDisableShadowOnMap->SetChecked(Options.ReadBool("Render_DisableShadowOnMap", -1, false));
    cbUseLowTextures->SetChecked(Options.ReadBool("Render_UseLowTextures", -1, false));
    cbSystemCursor->SetChecked(Options.ReadBool("Render_SystemCursor", -1, false));
    cbWindow->SetChecked(Options.ReadBool("Windowed_Mode", -1, false));
    // The box ends up checked whatever the file holds, in line with SaveSettings, which stores
    // "Yes" without asking the box.
    cbWindow->SetChecked(true);
    cbAutoLoad->SetChecked(Options.ReadBool("AutoLoad", -1, false));
    // The box means the opposite of the key, so it is inverted here and again when saving. A
    // missing key reads as false and checks the box.
    cbNoSound->SetChecked(!Options.ReadBool("Music_Enable", -1, false));
    cbNotUse3Dsound->SetChecked(Options.ReadBool("No3Dsound", -1, false));
    // Width and height are parts 1 and 2 of one key. A missing part reads as 0, which
    // FillResolutions replaces with the desktop's.
    ChosenWidth = Options.ReadInteger("ScreenResolution", 1, 0);
    ChosenHeight = Options.ReadInteger("ScreenResolution", 2, 0);
    // A stored 500 becomes 2000, while 5000 is kept.
    StartDelay = std::max(Options.ReadInteger("GameStartDelay", -1, 0), 2000);
}

void TLauncher::FillResolutions(bool aspectFilter) {
    if (ChosenWidth == 0)
        ChosenWidth = DesktopWidth;
    if (ChosenHeight == 0)
        ChosenHeight = DesktopHeight;
    sComboBoxResolution->Clear();
    std::u16string desktop = SizeText(DesktopWidth, DesktopHeight);
    if (cbWindow->Checked())
        desktop += u" " + Text("PseudoFullScreen");
    sComboBoxResolution->Add(desktop);
    // The ratio is compared in whole hundredths, rounded down. On a 1920 x 1080 desktop it is 177,
    // so 1366 x 768 (177.8) stays and 1680 x 1050 (160) is dropped. A desktop height of 0 gives 0
    // instead of a division by zero.
    const int64_t desktopRatio = DesktopHeight != 0 ? int64_t{DesktopWidth} * 100 / DesktopHeight : 0;
    for (const TDisplayMode& mode : DisplayModeTable) {
        if (mode.Width > DesktopWidth || mode.Height > DesktopHeight)
            continue;
        // The desktop's own size is already the first entry.
        if (mode.Width == DesktopWidth && mode.Height == DesktopHeight)
            continue;
        if (aspectFilter && int64_t{mode.Width} * 100 / mode.Height != desktopRatio)
            continue;
        sComboBoxResolution->Add(SizeText(mode.Width, mode.Height));
    }
    const std::u16string target = SizeText(ChosenWidth, ChosenHeight);
    int32_t selected = -1;
    for (int32_t i = 0; i < sComboBoxResolution->Count(); ++i)
        if (sComboBoxResolution->Item(i) == target)
            selected = i;
    // A size that was filtered out falls back to the desktop entry. So does the desktop size
    // itself when the added window text keeps it from matching, which selects the right entry
    // anyway.
    sComboBoxResolution->SetItemIndex(selected >= 0 ? selected : 0);
    // Called directly so that ChosenWidth and ChosenHeight always agree with the selected entry,
    // even after a fallback.
    sComboBoxResolutionChange();
}

// The chosen size from the selected text: the number before the first blank, and the four characters
// that start two after the first "x".
void TLauncher::sComboBoxResolutionChange() {
    // In "1600 x 900" the first blank ends "1600", the "x" is at index 5 and the height starts at
    // 7. Four characters are enough for "1080" and leave out the window text behind it.
    const std::string text = win32::WideToUtf8(sComboBoxResolution->Text());
    ChosenWidth = TextToInt(text.substr(0, text.find(' ')));
    const size_t x = text.find('x');
    // The length test comes first because substr throws when the start lies beyond the end.
    ChosenHeight = x == std::string::npos || x + 2 > text.size() ? 0 : TextToInt(text.substr(x + 2, 4));
}

void TLauncher::cbAspectRatioClick() {
    FillResolutions(cbAspectRatio->Checked());
}

void TLauncher::cbWindowClick() {
    UpdateMessageBox();
    // The list is rebuilt because the desktop entry's text depends on this box.
    FillResolutions(cbAspectRatio->Checked());
}

void TLauncher::cbNoSoundClick() {
    cbNotUse3Dsound->SetEnabled(!cbNoSound->Checked());
}

// Keys the user could not have changed stay as they are: the shadow size unless its box changed, the
// mod list unless another mod was picked, a language outside the list unless one was picked. The
// chosen adapter also goes to the game's own adapter key.
bool TLauncher::SaveSettings() {
    // False after an earlier successful save, until ReopenOptions has loaded the file again.
    if (!optionsOpen_)
        return false;
    // Options without their section (no copy to make them from) cannot be saved: said, not kept quiet.
    if (!Options.SelectSection("Main")) {
        ReportWarning("MessageSaveFailed");
        UpdateMessageBox();
        return false;
    }
    // The radio item is translated to a language index, because dropped items shift the ones after
    // them.
    const int32_t language = LanguageOfItem(rgLanguage->ItemIndex());
    if ((languageKnown_ || languageClicked_) && language >= 0 &&
        language < static_cast<int32_t>(LanguageOptionValues.size()))
        Options.WriteString("Global_Language", LanguageOptionValues[static_cast<size_t>(language)]);
    Options.WriteString("Render_AntiAliasing", YesNo(cbAntiAliasing->Checked()));
    Options.WriteString("Render_SystemCursor", YesNo(cbSystemCursor->Checked()));
    if (cbShadowQuality->Checked() != shadowCheckedAtStart_)
        Options.WriteString("Render_ShadowsResolution", cbShadowQuality->Checked() ? "2048" : "1024");
    Options.WriteString("Render_DisableShadowOnMap", YesNo(cbDisableShadowOnMap->Checked()));
    Options.WriteString("Render_UseLowTextures", YesNo(cbUseLowTextures->Checked()));
    Options.WriteString("Windowed_Mode", "Yes");
    Options.WriteString("AutoLoad", YesNo(cbAutoLoad->Checked()));
    Options.WriteString("Music_Enable", YesNo(!cbNoSound->Checked()));
    Options.WriteString("No3Dsound", YesNo(cbNotUse3Dsound->Checked()));
    const int32_t mod = ListBoxMod->ItemIndex();
    // Item 0 is "DefaultGame" and is stored as an empty name, not by its caption.
    if (mod != modIndexAtStart_)
        Options.WriteString("ModName", mod > 0 ? ListBoxMod->Item(mod) : std::u16string());
    Options.WriteInteger("ScreenResolution", ChosenWidth, 1);
    Options.WriteInteger("ScreenResolution", ChosenHeight, 2);
    const int32_t adapter = sComboBoxVideo->ItemIndex();
    Options.WriteInteger("UsedVideo", adapter);
    // Without a selected adapter "UsedVideo" gets -1, which ProbeGraphics reads as the first one,
    // and the game's key keeps its old value.
    if (adapter >= 0)
        Options.WriteInteger("Render_Adapter", adapter);
    // After a failed write optionsOpen_ stays true, so the save can be tried again.
    if (!Options.Save(UserFolder + "Options_Game.ini")) {
        ReportWarning("MessageSaveFailed");
        UpdateMessageBox();
        return false;
    }
    optionsOpen_ = false;
    return true;
}
