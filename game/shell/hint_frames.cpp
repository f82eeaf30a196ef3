// Composing and measuring hint frames, and the pictures of the little frame.
#include "game/shell/hint_frames.h"

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/game_texts.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_drawing.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>

// Composes hints and measures them for drawing. A caller empties a hint with ClearHint, adds
// lines, fills the last line with pictures, text or a caption, and ends with ShowHint, which
// computes the size and shapes the frame to it. Each filling call goes through Touch, which puts
// the hint into the waiting state from which the cycle picks it up. Slots keep their frame sprites
// when they are reset, so these pictures are not made again for every message.
std::deque<THint> HintSlots;
// The highest notice slot in use, counted from slot 1. AddNoticeHint raises it, and ResetHint sets
// it to 0 only when the last chained hint ends.
uint32_t NoticeCount = 0;

std::u16string InterfaceText(std::string_view section, std::string_view key) {
    std::u16string text;
    if (TextsIni.SelectSection(section))
        GetLocalizedText(TextsIni, key, text);
    // TextsIni is one shared reader with a current section, so the usual one is selected again
    // even when the requested section was missing.
    TextsIni.SelectSection("Texts");
    return text;
}

bool InterfaceTextKnown(std::string_view section, std::string_view key) {
    std::u16string text;
    // The key is looked up only if its section could be selected; the text itself is thrown away.
    const bool known = TextsIni.SelectSection(section) && GetLocalizedText(TextsIni, key, text);
    TextsIni.SelectSection("Texts");
    return known;
}

// Gives -1 without a renderer. Callers store the index in the hint instead of asking for the
// picture each time they draw.
int32_t HintPicture(std::string_view name) {
    if (MainRender == nullptr)
        return -1;
    return NewImageSprite(WindowsPath + "Common\\" + std::string(name), 1);
}

// Lays the picture out at the given size and then turns or mirrors it. A length of zero or less
// means the sprite's own size, and the thickness passed is then ignored too.
void ShapeHintPiece(int32_t index, THintPieceShape shape, float length, float thickness, uint8_t alpha) {
    T3D_Sprite* sprite = MainRender == nullptr ? nullptr : MainRender->Sprite_Get(index);
    if (sprite == nullptr)
        return;
    if (length <= 0.0f) {
        sprite->UpdateSize();
        length = sprite->Width;
        thickness = sprite->Height;
    }
    // The texture may be larger than its picture (sizes are rounded up to powers of two): the quad shows
    // the picture's part only, so that each piece's band lies where the frame's offsets expect it.
    float right = 1.0f, bottom = 1.0f;
    if (const T3D_Texture* texture = MainRender->Textures.Get(sprite->MainTexture);
        texture != nullptr && texture->Width > 0 && texture->Height > 0 && texture->ImageWidth > 0 &&
        texture->ImageHeight > 0) {
        // A picture of 200 x 12 in a texture of 256 x 16 gives 0.78125 and 0.75. If any of the
        // sizes is unknown, both stay 1 and the whole texture is shown.
        right = static_cast<float>(texture->ImageWidth) / static_cast<float>(texture->Width);
        bottom = static_cast<float>(texture->ImageHeight) / static_cast<float>(texture->Height);
    }
    // Comes before the switch because the mirroring and turning work on the quad laid here.
    sprite->SetQuad(alpha, 0, length, thickness, 0.0f, 0.0f, right, bottom);
    switch (shape) {
    case THintPieceShape::AsDrawn:
        break;
    case THintPieceShape::FlipVertical:
        sprite->Mirror(false, true);
        break;
    case THintPieceShape::FlipHorizontal:
        sprite->Mirror(true, false);
        break;
    case THintPieceShape::FlipBoth:
        sprite->Mirror(true, true);
        break;
    case THintPieceShape::TurnLeft:
        sprite->RotateQuarter(true);
        break;
    case THintPieceShape::TurnRight:
        sprite->RotateQuarter(false);
        break;
    }
    // A quarter turn exchanges width and height, and DrawFrame later measures the pieces by these
    // values.
    sprite->UpdateSize();
}

