// Shaders of the OpenGL back end: the prologue put in front of every GLSL file, compiling, the cache of
// linked vertex/pixel pairs, the constant registers and the vertex declarations.
#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/shader_log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace d3d9 {

namespace {

// Attribute locations by declaration usage (index 0); -1 for usages the layer does not feed.
constexpr int UsageLocation[] = {
    0,  // POSITION
    1,  // BLENDWEIGHT
    2,  // BLENDINDICES
    3,  // NORMAL
    4,  // PSIZE
    5,  // TEXCOORD
    6,  // TANGENT
    7,  // BINORMAL
    -1, // TESSFACTOR
    0,  // POSITIONT
    8,  // COLOR
    -1, // FOG
    -1, // DEPTH
    -1, // SAMPLE
};

// The second texture coordinate (usage index 1); every other usage has index 0 only.
constexpr int SecondTexCoordLocation = 9;

// Gives -1 for what the shaders have no input for, which makes CreateVertexDeclaration refuse the
// element: TEXCOORD with index 1 gives 9, COLOR with index 0 gives 8, and COLOR with index 1 gives
// -1.
int LocationOf(const D3DVERTEXELEMENT9& e) {
    if (e.Usage >= std::size(UsageLocation))
        return -1;
    if (e.UsageIndex == 1 && e.Usage == D3DDECLUSAGE_TEXCOORD)
        return SecondTexCoordLocation;
    return e.UsageIndex == 0 ? UsageLocation[e.Usage] : -1;
}

// The last define renames the shader's own main, so the main above it runs first and calls the
// shader. For pre-transformed vertices it replaces the position: on a target 800 wide, x 400
// becomes 400 * 2/800 - 1 = 0. Multiplying by w, the reciprocal of the input's fourth component,
// cancels out in GL's division but keeps interpolation perspective-correct. The #line directive
// makes compile messages count lines from the start of the shader file.
const char VertexPrologue[] = R"(#version 330 core
uniform vec4 VC[256];
uniform vec2 VL_PixelOffset;
uniform vec3 VL_Pretransformed;
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inBlendWeight;
layout(location = 2) in ivec4 inBlendIndices;
layout(location = 3) in vec4 inNormal;
layout(location = 4) in vec4 inPSize;
layout(location = 5) in vec4 inTexCoord;
layout(location = 6) in vec4 inTangent;
layout(location = 7) in vec4 inBinormal;
layout(location = 8) in vec4 inColor;
layout(location = 9) in vec4 inTexCoord1;
void VL_ShaderMain();
void main() {
    VL_ShaderMain();
    if (VL_Pretransformed.z != 0.0) {
        float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
        gl_Position = vec4(inPosition.x * VL_Pretransformed.x - 1.0, 1.0 - inPosition.y * VL_Pretransformed.y,
                           inPosition.z, 1.0) * w;
    }
    gl_Position.xy += VL_PixelOffset * gl_Position.w;
}
#define main VL_ShaderMain
#line 1
)";

