// Drawing on the OpenGL back end: streams and indices, the checks Direct3D makes before a draw, the
// vertex attributes of the declaration, and the user-pointer draw through a streaming buffer.
#include "platform/d3d9/gl_device.h"

#include "platform/d3d9/draw_ranges.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Direct3D counts primitives and GL counts indices; this pairs the GL mode with the converted
// count.
struct Primitive {
    GLenum Mode;
    UINT Count; // indices drawn; 0 for an unknown type
};

Primitive PrimitiveOf(D3DPRIMITIVETYPE type, UINT primitives) {
    // Indexed by the D3DPRIMITIVETYPE value. The values start at 1 for point lists, so entry 0 is
    // only a filler.
    static constexpr GLenum Modes[] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                       GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    const UINT count = IndexCountOf(type, primitives);
    // The table is read only for a non-zero count, which keeps an unknown type from indexing past
    // its end.
    return {count != 0 ? Modes[type] : GLenum(GL_POINTS), count};
}

// Size can be the token GL_BGRA instead of a number; it stands for four components. A GL_BGRA
// attribute of unsigned bytes takes 4 bytes, three floats take 12.
UINT AttributeBytes(const GLAttribute& a) {
    UINT components = a.Size == GL_BGRA ? 4 : UINT(a.Size);
    UINT size = a.Type == GL_FLOAT                                                               ? 4
                : (a.Type == GL_SHORT || a.Type == GL_UNSIGNED_SHORT || a.Type == GL_HALF_FLOAT) ? 2
                                                                                                 : 1;
    return components * size;
}

} // namespace

HRESULT GLDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes,
                                  UINT stride) {
    if (!OnDeviceThread("SetStreamSource"))
        return D3DERR_INVALIDCALL;
    auto* gl = AsGL<GLVertexBuffer>(buffer);
    // A null buffer is allowed and clears the stream; a non-null one that AsGL does not recognise
    // is refused.
    if (stream >= Streams.size() || (buffer && !gl))
        return D3DERR_INVALIDCALL;
    Streams[stream] = Stream{gl, offsetInBytes, stride};
    return D3D_OK;
}

HRESULT GLDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
    if (!OnDeviceThread("SetIndices"))
        return D3DERR_INVALIDCALL;
    auto* gl = AsGL<GLIndexBuffer>(buffer);
    if (buffer && !gl)
        return D3DERR_INVALIDCALL;
    Indices = gl;
    return D3D_OK;
}

// Everything a draw needs apart from vertex data: targets first, then the program, then the state
// uploaded to that program. The draws call it before SetAttributes, which relies on the
// declaration having been checked here.
HRESULT GLDevice::PrepareDraw(bool) {
    if (!Scene || !Declaration || !VertexShader || !PixelShader)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = BindTargets(); hr != D3D_OK)
        return hr;
    GLProgram* program = UseProgram();
    if (!program)
        return D3DERR_INVALIDCALL;
    UploadProgramState(*program);
    return D3D_OK;
}

// Points the attributes of the declaration at stream buffers, or at the streaming buffer for a
// user-pointer draw. vertexLimit receives how many vertices the streams hold.
HRESULT GLDevice::SetAttributes(bool user, UINT userStride, UINT* vertexLimit) {
    *vertexLimit = UINT32_MAX;
    // One bit per attribute location. Locations 0 and 3 give binary 1001, and the loop at the end
    // disables the other fourteen, whose arrays may still be enabled from an earlier draw.
    unsigned used = 0;
    for (const GLAttribute& a : Declaration->Attributes) {
        GLuint buffer = StreamVertices;
        UINT stride = userStride;
        UINT offset = a.Offset;
        if (!user) {
            const Stream& s = Streams[a.Stream];
            // A locked buffer is refused because its changes reach GL only at the unlock.
            if (!s.Buffer || s.Buffer->Locked)
                return D3DERR_INVALIDCALL;
            buffer = s.Buffer->Name;
            stride = s.Stride;
            offset += s.Offset;
            const UINT bytes = UINT(s.Buffer->Bytes.size());
            const UINT needed = offset + AttributeBytes(a);
            // The last vertex needs only its attribute's bytes, not a full stride. With 100 bytes,
            // stride 32 and 12 needed bytes, 88 / 32 + 1 gives 3 vertices. The smallest result
            // over the attributes becomes the limit.
            UINT fits = needed > bytes ? 0 : (stride == 0 ? UINT32_MAX : (bytes - needed) / stride + 1);
            *vertexLimit = std::min(*vertexLimit, fits);
        }
        // The pointer calls below record whichever buffer is bound to GL_ARRAY_BUFFER at that
        // moment, so the bind comes first for each attribute. The pointer itself is a byte offset
        // into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const auto* pointer = reinterpret_cast<const void*>(uintptr_t(offset));
        if (a.Integer)
            glVertexAttribIPointer(a.Location, a.Size, a.Type, GLsizei(stride), pointer);
        else
            glVertexAttribPointer(a.Location, a.Size, a.Type, a.Normalized ? GL_TRUE : GL_FALSE,
                                  GLsizei(stride), pointer);
        glEnableVertexAttribArray(a.Location);
        used |= 1u << a.Location;
    }
    for (GLuint location = 0; location < 16; ++location)
        if (!(used & (1u << location)))
            glDisableVertexAttribArray(location);
    return D3D_OK;
}

