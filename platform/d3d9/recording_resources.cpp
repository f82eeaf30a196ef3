// The recording back end's session and resources: textures, surfaces, buffers, declarations, shaders.
#include "platform/d3d9/d3d9_names.h"
#include "platform/d3d9/recording_internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace d3d9 {

// ---- Session ----

RecordingSession::RecordingSession() {
    Caps.MaxTextureWidth = 8192;
    Caps.MaxTextureHeight = 8192;
    Caps.MaxAnisotropy = 16;
    Caps.MaxPrimitiveCount = 0xFFFFF;
    Caps.MaxVertexIndex = 0xFFFFFF;
    Caps.MaxStreams = 16;
    Caps.MaxStreamStride = 255;
    Caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    Caps.MaxVertexShaderConst = VertexShaderConstantCount;
    Caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    Caps.NumSimultaneousRTs = 4;
    SupportedFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,  D3DFMT_A16B16G16R16,
                        D3DFMT_R32F,     D3DFMT_DXT1,     D3DFMT_DXT3,    D3DFMT_DXT5,
                        D3DFMT_D24S8,    D3DFMT_D16,      D3DFMT_G16R16F, D3DFMT_A16B16G16R16F};
}

// Objects owns each adopted object, so raw pointers handed out by the session dangle once it is
// destroyed.
RecordingSession::~RecordingSession() = default;

// A second call for the same method replaces the first entry instead of adding to it. With times
// at zero or below, the entry stays but Injected passes the call through.
void RecordingSession::FailCall(std::string_view method, HRESULT result, int times) {
    Failures[std::string(method)] = PendingFailure{result, times};
}

void RecordingSession::LoseDevice(int lostTests) {
    Lost = true;
    LostTestsLeft = lostTests;
}

// Swapping with an empty vector hands over the lines without copying and leaves Log empty, so a
// line is returned by one call only.
std::vector<std::string> RecordingSession::TakeLog() {
    std::vector<std::string> log;
    log.swap(Log);
    return log;
}

// Leaves Log intact, unlike TakeLog. substr clamps to the line's length, so a line shorter than
// the prefix simply fails to match, and an empty prefix matches all lines.
std::vector<std::string> RecordingSession::LogLinesStartingWith(std::string_view prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : Log)
        if (std::string_view(line).substr(0, prefix.size()) == prefix)
            lines.push_back(line);
    return lines;
}

// Freed objects stay in Objects after their last release, so the flag has to be tested; the size
// of the list would count them too.
int RecordingSession::LiveObjectCount() const {
    int count = 0;
    for (const auto& object : Objects)
        if (!object->Freed && !object->Implicit)
            ++count;
    return count;
}

std::string RecordingSession::NameOf(const IUnknown* object) {
    if (!object)
        return "NULL";
    const RecordedObject* recorded = AsRecorded(object);
    return recorded ? recorded->Name : "Foreign";
}

// Logging switches off the call log only. Faults are pushed straight to their own list and are
// kept either way.
void RecordingSession::Record(std::string line) {
    if (Logging)
        Log.push_back(std::move(line));
}

// Uses up one pending failure for the method. With Times at 2, the first call returns the result
// and leaves 1, the second returns it and erases the entry, and the third gets D3D_OK.
HRESULT RecordingSession::Injected(std::string_view method) {
    if (Failures.empty())
        return D3D_OK;
    auto it = Failures.find(method);
    if (it == Failures.end() || it->second.Times <= 0)
        return D3D_OK;
    // Copied out first, because the erase below destroys the entry that holds it.
    HRESULT result = it->second.Result;
    if (--it->second.Times == 0)
        Failures.erase(it);
    return result;
}

// A kind seen for the first time starts from zero and is incremented before use, so its first
// object ends in #1. Each kind counts separately.
std::string RecordingSession::NextName(const std::string& kind) {
    return kind + "#" + std::to_string(++Serials[kind]);
}

// Freed objects are visited as well, so proc must check for them. It must not create objects:
// Adopt would grow the vector during the loop and invalidate the iteration.
void RecordingSession::ForEachObject(void (*proc)(RecordedObject*, void*), void* data) {
    for (const auto& object : Objects)
        proc(object.get(), data);
}

// The session owns the object whatever its reference count. A release only marks it freed, so a
// late call still reaches valid memory and can be reported as a fault.
void RecordingSession::Adopt(std::unique_ptr<RecordedObject> object) {
    Objects.push_back(std::move(object));
}

// ---- Reference counting ----

