/*
 * Sets up a window on the renderer for each test and turns texts and sizes into files that the
 * window can load. The base fixture is set up first because the scene pass and the window need its
 * renderer, and torn down last so that the window is gone before it. Load writes a description
 * into the temporary folder and reads it back through the window.
 */
#include "tests/gui/gui_description_fixture.h"

#include "render/render_device.h"
#include "render/scene.h"
#include "tests/support/recorded_drawing.h"
#include "tools/writers/font_files.h"
#include "tools/writers/image_files.h"

void GuiDescriptionFixture::SetUp() {
    GuiFixture::SetUp();
    // The interface's scene with its pass of the device's size, in which the windows lay out.
    recorded_drawing::AddScenes(0);
    Render->Scene_Get(0)->AddPass("GUI", 0, 0, 0, 0);
    Window = std::make_unique<TGUI_GraphicWindow>(Render, "Test");
    Window->Scene = 0;
}

void GuiDescriptionFixture::TearDown() {
    Window.reset();
    GuiFixture::TearDown();
}

std::string GuiDescriptionFixture::WriteImage(const std::string& relative, int32_t width, int32_t height) {
    return Dir.Write(relative, WriteSolidTga(width, height, 0xFF));
}

std::string GuiDescriptionFixture::WriteFont(const std::string& relative) {
    // The glyph sheet goes beside the description, which names it without a folder. With no slash
    // in the path, rfind gives npos, npos + 1 wraps to 0 and the folder is empty.
    const std::string folder = relative.substr(0, relative.rfind('/') + 1);
    Dir.Write(folder + "Ab.tga", WriteGlyphSheet(GlyphSheetFixture{64, 8, {5, 6, 4}}));
    return Dir.Write(relative, FontDescription("Ab.tga", "A B?"));
}

void GuiDescriptionFixture::Load(const std::string& text, const std::string& name) {
    Window->LoadFromFile(Dir.Write(name, text), "GUI", "");
}

T3D_Sprite& GuiDescriptionFixture::SpriteOf(int32_t index) {
    T3D_Sprite* sprite = Render->Sprite_Get(index);
    EXPECT_NE(sprite, nullptr);
    return *sprite;
}