// Here too the shader's main is renamed and called from the prologue, which then applies the alpha
// test. Alpha is rounded to 0..255 before comparing: 0.5 becomes 128, which passes GREATEREQUAL
// against 128 and fails GREATER. Mode 0 and the comparison that lets everything pass both reach
// the default branch. The dFdy macro can name itself because the preprocessor does not expand a
// macro again inside its own expansion.
const char PixelPrologue[] = R"(#version 330 core
uniform vec4 PC[224];
uniform sampler2D S0, S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, S12, S13, S14, S15;
uniform ivec2 VL_AlphaTest;
uniform float VL_RowsDown;
layout(location = 0) out vec4 outColor;
void VL_ShaderMain();
const int VL_CMP_NEVER = 1;
const int VL_CMP_LESS = 2;
const int VL_CMP_EQUAL = 3;
const int VL_CMP_LESSEQUAL = 4;
const int VL_CMP_GREATER = 5;
const int VL_CMP_NOTEQUAL = 6;
const int VL_CMP_GREATEREQUAL = 7;
bool VL_AlphaPasses(float alpha) {
    int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
    int reference = VL_AlphaTest.y;
    switch (VL_AlphaTest.x) {
    case VL_CMP_NEVER: return false;
    case VL_CMP_LESS: return a < reference;
    case VL_CMP_EQUAL: return a == reference;
    case VL_CMP_LESSEQUAL: return a <= reference;
    case VL_CMP_GREATER: return a > reference;
    case VL_CMP_NOTEQUAL: return a != reference;
    case VL_CMP_GREATEREQUAL: return a >= reference;
    default: return true;
    }
}
void main() {
    VL_ShaderMain();
    if (!VL_AlphaPasses(outColor.a))
        discard;
}
#define main VL_ShaderMain
#define dFdy(p) (VL_RowsDown * dFdy(p))
#line 1
)";
// The prologue's comparison names are the device's comparison functions; 0 tests nothing.
static_assert(D3DCMP_NEVER == 1 && D3DCMP_LESS == 2 && D3DCMP_EQUAL == 3 && D3DCMP_LESSEQUAL == 4 &&
              D3DCMP_GREATER == 5 && D3DCMP_NOTEQUAL == 6 && D3DCMP_GREATEREQUAL == 7);
constexpr GLint AlphaTestOff = 0;

// Blanks out a leading #version line, because GLSL allows the directive only at the very start and
// the prologue already has one. The line end stays in place, so the line numbers in compile
// messages still fit the file.
std::string ShaderText(const std::vector<uint8_t>& code) {
    std::string text(code.begin(), code.end());
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text.compare(start, 8, "#version") == 0) {
        size_t end = text.find('\n', start);
        text.replace(start, end == std::string::npos ? std::string::npos : end - start, "");
    }
    return text;
}

std::string ShaderLabel(const std::string& file) {
    return file.empty() ? std::string("(unnamed)") : "\"" + file + "\"";
}

// The driver's info log of a program, without trailing line ends.
std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // The length reported by GL includes the terminating zero and is 0 when there is no log; at
    // least one byte keeps the string valid in both cases. The resize then drops the terminator.
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

template <typename T, typename I>
HRESULT MakeShader(GLDevice* device, bool vertex, const void* code, UINT size, I** shader) {
    *shader = nullptr;
    if (!code || size == 0)
        return D3DERR_INVALIDCALL;
    const auto* bytes = static_cast<const uint8_t*>(code);
    // The bytes are copied because GetFunction hands them out again later, when the caller's
    // memory may be gone.
    std::vector<uint8_t> kept(bytes, bytes + size);
    std::string log;
    GLuint name = CompileStage(vertex, kept, &log);
    if (!name) {
        ReportShaderFailure(std::string(vertex ? "Vertex" : "Pixel") + " shader " +
                            ShaderLabel(ShaderSourceName()) + " does not compile:\n" + log);
        return D3DERR_INVALIDCALL;
    }
    *shader = new T(device, std::move(kept), name, device->NextShaderSerial++, ShaderSourceName());
    return D3D_OK;
}