namespace {

// Must be the same clock that UpdateTutorialHints reads, because ContentTime is compared with it
// there.
int32_t Now() {
    return GetTimeMs(true);
}

void FreeLineWidgets(THintLine& line) {
    if (line.Text) {
        line.Text->Clear();
        line.Text->X = 0;
        line.Text->Y = -500;
        line.Text.reset();
    }
    if (line.Caption) {
        line.Caption->SetText(u"");
        line.Caption->X = 0;
        line.Caption->Y = -500;
        line.Caption.reset();
    }
    // The indexes are only forgotten and no sprite is freed, since a picture may be the hint's
    // separator, which is used again.
    line.Picture = 0;
    line.SecondPicture = 0;
    line.WidePicture = 0;
}

void FreeLines(THint& hint) {
    for (THintLine& line : hint.Lines)
        FreeLineWidgets(line);
    hint.Lines.clear();
}

// Restarts the delay that ShowAfterDelay hints count from, and wakes a hint that ClearHint
// switched off. ShowHint relies on this, as it never sets the waiting state itself.
void Touch(THint& hint) {
    hint.ContentTime = Now();
    hint.State = HintWaiting;
}

// A frame piece's sprite, made the first time the hint needs it.
int32_t Piece(THint& hint, int32_t piece, std::string_view picture) {
    // A picture that could not be made stays negative, so the next measuring tries again.
    if (hint.Pieces[piece] < 0)
        hint.Pieces[piece] = HintPicture(picture);
    return hint.Pieces[piece];
}

void PreparePieces(THint& hint) {
    const auto w = static_cast<float>(hint.Width);
    const auto h = static_cast<float>(hint.Height);
    if (hint.Background < 0)
        hint.Background = HintPicture("Black.DDS");
    // An opaque ground: the hint's pale text stays readable over a busy map or a bright button.
    ShapeHintPiece(hint.Background, THintPieceShape::AsDrawn, w, h, 255);
    struct Shape {
        int32_t Piece;
        const char* Picture;
        THintPieceShape How;
        float Length, Thickness;
    };
    // One line picture and one corner picture serve all eight pieces: the corner is drawn for the
    // top right and mirrored for the others. Corners pass 0 and so keep their own size.
    const Shape shapes[] = {
        {PieceTop, "LittleFrame_line", THintPieceShape::AsDrawn, w - 30, 12},
        {PieceBottom, "LittleFrame_line", THintPieceShape::FlipVertical, w - 30, 12},
        {PieceLeft, "LittleFrame_line", THintPieceShape::TurnLeft, h - 12, 12},
        {PieceRight, "LittleFrame_line", THintPieceShape::TurnRight, h - 12, 12},
        {PieceTopLeft, "LittleFrame_corner", THintPieceShape::FlipHorizontal, 0, 0},
        {PieceTopRight, "LittleFrame_corner", THintPieceShape::AsDrawn, 0, 0},
        {PieceBottomLeft, "LittleFrame_corner", THintPieceShape::FlipBoth, 0, 0},
        {PieceBottomRight, "LittleFrame_corner", THintPieceShape::FlipVertical, 0, 0},
    };
    for (const Shape& s : shapes) {
        const int32_t sprite = Piece(hint, s.Piece, s.Picture);
        if (sprite >= 0)
            ShapeHintPiece(sprite, s.How, s.Length, s.Thickness, 255);
    }
}

} // namespace

// Defined here, where the full types of the list and the label are included, because destroying or
// moving a line has to deal with the widgets it owns.
THintLine::THintLine() = default;
THintLine::~THintLine() = default;
THintLine::THintLine(THintLine&&) noexcept = default;
THintLine& THintLine::operator=(THintLine&&) noexcept = default;

