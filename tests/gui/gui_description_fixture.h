// A graphic window on the recording renderer with the renderer's own sprites and fonts behind the
// toolkit, the fake's draw log, and a folder for description files, images and fonts.
#pragma once

#include "gui/gui_graphic_window.h"
#include "render/render_device.h"
#include "render/sprite.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <string>

class GuiDescriptionFixture : public GuiFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 32-bit TGA image of that size below the folder; returns its full path.
    std::string WriteImage(const std::string& relative, int32_t width, int32_t height);
    // A font of the characters "A B?" (advances 5, 6, 4; 8 high) below the folder.
    std::string WriteFont(const std::string& relative);
    // Writes the description text and loads it into Window with the pass "GUI".
    void Load(const std::string& text, const std::string& name = "Test.ini");
    T3D_Sprite& SpriteOf(int32_t index);

    TempDir Dir;
    std::unique_ptr<TGUI_GraphicWindow> Window;
};