// The declaration element's GL attribute form; false for types the layer does not take.
bool AttributeForm(const D3DVERTEXELEMENT9& e, GLAttribute* a) {
    // Blend indices feed an ivec4 input and must arrive as integers, so float and normalized types
    // are refused for them.
    const bool indices = e.Usage == D3DDECLUSAGE_BLENDINDICES;
    a->Normalized = false;
    a->Integer = false;
    switch (e.Type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
        // Relies on the four float types having consecutive values: FLOAT3 gives 2 + 1 = 3
        // components.
        a->Size = e.Type - D3DDECLTYPE_FLOAT1 + 1;
        a->Type = GL_FLOAT;
        return !indices;
    case D3DDECLTYPE_D3DCOLOR:
        // GL_BGRA takes the place of a component count and reorders the bytes of a D3DCOLOR to
        // red, green, blue, alpha. GL accepts it only for normalized attributes, with unsigned
        // bytes among the allowed types.
        a->Size = GL_BGRA;
        a->Type = GL_UNSIGNED_BYTE;
        a->Normalized = true;
        return !indices;
    case D3DDECLTYPE_UBYTE4:
        a->Size = 4;
        a->Type = GL_UNSIGNED_BYTE;
        // The same type serves as integers for blend indices and as unnormalized floats for other
        // usages, where a byte of 200 arrives as 200.0.
        a->Integer = indices;
        return true;
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
        a->Size = e.Type == D3DDECLTYPE_SHORT2 ? 2 : 4;
        a->Type = GL_SHORT;
        a->Integer = indices;
        return true;
    case D3DDECLTYPE_UBYTE4N:
        a->Size = 4;
        a->Type = GL_UNSIGNED_BYTE;
        a->Normalized = true;
        return !indices;
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N:
        a->Size = e.Type == D3DDECLTYPE_SHORT2N ? 2 : 4;
        a->Type = GL_SHORT;
        a->Normalized = true;
        return !indices;
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_USHORT4N:
        a->Size = e.Type == D3DDECLTYPE_USHORT2N ? 2 : 4;
        a->Type = GL_UNSIGNED_SHORT;
        a->Normalized = true;
        return !indices;
    case D3DDECLTYPE_FLOAT16_2:
    case D3DDECLTYPE_FLOAT16_4:
        a->Size = e.Type == D3DDECLTYPE_FLOAT16_2 ? 2 : 4;
        a->Type = GL_HALF_FLOAT;
        return !indices;
    default:
        return false;
    }
}

} // namespace

// Compiles the prologue and the shader text as one source and returns the GL name, or 0 on
// failure. The log is written only on failure and may be null if the caller does not need it.
GLuint CompileStage(bool vertex, const std::vector<uint8_t>& code, std::string* log) {
    std::string text = ShaderText(code);
    const char* parts[2] = {vertex ? VertexPrologue : PixelPrologue, text.c_str()};
    // -1 tells GL that the prologue ends at its zero byte; the shader text is passed with its
    // length.
    const GLint lengths[2] = {-1, GLint(text.size())};
    GLuint name = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    glShaderSource(name, 2, parts, lengths);
    glCompileShader(name);
    GLint ok = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint length = 0;
            glGetShaderiv(name, GL_INFO_LOG_LENGTH, &length);
            log->assign(size_t(std::max(length, 1)), '\0');
            glGetShaderInfoLog(name, GLsizei(log->size()), nullptr, log->data());
            log->resize(std::strlen(log->c_str()));
        }
        glDeleteShader(name);
        // Errors of a failed compile are taken here so that a later check does not attribute them
        // to some other call.
        TakeGLError();
        return 0;
    }
    return name;
}

template <typename Interface> GLShader<Interface>::~GLShader() {
    // Linked programs that contain this shader go first, together with their cache entries. The
    // serial will not come up again in a lookup, so the entries would otherwise stay behind
    // unused.
    this->Device->ForgetShader(Serial);
    glDeleteShader(Name);
}

template <typename Interface> HRESULT GLShader<Interface>::GetFunction(void* data, UINT* size) {
    if (!this->OnDeviceThread("GetFunction"))
        return D3DERR_INVALIDCALL;
    // With a null pointer only the size is returned, so a caller can ask for it first and then
    // pass a buffer of at least that many bytes. The code is what the shader was created from,
    // without the prologue.
    if (data && !Code.empty())
        std::memcpy(data, Code.data(), Code.size());
    *size = UINT(Code.size());
    return D3D_OK;
}

