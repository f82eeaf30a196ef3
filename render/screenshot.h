// Screenshots: a rectangle of a renderer texture written as an uncompressed 24-bit TGA file, rows top
// first, and the name the game gives its screenshot files.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <string_view>

class T3D_Render;

// Writes the rectangle of the texture of MainRender (its system-memory copy when it has one, else its
// own surface; 32-bit pixels in memory order blue, green, red, alpha) as a TGA file: the 18-byte header
// (type 2, 24 bits per pixel, top-left origin) and the blue, green and red bytes of each pixel, rows
// from the top. The rectangle is clipped to the surface. The file is written whole through a temporary
// file in its folder. False, with no file written, when there is no such texture, its surface is not
// of a 32-bit format or cannot be read, the clipped rectangle is empty or the file cannot be written.
bool SaveTextureTGA(int32_t texture, std::string_view file, const win32::RECT& rect);
// The same on the given renderer.
bool SaveTextureTGA(T3D_Render& render, int32_t texture, std::string_view file, const win32::RECT& rect);

// A local date and time to the millisecond.
struct TScreenShotTime {
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t Millisecond = 0;
};

// UserDataPath (the user's folder; the program's may be read-only) + "Velmora_ScreenShot_" + year + "-" +
// month + "-" + day + "-" + hour, minute, second (two digits each, the date parts too) + milliseconds
// (four digits) + ".tga".
std::string ScreenShotFileName(const TScreenShotTime& time);
// The local time now.
TScreenShotTime LocalScreenShotTime();
