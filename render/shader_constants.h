// Shader constants: named values placed at vertex- or pixel-shader constant registers. Scenes, render
// passes, scene meshes and sprites each keep a set; a matrix constant can be the product of matrices
// held elsewhere or named in the same set. The renderer merges the sets that apply into its device
// constant table and sends only changed constants whose register the pass's template names alike
// (T3D_Render::MergeConstants and UploadConstants, declared in render_device.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TMatrix4;

// Owner tags of the sets: the higher tag wins a register in a merge.
constexpr int32_t CONSTANT_TAG_SCENE = 3;
constexpr int32_t CONSTANT_TAG_PASS = 2;
constexpr int32_t CONSTANT_TAG_OBJECT = 1; // scene meshes and sprites

// Kinds of a constant (the stage whose registers it fills).
constexpr uint8_t CONSTANT_PIXEL = 0;
constexpr uint8_t CONSTANT_VERTEX = 1;

// One factor of a matrix constant: a matrix held elsewhere, or the name of a constant of the same set.
struct T3D_ConstantBinding {
    const TMatrix4* Matrix = nullptr; // nullptr counts as the identity
    std::string SourceName;
};

struct T3D_Constant {
    std::string Name; // compared exactly
    int32_t Tag = 0;
    uint32_t PassMask = 0;
    uint8_t Kind = CONSTANT_PIXEL;
    int32_t Register = -1; // -1: not placed, never sent
    // When set, the data sent is read from here instead of Value (as many registers as the template
    // gives for the register).
    const float* Source = nullptr;
    std::array<float, 16> Value{}; // an integer, a vector or a row-major 4 x 4 matrix
    uint8_t Dirty = 0;             // device table only: to be sent
    uint8_t IsMatrix = 0;
    uint8_t Resolved = 0;
    std::vector<T3D_ConstantBinding> Bindings;
};

class T3D_ShaderConstant {
public:
    // Declare: reuses the last constant of the same kind, register and name, else appends one. Value is
    // kept (zero for a new constant); IsMatrix cleared, bindings emptied. Returns its index.
    int32_t Declare(uint8_t kind, int32_t reg, std::string_view name, const float* source, uint32_t passMask);
    void SetInt(uint8_t kind, int32_t reg, std::string_view name, int32_t value, uint32_t passMask);
    void SetVector3(uint8_t kind, int32_t reg, std::string_view name, const float (&vector)[3],
                    uint32_t passMask);
    void SetVector4(uint8_t kind, int32_t reg, std::string_view name, float x, float y, float z, float w,
                    uint32_t passMask);
    // A matrix constant without bindings. "WORLD" at a register of 0 or more on a set that already has a
    // "WORLD" only moves that first one to the register, keeping its bindings. Returns its index.
    int32_t DeclareMatrix(uint8_t kind, int32_t reg, std::string_view name, uint32_t passMask);
    // Append a factor to the last constant of that name; nothing when there is none.
    void BindMatrix(std::string_view name, const TMatrix4* matrix);
    void BindSource(std::string_view name, std::string_view sourceName);
    // Computes every matrix constant: the product of its bindings in order (first factor applied
    // first). A source name that no constant has counts as the identity; constants still unresolved
    // after count + 1 sweeps (cycles, sources that are not matrix constants) become the identity.
    void Collect();

    // The last constant of that name, nullptr when none.
    T3D_Constant* Find(std::string_view name);

    int32_t Tag = 0;
    std::vector<T3D_Constant> Constants;
};

// The names of the registers that a render pass's shaders use: entry r (0..1023) for vertex-shader
// register r, entry 1024 + r for pixel-shader register r (0..255); Count float4 registers are sent.
struct T3D_ConstantTemplate {
    struct Entry {
        std::string Name;
        int32_t Count = 0;
    };
    static constexpr int32_t VertexRegisters = 1024;
    static constexpr int32_t PixelRegisters = 256;
    static constexpr int32_t Size = VertexRegisters + PixelRegisters;

    // The entry of a register of a kind; nullptr for a kind other than 0 and 1 or a register outside.
    const Entry* At(uint8_t kind, int32_t reg) const;
    // Names the register (what T3D_RenderPass.SetConstantName stores); nothing for a register outside.
    void SetName(uint8_t kind, int32_t reg, int32_t count, std::string_view name);

    std::array<Entry, Size> Entries{};
};

// Brings the constants of a set whose register the template names alike and whose pass mask shares a
// bit with mask into a device table (T3D_Render::MergeConstants on its own table); changed ones become
// Dirty. The indices of the entries that took a value of the set are appended to taken when given.
void MergeConstantSet(std::vector<T3D_Constant>& device, const T3D_ConstantTemplate& tmpl,
                      const T3D_ShaderConstant& set, uint32_t mask, std::vector<size_t>* taken);
// True when an upload under the template sends the entry (Dirty, and named alike at its register).
bool UploadsConstant(const T3D_ConstantTemplate& tmpl, const T3D_Constant& entry);