void ReleaseShaderCompiler(IDirect3DDevice9* device) {
    auto* gl = AsGL<GLDevice>(device);
    if (gl == nullptr || !gl->OnDeviceThread("ReleaseShaderCompiler"))
        return;
    // A GL call acts on the context current on the thread, so the device's own is made current
    // first. Compiling remains possible afterwards: GL brings the compiler back when it is needed.
    gl->MakeCurrent();
    glReleaseShaderCompiler();
}

// The member templates are defined in this source file, so they are instantiated here for the two
// interfaces in use; another interface would need its own line.
template class GLShader<IDirect3DVertexShader9>;
template class GLShader<IDirect3DPixelShader9>;

HRESULT GLDevice::CreateVertexShader(const void* code, UINT size, IDirect3DVertexShader9** shader) {
    if (!OnDeviceThread("CreateVertexShader"))
        return Fail(shader, D3DERR_INVALIDCALL);
    return MakeShader<GLVertexShader>(this, true, code, size, shader);
}

HRESULT GLDevice::CreatePixelShader(const void* code, UINT size, IDirect3DPixelShader9** shader) {
    if (!OnDeviceThread("CreatePixelShader"))
        return Fail(shader, D3DERR_INVALIDCALL);
    return MakeShader<GLPixelShader>(this, false, code, size, shader);
}

HRESULT GLDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    if (!OnDeviceThread("SetVertexShader"))
        return D3DERR_INVALIDCALL;
    auto* gl = AsGL<GLVertexShader>(shader);
    // Null is accepted and clears the shader. A non-null pointer that is not one of this layer's
    // shaders is refused and the current one stays.
    if (shader && !gl)
        return D3DERR_INVALIDCALL;
    VertexShader = gl;
    return D3D_OK;
}

HRESULT GLDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    if (!OnDeviceThread("SetPixelShader"))
        return D3DERR_INVALIDCALL;
    auto* gl = AsGL<GLPixelShader>(shader);
    if (shader && !gl)
        return D3DERR_INVALIDCALL;
    PixelShader = gl;
    return D3D_OK;
}

