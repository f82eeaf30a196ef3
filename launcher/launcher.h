// The launcher: the settings dialog that checks the machine, edits the shared options file and starts
// the game with the hand-off the game requires. The launcher folder owns the dialog, its program
// starter and the update archive; it uses engine/, render/, platform/win32 and the form library
// platform/vcl (the only code besides platform/ that sees the form library).
#pragma once

#include "engine/ini_file.h"
#include "platform/vcl/vcl.h"
#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSubscriptionService;

// The languages of rgLanguage, by item: the dialog's codes, the stored Global_Language values and the
// form's character set for each.
inline constexpr std::array<const char*, 9> LanguageCodes = {"Eng", "Rus", "Deu", "Bel", "Fra",
                                                             "Ita", "Spa", "Chs", "Jap"};
inline constexpr std::array<const char*, 9> LanguageOptionValues = {"eng", "rus", "deu", "bel", "fra",
                                                                    "Ita", "spa", "Chs", "Jap"};

// The language code of a locale identifier: German "Deu", Spanish "Spa", French "Fra", Russian and
// Ukrainian "Rus", Belarusian "Bel", all others "Eng".
std::string LanguageFromLocale(uint32_t lcid);
// The physical desktop from the screen size the system reports and the LogPixels setting.
void ScaleDesktopSize(int32_t logPixels, int32_t screenWidth, int32_t screenHeight, int32_t& width,
                      int32_t& height);

struct TDisplayMode {
    int32_t Width;
    int32_t Height;
};
extern const std::array<TDisplayMode, 22> DisplayModeTable;

// Module state: the launcher's folder and the user folder (both with a trailing separator) and the
// start delay of the hand-off (ms).
extern std::string LauncherFolder;
extern std::string UserFolder;
extern int32_t StartDelay;

// What the launcher asks of the machine comes straight from the platform: the screen's size from the
// window layer's desktop, the sound device from the sound module, and the waits of the hand-off and the
// update run from win32::Sleep. Its tests set the headless display's size, ask SDL for an audio driver
// that does not exist, and switch the waits off (they are tallied instead).

// Test support: the module state back to its start.
void ResetLauncherModule();

// Where the launcher starts from: its folder (with a trailing separator), its command-line arguments
// (without the program) and the local application-data folder.
struct TLauncherStart {
    std::string Folder;
    std::vector<std::string> Arguments;
    std::string LocalAppData;
};

class TLauncher : public vcl::TForm {
public:
    explicit TLauncher(TLauncherStart start);
    ~TLauncher() override;

    // ---- Components, in the form's order ----
    vcl::TsPanel* PanelMain;
    vcl::TImage* Image1;
    vcl::TsLabel* LabelVer;
    vcl::TsGroupBox* GroupBoxGraph;
    vcl::TsLabel* LabelScreenResolution;
    vcl::TsLabel* LabelrunOn;
    vcl::TsCheckBox* cbAntiAliasing;
    vcl::TsCheckBox* cbWindow;
    vcl::TsCheckBox* cbShadowQuality;
    vcl::TsCheckBox* cbSystemCursor;
    vcl::TsComboBox* sComboBoxResolution;
    vcl::TsCheckBox* cbAspectRatio;
    vcl::TsComboBox* sComboBoxVideo;
    vcl::TsCheckBox* cbDisableShadowOnMap;
    vcl::TsCheckBox* cbUseLowTextures;
    vcl::TsRadioGroup* rgLanguage;
    vcl::TsGroupBox* GroupBoxSound;
    vcl::TsCheckBox* cbNoSound;
    vcl::TsCheckBox* cbNotUse3Dsound;
    vcl::TsGroupBox* GroupBoxSelectMod;
    vcl::TsListBox* ListBoxMod;
    vcl::TsGroupBox* GroupBoxMessage;
    vcl::TsMemo* Memo;
    vcl::TsGroupBox* GroupBoxSubscribes;
    vcl::TsCheckBox* cbAutoLoad;
    vcl::TsBitBtn* bbUpdate;
    vcl::TsBitBtn* bbExit;
    vcl::TsBitBtn* bbRun;
    vcl::TsBitBtn* bbEditor;

    // ---- Fields ----
    TIniFile Options;
    TIniFile Texts;
    TIniFile Subscriptions;
    std::string LanguageCode = "Eng";
    std::string GameFileName;
    bool ServiceStarted = false;
    int32_t ChosenWidth = 0;
    int32_t ChosenHeight = 0;
    int32_t DesktopWidth = 0;
    int32_t DesktopHeight = 0;
    // The subscription service of the update run; none in this system.
    TSubscriptionService* SubscriptionService = nullptr;

    // ---- Start-up and texts (launcher_form.cpp, launcher_texts.cpp) ----
    void FormCreate();
    std::string LocalizedKey(std::string_view name);
    // The text of a name in the current language; empty when there is none.
    std::u16string Text(std::string_view name);
    void ApplyLanguage();
    void ArrangeLayout();
    void UpdateMessageBox();
    // Appends the text of the message key (every "#" replaced when a value is given) and turns the memo
    // red.
    void ReportWarning(std::string_view key, std::string_view value = {});
    // Appends the text of the message key as ReportWarning does, leaving the memo's colour.
    void AddMessage(std::string_view key, std::string_view value = {});
    void rgLanguageClick();
    // The language (index of LanguageCodes) of an item of rgLanguage, -1 for none; and the item of a
    // language, -1 when it is not offered. Items are dropped for languages without a caption and for
    // those whose fonts the game folder lacks.
    int32_t LanguageOfItem(int32_t item) const;
    int32_t ItemOfLanguage(int32_t language) const;

    // ---- Settings (launcher_settings.cpp) ----
    void ReadOptions();
    bool SaveSettings();
    void FillResolutions(bool aspectFilter);
    void cbAspectRatioClick();
    void sComboBoxResolutionChange();
    void cbWindowClick();
    void cbNoSoundClick();

    // ---- Game start and closing (launcher_start.cpp) ----
    void bbRunClick();
    void bbEditorClick();
    void bbExitClick();
    void FormClose();

    // ---- Update run (launcher_update.cpp) ----
    bool UpdateSubscriptions();
    void bbUpdateClick();

    // The longest wait for one download before the run gives up on the item (ms).
    static constexpr uint32_t DownloadTimeLimit = 10 * 60 * 1000;

private:
    void CreateComponents();
    void FindDesktopSize();
    void OpenUserOptions();
    void DisableControlsWithoutGame();
    void ProbeSound(win32::HWND window);
    void ProbeGraphics(win32::HWND window);
    void CheckDesktop();
    void FillModList();
    void ReopenOptions();
    // The text of a message key in the current language, every "#" replaced by the value when one is given.
    std::u16string MessageText(std::string_view key, std::string_view value);
    // The memo's messages again in the current language.
    void TranslateMessages();
    // The resolution text of a size ("1600 x 900").
    static std::u16string SizeText(int32_t width, int32_t height);

    TLauncherStart start_;
    bool optionsOpen_ = false;
    // What the options held at start-up, so that a save leaves what the user did not change (the
    // shadow box, the mod choice, a language outside the list).
    bool shadowCheckedAtStart_ = false;
    int32_t modIndexAtStart_ = -1;
    bool languageKnown_ = true;
    std::vector<int32_t> languageItems_ = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    bool languageClicked_ = false;
    bool soundOpened_ = false;
    // The memo's messages by key and value, so that a language click shows them in the new language.
    struct TMessage {
        std::string Key;
        std::string Value;
    };
    std::vector<TMessage> messages_;
};
