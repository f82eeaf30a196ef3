// Render and sampler states of the OpenGL back end: the device keeps Direct3D's values and sets the GL
// state that carries each one. The alpha test and alpha-to-coverage are applied at draw time
// (gl_draw.cpp), since they depend on the shader pair and the target.
#include "platform/d3d9/d3d9_defaults.h"
#include "platform/d3d9/gl_device.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// Turns Direct3D's render states, sampler states and texture bindings into OpenGL calls while
// keeping the Direct3D values as the source of truth. A setter checks the thread and its indices,
// stores the value in the device's arrays, and then an Apply method reads those arrays back and
// sets the GL state, so a value must be stored before it is applied. The small functions ahead of
// the device methods translate one enumeration each. ResetStates refills the arrays and pushes the
// result to GL. Between calls texture unit 0 is left active, which the texture-editing pair at the
// end depends on.
GLenum CompareFunction(DWORD value) {
    static constexpr GLenum functions[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? functions[value] : GL_ALWAYS;
}

// D3DBLEND_ONE has no case of its own: it and every factor not listed come out as GL_ONE.
GLenum BlendFactor(DWORD value) {
    switch (value) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendOperation(DWORD value) {
    switch (value) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Wrap, and every mode without a case, becomes GL_REPEAT.
GLint AddressMode(DWORD value) {
    switch (value) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Some states carry a float in their DWORD. The bits are copied rather than converted, so
// 0x3F800000 gives 1.0 and not 1065353216.0.
float AsFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Enable(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void GLDevice::ResetStates() {
    // The defaults must be in the arrays first, since the calls below read them. Whether an
    // automatic depth buffer exists is passed along because it decides the default for depth
    // testing.
    SetDefaultDeviceStates(RenderStates, SamplerStates, AutoDepth != nullptr);
    for (DWORD stage = 0; stage < SamplerStageCount; ++stage) {
        SetTexture(stage, nullptr);
        ApplySamplerStates(stage);
    }
    Target = BackBuffer;
    DepthStencil = AutoDepth;
    // Only the choice of targets changes here; the flag marks that GL's framebuffer no longer
    // matches it.
    TargetsDirty = true;
    Declaration = nullptr;
    VertexShader = nullptr;
    PixelShader = nullptr;
    Streams.fill(Stream{});
    Indices = nullptr;
    Scene = false;
    Scissor = RECT{0, 0, LONG(Params.BackBufferWidth), LONG(Params.BackBufferHeight)};
    glScissor(0, 0, GLsizei(Params.BackBufferWidth), GLsizei(Params.BackBufferHeight));
    ApplyAllStates();
}

void GLDevice::ApplyAllStates() {
    // One entry stands for each group of states that share a GL call: D3DRS_ALPHABLENDENABLE runs
    // ApplyBlend, which reads all the blend states, and D3DRS_DEPTHBIAS also covers the slope. A
    // new case in ApplyRenderState needs an entry here, or a reset leaves its GL state as it was.
    static constexpr D3DRENDERSTATETYPE applied[] = {
        D3DRS_ZENABLE,          D3DRS_ZWRITEENABLE,      D3DRS_ZFUNC,
        D3DRS_FILLMODE,         D3DRS_CULLMODE,          D3DRS_ALPHABLENDENABLE,
        D3DRS_COLORWRITEENABLE, D3DRS_SCISSORTESTENABLE, D3DRS_MULTISAMPLEANTIALIAS,
        D3DRS_DEPTHBIAS};
    for (D3DRENDERSTATETYPE state : applied)
        ApplyRenderState(state);
}

// Factors and equations are set even while blending is off, so GL already matches the arrays when
// it is switched on.
void GLDevice::ApplyBlend() {
    Enable(GL_BLEND, RenderStates[D3DRS_ALPHABLENDENABLE] != 0);
    GLenum source = BlendFactor(RenderStates[D3DRS_SRCBLEND]);
    GLenum dest = BlendFactor(RenderStates[D3DRS_DESTBLEND]);
    GLenum operation = BlendOperation(RenderStates[D3DRS_BLENDOP]);
    if (RenderStates[D3DRS_SEPARATEALPHABLENDENABLE]) {
        glBlendFuncSeparate(source, dest, BlendFactor(RenderStates[D3DRS_SRCBLENDALPHA]),
                            BlendFactor(RenderStates[D3DRS_DESTBLENDALPHA]));
        glBlendEquationSeparate(operation, BlendOperation(RenderStates[D3DRS_BLENDOPALPHA]));
    } else {
        // Without separate alpha the one pair of factors and the one equation serve colour and
        // alpha alike, which also overwrites whatever an earlier separate setting left in GL.
        glBlendFunc(source, dest);
        glBlendEquation(operation);
    }
}

void GLDevice::ApplyRenderState(D3DRENDERSTATETYPE state) {
    const DWORD value = RenderStates[state];
    switch (state) {
    case D3DRS_ZENABLE:
        Enable(GL_DEPTH_TEST, value != D3DZB_FALSE);
        break;
    case D3DRS_ZWRITEENABLE:
        glDepthMask(value ? GL_TRUE : GL_FALSE);
        break;
    case D3DRS_ZFUNC:
        glDepthFunc(CompareFunction(value));
        break;
    case D3DRS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK, value == D3DFILL_POINT       ? GL_POINT
                                         : value == D3DFILL_WIREFRAME ? GL_LINE
                                                                      : GL_FILL);
        break;
    case D3DRS_CULLMODE:
        // Direct3D names the winding as seen on the screen. GL with an upper-left clip origin decides
        // facing in window coordinates, y downwards as on the screen, where its counter-clockwise
        // front faces are the ones Direct3D sees counter-clockwise.
        Enable(GL_CULL_FACE, value == D3DCULL_CW || value == D3DCULL_CCW);
        glFrontFace(GL_CCW);
        glCullFace(value == D3DCULL_CW ? GL_BACK : GL_FRONT);
        break;
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
        ApplyBlend();
        break;
    case D3DRS_COLORWRITEENABLE:
        glColorMask((value & D3DCOLORWRITEENABLE_RED) != 0, (value & D3DCOLORWRITEENABLE_GREEN) != 0,
                    (value & D3DCOLORWRITEENABLE_BLUE) != 0, (value & D3DCOLORWRITEENABLE_ALPHA) != 0);
        break;
    case D3DRS_SCISSORTESTENABLE:
        Enable(GL_SCISSOR_TEST, value != 0);
        break;
    case D3DRS_MULTISAMPLEANTIALIAS:
        Enable(GL_MULTISAMPLE, value != 0);
        break;
    case D3DRS_DEPTHBIAS:
    // Both states end in the single glPolygonOffset call, so a change of either reads both again.
    // A bias of 0.0001 becomes about 1677.7 steps.
    case D3DRS_SLOPESCALEDEPTHBIAS: {
        // Direct3D's bias is in depth units; GL's in steps of the 24-bit depth buffer.
        float bias = AsFloat(RenderStates[D3DRS_DEPTHBIAS]) * 16777215.0f;
        float slope = AsFloat(RenderStates[D3DRS_SLOPESCALEDEPTHBIAS]);
        bool on = bias != 0.0f || slope != 0.0f;
        // The offset is switched for filled and for line polygons, so wireframe gets the same bias
        // as solid drawing.
        Enable(GL_POLYGON_OFFSET_FILL, on);
        Enable(GL_POLYGON_OFFSET_LINE, on);
        glPolygonOffset(slope, bias);
        break;
    }
    default:
        break; // kept for GetRenderState and the draws
    }
}

HRESULT GLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (!OnDeviceThread("SetRenderState"))
        return D3DERR_INVALIDCALL;
    if (state >= D3DRS_LIMIT)
        return D3DERR_INVALIDCALL;
    // ApplyRenderState reads the array and not the argument, so the store has to come first.
    RenderStates[state] = value;
    ApplyRenderState(state);
    return D3D_OK;
}

HRESULT GLDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!OnDeviceThread("GetRenderState"))
        return D3DERR_INVALIDCALL;
    if (state >= D3DRS_LIMIT)
        return D3DERR_INVALIDCALL;
    *value = RenderStates[state];
    return D3D_OK;
}

void GLDevice::ApplySamplerStates(DWORD stage) {
    const auto& s = SamplerStates[stage];
    const GLuint sampler = Samplers[stage];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(s[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(s[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(s[D3DSAMP_ADDRESSW]));
    // The colour is packed as ARGB and GL wants RGBA floats: 0x80FF0000 becomes 1, 0, 0 and about
    // 0.502.
    const DWORD border = s[D3DSAMP_BORDERCOLOR];
    const GLfloat borderColor[4] = {float((border >> 16) & 0xFF) / 255.0f,
                                    float((border >> 8) & 0xFF) / 255.0f, float(border & 0xFF) / 255.0f,
                                    float(border >> 24) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor);
    // D3DTEXF_ANISOTROPIC lies above D3DTEXF_LINEAR, so it counts as linear here; the anisotropy
    // itself is set further down.
    const bool magLinear = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    // GL folds the mip filter into the minification filter. With no mip filter the plain form
    // stays and only the base level is sampled; linear minification with a point mip filter gives
    // GL_LINEAR_MIPMAP_NEAREST.
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (s[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
    // D3DSAMP_MAXMIPLEVEL is the index of the most detailed level allowed, hence a lower limit on
    // GL's level of detail: 2 keeps levels 0 and 1 out.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(s[D3DSAMP_MAXMIPLEVEL]));
    if (MaxAnisotropy > 1) {
        bool anisotropic =
            s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // The request is held between 1 and the device's limit: 16 on a device that offers 8 gives
        // 8, and 0 gives 1. Without an anisotropic filter 1 is written, because the sampler object
        // would otherwise keep its earlier amount.
        DWORD amount =
            anisotropic ? std::min<DWORD>(std::max<DWORD>(s[D3DSAMP_MAXANISOTROPY], 1), DWORD(MaxAnisotropy))
                        : 1;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(amount));
    }
}

HRESULT GLDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (!OnDeviceThread("SetSamplerState"))
        return D3DERR_INVALIDCALL;
    if (sampler >= SamplerStageCount || type >= D3DSAMP_LIMIT)
        return D3DERR_INVALIDCALL;
    SamplerStates[sampler][type] = value;
    ApplySamplerStates(sampler);
    return D3D_OK;
}

HRESULT GLDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (!OnDeviceThread("GetSamplerState"))
        return D3DERR_INVALIDCALL;
    if (sampler >= SamplerStageCount || type >= D3DSAMP_LIMIT)
        return D3DERR_INVALIDCALL;
    *value = SamplerStates[sampler][type];
    return D3D_OK;
}

HRESULT GLDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (!OnDeviceThread("SetTexture"))
        return D3DERR_INVALIDCALL;
    auto* gl = AsGL<GLTexture>(texture);
    // A null texture is valid and unbinds the stage; a non-null one that AsGL does not accept is
    // refused.
    if (stage >= SamplerStageCount || (texture && !gl))
        return D3DERR_INVALIDCALL;
    Textures[stage] = gl;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, gl ? gl->Name : 0);
    // Unit 0 becomes active again because RestoreStage0 binds without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
    return D3D_OK;
}

// Takes over unit 0 without touching Textures[0], so GL and the device disagree about stage 0
// until RestoreStage0 is called.
void GLDevice::BindTextureForEdit(GLuint name) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
}

// Expects unit 0 to be active still, as BindTextureForEdit leaves it, and binds whatever
// Textures[0] names, or nothing.
void GLDevice::RestoreStage0() {
    glBindTexture(GL_TEXTURE_2D, Textures[0] ? Textures[0]->Name : 0);
}

} // namespace d3d9
