// A slot's portrait on the OpenGL device: the sample's portraits are 190 x 230 pictures in 256 x 256
// textures, and a portrait shown in a slot must show the picture, not the padding beside it (a black band
// down the right quarter of every portrait in the army panels and the hire list).
#include "engine/support_folders.h"
#include "game/party/party_widgets.h"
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

} // namespace
