// Window description files: the line classifier, element declarations, property keys, image items,
// the file lookup and the element registry.
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/system.h"
#include "engine/text.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_scroll_bar.h"
#include "platform/win32/code_page.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/shaders.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// SetShader is told the shader stage by these numbers: 1 for the vertex shader, 0 for the pixel
// shader.
constexpr uint8_t StageVertex = 1;
constexpr uint8_t StagePixel = 0;

// The field constant serves as the mask, so a call changes one field of the sprite's render state
// and leaves the others as they were.
void SetField(T3D_Sprite& sprite, uint64_t field, uint64_t value) {
    sprite.SetState(StateMask{field}, StateValue{value});
}

// The sprite's blend factors (GuiBlendOne, GuiBlendZero, GuiBlendAlpha).
void SetBlend(T3D_Sprite& sprite, uint64_t source, uint64_t dest) {
    SetField(sprite, RenderStateField::SourceBlend, source);
    SetField(sprite, RenderStateField::DestBlend, dest);
}

// Word-valued settings are told apart by this letter alone: " Vertical" and "v" both give 'v'. An
// empty value gives '\0', which matches no choice in Property, so the setting stays as it was.
char FirstLetter(const std::string& value) {
    const std::string word = LowerCaseText(TrimText(value));
    return word.empty() ? '\0' : word[0];
}

// Items are numbered from 1 in the calls below. Blanks around an item are dropped, so an item of
// blanks counts as empty.
std::string Item(const std::string& value, int32_t n) {
    return TrimText(GetDelimitedField(value, n, ','));
}

// The kind decides which list an element's index belongs to: these kinds index Children and
// Elements, while ekSprite and ekTile index SpriteElements. The range test depends on the order of
// the kind constants.
bool IsWidgetKind(uint8_t kind) {
    return kind >= ekButton && kind <= ekObject;
}

} // namespace

// NaN marks a property that has no value yet, which 0 could not do since 0 is a valid coordinate.
// Test it with std::isnan, because NaN compares unequal even to itself.
TGUI_LayoutProperty::TGUI_LayoutProperty() : Value(std::numeric_limits<double>::quiet_NaN()) {}

TGUI_GraphicWindow::TGUI_GraphicWindow(T3D_Render* render, std::string name)
    : TGUI_Window(render, std::move(name)) {}

// Clear calls the renderer to delete sprites, so Render must be null or still alive when the
// window is destroyed.
TGUI_GraphicWindow::~TGUI_GraphicWindow() {
    Clear();
}

// Call this before LoadFromFile, which applies the substitutions while it reads. They run in the
// order they were added, so a later pattern also sees text put in by an earlier one. Clear keeps
// them, so they hold for the next load too.
void TGUI_GraphicWindow::SetVariable(std::string_view pattern, std::string_view replacement) {
    Substitutions.push_back(TGUI_Substitution{std::string(pattern), std::string(replacement)});
}

// Frees what the window owns and empties the lists together, since DrawOrder and Properties hold
// indices into the others. Substitutions, PassName and FallbackImage are left alone.
void TGUI_GraphicWindow::Clear() {
    Description.reset();
    SectionName.clear();
    SourceFile.clear();
    WindowName.clear();
    DefaultPixelShader.clear();
    DefaultVertexShader.clear();
    SearchPaths.clear();
    Properties.clear();
    Variables.clear();
    DrawOrder.clear();
    // A widget may show one of these sprites by reference, but the sprite belongs to its element
    // and is deleted here once. The Sprite_Get test skips an index the renderer no longer knows.
    for (const TGUI_SpriteElement& element : SpriteElements)
        if (Render != nullptr && element.Sprite >= 0 && Render->Sprite_Get(element.Sprite) != nullptr)
            Render->Sprite_Delete(element.Sprite);
    SpriteElements.clear();
    // These are the sprites ImageItem made for image files. Borrowed element sprites are not in
    // this list, so the two loops do not delete the same sprite twice.
    for (int32_t sprite : ImageSprites)
        if (Render != nullptr && sprite >= 0 && Render->Sprite_Get(sprite) != nullptr)
            Render->Sprite_Delete(sprite);
    ImageSprites.clear();
    for (size_t i = 0; i < Children.size(); ++i) {
        // Children of kind ekObject belong to someone else and are not deleted. A child without a
        // matching element record is treated the same way.
        const uint8_t kind = i < Elements.size() ? Elements[i].Kind : uint8_t{ekObject};
        if (kind != ekObject && kind != ekVariable)
            delete Children[i];
    }
    Children.clear();
    Elements.clear();
}

