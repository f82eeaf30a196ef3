// The renderer on the recording device for tests of what the toolkit and the screens draw: the sprites,
// fonts and scenes are the renderer's own, and what was drawn is read back from the scenes' 2D lists and
// from the quads that printing wrote into a sprite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class T3D_Render;
class T3D_Sprite;
struct T3D_2DCommand;

namespace recorded_drawing {

// A renderer of that size on the recording device, set as MainRender, with one scene ("2D", index 0).
// Without a shader folder set, ShadersPath becomes the source tree's interface shaders until Uninstall.
void Install(int32_t width = 640, int32_t height = 480);
// The same on a renderer that the test made (no scene is added); Uninstall leaves it to the test.
void Attach(T3D_Render* render);
// Forgets the renderer; one that Install made is destroyed (MainRender := nullptr), with the recording
// device.
void Uninstall();
T3D_Render* Render();
// Adds scenes until one of that index exists.
void AddScenes(int32_t last);

// A sprite of one quad of that size at exactly that index; slots below it that were free stay free. An
// existing sprite at the index becomes that one quad. With hasTexture the sprite gets a main texture.
void AddSprite(int32_t index, float width, float height, bool hasTexture = true);
// A font at that index (fonts below it are made as needed) whose glyphs, for the codes 1 to 255, all
// advance `advance` pixels, with that spacing and line height. Text printed in it can be read back.
void AddFont(int32_t index, int32_t advance, int32_t spacing, int32_t lineHeight);

// The 2D lists of the scenes, scene by scene in index order: "scene S sprite N at (x, y) alpha A" and
// "scene S clip (l, t, r, b)" (a pop shows the rectangle in force again, (-1, -1, -1, -1) for none). The
// list is read again at each call.
const std::vector<std::string>& Draws();
void ClearDraws();

// What a scene's rendering drew, for screens that render their scene within the frame (which empties its
// 2D list): ForgetDrawnSprites empties every sprite's drawn vertices; DrawnSprites then gives each sprite
// that a render pass drew since, as a sprite command at the place it was drawn last.
void ForgetDrawnSprites();
std::vector<T3D_2DCommand> DrawnSprites();

// nullptr when the sprite does not exist.
const T3D_Sprite* Sprite(int32_t sprite);
// The text printed into the sprite in a font of AddFont, read from its quads; empty without quads.
std::u16string Text(int32_t sprite);
// The first sprite whose text (as Text reads it) is that text; -1 when none.
int32_t SpriteShowing(const std::u16string& text);
// The AddFont font the sprite's text was printed in; -1 without quads.
int32_t Font(int32_t sprite);
// The colour (ARGB) of the sprite's first vertex; 0 without vertices.
uint32_t Color(int32_t sprite);
// The blend factors of the sprite's render state (GuiBlendOne, GuiBlendZero, GuiBlendAlpha).
int32_t SourceBlend(int32_t sprite);
int32_t DestBlend(int32_t sprite);

} // namespace recorded_drawing
