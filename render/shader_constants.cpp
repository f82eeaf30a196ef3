/*
 * Keeps named shader constants in sets, works out the matrix ones and brings them to the device. A
 * set is declared and bound first; Collect then multiplies each matrix constant's factors into its
 * value. MergeConstantSet copies the entries that a shader's template names into the renderer's
 * DeviceConstants table and marks the changed ones dirty. UploadConstants sends the dirty entries
 * and clears the mark, so an unchanged value is not sent again. Collect must therefore run before
 * the merge, and the merge before the upload.
 */
#include "render/shader_constants.h"

#include "engine/math_matrix.h"
#include "render/d3d_check.h"
#include "render/render_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ToMatrix and StoreMatrix copy raw bytes between the two types, which works only while their
// sizes are equal.
static_assert(sizeof(TMatrix4) == sizeof(T3D_Constant::Value));

namespace {

TMatrix4 ToMatrix(const std::array<float, 16>& value) {
    TMatrix4 m;
    std::memcpy(&m, value.data(), sizeof m);
    return m;
}

void StoreMatrix(std::array<float, 16>& value, const TMatrix4& m) {
    std::memcpy(value.data(), &m, sizeof m);
}

// MatMultiply (identity, m) without its multiplications: in the extended-precision sum, a finite
// element comes through exactly, except a negative zero, which the zero terms make positive (as
// adding 0 does in single precision); a matrix with an infinity or a NaN takes the full product.
TMatrix4 IdentityTimes(const TMatrix4& m) {
    TMatrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // A single infinity or NaN sends the whole matrix through the full product, because
            // there it would spread to other elements (0 times infinity is NaN).
            if (!std::isfinite(m.m[r][c]))
                return MatMultiply(MatIdentity(), m);
            // Adding 0 turns -0 into +0 and leaves other finite values alone. SameWords compares
            // bits, so a stray -0 would count as a change.
            out.m[r][c] = m.m[r][c] + 0.0f;
        }
    return out;
}

// Compares bits, not numbers: a NaN equals the same NaN and so causes no endless uploads, while 0
// and -0 count as different.
bool SameWords(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Copies everything a merge hands to a device entry.
void TakeValues(T3D_Constant& entry, const T3D_Constant& from) {
    // Kind is left out because a merge pairs only entries of the same kind. The Dirty mark is left
    // to the caller.
    entry.Name = from.Name;
    entry.Tag = from.Tag;
    entry.Register = from.Register;
    entry.Source = from.Source;
    entry.Value = from.Value;
    entry.IsMatrix = from.IsMatrix;
    entry.Bindings = from.Bindings;
}

} // namespace

// ---- T3D_ShaderConstant ----

