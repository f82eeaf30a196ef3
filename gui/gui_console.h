// TGUI_ConsoleHelper: a scrolling, multi-line pane of coloured text pieces printed with two fonts and
// drawn clipped to its rectangle. It is no widget: its owner sets the rectangle and calls Render once a
// frame. Panes rewritten in place every frame reuse their pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class T3D_Render;

class TGUI_ConsoleHelper {
public:
    struct TPiece {
        std::u16string Text;
        int32_t Sprite = -1; // made at the piece's first drawing
        int32_t Font = -1;
        uint32_t Colour = 0; // ARGB
    };
    using TLine = std::vector<TPiece>;

    // One empty line; the line height is the regular font's plus 2 pixels.
    TGUI_ConsoleHelper(T3D_Render* render, int32_t boldFont, int32_t regularFont);
    ~TGUI_ConsoleHelper();
    TGUI_ConsoleHelper(const TGUI_ConsoleHelper&) = delete;
    TGUI_ConsoleHelper& operator=(const TGUI_ConsoleHelper&) = delete;

    // The renderer whose fonts and sprites the pane uses.
    T3D_Render* Renderer;
    int32_t LineCursor = -1;  // -1 before the first line
    int32_t PieceCursor = -1; // -1 before the first piece
    std::vector<TLine> Lines;
    int32_t RegularFont = -1;
    int32_t BoldFont = -1;
    int32_t LineHeight = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t X = 0;
    int32_t Y = 0;

    // Ends the current line: pieces after the cursor go (when both cursors are set), then the cursor
    // moves to the next line, appended when there is none.
    void NewLine();
    // The next piece of the current line takes the text, unless it already holds it in that font (then
    // not even the colour changes).
    void Write(const std::u16string& text, bool bold, uint32_t colour);
    void WriteText(const std::u16string& text, uint32_t colour) { Write(text, false, colour); }
    // Cursors limited to the lines and pieces there are; piece -1 is before the first piece.
    void SetPosition(int32_t line, int32_t piece);
    void Clear();
    // Draws the last lines that fit, bottom-aligned, clipped to the rectangle.
    void Render(int32_t scene);

private:
    void DeletePiece(TPiece& piece);
};