bool THintLine::Empty() const {
    // Tests for 0, so a picture index of -1 still counts as content and AddHintLine will not reuse
    // that line.
    return Picture == 0 && SecondPicture == 0 && !Text && !Caption;
}

// Read at each call, so a font loaded later is picked up by hints composed afterwards.
int32_t HintFont() {
    return UIFonts[25];
}

void AddHintText(TGUI_StringList& list, std::u16string_view text, int32_t font) {
    list.AddText(std::u16string(text), font, font, TTextAlign::Centre, HintColor, -1000);
}

// Returns a slot to its defaults but carries the sprite indexes across the assignment, which would
// otherwise lose them and make every picture be loaded again.
void InitHint(THint& hint, int32_t slot) {
    FreeLines(hint);
    const int32_t background = hint.Background;
    int32_t pieces[HintPieceCount];
    std::copy(std::begin(hint.Pieces), std::end(hint.Pieces), pieces);
    const int32_t separator = hint.SeparatorPicture;
    hint = THint{};
    hint.Slot = slot;
    std::copy(std::begin(pieces), std::end(pieces), hint.Pieces);
    hint.SeparatorPicture = separator;
    hint.Background = background >= 0 ? background : HintPicture("Black.DDS");
}

void CreateHintSlots(int32_t count) {
    // Destroys all present hints, so pointers to old slots, Parent included, must not be used
    // after this.
    HintSlots.clear();
    for (int32_t i = 0; i < count; ++i)
        InitHint(HintSlots.emplace_back(), i);
}

// Owner and parent are plain pointers that the hint does not own. With releaseOwner set, the owner
// is let go when the hint has disappeared or is reset by ResetTutorialHint.
void SetHintOwner(THint& hint, uint16_t hideFlags, uint16_t showFlags, THint* parent, uint8_t releaseOwner,
                  TGUI_Object* owner) {
    hint.HideFlags = hideFlags;
    hint.ShowFlags = showFlags;
    hint.Parent = parent;
    hint.ReleaseOwner = releaseOwner;
    hint.Owner = owner;
}

// First step of composing. The hint is off until content is added, so the cycle skips it
// meanwhile; owner, flags and delays are kept.
void ClearHint(THint& hint, uint8_t style, uint8_t arrow) {
    hint.State = HintOff;
    hint.StateTime = 0;
    hint.PointerMoveTime = 0;
    // No usual pointer position equals -1, so the next pass records the current position as a
    // movement.
    hint.LastPointerX = -1;
    hint.LastPointerY = -1;
    hint.Style = style;
    hint.Arrow = arrow;
    FreeLines(hint);
}

void AddHintLine(THint& hint) {
    // An empty last line is used again, so asking for a line after a separator leaves no gap.
    if (!hint.Lines.empty() && hint.Lines.back().Empty())
        return;
    hint.Lines.emplace_back();
}

// Acts on the last line and replaces its picture; without a line the call does nothing.
void SetHintLinePicture(THint& hint, int32_t sprite) {
    if (hint.Lines.empty())
        return;
    hint.Lines.back().Picture = sprite;
    Touch(hint);
}

// Creates the list on first use and later returns the same one, which belongs to the line and dies
// with it. Without a line the result is null, so AddHintLine comes first.
TGUI_StringList* HintLineText(THint& hint) {
    if (hint.Lines.empty())
        return nullptr;
    THintLine& line = hint.Lines.back();
    if (!line.Text) {
        line.Text = std::make_unique<TGUI_StringList>(MainRender, 16);
        line.Text->Width = 400;
        line.Text->SetHeight(400);
        line.Text->X = 0;
        // Parked above the screen until DrawLines gives it a place. Automatic drawing is off
        // because DrawLines draws it inside the hint's own scene.
        line.Text->Y = -500;
        line.Text->HMargin = 6;
        line.Text->VMargin = 6;
        line.Text->AutoDraw = false;
        // The rows are blended by their glyphs' alpha over the hint's dark background.
        line.Text->RowBlending = TRowBlending::SourceAlpha;
        for (const TGUI_ListRow& row : line.Text->Rows)
            UseInterfaceSpriteShaders(row.Sprite);
    }
    Touch(hint);
    return line.Text.get();
}