int32_t T3D_ShaderConstant::Declare(uint8_t kind, int32_t reg, std::string_view name, const float* source,
                                    uint32_t passMask) {
    // A constant is identified by kind, register and name together, so the same name may exist at
    // several registers.
    int32_t index = -1;
    for (size_t i = Constants.size(); i-- > 0;) {
        const T3D_Constant& c = Constants[i];
        if (c.Kind == kind && c.Register == reg && c.Name == name) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (index < 0) {
        // Growing the vector can move its elements, so an index is returned, and a pointer
        // obtained earlier from Find may no longer be valid.
        Constants.emplace_back();
        index = static_cast<int32_t>(Constants.size() - 1);
    }
    T3D_Constant& c = Constants[static_cast<size_t>(index)];
    c.Name = std::string(name);
    c.Tag = Tag;
    c.PassMask = passMask;
    c.Kind = kind;
    c.Register = reg;
    // Declaring again resets the source, the matrix flag and the bindings but leaves Value alone.
    // The setters below fill it themselves, and Collect does so for matrices.
    c.Source = source;
    c.IsMatrix = 0;
    c.Bindings.clear();
    return index;
}

void T3D_ShaderConstant::SetInt(uint8_t kind, int32_t reg, std::string_view name, int32_t value,
                                uint32_t passMask) {
    T3D_Constant& c = Constants[static_cast<size_t>(Declare(kind, reg, name, nullptr, passMask))];
    c.Value.fill(0.0f);
    // The integer's bits are copied unchanged into the first float and not converted, so 1 is
    // stored as the bit pattern 0x00000001.
    std::memcpy(c.Value.data(), &value, sizeof value);
}

void T3D_ShaderConstant::SetVector3(uint8_t kind, int32_t reg, std::string_view name,
                                    const float (&vector)[3], uint32_t passMask) {
    T3D_Constant& c = Constants[static_cast<size_t>(Declare(kind, reg, name, nullptr, passMask))];
    // Clearing first removes what an earlier, longer value left behind; the fourth component of
    // the vector's register becomes 0.
    c.Value.fill(0.0f);
    std::copy(std::begin(vector), std::end(vector), c.Value.begin());
}

void T3D_ShaderConstant::SetVector4(uint8_t kind, int32_t reg, std::string_view name, float x, float y,
                                    float z, float w, uint32_t passMask) {
    T3D_Constant& c = Constants[static_cast<size_t>(Declare(kind, reg, name, nullptr, passMask))];
    c.Value.fill(0.0f);
    c.Value[0] = x;
    c.Value[1] = y;
    c.Value[2] = z;
    c.Value[3] = w;
}

int32_t T3D_ShaderConstant::DeclareMatrix(uint8_t kind, int32_t reg, std::string_view name,
                                          uint32_t passMask) {
    // An existing WORLD constant only moves to the new register and keeps its bindings, kind and
    // pass mask; the arguments for those are ignored. A negative register takes the ordinary
    // route.
    if (name == "WORLD" && reg >= 0) {
        for (size_t i = 0; i < Constants.size(); ++i) {
            if (Constants[i].Name == "WORLD") {
                Constants[i].Register = reg;
                return static_cast<int32_t>(i);
            }
        }
    }
    const int32_t index = Declare(kind, reg, name, nullptr, passMask);
    // Must follow Declare, which clears the flag.
    Constants[static_cast<size_t>(index)].IsMatrix = 1;
    return index;
}

// Searches from the end, so the last constant of a name wins, as it does for the source names in
// Collect.
T3D_Constant* T3D_ShaderConstant::Find(std::string_view name) {
    for (size_t i = Constants.size(); i-- > 0;)
        if (Constants[i].Name == name)
            return &Constants[i];
    return nullptr;
}

// Keeps the pointer, not a copy: each Collect reads the matrix as it is then, so it must outlive
// the binding. Successive bindings multiply in the order they are made. An unknown name is
// ignored.
void T3D_ShaderConstant::BindMatrix(std::string_view name, const TMatrix4* matrix) {
    if (T3D_Constant* c = Find(name))
        c->Bindings.push_back(T3D_ConstantBinding{matrix, {}});
}

void T3D_ShaderConstant::BindSource(std::string_view name, std::string_view sourceName) {
    if (T3D_Constant* c = Find(name))
        c->Bindings.push_back(T3D_ConstantBinding{nullptr, std::string(sourceName)});
}

void T3D_ShaderConstant::Collect() {
    for (T3D_Constant& c : Constants)
        c.Resolved = 0;
    // A constant's value is the product of its factors in binding order; a source name's factor is the
    // value of the resolved constant of that name (the last one); a factor left out counts as the
    // identity. The product is formed as the factors are read, so nothing is allocated.
    const size_t maxSweeps = Constants.size() + 1;
    // A constant may depend on one further down the list, so the list is swept until all are
    // resolved. If A needs B, B needs C and they are stored in that order, the sweeps resolve C,
    // then B, then A. The limit ends the search when constants depend on each other in a circle.
    bool complete = false;
    for (size_t sweep = 0; sweep < maxSweeps && !complete; ++sweep) {
        complete = true;
        for (T3D_Constant& c : Constants) {
            if (!c.IsMatrix || c.Resolved)
                continue;
            bool ready = true;
            bool first = true;
            TMatrix4 m = MatIdentity();
            auto apply = [&](const TMatrix4& factor) {
                // The first factor skips the multiplication by the identity, which is the common
                // case of a single bound matrix.
                m = first ? IdentityTimes(factor) : MatMultiply(m, factor);
                first = false;
            };
            for (const T3D_ConstantBinding& binding : c.Bindings) {
                // A binding without a source name is a direct matrix; a null pointer there is left
                // out of the product.
                if (binding.SourceName.empty()) {
                    if (binding.Matrix)
                        apply(*binding.Matrix);
                    continue;
                }
                const T3D_Constant* source = nullptr;
                // Every constant of that name must be resolved before the last of them is used.
                // One that is not a matrix is never resolved, so binding to it keeps this constant
                // waiting. A name that no constant has is simply left out.
                for (const T3D_Constant& k : Constants) {
                    if (k.Name != binding.SourceName)
                        continue;
                    if (k.Resolved)
                        source = &k;
                    else
                        ready = false;
                }
                // The unfinished product is dropped, and the next sweep starts again from the
                // first binding.
                if (!ready)
                    break;
                if (source)
                    apply(ToMatrix(source->Value));
            }
            if (!ready) {
                complete = false;
                continue;
            }
            StoreMatrix(c.Value, m);
            c.Resolved = 1;
        }
    }
    if (complete)
        return;
    // Constants still waiting get the identity instead of keeping the value of an earlier Collect.
    for (T3D_Constant& c : Constants)
        if (c.IsMatrix && !c.Resolved)
            StoreMatrix(c.Value, MatIdentity());
}

// ---- T3D_ConstantTemplate ----

const T3D_ConstantTemplate::Entry* T3D_ConstantTemplate::At(uint8_t kind, int32_t reg) const {
    // Both kinds share one array, pixel registers after the vertex registers, so pixel register 2
    // lies at VertexRegisters + 2. Each kind has its own limit, and anything outside gives null.
    if (reg < 0)
        return nullptr;
    if (kind == CONSTANT_VERTEX && reg < VertexRegisters)
        return &Entries[static_cast<size_t>(reg)];
    if (kind == CONSTANT_PIXEL && reg < PixelRegisters)
        return &Entries[static_cast<size_t>(VertexRegisters + reg)];
    return nullptr;
}

void T3D_ConstantTemplate::SetName(uint8_t kind, int32_t reg, int32_t count, std::string_view name) {
    if (const Entry* entry = At(kind, reg)) {
        // At returns a const entry, so its position is used to reach the same entry for writing. A
        // register out of range is ignored.
        Entry& e = Entries[static_cast<size_t>(entry - Entries.data())];
        e.Name = std::string(name);
        e.Count = count;
    }
}

// ---- The device constant table ----

void MergeConstantSet(std::vector<T3D_Constant>& device, const T3D_ConstantTemplate& tmpl,
                      const T3D_ShaderConstant& set, uint32_t mask, std::vector<size_t>* taken) {
    for (const T3D_Constant& s : set.Constants) {
        // The template decides what gets in: it must hold the same name at the constant's kind and
        // register, and the pass mask must share a bit with the requested one.
        const T3D_ConstantTemplate::Entry* named = tmpl.At(s.Kind, s.Register);
        if (!named || named->Name != s.Name || (s.PassMask & mask) == 0)
            continue;
        bool matched = false;
        for (size_t i = 0; i < device.size(); ++i) {
            T3D_Constant& e = device[i];
            if (e.Register != s.Register || e.Kind != s.Kind)
                continue;
            matched = true;
            // An entry still waiting for upload is overwritten by any later set, whatever its Tag.
            // Tags matter only for clean entries: with an entry of Tag 5, a set with Tag 3 cannot
            // replace a value under the same name.
            if (!e.Dirty) {
                // Data behind a Source pointer can change without Value showing it, so such a
                // constant counts as changed on every merge.
                if (s.Source || !SameWords(s.Value, e.Value))
                    e.Dirty = 1;
                // A clean entry written by a higher owner keeps its value against a lower one.
                if (e.Dirty && e.Name == named->Name && s.Tag < e.Tag)
                    e.Dirty = 0;
            }
            if (e.Dirty) {
                TakeValues(e, s);
                // Reports the index of each table entry that took a value; an index can appear
                // more than once if several constants of the set share a register.
                if (taken)
                    taken->push_back(i);
            }
        }
        if (!matched) {
            // The copy starts dirty, as the device has not received it yet.
            device.push_back(s);
            device.back().Dirty = 1;
            if (taken)
                taken->push_back(device.size() - 1);
        }
    }
}

// The name must match as well as the register, so a value left by another shader at the same
// register is not sent to this one.
bool UploadsConstant(const T3D_ConstantTemplate& tmpl, const T3D_Constant& entry) {
    if (!entry.Dirty || entry.Register < 0)
        return false;
    const T3D_ConstantTemplate::Entry* named = tmpl.At(entry.Kind, entry.Register);
    return named && named->Name == entry.Name;
}

void T3D_Render::MergeConstants(const T3D_ConstantTemplate& tmpl, const T3D_ShaderConstant& set,
                                uint32_t mask) {
    MergeConstantSet(DeviceConstants, tmpl, set, mask, nullptr);
}

void T3D_Render::UploadConstants(const T3D_ConstantTemplate& tmpl) {
    for (T3D_Constant& e : DeviceConstants) {
        if (!UploadsConstant(tmpl, e))
            continue;
        // Cannot be null here, since UploadsConstant has just found the same entry.
        const T3D_ConstantTemplate::Entry* named = tmpl.At(e.Kind, e.Register);
        // The own value holds four registers; only an outside source can hold more.
        const int32_t count = e.Source ? named->Count : std::min(named->Count, 4);
        // Value is 16 floats, or four registers of four. A template count of 60 is therefore cut
        // to 4 for an entry without a Source, while a Source must supply all 60.
        if (count > 0) {
            const float* data = e.Source ? e.Source : e.Value.data();
            const auto start = static_cast<d3d9::UINT>(e.Register);
            const auto registers = static_cast<d3d9::UINT>(count);
            if (e.Kind == CONSTANT_VERTEX)
                GuardedD3DCall(D3DCALL_SETVERTEXSHADERCONSTANTF,
                               [&] { return Device->SetVertexShaderConstantF(start, data, registers); });
            else
                GuardedD3DCall(D3DCALL_SETPIXELSHADERCONSTANTF,
                               [&] { return Device->SetPixelShaderConstantF(start, data, registers); });
        }
        // Cleared also when the count is 0 and nothing was sent. Entries skipped above stay dirty
        // until a template that names them is uploaded.
        e.Dirty = 0;
    }
}

// Keeps the table's values but has each sent again by the next UploadConstants whose template
// names it, for when the device's registers can no longer be relied on to match the table.
void T3D_Render::MarkDeviceConstantsDirty() {
    for (T3D_Constant& e : DeviceConstants)
        e.Dirty = 1;
}
