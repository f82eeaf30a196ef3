// The sprite's quads: building, moving, sizing, turning, mirroring, texture rectangles and colours.
#include "render/sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Corners run clockwise on screen from the top-left, the order that the indices and every corner
// operation below rely on. Only X and Y are written; depth, texture coordinates and colour stay as
// they were.
void PlaceCorners(T3D_SpriteVertex* v, float x, float y, float width, float height) {
    v[0].X = x;
    v[0].Y = y;
    v[1].X = x + width;
    v[1].Y = y;
    v[2].X = x + width;
    v[2].Y = y + height;
    v[3].X = x;
    v[3].Y = y + height;
}

void SetCornerUV(T3D_SpriteVertex* v, float ul, float vt, float ur, float vb) {
    v[0].U = ul;
    v[0].V = vt;
    v[1].U = ur;
    v[1].V = vt;
    v[2].U = ur;
    v[2].V = vb;
    v[3].U = ul;
    v[3].V = vb;
}

// Alpha is the top byte of the colour: 0x80112233 with alpha 255 becomes 0xFF112233.
uint32_t WithAlpha(uint32_t color, uint8_t alpha) {
    return (color & 0x00FFFFFFu) | (uint32_t{alpha} << 24);
}

} // namespace

T3D_Sprite::T3D_Sprite(float width, float height) {
    Constants.Tag = CONSTANT_TAG_OBJECT;
    Vertices.resize(4);
    PlaceCorners(Vertices.data(), 0.0f, 0.0f, width, height);
    SetCornerUV(Vertices.data(), 0.0f, 0.0f, 1.0f, 1.0f);
    DrawVertices = Vertices;
    AppendQuadIndices(0);
    Width = width;
    Height = height;
}

bool T3D_Sprite::ValidQuad(int32_t quad) const {
    // The product is taken in 64 bits because four times a large quad number overflows 32 bits.
    // With 8 vertices, quad 1 passes (7 < 8) and quad 2 fails (11).
    return quad >= 0 && int64_t{4} * quad + 3 < static_cast<int64_t>(Vertices.size());
}

// Two triangles share the diagonal from corner 0 to corner 2, both wound the same way. For
// firstVertex 4 the indices are 4, 6, 5, 4, 7, 6. The last quad allowed starts at vertex 65,532
// and ends at 65,535, which still fits 16 bits.
void T3D_Sprite::AppendQuadIndices(size_t firstVertex) {
    const auto base = static_cast<uint16_t>(firstVertex);
    for (uint16_t offset : {0, 2, 1, 0, 3, 2})
        Indices.push_back(static_cast<uint16_t>(base + offset));
}

// Only the geometry goes; textures, shaders, constants and states remain for the quads added next.
void T3D_Sprite::Clear() {
    Indices.clear();
    Vertices.clear();
    DrawVertices.clear();
    Width = 0.0f;
    Height = 0.0f;
}

bool T3D_Sprite::AddQuad(uint8_t alpha, float width, float height, float x, float y, float ul, float vt,
                         float ur, float vb) {
    // Indices are 16-bit: a quad beyond 65,536 vertices could not be addressed.
    if (Vertices.size() + 4 > size_t{4} * MaxSpriteQuads)
        return false;
    T3D_SpriteVertex corners[4];
    PlaceCorners(corners, x, y, width, height);
    SetCornerUV(corners, ul, vt, ur, vb);
    for (T3D_SpriteVertex& v : corners)
        v.Color = WithAlpha(0xFFFFFFu, alpha);
    // Taken before the insert, when the old vertex count is the number of the new quad's corner 0.
    const size_t first = Vertices.size();
    Vertices.insert(Vertices.end(), std::begin(corners), std::end(corners));
    // Only the length is matched here; PrepareDrawVertices fills in the contents.
    DrawVertices.resize(Vertices.size());
    AppendQuadIndices(first);
    UpdateSize();
    return true;
}

void T3D_Sprite::SetQuad(uint8_t alpha, int32_t quad, float width, float height, float ul, float vt, float ur,
                         float vb) {
    if (ValidQuad(quad)) {
        T3D_SpriteVertex* v = &Corner(quad, 0);
        PlaceCorners(v, 0.0f, 0.0f, width, height);
        SetCornerUV(v, ul, vt, ur, vb);
        if (alpha != 255) {
            for (int i = 0; i < 4; ++i) {
                v[i].Color = WithAlpha(v[i].Color, alpha);
                v[i].Z = 0.0f;
                v[i].W = 1.0f;
            }
        }
    }
    UpdateSize();
}