ULONG RecordedObject::DoAddRef() {
    if (!CheckAlive("AddRef"))
        return 0;
    return ++Refs;
}

ULONG RecordedObject::DoRelease() {
    // An implicit object may sit at zero references without being freed, so it needs its own test.
    // Without it another release would take the count below zero.
    if (Freed || (Implicit && Refs == 0)) {
        Session->Faults.push_back("Release of freed " + Name);
        return 0;
    }
    Session->Record("Release " + Name);
    // Freed is set before the device is told and the contents are dropped, so code reached from
    // either step already sees a dead object. Implicit objects skip all of this and can be
    // referenced again from zero.
    if (--Refs == 0 && !Implicit) {
        Freed = true;
        if (Owner)
            DeviceForget(Owner, this);
        DropContents();
    }
    return Refs;
}

// Reports as well as tests: each failed check adds a fault, so call it once per operation and only
// where use after the last release is an error.
bool RecordedObject::CheckAlive(const char* method) {
    if (!Freed)
        return true;
    Session->Faults.push_back(std::string(method) + " on freed " + Name);
    return false;
}

// The dynamic_cast gives null for an object made by some other implementation, which NameOf shows
// as Foreign. The const_cast only lets callers that hold a const pointer use it.
RecordedObject* AsRecorded(const IUnknown* object) {
    return object ? dynamic_cast<RecordedObject*>(const_cast<IUnknown*>(object)) : nullptr;
}

// ---- Pixels ----

uint32_t RecordedPixels::Pitch() const {
    return FormatRowBytes(Format, Width);
}

uint32_t RecordedPixels::Rows() const {
    return FormatRowCount(Format, Height);
}

// Storage is created on first use, filled with zeros. A later call with the same size keeps the
// contents; a changed size clears them and invalidates pointers from earlier locks. Widening to
// size_t first keeps the product from overflowing 32 bits.
uint8_t* RecordedPixels::Data() {
    size_t size = size_t{Pitch()} * Rows();
    if (Bytes.size() != size)
        Bytes.assign(size, 0);
    return Bytes.data();
}

namespace {

// Only computes the address. The callers keep the locked flags, and they clear the output when
// this fails.
HRESULT LockPixels(RecordedPixels& pixels, D3DLOCKED_RECT* locked, const RECT* rect) {
    uint8_t* data = pixels.Data();
    uint32_t x = 0;
    uint32_t y = 0;
    if (rect) {
        // Right and bottom are exclusive, so on a 64 by 64 level 0,0,64,64 is accepted. Empty or
        // inverted rectangles are refused.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(pixels.Width) ||
            rect->bottom > static_cast<LONG>(pixels.Height) || rect->left >= rect->right ||
            rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        x = static_cast<uint32_t>(rect->left);
        y = static_cast<uint32_t>(rect->top);
    }
    // Block formats are addressed in 4 by 4 blocks. For DXT1 at 8 bytes a block and a width of 64,
    // the pitch is 128; x 8, y 4 is one block row down and two blocks across, so the offset is 128
    // + 16 = 144.
    bool blocks = FormatBlockBytes(pixels.Format) != 0;
    size_t offset = size_t{FormatRowCount(pixels.Format, y)} * pixels.Pitch() +
                    (blocks ? (x / 4) * FormatBlockBytes(pixels.Format) : FormatRowBytes(pixels.Format, x));
    locked->pBits = data + offset;
    // This is the pitch of the whole level even for a partial lock, so the caller steps from row
    // to row across the pixels outside the rectangle.
    locked->Pitch = static_cast<int32_t>(pixels.Pitch());
    return D3D_OK;
}

std::string RectText(const RECT* rect) {
    if (!rect)
        return "ALL";
    return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) +
           "," + std::to_string(rect->bottom);
}

} // namespace

// ---- Surfaces ----

RecordedSurface::RecordedSurface(RecordingSession* session, std::string name, D3DSURFACE_DESC desc)
    : Recorded(session, std::move(name)), Desc(desc) {
    OwnPixels.Format = desc.Format;
    OwnPixels.Width = desc.Width;
    OwnPixels.Height = desc.Height;
    // A standalone surface uses its own pixels. GetSurfaceLevel points this at the texture's level
    // instead, and since storage is allocated on demand, OwnPixels then stays empty.
    Pixels = &OwnPixels;
    DefaultPool = desc.Pool == D3DPOOL_DEFAULT;
}

