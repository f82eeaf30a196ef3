// A slot's portrait on the OpenGL device: the sample's portraits are 190 x 230 pictures in 256 x 256
// textures, and a portrait shown in a slot must show the picture, not the padding beside it (a black band
// down the right quarter of every portrait in the army panels and the hire list).
#include "engine/support_folders.h"
#include "game/party/party_widgets.h"
#include "gui/gui_drawing.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/gl_interface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PortraitGl : public GlInterfaceTest {
protected:
    PortraitGl() : GlInterfaceTest(320, 240, "portrait gl") {}
    void TearDown() override {
        ResetPartyWidgets();
        GlInterfaceTest::TearDown();
    }

    static void Extent(const T3D_Sprite& sprite, float& u, float& v) {
        u = v = 0.0f;
        for (const T3D_SpriteVertex& vertex : sprite.Vertices) {
            u = std::max(u, vertex.U);
            v = std::max(v, vertex.V);
        }
    }
};

TEST_F(PortraitGl, AShownPortraitCoversThePictureAndNotItsPadding) {
    const int32_t source = NewImageSprite(
        std::string(VELMORA_RUN_FOLDER) + "/Interface/Common/Icons/Personages/Militia_01.DDS", 1);
    const T3D_Sprite* picture = MainRender->Sprite_Get(source);
    ASSERT_NE(picture, nullptr);
    const T3D_Texture* texture = MainRender->Textures.Get(picture->MainTexture);
    ASSERT_NE(texture, nullptr);
    ASSERT_LT(texture->ImageWidth, texture->Width) << "the fixture needs a padded texture";

    const int32_t portrait = PartyNewSprite();
    PartyShowTextureOf(portrait, source, 70.0f, 80.0f);
    const T3D_Sprite* shown = MainRender->Sprite_Get(portrait);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->MainTexture, picture->MainTexture);
    EXPECT_FLOAT_EQ(shown->Width, 70.0f);
    EXPECT_FLOAT_EQ(shown->Height, 80.0f);
    float pictureU = 0.0f, pictureV = 0.0f, shownU = 0.0f, shownV = 0.0f;
    Extent(*picture, pictureU, pictureV);
    Extent(*shown, shownU, shownV);
    EXPECT_FLOAT_EQ(shownU, pictureU);
    EXPECT_FLOAT_EQ(shownV, pictureV);
    EXPECT_LT(shownU, 1.0f);
}

// An army panel's place (81 x 98, the places 81 apart in a row) draws its ground, then the portrait 70 x 80
// at (3, 8) and the health bar at (3, 89): the ground holds both, so that neither hangs below it, and
// stays inside the place, so that it does not lie over the next one.
TEST_F(PortraitGl, AnArmyPlacesGroundHoldsItsPortraitAndHealthBar) {
    const std::string windows = std::string(VELMORA_RUN_FOLDER) + "/Interface/Windows/Common/";
    const int32_t bar = NewImageSprite(windows + "HealthBar.tga", 1);
    ASSERT_GE(bar, 0);
    const int32_t barBottom = 89 + GuiSpriteHeight(MainRender, bar);
    for (const char* name : {"slot_army", "slot_army_active", "slot_melee", "slot_range", "slot_support"}) {
        const int32_t ground = NewImageSprite(windows + name + ".DDS", 1);
        ASSERT_GE(ground, 0) << name;
        const int32_t width = GuiSpriteWidth(MainRender, ground),
                      height = GuiSpriteHeight(MainRender, ground);
        EXPECT_GE(height, barBottom) << name;
        EXPECT_GE(height, 8 + 80) << name;
        EXPECT_GE(width, 3 + 70) << name;
        EXPECT_LE(width, 81) << name;
        EXPECT_LE(height, 100) << name << " runs into the next row";
    }
}

} // namespace