// Turns a name from the description into the path of a present file. The name is rewritten only on
// success; on false it is exactly what the caller passed. Without a loaded description the folder
// is empty and names are tried as they stand.
bool TGUI_GraphicWindow::LookupFile(std::string& name) const {
    // A name without extension is no file name; wildcard characters never name one file.
    if (ExtractExtUpper(name).empty() || name.find_first_of("*?") != std::string::npos)
        return false;
    const std::string folder = Description ? Description->GetFolder() : std::string();
    bool found = false;
    // For a name with a folder part both places are tested and the description's folder wins: with
    // "img\a.png" present as given and also under "ui\", the result is "ui\img\a.png". The folder
    // is joined without adding a separator, so it has to end in one.
    if (!ExtractFolderPart(name).empty()) {
        if (IsFilePresent(name))
            found = true;
        if (!folder.empty() && IsFilePresent(folder + name)) {
            name = folder + name;
            found = true;
        }
    } else if (IsFilePresent(folder + name)) {
        name = folder + name;
        found = true;
    }
    if (found)
        return true;
    // The search paths are tried with the bare name, so "old\a.png" is looked for as "a.png".
    // Paths go in file order, each first as given and then below the description's folder; the
    // first hit ends the search.
    const std::string bare = ExtractNamePart(name);
    for (std::string path : SearchPaths) {
        if (!path.empty() && path.back() != '\\' && path.back() != '/')
            path += '\\';
        if (IsFilePresent(path + bare)) {
            name = path + bare;
            return true;
        }
        if (!folder.empty() && IsFilePresent(folder + path + bare)) {
            name = folder + path + bare;
            return true;
        }
    }
    return false;
}

// The order matters: the default shaders and search paths are read before any line is handled,
// because Declare and SetUpImage apply those shaders and LookupFile walks those paths. A
// description that cannot be loaded ends in FatalError.
void TGUI_GraphicWindow::LoadFromFile(std::string_view fileName, std::string_view passName,
                                      std::string_view fallbackImage) {
    // A second load starts from an empty window. On the first load nothing is cleared, so children
    // added beforehand stay.
    if (Description)
        Clear();
    Description = std::make_unique<TIniFile>();
    if (!Description->Load(fileName))
        FatalError("TIniFile.Load(" + ResolvePath(fileName) + ") -> FILE NOT FOUND!");
    SectionName = Description->SectionName(0);
    PassName = std::string(passName);
    FallbackImage = std::string(fallbackImage);
    SourceFile = ResolvePath(fileName);
    Description->SelectSectionIndex(0);
    DefaultVertexShader = Description->ReadString("DefaultVertexShader");
    DefaultPixelShader = Description->ReadString("DefaultPixelShader");
    // Values of a key are numbered from 1. Substitutions are applied to the paths here because
    // these lines do not go through Property's own replacement.
    const int32_t paths = Description->ValueCount("DefaultSearchPaths");
    for (int32_t i = 1; i <= paths; ++i) {
        std::string path = Description->ReadString("DefaultSearchPaths", i);
        for (const TGUI_Substitution& s : Substitutions)
            path = ReplaceAllText(path, s.Pattern, s.Replacement);
        SearchPaths.push_back(TrimText(path));
    }
    // Shaders that do not resolve are ignored.
    if (!LookupFile(DefaultVertexShader))
        DefaultVertexShader.clear();
    // This lookup and the one above need the search paths, so they come after the loop that fills
    // them.
    if (!LookupFile(DefaultPixelShader))
        DefaultPixelShader.clear();
    // Lines take effect in file order, so an element has to be declared above the lines that set
    // its properties; Property looks names up at once and does not return to them later.
    const int32_t lines = Description->LineCount();
    for (int32_t n = 0; n < lines; ++n)
        HandleLine(Description->ReadLine(n));
}

