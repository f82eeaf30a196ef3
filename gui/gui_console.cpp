/*
 * Keeps a console's text as lines of pieces, each piece with its own font, colour and sprite. A
 * cursor marks the last piece written, so SetPosition followed by Write replaces text in place and
 * reuses the sprites. Render creates sprites on first use and draws the last lines against the
 * bottom edge. The renderer must outlive the helper, because the destructor deletes sprites
 * through it.
 */
#include "gui/gui_console.h"

#include "engine/records.h"
#include "gui/gui_drawing.h"

#include <algorithm>

TGUI_ConsoleHelper::TGUI_ConsoleHelper(T3D_Render* render, int32_t boldFont, int32_t regularFont)
    : Renderer(render), RegularFont(regularFont), BoldFont(boldFont) {
    int32_t spacing = 0;
    int32_t lineHeight = 0;
    if (!GuiFontInfo(render, regularFont, spacing, lineHeight))
        lineHeight = 0;
    LineHeight = lineHeight + 2;
    NewLine();
}

TGUI_ConsoleHelper::~TGUI_ConsoleHelper() {
    for (TLine& line : Lines)
        for (TPiece& piece : line)
            DeletePiece(piece);
}

void TGUI_ConsoleHelper::DeletePiece(TPiece& piece) {
    if (piece.Sprite != -1)
        GuiSpriteDelete(Renderer, piece.Sprite);
    piece.Sprite = -1;
    piece.Text.clear();
}

void TGUI_ConsoleHelper::NewLine() {
    if (LineCursor >= 0 && PieceCursor >= 0 && LineCursor < static_cast<int32_t>(Lines.size())) {
        TLine& line = Lines[static_cast<size_t>(LineCursor)];
        // Moving on cuts what is left of an old line behind the cursor. With five pieces and the
        // cursor at 1, two stay. The sprites of the rest are deleted first, since resize alone
        // would lose their numbers. A cursor of -1 leaves the line as it is.
        const size_t keep = std::min(line.size(), static_cast<size_t>(PieceCursor) + 1);
        for (size_t i = keep; i < line.size(); ++i)
            DeletePiece(line[i]);
        line.resize(keep);
    }
    if (LineCursor + 1 < static_cast<int32_t>(Lines.size())) {
        ++LineCursor;
    } else {
        Lines.emplace_back();
        LineCursor = static_cast<int32_t>(Lines.size()) - 1;
    }
    PieceCursor = -1;
}

void TGUI_ConsoleHelper::Write(const std::u16string& text, bool bold, uint32_t colour) {
    if (LineCursor < 0 || LineCursor >= static_cast<int32_t>(Lines.size()))
        NewLine();
    // Taken after the NewLine call, which can grow Lines and would leave an earlier reference
    // dangling.
    TLine& line = Lines[static_cast<size_t>(LineCursor)];
    ++PieceCursor;
    if (PieceCursor >= static_cast<int32_t>(line.size())) {
        line.emplace_back();
        PieceCursor = static_cast<int32_t>(line.size()) - 1;
    }
    TPiece& piece = line[static_cast<size_t>(PieceCursor)];
    const int32_t font = bold ? BoldFont : RegularFont;
    if (piece.Text == text && piece.Font == font)
        return;
    piece.Text = text;
    piece.Font = font;
    piece.Colour = colour;
}

// Names the last piece to keep: the next Write goes to the piece after it, so -1 rewrites the line
// from its start. Values past the end are pulled back to the last line or piece.
void TGUI_ConsoleHelper::SetPosition(int32_t line, int32_t piece) {
    const int32_t lastLine = static_cast<int32_t>(Lines.size()) - 1;
    LineCursor = std::clamp(line, 0, std::max(lastLine, 0));
    if (Lines.empty()) {
        PieceCursor = -1;
        return;
    }
    const int32_t lastPiece = static_cast<int32_t>(Lines[static_cast<size_t>(LineCursor)].size()) - 1;
    PieceCursor = piece < 0 ? -1 : std::min(piece, lastPiece);
}

void TGUI_ConsoleHelper::Clear() {
    for (TLine& line : Lines)
        for (TPiece& piece : line)
            DeletePiece(piece);
    Lines.clear();
    LineCursor = -1;
    PieceCursor = -1;
    NewLine();
}

void TGUI_ConsoleHelper::Render(int32_t scene) {
    GuiPushClip(Renderer, scene, X, Y, X + Width, Y + Height);
    const int32_t count = static_cast<int32_t>(Lines.size());
    const int32_t visible = LineHeight > 0 ? Height / LineHeight : count;
    const int32_t first = std::max(0, count - 1 - visible);
    int32_t y = Y + Height - (count - first) * LineHeight;
    for (int32_t i = first; i < count; ++i) {
        int32_t x = X;
        for (TPiece& piece : Lines[static_cast<size_t>(i)]) {
            if (piece.Sprite == -1)
                piece.Sprite = GuiSpriteAdd(Renderer);
            GuiPrint(Renderer, piece.Font, piece.Text, piece.Sprite, -1000, 0);
            GuiSpriteSetColor(Renderer, piece.Sprite, piece.Colour & 0xFFFFFFu);
            GuiDrawSprite(Renderer, scene, piece.Sprite, static_cast<float>(x), static_cast<float>(y), -1);
            // The width is read after GuiPrint has put the text into the sprite, so the next piece
            // starts where this one ends.
            x += GuiSpriteWidth(Renderer, piece.Sprite);
        }
        y += LineHeight;
    }
    GuiPopClip(Renderer, scene);
}
