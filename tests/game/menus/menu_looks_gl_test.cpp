// What the menus look like with the sample layouts, pictures, fonts and texts of the run folder: every
// caption of the main menu, the options, the difficulty and the scenario selection stays inside its button
// and its panel in each language the texts hold, clear of the other captions, check boxes and buttons, and
// a button's word is in that language; the chosen button of a group looks chosen; the volume sliders raise
// with their up arrow.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/menus/main_menu.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/gui_scroll_bar.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"
#include "tests/support/interface_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 768;
// Room a caption leaves to each end of its button, so that the word does not touch the rounded border,
// and to the panel's sides, whose frame is about as wide.
constexpr int32_t ButtonPadding = 6;
constexpr int32_t PanelPadding = 16;
// Room a caption leaves to a check box or another caption beside, above or below it: a box's caption
// begins 8 pixels right of the box.
constexpr int32_t CaptionGap = 8;

// For the failure messages (the texts of the sample lie in the basic plane).
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Whether a text's letters are all of the script of the language: Cyrillic for Russian, Latin for the
// others; a text without letters (a number) is of every language.
bool InLanguageScript(std::u16string_view text, const std::string& language) {
    const bool cyrillic = language == "rus";
    for (const char16_t c : text) {
        const bool latin = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool russian = c >= 0x0400 && c <= 0x04FF;
        if ((latin && cyrillic) || (russian && !cyrillic))
            return false;
    }
    return true;
}

struct TRect {
    int32_t Left, Top, Right, Bottom;
};

// Where a caption's text stands once drawn (its alignment applied).
TRect CaptionRect(const TGUI_Label& label) {
    int32_t left = label.X;
    if (label.Align == TTextAlign::Centre)
        left = label.X - label.Width / 2;
    else if (label.Align == TTextAlign::Right)
        left = label.X - label.Width;
    return {left, label.Y, left + label.Width, label.Y + label.Height};
}

// The shown button under the middle of the caption, if any.
const TGUI_Button* ButtonUnder(const TGUI_GraphicWindow& window, const TRect& text) {
    const int32_t cx = (text.Left + text.Right) / 2, cy = (text.Top + text.Bottom) / 2;
    for (const TGUI_Object* child : window.Children) {
        const auto* button = dynamic_cast<const TGUI_Button*>(child);
        if (button != nullptr && button->Visible && cx >= button->X && cx < button->X + button->Width &&
            cy >= button->Y && cy < button->Y + button->Height)
            return button;
    }
    return nullptr;
}

class MenuLooksGl : public GlInterfaceTest {
protected:
    MenuLooksGl() : GlInterfaceTest(ScreenWidth, ScreenHeight, "menu looks gl") {}
    void SetUp() override {
        GlInterfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(interface_texts::UseSampleTexts());
        ScenariosPath = std::string(VELMORA_RUN_FOLDER) + "/Scenarios/";
    }
    void TearDown() override {
        DestroyOptionsWindow();
        ResetOptions();
        ResetScenarioLists();
        ResetMainMenu();
        ResetScreenUtils();
        ResetGameTexts();
        ResetHintModule();
        TextsIni.Clear();
        GlInterfaceTest::TearDown();
    }

    // Whether the window's layout declares the widget.
    static bool Declared(const TGUI_GraphicWindow& window, const TGUI_Object* widget) {
        const auto at = std::find(window.Children.begin(), window.Children.end(), widget);
        return at != window.Children.end() &&
               !window.GetElementName(static_cast<int32_t>(at - window.Children.begin())).empty();
    }

    // The languages the texts hold: the suffixes of the keys of the menu's new-game caption.
    static std::vector<std::string> Languages() {
        std::vector<std::string> codes;
        std::ifstream file(std::string(VELMORA_RUN_FOLDER) + "/Config/Texts.ini");
        const std::string prefix = "ButtonNew_";
        for (std::string line; std::getline(file, line);)
            if (line.starts_with(prefix) && line.find('=') != std::string::npos) {
                std::string code = line.substr(prefix.size(), line.find('=') - prefix.size());
                for (char& c : code)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                codes.push_back(code);
            }
        return codes;
    }