// Sorts a line by its punctuation: "ok: Button" is a declaration and "ok.File = a.png" a property.
// Lines with neither a dot nor a colon are skipped.
void TGUI_GraphicWindow::HandleLine(const std::string& raw) {
    std::string line = raw;
    // The cut is made at the first "//" wherever it stands, so no value can contain that pair of
    // characters.
    if (const size_t comment = line.find("//"); comment != std::string::npos)
        line.resize(comment);
    if (TrimText(line).empty())
        return;
    const bool dot = line.find('.') != std::string::npos;
    if (!dot && line.find(':') == std::string::npos)
        return;
    // An assignment needs a value and a dot on its left side. "ok.Text =" is dropped and leaves
    // the text alone; "picture = a.png" is dropped because its only dot is in the value.
    if (const size_t eq = line.find('='); eq != std::string::npos) {
        if (TrimText(line.substr(eq + 1)).empty() || line.substr(0, eq).find('.') == std::string::npos)
            return;
    }
    // The dot is tested before the colon, so "ok.Text = Name: x" is a property although it
    // contains a colon.
    if (dot) {
        Property(line);
        return;
    }
    // A colon is certain here, since lines without a dot or a colon have left above. Name and type
    // are lower-cased, which makes later lookups ignore case.
    const size_t colon = line.find(':');
    Declare(LowerCaseText(TrimText(line.substr(0, colon))), LowerCaseText(TrimText(line.substr(colon + 1))));
}

// The window takes ownership of the widget, and Clear deletes it. One push to each list keeps
// Elements[i] describing Children[i], and the draw entry refers to both by that index.
void TGUI_GraphicWindow::AppendWidget(TGUI_Object* widget, const std::string& name, uint8_t kind) {
    Children.push_back(widget);
    Elements.push_back(TGUI_WidgetElement{name, pmByDescription, kind, 1});
    DrawOrder.push_back(TGUI_DrawEntry{kind, static_cast<int32_t>(Children.size()) - 1});
}

// Makes the element for a "name: type" line; both arguments arrive trimmed and in lower case. A
// window line only records the name that Property compares with, and an unknown type adds nothing.
void TGUI_GraphicWindow::Declare(const std::string& name, const std::string& type) {
    if (type == "window") {
        WindowName = name;
    } else if (type == "button") {
        AppendWidget(new TGUI_Button(Render), name, ekButton);
    } else if (type == "checkbox") {
        AppendWidget(new TGUI_CheckBox(Render), name, ekCheckBox);
    } else if (type == "caption") {
        // The window owns the label before a shader that can halt is set on it.
        auto* label = new TGUI_Label(Render);
        AppendWidget(label, name, ekCaption);
        label->SetBlending(TTextBlending::Normal);
        // The default shaders go on the label's text sprite, not on the label itself. A
        // VertexShader or PixelShader line for this caption is handled later and reaches the same
        // sprite.
        if (T3D_Sprite* sprite = Render ? Render->Sprite_Get(label->TextSprite) : nullptr) {
            if (!DefaultVertexShader.empty())
                sprite->SetShader(DefaultVertexShader, PassName, StageVertex);
            if (!DefaultPixelShader.empty())
                sprite->SetShader(DefaultPixelShader, PassName, StagePixel);
        }
    } else if (type == "scrollbar") {
        AppendWidget(new TGUI_ScrollBar(Render), name, ekScrollBar);
    } else if (type == "sprite" || type == "tile") {
        // Sprites and tiles are created alike. They differ when an image is set: a sprite's
        // texture is clamped and a tile's is not.
        const uint8_t kind = type == "sprite" ? ekSprite : ekTile;
        // Without a renderer the element is still recorded, with sprite -1, so names and indices
        // come out the same.
        const int32_t sprite = Render != nullptr ? Render->Sprite_Add(0.0f, 0.0f) : -1;
        SpriteElements.push_back(TGUI_SpriteElement{name, sprite, kind, 1});
        DrawOrder.push_back(TGUI_DrawEntry{kind, static_cast<int32_t>(SpriteElements.size()) - 1});
    } else if (type == "render") {
        // "name: render" creates nothing; it moves the element's entry to the end of the draw
        // order. With the order a, b, c, the line "a: render" gives b, c, a. Only the entry moves,
        // so indices stored elsewhere stay valid.
        for (size_t i = DrawOrder.size(); i-- > 0;) {
            // A copy, because the entry is erased from the vector before it is appended again.
            const TGUI_DrawEntry entry = DrawOrder[i];
            const auto index = static_cast<size_t>(entry.Index);
            bool named = false;
            if (entry.Kind >= ekButton && entry.Kind <= ekScrollBar && entry.Index >= 0 &&
                index < Elements.size())
                named = Elements[index].Name == name;
            else if ((entry.Kind == ekSprite || entry.Kind == ekTile) && entry.Index >= 0 &&
                     index < SpriteElements.size())
                named = SpriteElements[index].Name == name;
            if (named) {
                DrawOrder.erase(DrawOrder.begin() + static_cast<std::ptrdiff_t>(i));
                DrawOrder.push_back(entry);
                break;
            }
        }
    }
}

