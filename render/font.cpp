/*
 * Builds fonts from an ini description and a TGA glyph sheet, measures text with them and writes
 * text into sprites as textured quads. Loading first reserves a slot in the font table and then
 * fills the font, packing the glyphs into a texture and setting up tables of advances and glyph
 * corners. Measuring and printing both rest on the advances, where 0 stands for a character
 * without a glyph. Clones share the texture and the tables but carry a colour and spacing of their
 * own.
 */
#include "render/font.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/system.h"
#include "platform/win32/code_page.h"
#include "render/font_layout.h"
#include "render/image_readers.h"
#include "render/render_device.h"
#include "render/textures.h"

#include <mutex>

namespace {

// Finding a font and appending a new one happen together, so two loaders never add the same file.
std::mutex& FontTableLock() {
    static std::mutex lock;
    return lock;
}

// Ends the program, which is why the error cases of the switch in Load need no break.
[[noreturn]] void FontError(std::string_view path, std::string_view what) {
    FatalError("T3D_Font.Load(" + std::string(path) + ") -> " + std::string(what));
}

constexpr char16_t QuestionMark = u'?';
constexpr char16_t Space = u' ';

} // namespace

T3D_Font::T3D_Font(T3D_Render* render) : T3D_UniversalResource(render, false) {}