HRESULT RecordedSurface::GetDesc(D3DSURFACE_DESC* desc) {
    // The thread check comes before anything else, so a refused call neither uses up an injected
    // failure nor adds its line to the call log.
    if (!OnDeviceThread("GetDesc"))
        return D3DERR_INVALIDCALL;
    if (!CheckAlive("GetDesc"))
        return D3DERR_INVALIDCALL;
    *desc = Desc;
    return D3D_OK;
}

HRESULT RecordedSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!OnDeviceThread("LockRect"))
        return D3DERR_INVALIDCALL;
    std::string line = "Surface.LockRect " + Name + " " + RectText(rect) + " " + std::to_string(flags);
    HRESULT hr = Session->Injected("Surface.LockRect");
    // An injected failure skips these checks, so it adds no fault of its own. Otherwise a freed
    // surface reports one, while a second lock merely fails.
    if (hr == D3D_OK && (!CheckAlive("LockRect") || Locked))
        hr = D3DERR_INVALIDCALL;
    if (hr == D3D_OK)
        hr = LockPixels(*Pixels, locked, rect);
    if (hr != D3D_OK) {
        *locked = D3DLOCKED_RECT{};
        Session->Record(line + " -> " + ResultName(hr));
        return hr;
    }
    // Set only after success, so a failed lock must not be followed by an unlock.
    Locked = true;
    Session->Record(line);
    return D3D_OK;
}

HRESULT RecordedSurface::UnlockRect() {
    if (!OnDeviceThread("UnlockRect"))
        return D3DERR_INVALIDCALL;
    std::string line = "Surface.UnlockRect " + Name;
    HRESULT hr = Session->Injected("Surface.UnlockRect");
    // Unlocking without a lock is recorded as a fault besides failing, since it means the caller's
    // lock and unlock calls do not pair up.
    if (hr == D3D_OK && !Locked) {
        Session->Faults.push_back("UnlockRect of unlocked " + Name);
        hr = D3DERR_INVALIDCALL;
    }
    Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
    // A failed unlock leaves the surface locked, so the caller can try again after an injected
    // failure.
    if (hr == D3D_OK)
        Locked = false;
    return hr;
}

// ---- Textures ----

RecordedTexture::RecordedTexture(RecordingSession* session, std::string name, UINT width, UINT height,
                                 UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Recorded(session, std::move(name)), Usage(usage), Format(format), Pool(pool) {
    // Counts the full chain down to 1 by 1, halving both sides and holding each at 1. A 256 by 64
    // texture takes eight halvings, which gives nine levels.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    UINT count = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : (levels == 0 ? full : std::min(levels, full));
    for (UINT i = 0; i < count; ++i) {
        RecordedPixels level;
        level.Format = format;
        // The shorter side reaches zero before the longer one does, as with 64 >> 7, and is held
        // at 1.
        level.Width = std::max(1u, width >> i);
        level.Height = std::max(1u, height >> i);
        Levels.push_back(std::move(level));
    }
    // Both lists run parallel to Levels. Levels must not grow or shrink from here on, because
    // level surfaces keep pointers to its elements.
    LevelSurfaces.assign(count, nullptr);
    LevelLocked.assign(count, false);
    DefaultPool = pool == D3DPOOL_DEFAULT;
}

DWORD RecordedTexture::GetLevelCount() {
    if (!OnDeviceThread("GetLevelCount"))
        return 0;
    return static_cast<DWORD>(Levels.size());
}

HRESULT RecordedTexture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
    if (!OnDeviceThread("SetAutoGenFilterType"))
        return D3DERR_INVALIDCALL;
    // The sampler's magnification filter takes the same enumeration, so its value names serve for
    // this log line.
    std::string line =
        "Texture.SetAutoGenFilterType " + Name + " " + SamplerStateValueText(D3DSAMP_MAGFILTER, filter);
    HRESULT hr = Session->Injected("Texture.SetAutoGenFilterType");
    if (hr == D3D_OK && (!CheckAlive("SetAutoGenFilterType") || !(Usage & D3DUSAGE_AUTOGENMIPMAP)))
        hr = D3DERR_INVALIDCALL;
    Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
    if (hr == D3D_OK)
        AutoGenFilter = filter;
    return hr;
}

D3DTEXTUREFILTERTYPE RecordedTexture::GetAutoGenFilterType() {
    if (!OnDeviceThread("GetAutoGenFilterType"))
        return D3DTEXF_NONE;
    return AutoGenFilter;
}

// Only the call is logged; no pixels are computed and the stored level is unchanged.
void RecordedTexture::GenerateMipSubLevels() {
    if (!OnDeviceThread("GenerateMipSubLevels"))
        return;
    Session->Record("Texture.GenerateMipSubLevels " + Name);
}