// Removes the cached programs in which the shader is either half of the pair; one shader can be
// part of many.
void GLDevice::ForgetShader(uint64_t serial) {
    for (auto it = Programs.begin(); it != Programs.end();) {
        if (it->first.first == serial || it->first.second == serial) {
            // GL may hand out a deleted program's name again. If CurrentProgram kept it,
            // UseProgram could take a new program for the one already in use and skip
            // glUseProgram.
            if (it->second.Name == CurrentProgram)
                CurrentProgram = 0;
            if (it->second.Name)
                glDeleteProgram(it->second.Name);
            // erase returns the next entry, so the loop advances the iterator itself only when
            // nothing was removed.
            it = Programs.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes the program of the current shader pair current, linking it on first use, and returns null
// if the pair does not link. Both shaders must be set. The result points into the cache, so it
// must not be kept past ForgetShader for either shader.
GLProgram* GLDevice::UseProgram() {
    // The key uses serials rather than GL names, because GL can give the name of a deleted shader
    // to a new one.
    auto key = std::make_pair(VertexShader->Serial, PixelShader->Serial);
    auto found = Programs.find(key);
    if (found == Programs.end()) {
        GLProgram program;
        program.Name = glCreateProgram();
        glAttachShader(program.Name, VertexShader->Name);
        glAttachShader(program.Name, PixelShader->Name);
        glLinkProgram(program.Name);
        GLint ok = GL_FALSE;
        glGetProgramiv(program.Name, GL_LINK_STATUS, &ok);
        if (!ok) {
            ReportShaderFailure("Shaders " + ShaderLabel(VertexShader->File) + " and " +
                                ShaderLabel(PixelShader->File) + " do not link:\n" +
                                ProgramLog(program.Name));
            glDeleteProgram(program.Name);
            program.Name = 0; // remembered, so a pair that cannot link is not linked again every draw
        } else {
            GLint uniforms = 0;
            glGetProgramiv(program.Name, GL_ACTIVE_UNIFORMS, &uniforms);
            for (GLint i = 0; i < uniforms; ++i) {
                char name[64];
                GLint arraySize = 0;
                GLenum type = 0;
                glGetActiveUniform(program.Name, GLuint(i), sizeof name, nullptr, &arraySize, &type, name);
                // GL lists an array under its first element, and its size can be smaller than
                // declared when the highest registers are unused. The size later limits the
                // upload: a shader that reads nothing above VC[9] may need 10 registers instead of
                // 256.
                if (std::strcmp(name, "VC[0]") == 0 || std::strcmp(name, "VC") == 0)
                    program.VCCount = arraySize;
                if (std::strcmp(name, "PC[0]") == 0 || std::strcmp(name, "PC") == 0)
                    program.PCCount = arraySize;
            }
            program.VCLocation = glGetUniformLocation(program.Name, "VC");
            program.PCLocation = glGetUniformLocation(program.Name, "PC");
            program.PixelOffsetLocation = glGetUniformLocation(program.Name, "VL_PixelOffset");
            program.PretransformedLocation = glGetUniformLocation(program.Name, "VL_Pretransformed");
            program.AlphaTestLocation = glGetUniformLocation(program.Name, "VL_AlphaTest");
            program.RowsDownLocation = glGetUniformLocation(program.Name, "VL_RowsDown");
            // glUniform1i acts on the program in use, so it is made current before the samplers
            // are set.
            glUseProgram(program.Name);
            CurrentProgram = program.Name;
            // Sampler S0 reads texture unit 0, S1 unit 1 and so on. Uniform values stay with the
            // program, so this is done once after linking; samplers the shader does not use have
            // no location and are skipped.
            for (GLint stage = 0; stage < GLint(SamplerStageCount); ++stage) {
                std::string sampler = "S" + std::to_string(stage);
                GLint location = glGetUniformLocation(program.Name, sampler.c_str());
                if (location >= 0)
                    glUniform1i(location, stage);
            }
        }
        TakeGLError();
        found = Programs.emplace(key, program).first;
    }
    GLProgram& program = found->second;
    if (!program.Name)
        return nullptr;
    if (CurrentProgram != program.Name) {
        glUseProgram(program.Name);
        CurrentProgram = program.Name;
    }
    return &program;
}

// Brings the uniforms and the alpha-to-coverage switch up to date for a draw. The program must be
// the one UseProgram just made current, and a target and a declaration must be set. Each program
// remembers what it was last given, because uniforms belong to the program while the registers and
// states belong to the device.
void GLDevice::UploadProgramState(GLProgram& program) {
    // The version grows with each successful change of the registers, so several changes between
    // two draws cost one upload. It is recorded even if the shader uses no such registers.
    if (program.VCVersion != VCVersion) {
        if (program.VCLocation >= 0)
            glUniform4fv(program.VCLocation, program.VCCount, VC.data());
        program.VCVersion = VCVersion;
    }
    if (program.PCVersion != PCVersion) {
        if (program.PCLocation >= 0)
            glUniform4fv(program.PCLocation, program.PCCount, PC.data());
        program.PCVersion = PCVersion;
    }
    // Direct3D puts pixel centres on whole coordinates, GL half a pixel further right and down: the
    // layer moves every vertex by half a pixel of the current target, which is 1/width right and
    // 1/height down in clip space (y up).
    const float offset[2] = {1.0f / float(Target->Desc.Width), -1.0f / float(Target->Desc.Height)};
    // On an 800x600 target the offset is 0.00125 and about -0.00167. It is sent again only when
    // the target's size differs from the one this program saw last.
    if (program.PixelOffsetLocation >= 0 &&
        (offset[0] != program.PixelOffset[0] || offset[1] != program.PixelOffset[1])) {
        glUniform2fv(program.PixelOffsetLocation, 1, offset);
        program.PixelOffset[0] = offset[0];
        program.PixelOffset[1] = offset[1];
    }
    // A derivative along y is taken toward the next Direct3D row, which in the window is GL's row below.
    const float rowsDown = DrawingWindow ? -1.0f : 1.0f;
    if (program.RowsDownLocation >= 0 && rowsDown != program.RowsDown) {
        glUniform1f(program.RowsDownLocation, rowsDown);
        program.RowsDown = rowsDown;
    }
    // Vertices of a declaration with a pre-transformed position are placed as Direct3D places them,
    // in pixels of the current target (the whole target is the viewport), whatever the vertex shader
    // writes to gl_Position; the shader only passes on what the pixel shader reads.
    const float pretransformed[3] = {2.0f / float(Target->Desc.Width), 2.0f / float(Target->Desc.Height),
                                     Declaration->Pretransformed ? 1.0f : 0.0f};
    // The third value is the switch that the vertex prologue tests; it changes with the
    // declaration, the first two with the target's size.
    if (program.PretransformedLocation >= 0 &&
        !std::equal(pretransformed, pretransformed + 3, program.Pretransformed)) {
        glUniform3fv(program.PretransformedLocation, 1, pretransformed);
        std::copy(pretransformed, pretransformed + 3, program.Pretransformed);
    }
    // Alpha-to-coverage (the two driver switches of the render states) replaces the alpha test on
    // multisampled targets; elsewhere the test stays, so cut-outs keep their edges.
    const bool testOn = RenderStates[D3DRS_ALPHATESTENABLE] != 0;
    const bool coverage =
        testOn && TargetMultisampled() &&
        (RenderStates[D3DRS_ADAPTIVETESS_Y] == FourCC_ATOC || RenderStates[D3DRS_POINTSIZE] == FourCC_A2M1);
    // Set on every call without comparing, as this switch belongs to the GL context and not to the
    // program.
    if (coverage)
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    else
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    // With coverage on, the test mode is 0 and the prologue lets each pixel through. The reference
    // is cut to its low 8 bits, the range the prologue rounds alpha to.
    const GLint alphaTest[2] = {testOn && !coverage ? GLint(RenderStates[D3DRS_ALPHAFUNC]) : AlphaTestOff,
                                GLint(RenderStates[D3DRS_ALPHAREF] & 0xFF)};
    if (program.AlphaTestLocation >= 0 &&
        (alphaTest[0] != program.AlphaTest[0] || alphaTest[1] != program.AlphaTest[1])) {
        glUniform2iv(program.AlphaTestLocation, 1, alphaTest);
        program.AlphaTest[0] = alphaTest[0];
        program.AlphaTest[1] = alphaTest[1];
    }
}

// ---- Constants ----

namespace {

HRESULT SetRegisters(std::vector<float>& registers, UINT start, const float* data, UINT count) {
    const UINT total = UINT(registers.size() / 4);
    // The start is tested first so that the subtraction cannot wrap, and a huge count cannot slip
    // through as it could with start + count. With 256 registers, start 254 and count 3 are
    // refused, as 2 remain. A refused call changes nothing.
    if (!data || start > total || count > total - start)
        return D3DERR_INVALIDCALL;
    // A register is four floats: start 10 and count 2 write floats 40 to 47.
    std::copy(data, data + 4 * size_t(count), registers.begin() + 4 * size_t(start));
    return D3D_OK;
}

HRESULT GetRegisters(const std::vector<float>& registers, UINT start, float* data, UINT count) {
    const UINT total = UINT(registers.size() / 4);
    if (!data || start > total || count > total - start)
        return D3DERR_INVALIDCALL;
    std::copy(registers.begin() + 4 * size_t(start), registers.begin() + 4 * size_t(start + count), data);
    return D3D_OK;
}

} // namespace

HRESULT GLDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count) {
    if (!OnDeviceThread("SetVertexShaderConstantF"))
        return D3DERR_INVALIDCALL;
    HRESULT hr = SetRegisters(VC, startRegister, data, count);
    // The new version makes UploadProgramState send the registers again for each program that is
    // used next; a refused call leaves it alone.
    if (hr == D3D_OK)
        ++VCVersion;
    return hr;
}

HRESULT GLDevice::GetVertexShaderConstantF(UINT startRegister, float* data, UINT count) {
    if (!OnDeviceThread("GetVertexShaderConstantF"))
        return D3DERR_INVALIDCALL;
    return GetRegisters(VC, startRegister, data, count);
}

HRESULT GLDevice::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count) {
    if (!OnDeviceThread("SetPixelShaderConstantF"))
        return D3DERR_INVALIDCALL;
    HRESULT hr = SetRegisters(PC, startRegister, data, count);
    if (hr == D3D_OK)
        ++PCVersion;
    return hr;
}

HRESULT GLDevice::GetPixelShaderConstantF(UINT startRegister, float* data, UINT count) {
    if (!OnDeviceThread("GetPixelShaderConstantF"))
        return D3DERR_INVALIDCALL;
    return GetRegisters(PC, startRegister, data, count);
}

// ---- Vertex declarations ----

HRESULT GLDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
    if (!OnDeviceThread("GetDeclaration"))
        return D3DERR_INVALIDCALL;
    // Without an array only the count is returned. The count includes the end marker, so the
    // caller's array needs room for it.
    if (elements)
        std::copy(Elements.begin(), Elements.end(), elements);
    *count = UINT(Elements.size());
    return D3D_OK;
}