// The caller's vertex range is ignored; the highest vertex is found from the indices themselves.
HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, UINT, UINT,
                                       UINT startIndex, UINT primitiveCount) {
    if (!OnDeviceThread("DrawIndexedPrimitive"))
        return D3DERR_INVALIDCALL;
    const Primitive primitive = PrimitiveOf(type, primitiveCount);
    if (primitiveCount == 0 || primitive.Count == 0 || !Indices || Indices->Locked)
        return D3DERR_INVALIDCALL;
    const bool wide = Indices->Desc.Format == D3DFMT_INDEX32;
    const UINT indexBytes = wide ? 4 : 2;
    const UINT available = UINT(Indices->Bytes.size() / indexBytes);
    // Subtracting instead of adding avoids a wrap with a large startIndex. A 200-byte buffer of
    // 16-bit indices holds 100: from index 96 two listed triangles need 6 and only 4 remain, so
    // the draw is refused.
    if (startIndex > available || primitive.Count > available - startIndex)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = PrepareDraw(true); hr != D3D_OK)
        return hr;
    UINT vertexLimit = 0;
    if (HRESULT hr = SetAttributes(false, 0, &vertexLimit); hr != D3D_OK)
        return hr;
    // GL reads whatever the indices name; an index past the streams' end is refused here.
    const int64_t highest =
        int64_t(HighestIndex(Indices->Bytes.data(), wide, startIndex, primitive.Count)) + baseVertexIndex;
    // The sum is 64-bit, so adding the base cannot wrap. With room for 100 vertices, a highest
    // index of 90 and a base of 10 name vertex 100, one past the end.
    if (highest >= int64_t(vertexLimit) || int64_t(baseVertexIndex) < -int64_t(vertexLimit))
        return D3DERR_INVALIDCALL;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Indices->Name);
    glDrawElementsBaseVertex(
        primitive.Mode, GLsizei(primitive.Count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(uintptr_t(startIndex) * indexBytes), baseVertexIndex);
    return TakeGLError();
}

HRESULT GLDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                         UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                         const void* vertexData, UINT vertexStride) {
    if (!OnDeviceThread("DrawIndexedPrimitiveUP"))
        return D3DERR_INVALIDCALL;
    const Primitive primitive = PrimitiveOf(type, primitiveCount);
    if (primitiveCount == 0 || primitive.Count == 0 || !indexData || !vertexData || vertexStride == 0 ||
        numVertices == 0 || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const bool wide = indexFormat == D3DFMT_INDEX32;
    const auto* indices = static_cast<const uint8_t*>(indexData);
    // The indices count from the start of vertexData, not from minVertexIndex, so the vertices
    // before the minimum are uploaded too. A minimum of 4 with 4 vertices sends 8, and index 8 is
    // refused.
    const UINT vertexCount = minVertexIndex + numVertices;
    if (HighestIndex(indices, wide, 0, primitive.Count) >= vertexCount)
        return D3DERR_INVALIDCALL;
    // User data feeds stream 0 alone, and each attribute must end within the stride: 4 bytes at
    // offset 12 fit a stride of 16 but not one of 12. A missing declaration passes as an empty
    // list here and is refused by PrepareDraw.
    for (const GLAttribute& a : Declaration ? Declaration->Attributes : std::vector<GLAttribute>{})
        if (a.Stream != 0 || a.Offset + AttributeBytes(a) > vertexStride)
            return D3DERR_INVALIDCALL;
    if (HRESULT hr = PrepareDraw(true); hr != D3D_OK)
        return hr;
    glBindBuffer(GL_ARRAY_BUFFER, StreamVertices);
    // Giving the buffer a new store on each draw lets the driver keep the old one for draws still
    // reading it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(vertexCount) * vertexStride), vertexData, GL_STREAM_DRAW);
    UINT unused = 0;
    // The result can be ignored: with user data SetAttributes has no failing path and leaves the
    // limit at its maximum. The range was checked above.
    SetAttributes(true, vertexStride, &unused);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, StreamIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(primitive.Count) * (wide ? 4 : 2)), indexData,
                 GL_STREAM_DRAW);
    // The null pointer is offset 0 in the index buffer just filled, not a client address.
    glDrawElements(primitive.Mode, GLsizei(primitive.Count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   nullptr);
    // As the original interface does, the user-pointer draw leaves stream 0 and the indices unset.
    Streams[0] = Stream{};
    Indices = nullptr;
    return TakeGLError();
}

} // namespace d3d9