    // Checks the shown captions of the window as it is arranged now; with layoutOnly, only those its layout
    // declares (not the entries a screen adds, such as the scenario list's titles).
    void ExpectCaptionsFit(const TGUI_GraphicWindow* window, const std::string& language,
                           const std::string& where, bool layoutOnly = false) {
        ASSERT_NE(window, nullptr) << where;
        const int32_t panel = window->FindSprite("panel");
        const int32_t panelX = window->GetValue("panel.x"), panelY = window->GetValue("panel.y");
        const int32_t panelW = window->GetValue("panel.width"), panelH = window->GetValue("panel.height");
        int32_t checked = 0;
        for (const TGUI_Object* child : window->Children) {
            const auto* label = dynamic_cast<const TGUI_Label*>(child);
            if (label == nullptr || !label->Visible || label->Text.empty() || label->Width <= 0 ||
                (layoutOnly && !Declared(*window, child)))
                continue;
            const TRect text = CaptionRect(*label);
            const std::string what = where + ": \"" + Utf8(label->Text) + "\"";
            if (const TGUI_Button* button = ButtonUnder(*window, text)) {
                ++checked;
                EXPECT_GE(text.Left, button->X + ButtonPadding) << what;
                EXPECT_LE(text.Right, button->X + button->Width - ButtonPadding) << what;
            }
            if (panel >= 0 && panelW > 0) {
                EXPECT_GE(text.Left, panelX + PanelPadding) << what;
                EXPECT_LE(text.Right, panelX + panelW - PanelPadding) << what;
                EXPECT_GE(text.Top, panelY) << what;
                EXPECT_LE(text.Bottom, panelY + panelH) << what;
            }
        }
        EXPECT_GT(checked, 0) << where << ": no caption stood on a button";
        // A button's word is in the player's language.
        for (const TGUI_Object* child : window->Children) {
            const auto* label = dynamic_cast<const TGUI_Label*>(child);
            if (label != nullptr && label->Visible && ButtonUnder(*window, CaptionRect(*label)) != nullptr) {
                EXPECT_TRUE(InLanguageScript(label->Text, language))
                    << where << ": \"" << Utf8(label->Text) << "\" is not in " << language;
            }
        }
        // No caption runs into another shown caption or a shown check box, nor comes closer to one than
        // CaptionGap, and none runs into a shown button other than the one it stands on.
        for (const TGUI_Object* child : window->Children) {
            const auto* label = dynamic_cast<const TGUI_Label*>(child);
            if (label == nullptr || !label->Visible || label->Text.empty() || label->Width <= 0 ||
                (layoutOnly && !Declared(*window, child)))
                continue;
            const TRect text = CaptionRect(*label);
            const TGUI_Button* own = ButtonUnder(*window, text);
            for (const TGUI_Object* other : window->Children) {
                if (other == child || other == own || !other->Visible || other->Width <= 0 ||
                    other->Height <= 0)
                    continue;
                TRect r{other->X, other->Y, other->X + other->Width, other->Y + other->Height};
                int32_t gap = CaptionGap;
                if (const auto* o = dynamic_cast<const TGUI_Label*>(other)) {
                    if (o->Text.empty())
                        continue;
                    r = CaptionRect(*o);
                } else if (dynamic_cast<const TGUI_Button*>(other) != nullptr) {
                    gap = 0;
                } else if (dynamic_cast<const TGUI_CheckBox*>(other) == nullptr) {
                    continue; // other widgets are not beside captions
                }
                const bool overlap = text.Left - gap < r.Right && r.Left < text.Right + gap &&
                                     text.Top - gap < r.Bottom && r.Top < text.Bottom + gap;
                EXPECT_FALSE(overlap)
                    << where << ": \"" << Utf8(label->Text) << "\" runs into "
                    << window->GetElementName(static_cast<int32_t>(
                           std::find(window->Children.begin(), window->Children.end(), other) -
                           window->Children.begin()));
            }
        }
    }
};