void T3D_Sprite::MoveQuad(int32_t quad, float x, float y) {
    if (ValidQuad(quad)) {
        T3D_SpriteVertex* v = &Corner(quad, 0);
        // The whole quad shifts by the distance corner 0 has to travel, so a turned quad keeps its
        // shape. With corner 0 at (10, 20), a move to (15, 18) adds 5 to each X and takes 2 from
        // each Y.
        const float dx = x - v[0].X;
        const float dy = y - v[0].Y;
        for (int i = 0; i < 4; ++i) {
            v[i].X += dx;
            v[i].Y += dy;
        }
    }
    UpdateSize();
}

void T3D_Sprite::SetPosition(float x, float y) {
    if (Vertices.size() < 4)
        return;
    const float dx = x - Vertices[0].X;
    const float dy = y - Vertices[0].Y;
    for (T3D_SpriteVertex& v : Vertices) {
        v.X += dx;
        v.Y += dy;
    }
}

void T3D_Sprite::SetSize(int32_t quad, float width, float height) {
    // A negative quad on a sprite of exactly four vertices is treated as quad 0, so it is resized
    // directly and can grow even from zero size.
    if (quad >= 0 || Vertices.size() == 4) {
        quad = std::max(quad, 0);
        if (ValidQuad(quad)) {
            T3D_SpriteVertex* v = &Corner(quad, 0);
            v[1].X = v[2].X = v[0].X + width;
            v[2].Y = v[3].Y = v[0].Y + height;
        }
    } else if (!Vertices.empty()) {
        // The top-left of the extent stays fixed while everything scales around it. With minX 10,
        // Width 100 and a new width of 50, a vertex at X 60 goes to 10 + 50 * 50 / 100 = 35. The
        // loop divides by the old Width and Height, so UpdateSize may run only after it.
        float minX = Vertices[0].X;
        float minY = Vertices[0].Y;
        for (const T3D_SpriteVertex& v : Vertices) {
            minX = std::min(minX, v.X);
            minY = std::min(minY, v.Y);
        }
        // A sprite without extent in a direction cannot be scaled in it.
        const bool scaleX = width != Width && Width != 0.0f;
        const bool scaleY = height != Height && Height != 0.0f;
        for (T3D_SpriteVertex& v : Vertices) {
            if (scaleX)
                v.X = minX + width * (v.X - minX) / Width;
            if (scaleY)
                v.Y = minY + height * (v.Y - minY) / Height;
        }
    }
    UpdateSize();
}

void T3D_Sprite::ScaleQuad(int32_t quad, float fx, float fy) {
    if (quad == 0 && !Vertices.empty()) {
        // Copied first because vertex 0 is itself among the vertices scaled; its own offset is
        // zero, so it stays in place.
        const float x0 = Vertices[0].X;
        const float y0 = Vertices[0].Y;
        for (T3D_SpriteVertex& v : Vertices) {
            v.X = x0 + (v.X - x0) * fx;
            v.Y = y0 + (v.Y - y0) * fy;
        }
    } else if (quad != 0 && ValidQuad(quad)) {
        T3D_SpriteVertex* v = &Corner(quad, 0);
        const float x0 = v[0].X;
        const float y0 = v[0].Y;
        // Corner 0 is the fixed point. The coordinates left out, Y of corner 1 and X of corner 3,
        // equal those of corner 0 in an upright quad.
        v[1].X = x0 + (v[1].X - x0) * fx;
        v[2].X = x0 + (v[2].X - x0) * fx;
        v[2].Y = y0 + (v[2].Y - y0) * fy;
        v[3].Y = y0 + (v[3].Y - y0) * fy;
    }
    UpdateSize();
}

void T3D_Sprite::StretchQuad(int32_t quad, float width, float height) {
    if (ValidQuad(quad)) {
        T3D_SpriteVertex* v = &Corner(quad, 0);
        // The texture steps along the top edge (eu) and the left edge (ev) scale with the size. A
        // quad 64 pixels wide that shows U 0 to 0.5 shows 0 to 1 when stretched to 128. Using
        // steps rather than a plain rectangle also keeps mirrored or quarter-turned pictures
        // right.
        float eu[2] = {v[1].U - v[0].U, v[1].V - v[0].V};
        float ev[2] = {v[3].U - v[0].U, v[3].V - v[0].V};
        const float oldWidth = v[1].X - v[0].X;
        const float oldHeight = v[3].Y - v[0].Y;
        // A quad without width or height has no scale to keep in that direction.
        if (oldWidth != 0.0f) {
            eu[0] = eu[0] * width / oldWidth;
            eu[1] = eu[1] * width / oldWidth;
        }
        if (oldHeight != 0.0f) {
            ev[0] = ev[0] * height / oldHeight;
            ev[1] = ev[1] * height / oldHeight;
        }
        v[1].U = v[0].U + eu[0];
        v[1].V = v[0].V + eu[1];
        v[3].U = v[0].U + ev[0];
        v[3].V = v[0].V + ev[1];
        // Corner 2 lies one step along both edges from corner 0.
        v[2].U = v[0].U + eu[0] + ev[0];
        v[2].V = v[0].V + eu[1] + ev[1];
        v[1].X = v[2].X = v[0].X + width;
        v[2].Y = v[3].Y = v[0].Y + height;
    }
    UpdateSize();
}