void T3D_Font::Load(std::string_view path) {
    std::string textureName;
    std::u16string charset;
    {
        TIniFile description;
        // A missing description is fatal for a font, unlike for most ini documents.
        if (!description.Load(path))
            FatalError("TIniFile.Load(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
        description.SelectSection("Font");
        textureName = description.ReadString("Texture");
        charset = description.ReadWideString("Charset");
    }
    const std::string sheetPath = ExtractFolderPart(path) + textureName;
    // The stop names the description as well as the sheet it names (or the lack of one).
    if (textureName.empty())
        FontError(path, "NO GLYPH SHEET NAMED (Texture)!");
    if (!IsFilePresent(sheetPath))
        FontError(path, "GLYPH SHEET " + sheetPath + " NOT FOUND!");
    d3d9::D3DFORMAT format = d3d9::D3DFMT_UNKNOWN;
    TPixelBuffer* sheet = nullptr;
    if (!Load_TGA(sheetPath, format, sheet))
        FontError(path, "INVALID GLYPH SHEET " + sheetPath + "!");
    TFontImage image;
    const TFontLayoutError error = BuildFontImage(charset, *sheet, image);
    FreePixelBuffer(sheet);
    switch (error) {
    case TFontLayoutError::None:
        break;
    case TFontLayoutError::NotAlphaImage:
        FontError(path, "GLYPH SHEET " + sheetPath + " HAS NO ALPHA CHANNEL!");
    case TFontLayoutError::NoGlyphs:
        FontError(path, "NO GLYPHS IN " + sheetPath + "!");
    case TFontLayoutError::TooLarge:
        FontError(path, "GLYPHS DO NOT FIT INTO A TEXTURE!");
    }

    Spacing = 1;
    Color = 0xFFFFFFFFu;
    LineHeight = image.LineHeight;
    {
        // The queue stays untouched until the packed image is in place, so that the main thread never
        // creates the device texture from a half-filled texture.
        std::lock_guard queue(QueueLock());
        Texture = Render->Texture_CreateTarget(TEXTURE_DEFAULT, image.TextureWidth, image.TextureHeight, 1,
                                               d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
        T3D_Texture* texture = Render->Textures.Get(Texture);
        texture->KeepData = 1;
        texture->Format = format;
        // The levels made with the texture give way to the packed image. The texture then holds
        // that buffer, so image lets go of its pointer.
        texture->FreeLevels();
        texture->Levels.push_back(image.Packed);
        image.Packed = nullptr;
        texture->ImageWidth = image.TextureWidth;
        texture->ImageHeight = image.TextureHeight;
        texture->CreateDeviceObjects(true);
    }
    // Shared and constant, so clones can use the same tables without copying them.
    Advances = std::make_shared<const std::vector<int32_t>>(std::move(image.Advances));
    Glyphs = std::make_shared<const T3D_GlyphTable>(std::move(image.Glyphs));
    SetFile(path);
}

int32_t T3D_Font::Advance(char16_t c) const {
    if (!Advances || c >= Advances->size())
        return 0;
    return (*Advances)[c];
}

int32_t T3D_Font::TextWidth(std::u16string_view text, int32_t& width, int32_t& height, int32_t spacing,
                            bool countSpaces) const {
    height = LineHeight;
    width = 0;
    if (text.empty())
        return 0;
    if (spacing == FontSpacingDefault)
        spacing = Spacing;
    int64_t sum = 0;
    int64_t spaces = 0;
    for (char16_t c : text) {
        if (c == Space) {
            ++spaces;
            if (!countSpaces)
                continue;
        }
        sum += Advance(c);
    }
    // Spacing goes only between characters that are not spaces. For "A B" with advances 10, 4 and
    // 12 and spacing 1, the width is 26 + 1 x (3 - 1 - 1) = 27, or 23 when spaces are not counted.
    // The return value is the number of spaces, here 1.
    sum += int64_t{spacing} * (static_cast<int64_t>(text.size()) - spaces - 1);
    width = static_cast<int32_t>(sum);
    return static_cast<int32_t>(spaces);
}

// Replaces the sprite's content; empty text leaves it cleared.
void T3D_Font::Print(std::u16string_view text, int32_t spriteIndex, int32_t spacing, uint32_t color) const {
    T3D_Sprite* sprite = Render->Sprite_Get(spriteIndex);
    if (!sprite)
        return;
    sprite->Clear();
    sprite->SetTextureSlot(Texture, 0, true);
    if (spacing == FontSpacingDefault)
        spacing = Spacing;
    // 0 asks for the font's own colour, so fully transparent black cannot be requested.
    if (color == 0)
        color = Color;
    if (text.empty() || !Glyphs)
        return;
    const float height = static_cast<float>(LineHeight);
    float pen = 0.0f;
    for (char16_t c : text) {
        if (c == Space) {
            const auto advance = static_cast<float>(Advance(Space));
            // A space adds a quad with its texture coordinates at 0 and moves the pen without
            // spacing, as TextWidth reckons it.
            sprite->AddQuad(255, advance, height, pen, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
            pen += advance;
            continue;
        }
        // A character without a glyph is printed as a question mark, or left out if the font lacks
        // that too. The test also keeps the lookup in Glyphs to characters that the advances know.
        if (Advance(c) == 0)
            c = QuestionMark;
        if (Advance(c) == 0)
            continue;
        const T3D_GlyphQuad& glyph = (*Glyphs)[c];
        const auto advance = static_cast<float>(Advance(c));
        sprite->AddQuad(255, advance, height, pen, 0.0f, glyph[0].U, glyph[0].V, glyph[2].U, glyph[2].V);
        pen += advance + static_cast<float>(spacing);
    }
    for (T3D_SpriteVertex& v : sprite->Vertices)
        v.Color = color;
}

void T3D_Font::PrintAnsi(std::string_view text, int32_t sprite, int32_t spacing, uint32_t color) const {
    Print(win32::CodePageToWide(text), sprite, spacing, color);
}

void T3D_Font::SetAlpha(uint8_t alpha) {
    // Alpha is the top byte: 128 turns 0xFFFFFFFF into 0x80FFFFFF. Text already printed keeps its
    // colour, since Print copies it into the vertices.
    Color = (Color & 0x00FFFFFFu) | (uint32_t{alpha} << 24);
}

void T3D_Font::SetColor(uint8_t red, uint8_t green, uint8_t blue) {
    Color = (uint32_t{red} * 65536u + uint32_t{green} * 256u + blue) + (Color & 0xFF000000u);
}

// ---- The font table ----

int32_t T3D_Render::Font_Load(std::string_view path) {
    std::string folder;
    std::string fileName;
    SplitResourcePath(path, folder, fileName);
    T3D_Font* font = nullptr;
    {
        // Covers only search and append, so a slow load does not hold up other callers. A second
        // caller for the same file can thus get the index while the font is still loading; State
        // becomes RESOURCE_CREATED only afterwards.
        std::lock_guard lock(FontTableLock());
        for (int32_t i = 0; i < Fonts.Count(); ++i) {
            const T3D_Font* existing = Fonts.Get(i);
            if (existing && existing->IsFile(folder, fileName))
                return i;
        }
        font = new T3D_Font(this);
        // Set before the font enters the table, so that the next search can match it.
        font->Folder = folder;
        font->FileName = fileName;
        font->Index = Fonts.Append(font, "T3D_Render.Font_Load -> FONT TABLE FULL!");
    }
    font->Load(path);
    font->State = RESOURCE_CREATED;
    return font->Index;
}

// Gives a new table entry whose colour and spacing can change without touching the source. An
// index without a font returns -1.
int32_t T3D_Render::Font_Clone(int32_t index) {
    const T3D_Font* source = Fonts.Get(index);
    if (!source)
        return -1;
    auto* font = new T3D_Font(this);
    font->Texture = source->Texture;
    font->Color = source->Color;
    font->Spacing = source->Spacing;
    font->LineHeight = source->LineHeight;
    font->Advances = source->Advances;
    font->Glyphs = source->Glyphs;
    font->State = source->State.load();
    std::lock_guard lock(FontTableLock());
    font->Index = Fonts.Append(font, "T3D_Render.Font_Clone -> FONT TABLE FULL!");
    return font->Index;
}

T3D_Font* T3D_Render::Font_Get(int32_t index) const {
    return Fonts.Get(index);
}

void T3D_Render::DestroyFonts() {
    // Runs from the end, so a removal cannot shift the entries still to be deleted.
    for (int32_t i = Fonts.Count() - 1; i >= 0; --i)
        delete Fonts.Remove(i);
}
