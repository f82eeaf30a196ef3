// The dialog's captions with the sample data's texts: in every language the launcher offers, each label,
// check box and button shows its caption whole, uncut by its own width (a label, which takes its caption's
// width, by the edge of the box it stands in) and uncovered by the controls beside it.
#include "tests/launcher/launcher_fixture.h"

#include "platform/win32/code_page.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string SampleDataTexts() {
    const std::filesystem::path path =
        std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config/Texts.ini";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The width a captioned control's caption takes as drawn; -1 for a control without such a caption.
int32_t CaptionWidth(const vcl::TControl& control) {
    if (const auto* label = dynamic_cast<const vcl::TsLabel*>(&control))
        return label->CaptionWidth();
    if (const auto* box = dynamic_cast<const vcl::TsCheckBox*>(&control))
        return box->CaptionWidth();
    if (const auto* button = dynamic_cast<const vcl::TsBitBtn*>(&control))
        return button->CaptionWidth();
    return -1;
}

std::string CaptionText(const vcl::TControl& control) {
    if (const auto* label = dynamic_cast<const vcl::TsLabel*>(&control))
        return win32::WideToUtf8(label->Caption());
    if (const auto* box = dynamic_cast<const vcl::TsCheckBox*>(&control))
        return win32::WideToUtf8(box->Caption());
    if (const auto* button = dynamic_cast<const vcl::TsBitBtn*>(&control))
        return win32::WideToUtf8(button->Caption());
    return {};
}

using LauncherCaptions = LauncherFixture;

TEST_F(LauncherCaptions, EveryCaptionStandsWholeInEveryLanguage) {
    WriteFolder();
    Folder.Write("Config/Texts.ini", SampleDataTexts());
    TLauncher& launcher = Start();
    launcher.Show();
    std::vector<const vcl::TControl*> controls;
    for (const auto& component : launcher.Components())
        if (const auto* control = dynamic_cast<const vcl::TControl*>(component.get()))
            controls.push_back(control);
    for (const char* language : LanguageCodes) {
        launcher.LanguageCode = language;
        launcher.ApplyLanguage();
        int32_t checked = 0;
        for (const vcl::TControl* control : controls) {
            const int32_t width = CaptionWidth(*control);
            if (width < 0)
                continue;
            ++checked;
            const std::string what =
                std::string(language) + ": " + control->Name() + " \"" + CaptionText(*control) + "\"";
            ASSERT_GT(width, 0) << what;
            if (dynamic_cast<const vcl::TsLabel*>(control) != nullptr) {
                // A label takes its caption's width: what cuts it is the edge of the box it stands in.
                const vcl::TControl* box = control->Parent();
                ASSERT_NE(box, nullptr) << what;
                EXPECT_LE(control->Left() + width, box->Width())
                    << what << " runs out of " << box->Name() << " at x " << control->Left() + width;
            } else {
                EXPECT_LE(width, control->Width()) << what << " needs " << width << " pixels";
            }
            // No shown control beside it lies over the caption as drawn (one made after it is drawn over it).
            const int32_t right = control->Left() + width;
            for (auto later = std::find(controls.begin(), controls.end(), control) + 1;
                 later != controls.end(); ++later) {
                if (const vcl::TControl* other = *later;
                    other->Parent() == control->Parent() && other->Visible()) {
                    EXPECT_FALSE(other->Left() < right && control->Left() < other->Left() + other->Width() &&
                                 other->Top() < control->Bottom() && control->Top() < other->Bottom())
                        << what << " lies under " << other->Name() << " from x " << other->Left();
                }
            }
        }
        EXPECT_GE(checked, 17) << language;
    }
}

} // namespace