// Translates the element list into GL attributes and refuses the whole declaration if one element
// cannot be fed to the shaders. Nothing is allocated for the caller until the list has passed, so
// the early returns have nothing to release.
HRESULT GLDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration) {
    if (!OnDeviceThread("CreateVertexDeclaration"))
        return Fail(declaration, D3DERR_INVALIDCALL);
    *declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    std::vector<GLAttribute> attributes;
    bool ended = false;
    unsigned usedLocations = 0;
    bool pretransformed = false;
    // The end marker must come within the first MAXD3DDECLLENGTH entries. A null list skips the
    // loop and is refused below for having no end.
    for (UINT i = 0; elements && i < MAXD3DDECLLENGTH && !ended; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        // The element is kept before the test for the end, so the marker becomes part of the
        // stored list.
        list.push_back(e);
        if (IsDeclEnd(e)) {
            ended = true;
            break;
        }
        GLAttribute a{};
        const int location = LocationOf(e);
        if (e.Stream >= 16 || location < 0 || !AttributeForm(e, &a))
            return D3DERR_INVALIDCALL;
        a.Location = GLuint(location);
        a.Stream = e.Stream;
        a.Offset = e.Offset;
        pretransformed = pretransformed || e.Usage == D3DDECLUSAGE_POSITIONT;
        // One bit per attribute location: two elements for the same input are refused. POSITION
        // and POSITIONT share location 0, so a declaration can have one of them but not both.
        if (usedLocations & (1u << a.Location))
            return D3DERR_INVALIDCALL;
        usedLocations |= 1u << a.Location;
        attributes.push_back(a);
    }
    if (!ended)
        return D3DERR_INVALIDCALL;
    auto* made = new GLDeclaration(this, std::move(list), std::move(attributes));
    // Read by UploadProgramState to decide whether the vertex prologue replaces the shader's
    // position.
    made->Pretransformed = pretransformed;
    *declaration = made;
    return D3D_OK;
}

HRESULT GLDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    if (!OnDeviceThread("SetVertexDeclaration"))
        return D3DERR_INVALIDCALL;
    auto* gl = AsGL<GLDeclaration>(declaration);
    if (declaration && !gl)
        return D3DERR_INVALIDCALL;
    Declaration = gl;
    return D3D_OK;
}

} // namespace d3d9
