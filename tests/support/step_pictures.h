// Pictures of a test's steps on the recording device: what its last presented frame showed, drawn again
// in software (RecordingDeviceView::PictureOfLastFrame: the interface's sprites, text and screen quads;
// the 3D passes left dark), written as PNG files <build>/tests/<folder>/<name>.png, beside the other
// pictures the tests save. The session must keep frames (RecordingSession::KeepLastFrame).
#pragma once

#include "platform/d3d9/recording_device.h"

#include <string>

// Writes the picture of the session's last presented frame and prints its path. A picture that cannot be
// made (frames not kept, nothing drawn on the back buffer), one of a single colour, or a file that cannot
// be written is a test failure that says why; the path is empty then.
std::string SaveStepPicture(const d3d9::RecordingSession& session, const std::string& folder,
                            const std::string& name);

// The folder the step pictures of a folder name go into.
std::string StepPictureFolder(const std::string& folder);

// A PNG file of the picture's colours (alpha left out); false when it cannot be written.
bool WritePicturePng(const std::string& path, const d3d9::RecordedFramePicture& picture);