// The render states are set before the file is looked at, so a sprite whose image is missing still
// has its blending, filter and culling. An unknown sprite index does nothing.
void TGUI_GraphicWindow::SetUpImage(int32_t spriteIndex, std::string path, bool clamp) {
    T3D_Sprite* sprite = Render != nullptr ? Render->Sprite_Get(spriteIndex) : nullptr;
    if (sprite == nullptr)
        return;
    if (!DefaultVertexShader.empty())
        sprite->SetShader(DefaultVertexShader, PassName, StageVertex);
    if (!DefaultPixelShader.empty())
        sprite->SetShader(DefaultPixelShader, PassName, StagePixel);
    SetField(*sprite, RenderStateField::Filter(0), FieldValue(TTextureFilter::Point));
    SetField(*sprite, RenderStateField::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
    SetBlend(*sprite, GuiBlendAlpha, GuiBlendAlpha);
    SetField(*sprite, RenderStateField::Cull, FieldValue(TCullMode::Clockwise));
    // The fallback stands in only for a missing file. The second test covers a fallback that is
    // missing too, and then no texture is set.
    if (!IsFilePresent(path) && !FallbackImage.empty())
        path = FallbackImage;
    if (!IsFilePresent(path))
        return;
    sprite->SetTextureFile(path, 0);
    // Clamp is off for tiles, so their texture can repeat across the quad.
    if (!sprite->Textures.empty())
        sprite->Textures[0].Clamp = clamp ? 1 : 0;
}

// Resolves one image item to a sprite index, or -1 when it names neither a file nor a sprite
// element. A file wins over an element. A sprite made here is noted in ImageSprites so that Clear
// deletes it; an element's sprite is returned without being noted, as its element owns it.
int32_t TGUI_GraphicWindow::ImageItem(const std::string& item) {
    std::string path = item;
    // LookupFile refuses names without an extension, so an item such as "arrow" goes straight to
    // the search by element name.
    if (LookupFile(path)) {
        const int32_t sprite = Render != nullptr ? Render->Sprite_Add(0.0f, 0.0f) : -1;
        if (sprite >= 0)
            ImageSprites.push_back(sprite);
        SetUpImage(sprite, path, true);
        return sprite;
    }
    // An image by reference: the sprite element is drawn by the widget only.
    const std::string name = LowerCaseText(item);
    for (size_t i = 0; i < SpriteElements.size(); ++i) {
        TGUI_SpriteElement& element = SpriteElements[i];
        if (element.Name != name)
            continue;
        // The element leaves the draw order but stays in SpriteElements, which keeps the other
        // indices valid and lets Clear free its sprite. When a second widget names the same
        // element, its entry is already gone, hence the test against end().
        element.Visible = 0;
        const auto entry = std::find_if(DrawOrder.begin(), DrawOrder.end(), [&](const TGUI_DrawEntry& e) {
            return e.Kind == element.Kind && e.Index == static_cast<int32_t>(i);
        });
        if (entry != DrawOrder.end())
            DrawOrder.erase(entry);
        return element.Sprite;
    }
    return -1;
}

namespace {

// Gives a side in whole pixels, rounded to nearest with halves away from zero, so 15.5 becomes 16.
// A missing sprite gives 0, which is then also the widget's size.
int32_t SpriteSide(T3D_Render* render, int32_t index, bool width) {
    const T3D_Sprite* sprite = render != nullptr && index >= 0 ? render->Sprite_Get(index) : nullptr;
    if (sprite == nullptr)
        return 0;
    return static_cast<int32_t>(std::lround(width ? sprite->Width : sprite->Height));
}

} // namespace

// Handles one "element.key = value" line. Layout keys and unknown keys are stored as expressions
// for later; the other keys act on the element at once. Substitutions run over the whole line
// before it is split, so they can supply the element, the key or the value.
void TGUI_GraphicWindow::Property(std::string line) {
    for (const TGUI_Substitution& s : Substitutions)
        line = ReplaceAllText(line, s.Pattern, s.Replacement);
    // The split is at the first '=', so the value may contain more of them. The value keeps its
    // case, which texts need; only stored expressions are lower-cased.
    const size_t eq = line.find('=');
    const std::string value = eq == std::string::npos ? std::string() : TrimText(line.substr(eq + 1));
    const std::string before = LowerCaseText(TrimText(line.substr(0, eq)));
    // The first dot divides element from key: "a.b.c = 1" gives element "a" and key "b.c".
    const size_t dot = before.find('.');
    const std::string element = TrimText(before.substr(0, dot));
    const std::string key = dot == std::string::npos ? std::string() : TrimText(before.substr(dot + 1));

    // The pair of kind and index tells what a property belongs to: ekVariable with 0 is the window
    // itself, ekVariable with -1 is a name that matched nothing, and another kind comes with an
    // index into that kind's list.
    uint8_t kind = ekVariable;
    int32_t index = -1;
    if (!WindowName.empty() && element == WindowName) {
        index = 0;
    } else {
        // The search stops at the first match, and sprite elements are tried only when no widget
        // has the name.
        for (size_t i = 0; i < Elements.size() && index < 0; ++i)
            if (Elements[i].Name == element) {
                index = static_cast<int32_t>(i);
                kind = Elements[i].Kind;
            }
        for (size_t i = 0; i < SpriteElements.size() && index < 0; ++i)
            if (SpriteElements[i].Name == element) {
                index = static_cast<int32_t>(i);
                kind = SpriteElements[i].Kind;
            }
    }

    // Value stays NaN; only the text of the expression is kept. "OK.Width = Panel.Width" is stored
    // as name "ok.width" with expression "panel.width".
    auto addProperty = [&](uint8_t propertyKind, int32_t propertyIndex) {
        TGUI_LayoutProperty property;
        property.Kind = propertyKind;
        property.Index = propertyIndex;
        property.Name = element + "." + key;
        property.Expression = LowerCaseText(value);
        Properties.push_back(std::move(property));
    };
    // These keys are kept for any element, even an undeclared one, which is recorded as ekVariable
    // with index -1.
    if (key == "x" || key == "y" || key == "width" || key == "height" || key == "visible") {
        addProperty(kind, index);
        return;
    }

    // A length given as a whole number (a scroll bar's arrow zone, a caption's glyph spacing) is held to
    // the layout's range as the layout's own values are, and the log names what was held.
    auto length = [&]() {
        const int32_t read = TextToInt(value);
        // The limit applies on both sides, so negative lengths are allowed down to
        // -GuiLayoutLimit.
        const int32_t held = std::clamp(read, -GuiLayoutLimit, GuiLayoutLimit);
        if (held != read)
            std::fprintf(stderr, "%s: %s.%s = %s lies beyond the layout's range and is held to %d\n",
                         SourceFile.c_str(), element.c_str(), key.c_str(), value.c_str(), held);
        return held;
    };
    const bool isSprite = kind == ekSprite || kind == ekTile;
    // At most one of sprite, button, box, label and bar below is set, since each asks for a
    // different kind. A key that does not suit the element finds its pointer null and is ignored.
    TGUI_Object* widget = IsWidgetKind(kind) && index >= 0 && static_cast<size_t>(index) < Children.size()
                              ? Children[static_cast<size_t>(index)]
                              : nullptr;
    T3D_Sprite* sprite = nullptr;
    if (isSprite && index >= 0 && static_cast<size_t>(index) < SpriteElements.size() && Render != nullptr)
        sprite = Render->Sprite_Get(SpriteElements[static_cast<size_t>(index)].Sprite);
    auto* button = kind == ekButton ? dynamic_cast<TGUI_Button*>(widget) : nullptr;
    auto* box = kind == ekCheckBox ? dynamic_cast<TGUI_CheckBox*>(widget) : nullptr;
    auto* label = kind == ekCaption ? dynamic_cast<TGUI_Label*>(widget) : nullptr;
    auto* bar = kind == ekScrollBar ? dynamic_cast<TGUI_ScrollBar*>(widget) : nullptr;
    // Image items: an empty item leaves that image as it was.
    auto images = [&](std::initializer_list<int32_t*> fields) {
        // Items go to fields by position: "a.png,,c.png" sets the first and third images and keeps
        // the second. An item that resolves to nothing stores -1.
        int32_t n = 1;
        for (int32_t* field : fields) {
            const std::string item = Item(value, n++);
            if (!item.empty())
                *field = ImageItem(item);
        }
    };
    // A file that is not found leaves the present shader in place. For a caption the shader goes
    // on its text sprite.
    auto shader = [&](uint8_t stage) {
        std::string path = value;
        if (!LookupFile(path))
            return;
        if (sprite != nullptr)
            sprite->SetShader(path, PassName, stage);
        else if (label != nullptr)
            if (T3D_Sprite* text = Render ? Render->Sprite_Get(label->TextSprite) : nullptr)
                text->SetShader(path, PassName, stage);
    };

    if (key == "file") {
        if (button != nullptr) {
            // The items are the normal, hover, pressed and disabled images, in that order. The
            // button takes its size from the normal image, so the size is read after the images
            // are set.
            images({&button->NormalImage, &button->HoverImage, &button->DownImage, &button->DisabledImage});
            button->Width = SpriteSide(Render, button->NormalImage, true);
            button->Height = SpriteSide(Render, button->NormalImage, false);
        } else if (box != nullptr) {
            images({&box->OffImage, &box->OnImage, &box->OffDownImage, &box->OnDownImage,
                    &box->OffDisabledImage, &box->OnDisabledImage});
            box->Width = SpriteSide(Render, box->OffImage, true);
            box->Height = SpriteSide(Render, box->OffImage, false);
        } else if (bar != nullptr) {
            images({&bar->FirstArrowNormal, &bar->SecondArrowNormal, &bar->FirstArrowDown,
                    &bar->SecondArrowDown, &bar->FirstArrowHover, &bar->SecondArrowHover});
        } else if (label != nullptr) {
            // A caption's file is its font, and a name that is not found keeps the font it has.
            std::string path = value;
            if (LookupFile(path) && Render != nullptr)
                label->SetFont(Render->Font_Load(path));
        } else if (sprite != nullptr) {
            std::string path = Item(value, 1);
            if (LookupFile(path)) {
                SetUpImage(SpriteElements[static_cast<size_t>(index)].Sprite, path, kind == ekSprite);
                // Items 2 to 5 are the left, top, right and bottom edges of a part of the texture:
                // "a.png, 8, 16, 40, 48" shows the 32 by 32 piece at (8, 16).
                if (!Item(value, 2).empty()) {
                    const int32_t x0 = TextToInt(Item(value, 2));
                    const int32_t y0 = TextToInt(Item(value, 3));
                    const int32_t x1 = TextToInt(Item(value, 4));
                    const int32_t y1 = TextToInt(Item(value, 5));
                    // The difference is taken in 64 bits because two 32-bit edges can be further
                    // apart than an int32_t holds: 2000000000 minus -2000000000 is 4000000000. A
                    // rectangle that is empty, reversed or too large is not applied.
                    const int64_t w = int64_t{x1} - x0;
                    const int64_t h = int64_t{y1} - y0;
                    if (w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX)
                        sprite->SetQuadTexRect(static_cast<int32_t>(w), static_cast<int32_t>(h), x0, y0, 0);
                }
            }
        }
    } else if (key == "slider") {
        if (bar != nullptr) {
            images({&bar->ThumbNormal, &bar->ThumbHover});
            bar->ThumbWidth = SpriteSide(Render, bar->ThumbNormal, true);
            bar->ThumbHeight = SpriteSide(Render, bar->ThumbNormal, false);
        }
    } else if (key == "orientation") {
        if (bar != nullptr) {
            if (FirstLetter(value) == 'v')
                bar->Horizontal = 0;
            else if (FirstLetter(value) == 'h')
                bar->Horizontal = 1;
        }
    } else if (key == "arrowsize") {
        if (bar != nullptr)
            bar->ArrowSize = length();
    } else if (key == "color") {
        if (label != nullptr) {
            const std::string r = Item(value, 1), g = Item(value, 2), b = Item(value, 3), a = Item(value, 4);
            // The file lists red, green, blue, alpha, while SetColor takes alpha in the top byte:
            // "255, 128, 0, 255" becomes 0xFFFF8000. If one of the four is missing, the colour
            // stays.
            if (!r.empty() && !g.empty() && !b.empty() && !a.empty())
                label->SetColor(
                    static_cast<uint32_t>(TextToInt(a)) << 24 | static_cast<uint32_t>(TextToInt(r)) << 16 |
                    static_cast<uint32_t>(TextToInt(g)) << 8 | static_cast<uint32_t>(TextToInt(b)));
        }
    } else if (key == "interval") {
        if (label != nullptr)
            label->SetInterval(length());
    } else if (key == "text") {
        if (label != nullptr)
            label->SetText(win32::CodePageToWide(value));
    } else if (key == "align") {
        if (label != nullptr) {
            const char c = FirstLetter(value);
            if (c == 'c')
                label->Align = TTextAlign::Centre;
            else if (c == 'l')
                label->Align = TTextAlign::Left;
            else if (c == 'r')
                label->Align = TTextAlign::Right;
        }
    } else if (key == "blending") {
        const char c = FirstLetter(value);
        // With a source alpha of 0.25, 'n' gives a quarter of the sprite plus three quarters of
        // the background, 'a' adds that quarter to the full background, and 's' adds nothing and
        // keeps three quarters of the background.
        if (label != nullptr) {
            if (c == 'n')
                label->SetBlending(TTextBlending::Normal);
            else if (c == 'a')
                label->SetBlending(TTextBlending::Additive);
            else if (c == 's')
                label->SetBlending(TTextBlending::Darkening);
        } else if (sprite != nullptr) {
            if (c == 'n')
                SetBlend(*sprite, GuiBlendAlpha, GuiBlendAlpha);
            else if (c == 'a')
                SetBlend(*sprite, GuiBlendAlpha, GuiBlendOne);
            else if (c == 's')
                SetBlend(*sprite, GuiBlendZero, GuiBlendAlpha);
        }
    } else if (key == "alpha") {
        // Clamping comes before the narrowing cast, which would otherwise turn 300 into 44.
        if (sprite != nullptr)
            sprite->SetAlpha(static_cast<uint8_t>(std::clamp(TextToInt(value), 0, 255)), -1);
    } else if (key == "vertexshader") {
        shader(StageVertex);
    } else if (key == "pixelshader") {
        shader(StagePixel);
    } else if (key == "interpolation") {
        if (sprite != nullptr) {
            const char c = FirstLetter(value);
            if (c == 'p' || c == 'l' || c == 'a')
                SetField(*sprite, RenderStateField::Filter(0),
                         FieldValue(c == 'p'   ? TTextureFilter::Point
                                    : c == 'l' ? TTextureFilter::Linear
                                               : TTextureFilter::Anisotropic));
        }
    } else if (key == "rotate") {
        if (sprite != nullptr) {
            const int32_t degrees = TextToInt(value);
            // Only quarter turns exist, and an angle between two of them takes the lower one: 89
            // gives none, 135 gives one, 180 gives two.
            const int turns = degrees > 269 ? 3 : degrees > 179 ? 2 : degrees > 89 ? 1 : 0;
            for (int i = 0; i < turns; ++i)
                sprite->RotateQuarter(false);
        }
    } else if (key == "mirror") {
        if (sprite != nullptr) {
            const char c = FirstLetter(value);
            if (c == 'h')
                sprite->Mirror(true, false);
            else if (c == 'v')
                sprite->Mirror(false, true);
        }
    } else {
        // An unknown key becomes a free variable under its full name, with index -1 even when the
        // element exists.
        addProperty(ekVariable, -1);
    }
}

// Searches from the end, so the last declared of several equal names is returned. The shorter of
// the two lists bounds the search. The pointer stays the window's and is invalid after Clear,
// unless the child is an ekObject.
TGUI_Object* TGUI_GraphicWindow::FindObject(std::string_view name) const {
    const std::string lower = LowerCaseText(name);
    for (size_t i = std::min(Elements.size(), Children.size()); i-- > 0;)
        if (Elements[i].Name == lower && Children[i] != nullptr)
            return Children[i];
    return nullptr;
}

// The result is the renderer's sprite index, not a position in SpriteElements. It is -1 for an
// unknown name and also for an element made without a renderer.
int32_t TGUI_GraphicWindow::FindSprite(std::string_view name) const {
    const std::string lower = LowerCaseText(name);
    for (size_t i = SpriteElements.size(); i-- > 0;)
        if (SpriteElements[i].Name == lower)
            return SpriteElements[i].Sprite;
    return -1;
}

// The index is the one shared by Elements and Children; sprite elements have no number here. Out
// of range gives an empty name.
std::string TGUI_GraphicWindow::GetElementName(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= Elements.size())
        return {};
    return Elements[static_cast<size_t>(index)].Name;
}