void T3D_Sprite::Rotate(float cx, float cy, float angle) {
    // Rounds down to whole quads, so leftover vertices are not turned.
    const size_t count = Vertices.size() / 4 * 4;
    for (size_t i = 0; i < count; ++i) {
        T3D_SpriteVertex& v = Vertices[i];
        // Each vertex is turned in polar form: its distance from the centre is kept and the angle
        // is added to its direction. As y grows downwards, a positive angle looks clockwise:
        // offset (1, 0) turned by pi / 2 becomes (0, 1), below the centre.
        const double dx = double{v.X} - cx;
        const double dy = double{v.Y} - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        double a;
        // atan covers only the right half-plane, so a negative dx adds pi, and a zero dx is
        // handled apart to avoid dividing by zero.
        if (dx == 0.0)
            a = dy >= 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        else
            a = std::atan(dy / dx) + (dx < 0.0 ? std::numbers::pi : 0.0);
        v.X = static_cast<float>(cx + r * std::cos(a + angle));
        v.Y = static_cast<float>(cy + r * std::sin(a + angle));
    }
}

void T3D_Sprite::RotateQuarter(bool counterclockwise) {
    if (Vertices.size() >= 4) {
        T3D_SpriteVertex* v = Vertices.data();
        const float px = v[0].X;
        const float py = v[0].Y;
        // The edges from corner 0 to corners 1 and 3 are turned as offsets; corner 2 is their sum.
        // For a 100 x 40 quad turned clockwise, corner 1 goes to (0, 100) and corner 3 to (-40,
        // 0), relative to corner 0.
        float d1x = v[1].X - px, d1y = v[1].Y - py;
        float d3x = v[3].X - px, d3y = v[3].Y - py;
        auto turn = [counterclockwise](float& dx, float& dy) {
            const float x = dx;
            const float y = dy;
            dx = counterclockwise ? y : -y;
            dy = counterclockwise ? -x : x;
        };
        turn(d1x, d1y);
        turn(d3x, d3y);
        v[1].X = px + d1x;
        v[1].Y = py + d1y;
        v[2].X = px + d1x + d3x;
        v[2].Y = py + d1y + d3y;
        v[3].X = px + d3x;
        v[3].Y = py + d3y;
        // Renumber the records so that the picture's corners follow the turn.
        const T3D_SpriteVertex old[4] = {v[0], v[1], v[2], v[3]};
        // Clockwise, old corner 3 is now the top-left on screen and becomes record 0;
        // counterclockwise, old corner 1 does. Whole records move, so texture coordinates and
        // colours go with their corners.
        const int shift = counterclockwise ? 1 : 3;
        for (int i = 0; i < 4; ++i)
            v[i] = old[(i + shift) % 4];
        // The turn swung the quad to one side of its old corner; this brings the new top-left back
        // to it. In the 100 x 40 case the quad shifts right by 40 and ends 40 wide and 100 high.
        const float dx = px - v[0].X;
        const float dy = py - v[0].Y;
        for (int i = 0; i < 4; ++i) {
            v[i].X += dx;
            v[i].Y += dy;
        }
    }
    UpdateSize();
}

// Each quad flips its own picture in place; the arrangement of the quads is not mirrored.
void T3D_Sprite::Mirror(bool horizontal, bool vertical) {
    for (int32_t quad = 0; quad < QuadCount(); ++quad)
        MirrorQuad(horizontal, vertical, quad);
}

void T3D_Sprite::MirrorQuad(bool horizontal, bool vertical, int32_t quad) {
    if (!ValidQuad(quad))
        return;
    T3D_SpriteVertex* v = &Corner(quad, 0);
    // Exchanging U between the left and right corners flips the picture while the positions stay,
    // so the size needs no update. A second call with the same flags undoes the first.
    if (horizontal) {
        std::swap(v[0].U, v[1].U);
        std::swap(v[3].U, v[2].U);
    }
    if (vertical) {
        std::swap(v[0].V, v[3].V);
        std::swap(v[1].V, v[2].V);
    }
}

void T3D_Sprite::SetQuadUV(int32_t quad, float ul, float vt, float ur, float vb) {
    if (ValidQuad(quad))
        SetCornerUV(&Corner(quad, 0), ul, vt, ur, vb);
}

