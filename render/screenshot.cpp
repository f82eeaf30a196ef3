/*
 * Turns a rectangle of a texture's surface into an uncompressed TGA image in memory and writes it
 * to disk in one go. The checks on texture, surface, format and size come first, so that the
 * surface is locked only when there are pixels to copy. The rectangle is clipped before the header
 * is filled, because width and height must fit its 16-bit fields. Separately, it reads the local
 * clock and builds a screenshot file name from the result; the caller joins the two halves.
 */
#include "render/screenshot.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/textures.h"

#include <algorithm>
#include <chrono>
#include <ctime>

using namespace d3d9;

namespace {

constexpr size_t TgaHeaderSize = 18;

// Stores the low 16 bits, lowest byte first as TGA requires: 1920 (0x0780) becomes 0x80, 0x07.
// Higher bits are dropped, which is why ClipRect limits both sides to 0xFFFF.
void PutWord(std::string& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The rectangle within 0..width, 0..height (and within the 16 bits the header stores).
win32::RECT ClipRect(const win32::RECT& rect, LONG width, LONG height) {
    auto clamp = [](LONG v, LONG limit) { return std::clamp<LONG>(v, 0, limit); };
    win32::RECT clipped{clamp(rect.left, width), clamp(rect.top, height), clamp(rect.right, width),
                        clamp(rect.bottom, height)};
    // A rectangle whose right lies left of its left becomes empty instead of negative: left 500
    // and right 200 give right 500, width 0. The caller's conversion to size_t depends on this.
    clipped.right = std::min<LONG>(std::max(clipped.right, clipped.left), clipped.left + 0xFFFF);
    clipped.bottom = std::min<LONG>(std::max(clipped.bottom, clipped.top), clipped.top + 0xFFFF);
    return clipped;
}

} // namespace

bool SaveTextureTGA(int32_t texture, std::string_view file, const win32::RECT& rect) {
    return MainRender && SaveTextureTGA(*MainRender, texture, file, rect);
}

bool SaveTextureTGA(T3D_Render& render, int32_t texture, std::string_view file, const win32::RECT& rect) {
    const T3D_Texture* source = render.Texture_InUse(texture);
    if (!source)
        return false;
    IDirect3DSurface9* surface = source->OffscreenSurface ? source->OffscreenSurface : source->Surface;
    if (!surface)
        return false;
    D3DSURFACE_DESC desc;
    if (surface->GetDesc(&desc) != D3D_OK ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return false;
    const win32::RECT r = ClipRect(rect, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height));
    const auto width = static_cast<size_t>(r.right - r.left);
    const auto height = static_cast<size_t>(r.bottom - r.top);
    // An empty rectangle is given up before the surface is locked.
    if (width == 0 || height == 0)
        return false;

    // Filled with zeros so that the header fields not set below read as 0: no identification text,
    // no colour map, origin 0. An image of 2 by 2 pixels takes 18 + 12 = 30 bytes.
    std::string bytes(TgaHeaderSize + width * height * 3, '\0');
    bytes[2] = 2; // uncompressed true-colour
    PutWord(bytes, 12, static_cast<uint32_t>(width));
    PutWord(bytes, 14, static_cast<uint32_t>(height));
    bytes[16] = 24;
    bytes[17] = 0x20; // top-left origin

    D3DLOCKED_RECT locked;
    // The whole surface is locked, so the copy loop adds the rectangle's top and left itself.
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK || !locked.pBits)
        return false;
    const auto* pixels = static_cast<const uint8_t*>(locked.pBits);
    size_t at = TgaHeaderSize;
    for (size_t row = 0; row < height; ++row) {
        // Rows are Pitch bytes apart, which can be more than width * 4. Each source pixel takes 4
        // bytes, so a left of 10 starts 40 bytes into the row.
        const uint8_t* line = pixels + static_cast<ptrdiff_t>(r.top + static_cast<LONG>(row)) * locked.Pitch +
                              static_cast<ptrdiff_t>(r.left) * 4;
        for (size_t column = 0; column < width; ++column) {
            bytes[at++] = static_cast<char>(line[column * 4]);
            bytes[at++] = static_cast<char>(line[column * 4 + 1]);
            bytes[at++] = static_cast<char>(line[column * 4 + 2]);
        }
    }
    // Unlocked before the file is written, so the surface is not held during disk access. A new
    // early return in the copy loop would have to unlock first.
    surface->UnlockRect();
    return WriteFileAtomic(file, bytes);
}

std::string ScreenShotFileName(const TScreenShotTime& time) {
    // Zero padding keeps the fields at a fixed width, so names from the same year sort by time.
    // The milliseconds take four digits: 7 becomes 0007.
    return UserDataPath + "Velmora" + "_ScreenShot_" + IntToText(time.Year) + "-" +
           IntToTextZero(time.Month, 2) + "-" + IntToTextZero(time.Day, 2) + "-" +
           IntToTextZero(time.Hour, 2) + IntToTextZero(time.Minute, 2) + IntToTextZero(time.Second, 2) +
           IntToTextZero(time.Millisecond, 4) + ".tga";
}

TScreenShotTime LocalScreenShotTime() {
    const auto now = std::chrono::system_clock::now();
    const auto since = now.time_since_epoch();
    const time_t seconds =
        static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    // Taken from the same clock reading as the seconds, so the two cannot fall on different sides
    // of a second's change.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The C library counts years from 1900 and months from 0, hence the two corrections.
    return TScreenShotTime{local.tm_year + 1900,
                           local.tm_mon + 1,
                           local.tm_mday,
                           local.tm_hour,
                           local.tm_min,
                           local.tm_sec,
                           static_cast<int32_t>(milliseconds)};
}