TGUI_Label* HintLineCaption(THint& hint) {
    if (hint.Lines.empty())
        return nullptr;
    THintLine& line = hint.Lines.back();
    if (!line.Caption) {
        line.Caption = std::make_unique<TGUI_Label>(MainRender);
        line.Caption->SetFont(HintFont());
        line.Caption->Width = 400;
        line.Caption->Height = 200;
        line.Caption->X = 0;
        line.Caption->Y = -500;
        line.Caption->SetColor(HintColor);
        line.Caption->SetBlending(TTextBlending::Normal);
        // The default that DrawLines recognises: a caption beside text goes to the right edge
        // unless its alignment was changed to Left.
        line.Caption->Align = TTextAlign::Right;
        line.Caption->AutoDraw = false;
        UseInterfaceSpriteShaders(line.Caption->TextSprite);
    }
    Touch(hint);
    return line.Caption.get();
}

void AddHintSeparator(THint& hint) {
    AddHintLine(hint);
    if (hint.SeparatorPicture < 0)
        hint.SeparatorPicture = HintPicture("LittleFrame_line");
    if (hint.SeparatorPicture >= 0)
        ShapeHintPiece(hint.SeparatorPicture, THintPieceShape::AsDrawn, 0, 0, 255);
    // Set even when it is -1. ShowHint and DrawLines look for values above 0, so the separator
    // then takes no room.
    hint.Lines.back().Picture = hint.SeparatorPicture;
    hint.Lines.back().WidePicture = 1;
    Touch(hint);
    // Opens a fresh line so that the next text does not land on the separator.
    AddHintLine(hint);
}

// Widths add up within a line and the widest line wins, while line heights are summed. Text 200
// wide and 20 high beside a caption 80 wide and 15 high gives 200 + 80 + 12 = 292 by 20 + 2 * 6 =
// 32. Must be called again after any change to the content.
void ShowHint(THint& hint, int32_t minimumWidth) {
    if (hint.Lines.empty()) {
        hint.State = HintOff;
        return;
    }
    T3D_Render* render = MainRender;
    int32_t width = minimumWidth;
    int32_t height = 0;
    int64_t characters = 0;
    for (THintLine& line : hint.Lines) {
        int32_t bh = 0;
        int32_t bw = 0;
        if (line.Picture > 0) {
            bh = GuiSpriteHeight(render, line.Picture);
            // A wide picture adds no width because it is stretched to the hint at drawing;
            // otherwise it would set the width itself.
            bw = line.WidePicture != 0 ? 0 : GuiSpriteWidth(render, line.Picture);
        }
        if (line.SecondPicture > 0) {
            bw += GuiSpriteWidth(render, line.SecondPicture);
            bh = std::max(bh, GuiSpriteHeight(render, line.SecondPicture));
        }
        if (line.Caption) {
            characters += static_cast<int64_t>(line.Caption->Text.size());
            bw += GuiSpriteWidth(render, line.Caption->TextSprite) + 12;
            bh = std::max(bh, GuiSpriteHeight(render, line.Caption->TextSprite));
        }
        if (line.Text) {
            for (int32_t i = 0; i < line.Text->Count; ++i)
                characters += static_cast<int64_t>(line.Text->Texts[static_cast<size_t>(i)].size());
            // The list shrinks to its content, so the provisional 400 units do not widen the hint.
            line.Text->Width = line.Text->ContentWidth();
            bw += line.Text->Width;
            bh = std::max(bh, line.Text->ContentHeight() + 2 * line.Text->VMargin);
        }
        line.Height = bh;
        width = std::max(width, bw);
        height += bh;
    }
    // Pictures alone are not enough: without a single character of text or caption the hint is
    // switched off.
    if (width == 0 || height == 0 || characters == 0) {
        hint.State = HintOff;
        return;
    }
    hint.Width = width;
    hint.Height = std::max(height, 32);
    PreparePieces(hint);
}