void T3D_Sprite::SetQuadTexRect(int32_t width, int32_t height, int32_t left, int32_t top, int32_t quad) {
    int32_t tw = 0;
    int32_t th = 0;
    if (!MainTextureSize(tw, th))
        return;
    if (ValidQuad(quad)) {
        T3D_SpriteVertex* v = &Corner(quad, 0);
        const float fw = static_cast<float>(tw);
        const float fh = static_cast<float>(th);
        // Pixels become fractions of the texture: on a 256 x 128 texture, a 32 x 16 rectangle at
        // (64, 32) gives U 0.25 to 0.375 and V 0.25 to 0.375. The far edges are summed in 64 bits
        // so that large arguments cannot overflow.
        SetCornerUV(v, static_cast<float>(left) / fw, static_cast<float>(top) / fh,
                    static_cast<float>(int64_t{left} + width) / fw,
                    static_cast<float>(int64_t{top} + height) / fh);
        // Corner 0 stays where it is, so a quad placed earlier keeps its position.
        PlaceCorners(v, v[0].X, v[0].Y, static_cast<float>(width), static_cast<float>(height));
    }
    Width = static_cast<float>(width);
    Height = static_cast<float>(height);
}

void T3D_Sprite::SetQuadFrame(int32_t frameWidth, int32_t frameHeight, int32_t frame, int32_t quad) {
    int32_t tw = 0;
    int32_t th = 0;
    if (!MainTextureSize(tw, th) || frameWidth <= 0 || frameHeight <= 0 || frame < 0)
        return;
    // Only whole columns count; a narrower strip at the right edge is ignored. With a texture 256
    // wide and frames of 64 x 32 there are 4 columns, so frame 6 is column 2 of row 1, at left 128
    // and top 32.
    const int32_t columns = tw / frameWidth;
    // A frame wider than the texture has no column to pick.
    if (columns == 0)
        return;
    const int64_t left = int64_t{frame % columns} * frameWidth;
    // A high frame number can push the row offset past 32 bits, hence the wide product and the
    // check before the cast. Rows are not checked against the texture height.
    const int64_t top = int64_t{frame / columns} * frameHeight;
    if (top > INT32_MAX)
        return;
    SetQuadTexRect(frameWidth, frameHeight, static_cast<int32_t>(left), static_cast<int32_t>(top), quad);
}

void T3D_Sprite::SetAlpha(uint8_t alpha, int32_t quad) {
    if (quad == -1) {
        for (T3D_SpriteVertex& v : Vertices)
            v.Color = WithAlpha(v.Color, alpha);
    } else if (ValidQuad(quad)) {
        for (int i = 0; i < 4; ++i)
            Corner(quad, i).Color = WithAlpha(Corner(quad, i).Color, alpha);
    }
}

void T3D_Sprite::SetColor(uint32_t rgb, int32_t quad) {
    // The two masks share no bits, so the addition cannot carry into the alpha byte.
    auto apply = [rgb](T3D_SpriteVertex& v) { v.Color = (v.Color & 0xFF000000u) + (rgb & 0x00FFFFFFu); };
    if (quad == -1) {
        for (T3D_SpriteVertex& v : Vertices)
            apply(v);
    } else if (ValidQuad(quad)) {
        for (int i = 0; i < 4; ++i)
            apply(Corner(quad, i));
    }
}

void T3D_Sprite::UpdateSize() {
    if (Vertices.empty()) {
        Width = 0.0f;
        Height = 0.0f;
        return;
    }
    // The extent starts from a real vertex rather than from zero, so a sprite away from the origin
    // measures correctly: X from 10 to 74 gives a width of 64.
    float minX = Vertices[0].X, maxX = minX;
    float minY = Vertices[0].Y, maxY = minY;
    for (const T3D_SpriteVertex& v : Vertices) {
        minX = std::min(minX, v.X);
        maxX = std::max(maxX, v.X);
        minY = std::min(minY, v.Y);
        maxY = std::max(maxY, v.Y);
    }
    Width = maxX - minX;
    Height = maxY - minY;
}

// Works on a copy, so the same sprite can be drawn at several places without its own vertices
// drifting.
void T3D_Sprite::PrepareDrawVertices(float x, float y, int32_t alpha) {
    DrawVertices.resize(Vertices.size());
    // Direct3D 9 puts pixel centres at whole coordinates; moving back half a pixel lines texels up
    // with pixels and avoids blurring.
    const float dx = x - 0.5f;
    const float dy = y - 0.5f;
    for (size_t i = 0; i < Vertices.size(); ++i) {
        T3D_SpriteVertex v = Vertices[i];
        v.X += dx;
        v.Y += dy;
        // A negative alpha keeps each vertex's own. Values above 255 are capped before the cast,
        // which would otherwise turn 300 into 44.
        if (alpha >= 0)
            v.Color = WithAlpha(v.Color, static_cast<uint8_t>(std::min(alpha, 255)));
        DrawVertices[i] = v;
    }
}