TEST_F(MenuLooksGl, MenuOptionDifficultyAndScenarioCaptionsFitTheirButtonsInEveryLanguage) {
    const std::vector<std::string> languages = Languages();
    ASSERT_GE(languages.size(), 2u);
    for (const std::string& language : languages) {
        SetLanguageKeys(language);
        CreateMainMenuWindow();
        ExpectCaptionsFit(MainMenuWindow, language, language + " main menu");
        CreateSelectLevelWindow();
        CreateSelectScenarioWindow();
        ExpectCaptionsFit(SelectLevelWindow, language, language + " difficulty");
        ExpectCaptionsFit(SelectScenarioWindow, language, language + " scenario selection", true);
        CreateOptionsWindow();
        for (int32_t page = 1; page <= 3; ++page) {
            ChooseOptionsPage(page);
            ExpectCaptionsFit(OptionsWindow, language, language + " options page " + std::to_string(page));
        }
        DestroyOptionsWindow();
        ResetScenarioLists();
        ResetMainMenu();
    }
}

// The file a sprite's main texture was read from, lower case.
std::string PictureOf(int32_t sprite) {
    const T3D_Sprite* s = MainRender->Sprite_Get(sprite);
    const T3D_Texture* t = s != nullptr ? MainRender->Textures.Get(s->MainTexture) : nullptr;
    return t != nullptr ? t->FileName : std::string();
}

TEST_F(MenuLooksGl, TheChosenLevelAndPageLookChosenAndTheOthersDoNot) {
    SetLanguageKeys("eng");
    CreateSelectLevelWindow();
    CreateSelectScenarioWindow();
    CreateOptionsWindow();
    // The difficulty screen starts on level 2 and the options on the saved choices; then the player chooses.
    SelectDifficultyButton(3);
    ChooseDifficulty(3);
    ChooseShadows(TShadowResolution::Small);
    struct Group {
        TGUI_GraphicWindow* window;
        const char* prefix;
        int32_t count, chosen;
    };
    for (const Group& g : {Group{SelectLevelWindow, "b_DL", 4, 3}, Group{OptionsWindow, "b_DL", 4, 3},
                           Group{OptionsWindow, "b_SQ", 3, 1}, Group{OptionsWindow, "b_Page", 3, 1},
                           // The interface has one size, the large one, which a press of any size shows.
                           Group{OptionsWindow, "b_IS", 3, 3}}) {
        for (int32_t n = 1; n <= g.count; ++n) {
            const std::string name = g.prefix + std::to_string(n);
            SCOPED_TRACE(name);
            auto* button = dynamic_cast<TGUI_Button*>(g.window->FindObject(name));
            ASSERT_NE(button, nullptr);
            // The chosen one shows the selected picture, which differs from the normal one.
            EXPECT_EQ(button->Current == button->DownImage, n == g.chosen);
            EXPECT_NE(PictureOf(button->DownImage), PictureOf(button->NormalImage));
        }
    }
}

TEST_F(MenuLooksGl, TheVolumeSlidersRaiseWithTheUpArrowOverATrack) {
    SetLanguageKeys("eng");
    CreateOptionsWindow();
    ChooseOptionsPage(2);
    for (const char* name : {"sb_BarMusic", "sb_BarEffects"}) {
        SCOPED_TRACE(name);
        auto* bar = dynamic_cast<TGUI_ScrollBar*>(OptionsWindow->FindObject(name));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->Horizontal, 0u);
        // The second arrow, at the right end, raises the position: it shows the up arrow.
        EXPECT_NE(PictureOf(bar->SecondArrowNormal).find("scroll_up"), std::string::npos);
        EXPECT_NE(PictureOf(bar->FirstArrowNormal).find("scroll_down"), std::string::npos);
    }
    // A track lies under each bar between its arrows.
    for (const char* track : {"s_TrackMusic", "s_TrackEffects"}) {
        const int32_t sprite = OptionsWindow->FindSprite(track);
        ASSERT_GE(sprite, 0) << track;
        EXPECT_NE(PictureOf(sprite).find("track"), std::string::npos);
    }
}

} // namespace