HRESULT RecordedTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!OnDeviceThread("GetLevelDesc"))
        return D3DERR_INVALIDCALL;
    if (!CheckAlive("GetLevelDesc") || level >= Levels.size())
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{Format,
                            D3DRTYPE_SURFACE,
                            Usage,
                            Pool,
                            D3DMULTISAMPLE_NONE,
                            0,
                            Levels[level].Width,
                            Levels[level].Height};
    return D3D_OK;
}

HRESULT RecordedTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (!OnDeviceThread("GetSurfaceLevel"))
        return Refused(surface);
    std::string line = "Texture.GetSurfaceLevel " + Name + " " + std::to_string(level);
    HRESULT hr = Session->Injected("Texture.GetSurfaceLevel");
    if (hr == D3D_OK && (!CheckAlive("GetSurfaceLevel") || level >= Levels.size()))
        hr = D3DERR_INVALIDCALL;
    if (hr != D3D_OK) {
        *surface = nullptr;
        Session->Record(line + " -> " + ResultName(hr));
        return hr;
    }
    // While a level's surface is alive, each request returns that same object with one more
    // reference. Once it has been freed, the next request makes a new one.
    RecordedSurface*& s = LevelSurfaces[level];
    if (s && !s->Freed) {
        s->Refs++;
    } else {
        D3DSURFACE_DESC desc;
        GetLevelDesc(level, &desc);
        s = Session->Make<RecordedSurface>(Name + ".Level" + std::to_string(level), desc);
        // Sharing the level's pixels makes writes through the surface visible in the texture, and
        // the other way round.
        s->Pixels = &Levels[level];
        s->Owner = Owner;
    }
    *surface = s;
    Session->Record(line + " -> " + s->Name);
    return D3D_OK;
}

HRESULT RecordedTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!OnDeviceThread("LockRect"))
        return D3DERR_INVALIDCALL;
    std::string line = "Texture.LockRect " + Name + " " + std::to_string(level) + " " + RectText(rect) + " " +
                       std::to_string(flags);
    HRESULT hr = Session->Injected("Texture.LockRect");
    // Locks are tracked per level, so different levels may be locked at once. The range test must
    // stay ahead of the LevelLocked lookup.
    if (hr == D3D_OK && (!CheckAlive("LockRect") || level >= Levels.size() || LevelLocked[level]))
        hr = D3DERR_INVALIDCALL;
    if (hr == D3D_OK && Pool == D3DPOOL_DEFAULT && !(Usage & D3DUSAGE_DYNAMIC))
        hr = D3DERR_INVALIDCALL; // default-pool textures are not lockable
    if (hr == D3D_OK)
        hr = LockPixels(Levels[level], locked, rect);
    if (hr != D3D_OK) {
        *locked = D3DLOCKED_RECT{};
        Session->Record(line + " -> " + ResultName(hr));
        return hr;
    }
    LevelLocked[level] = true;
    Session->Record(line);
    return D3D_OK;
}

HRESULT RecordedTexture::UnlockRect(UINT level) {
    if (!OnDeviceThread("UnlockRect"))
        return D3DERR_INVALIDCALL;
    std::string line = "Texture.UnlockRect " + Name + " " + std::to_string(level);
    HRESULT hr = Session->Injected("Texture.UnlockRect");
    if (hr == D3D_OK && (level >= Levels.size() || !LevelLocked[level])) {
        Session->Faults.push_back("UnlockRect of unlocked " + Name + " level " + std::to_string(level));
        hr = D3DERR_INVALIDCALL;
    }
    Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
    if (hr == D3D_OK)
        LevelLocked[level] = false;
    return hr;
}

// ---- Buffers ----

HRESULT RecordedBuffer::LockBytes(RecordedObject& self, const char* method, UINT offset, UINT size,
                                  void** data, DWORD flags) {
    // The method text, such as VertexBuffer.Lock, is at once the log prefix, the key for injected
    // failures and the name in faults, so FailCall must be given exactly this spelling.
    std::string line = std::string(method) + " " + self.Name + " " + std::to_string(offset) + " " +
                       std::to_string(size) + " " + std::to_string(flags);
    HRESULT hr = self.Session->Injected(method);
    // Testing offset first keeps the subtraction from wrapping. In a 100 byte buffer at offset 60,
    // a size of 40 passes and 41 fails. A size of zero is accepted as it stands.
    if (hr == D3D_OK && (!self.CheckAlive(method) || Locked || offset > Bytes.size() ||
                         (size != 0 && size > Bytes.size() - offset)))
        hr = D3DERR_INVALIDCALL;
    if (hr != D3D_OK) {
        *data = nullptr;
        self.Session->Record(line + " -> " + ResultName(hr));
        return hr;
    }
    // The caller gets a pointer straight into Bytes, so its writes take effect at once and
    // unlocking copies nothing. Bytes must not be resized meanwhile.
    Locked = true;
    *data = Bytes.data() + offset;
    self.Session->Record(line);
    return D3D_OK;
}