// Adds to what the hint already holds; ClearHint has to come first if the text is to replace it.
void ShowTextHint(THint& hint, std::u16string_view text, int32_t font) {
    AddHintLine(hint);
    if (TGUI_StringList* list = HintLineText(hint))
        AddHintText(*list, text, font);
    ShowHint(hint, 0);
}

// Skips the waiting and appearing phases. The cycle still draws the hint only if its show and hide
// flags are set.
void PinHint(THint& hint) {
    ShowHint(hint, 0);
    // A hint with nothing to read stays off rather than showing an empty frame of its last size.
    if (hint.State != HintOff)
        hint.State = HintShown;
}

void ResetTutorialHint(THint& hint) {
    hint.State = HintWaiting;
    if (hint.ReleaseOwner != 0)
        hint.Owner = nullptr;
    // Without show flags the cycle leaves the hint alone. Its lines stay, unlike after ResetHint.
    hint.ShowFlags = 0;
}

void ResetHint(THint& hint) {
    if (hint.Parent != nullptr) {
        // The count includes this hint, so it must be taken before the wipe below. With notices in
        // slots 1 to 3, the first two to end find 3 and 2 and leave NoticeCount alone; the last
        // finds 1 and sets it to 0, so the next notice starts in slot 1 again.
        int32_t withParent = 0;
        for (size_t i = 1; i < HintSlots.size(); ++i)
            if (HintSlots[i].Parent != nullptr)
                ++withParent;
        if (withParent == 1)
            NoticeCount = 0;
    }
    FreeLines(hint);
    const int32_t slot = hint.Slot;
    const int32_t contentTime = hint.ContentTime;
    const int32_t background = hint.Background;
    const int32_t separator = hint.SeparatorPicture;
    int32_t pieces[HintPieceCount];
    std::copy(std::begin(hint.Pieces), std::end(hint.Pieces), pieces);
    // Everything not saved above returns to its default, including the parent link that the count
    // relies on.
    hint = THint{};
    hint.Slot = slot;
    hint.ContentTime = contentTime;
    hint.Background = background;
    hint.SeparatorPicture = separator;
    std::copy(std::begin(pieces), std::end(pieces), hint.Pieces);
}

void ResetHintModule() {
    for (THint& hint : HintSlots)
        FreeLines(hint);
    HintSlots.clear();
    NoticeCount = 0;
}

// On failure the four outputs are left untouched, so callers must set them beforehand, as
// PlaceAtCursor does with zeros.
bool HintCursorPicture(int32_t& dx, int32_t& dy, int32_t& width, int32_t& height) {
    T3D_Sprite* sprite = MainRender == nullptr ? nullptr : MainRender->Sprite_Get(MainRender->CursorSprite);
    if (sprite == nullptr || sprite->Vertices.empty())
        return false;
    sprite->UpdateSize();
    // The first vertex serves as the picture's offset from the pointer; fractions are cut off.
    dx = static_cast<int32_t>(sprite->Vertices[0].X);
    dy = static_cast<int32_t>(sprite->Vertices[0].Y);
    width = static_cast<int32_t>(sprite->Width);
    height = static_cast<int32_t>(sprite->Height);
    return true;
}

// Sets both shader stages for the GUI pass, and does nothing without a renderer or for an index
// that has no sprite.
void UseInterfaceSpriteShaders(int32_t index) {
    T3D_Sprite* sprite = MainRender == nullptr ? nullptr : MainRender->Sprite_Get(index);
    if (sprite == nullptr)
        return;
    sprite->SetShader(ShadersPath + "Sprite_VS.bin", GuiPassName, SHADER_VERTEX);
    sprite->SetShader(ShadersPath + "Sprite_PS.bin", GuiPassName, SHADER_PIXEL);
}
