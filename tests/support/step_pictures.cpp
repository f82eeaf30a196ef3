/*
 * Turns the last recorded frame of a session into a PNG file. SaveStepPicture has the device
 * redraw the frame, turns down a picture with nothing to see, makes the folder and passes the
 * pixels to WritePicturePng. Failures are reported with ADD_FAILURE, which lets the test run on,
 * and give an empty path.
 */
#include "tests/support/step_pictures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

std::string StepPictureFolder(const std::string& folder) {
    return std::string(VELMORA_PICTURES_FOLDER) + "/" + folder;
}

bool WritePicturePng(const std::string& path, const d3d9::RecordedFramePicture& picture) {
    std::vector<uint8_t> rgb(picture.Pixels.size() * 3);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts cut off the
        // rest, so 0xFF102030 becomes the bytes 0x10, 0x20, 0x30.
        rgb[3 * i] = static_cast<uint8_t>(picture.Pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(picture.Pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(picture.Pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.Width;
    image.height = picture.Height;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed, so Pixels must hold Width times
    // Height entries.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

std::string SaveStepPicture(const d3d9::RecordingSession& session, const std::string& folder,
                            const std::string& name) {
    d3d9::RecordingDeviceView* device = session.Device();
    if (device == nullptr) {
        ADD_FAILURE() << "picture " << name << ": the session has no device";
        return "";
    }
    d3d9::RecordedFramePicture picture;
    std::string error;
    if (!device->PictureOfLastFrame(picture, error)) {
        ADD_FAILURE() << "picture " << name << ": " << error;
        return "";
    }
    const auto [least, most] = std::minmax_element(picture.Pixels.begin(), picture.Pixels.end());
    // The empty test comes first because both iterators are then the end and must not be read.
    if (picture.Pixels.empty() || *least == *most) {
        char color[16] = "none";
        if (!picture.Pixels.empty())
            std::snprintf(color, sizeof color, "#%06X", static_cast<unsigned>(*least & 0xFFFFFF));
        ADD_FAILURE() << "picture " << name << " is empty: all of it is one colour (" << color << "), from "
                      << picture.ScreenDraws << " draws on the screen and "
                      << picture.Draws - picture.ScreenDraws << " on other targets";
        return "";
    }
    const std::string dir = StepPictureFolder(folder);
    std::error_code ec;
    // With an error code this does not throw; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/" + name + ".png";
    if (!WritePicturePng(path, picture)) {
        ADD_FAILURE() << "picture " << name << ": cannot write " << path;
        return "";
    }
    std::printf("[ picture  ] %s (%ux%u; %d draws on the screen, %d on other targets, %d 3D draws left out, "
                "%d older steps dropped)\n",
                path.c_str(), picture.Width, picture.Height, picture.ScreenDraws,
                picture.Draws - picture.ScreenDraws, picture.ShaderDraws, picture.DroppedSteps);
    std::fflush(stdout);
    return path;
}