HRESULT RecordedBuffer::UnlockBytes(RecordedObject& self, const char* method) {
    std::string line = std::string(method) + " " + self.Name;
    HRESULT hr = self.Session->Injected(method);
    // As with surfaces, an unpaired unlock is both a fault and an error, and a failed one keeps
    // the lock.
    if (hr == D3D_OK && !Locked) {
        self.Session->Faults.push_back(std::string(method) + " of unlocked " + self.Name);
        hr = D3DERR_INVALIDCALL;
    }
    self.Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
    if (hr == D3D_OK)
        Locked = false;
    return hr;
}

RecordedVertexBuffer::RecordedVertexBuffer(RecordingSession* session, std::string name,
                                           D3DVERTEXBUFFER_DESC desc)
    : Recorded(session, std::move(name)), Desc(desc) {
    // Zero filled and sized once, so data read before the first write is predictable.
    Bytes.assign(desc.Size, 0);
    DefaultPool = desc.Pool == D3DPOOL_DEFAULT;
}

HRESULT RecordedVertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) {
    if (!OnDeviceThread("Lock"))
        return D3DERR_INVALIDCALL;
    return LockBytes(*this, "VertexBuffer.Lock", offsetToLock, sizeToLock, data, flags);
}

HRESULT RecordedVertexBuffer::Unlock() {
    if (!OnDeviceThread("Unlock"))
        return D3DERR_INVALIDCALL;
    return UnlockBytes(*this, "VertexBuffer.Unlock");
}

HRESULT RecordedVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!OnDeviceThread("GetDesc"))
        return D3DERR_INVALIDCALL;
    *desc = Desc;
    return D3D_OK;
}

RecordedIndexBuffer::RecordedIndexBuffer(RecordingSession* session, std::string name,
                                         D3DINDEXBUFFER_DESC desc)
    : Recorded(session, std::move(name)), Desc(desc) {
    Bytes.assign(desc.Size, 0);
    DefaultPool = desc.Pool == D3DPOOL_DEFAULT;
}

HRESULT RecordedIndexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) {
    if (!OnDeviceThread("Lock"))
        return D3DERR_INVALIDCALL;
    // The prefix differs from the vertex buffer's, so failures can be injected for one kind of
    // buffer without touching the other.
    return LockBytes(*this, "IndexBuffer.Lock", offsetToLock, sizeToLock, data, flags);
}

HRESULT RecordedIndexBuffer::Unlock() {
    if (!OnDeviceThread("Unlock"))
        return D3DERR_INVALIDCALL;
    return UnlockBytes(*this, "IndexBuffer.Unlock");
}

HRESULT RecordedIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!OnDeviceThread("GetDesc"))
        return D3DERR_INVALIDCALL;
    *desc = Desc;
    return D3D_OK;
}

// ---- Declarations and shaders ----

HRESULT RecordedDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
    if (!OnDeviceThread("GetDeclaration"))
        return D3DERR_INVALIDCALL;
    if (!CheckAlive("GetDeclaration"))
        return D3DERR_INVALIDCALL;
    // Pass null to learn the count first, then call again with room for that many elements; the
    // copy does not check the caller's capacity.
    if (elements)
        std::copy(Elements.begin(), Elements.end(), elements);
    *count = static_cast<UINT>(Elements.size());
    return D3D_OK;
}

template <typename Interface> HRESULT RecordedShader<Interface>::GetFunction(void* data, UINT* size) {
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    if (!this->OnDeviceThread("GetFunction"))
        return D3DERR_INVALIDCALL;
    if (!this->CheckAlive("GetFunction"))
        return D3DERR_INVALIDCALL;
    // An empty vector may have a null data pointer, which memcpy must not be given. As above, a
    // null data argument asks for the size alone.
    if (data && !Code.empty())
        std::memcpy(data, Code.data(), Code.size());
    *size = static_cast<UINT>(Code.size());
    return D3D_OK;
}

// The template's body is in this source file, so the versions other files link against must be
// instantiated here. A further shader interface would need its own line.
template class RecordedShader<IDirect3DVertexShader9>;
template class RecordedShader<IDirect3DPixelShader9>;

} // namespace d3d9
