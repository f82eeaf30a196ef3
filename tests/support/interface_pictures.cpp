/*
 * Writes plain white pictures under the names of the run folder's window pictures, and turns
 * sprites back into those names. TheCopy walks the run folder on its first call and fills a
 * temporary folder; Use points WindowsPath there, so it has to run before the pictures are loaded.
 * NameOf goes the other way, cutting WindowsPath off the path of a sprite's main texture and
 * looking the rest up in the map TheCopy filled. NamedDraws does this for the recorded draws.
 */
#include "tests/support/interface_pictures.h"

#include "engine/support_folders.h"
#include "engine/text.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/picture_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

namespace interface_pictures {
namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Holds(const std::string& name, const char* part) {
    return Lower(name).find(Lower(part)) != std::string::npos;
}

// The size of the copy of a picture named by its path below the Windows folder, without extension.
void SizeOf(const std::string& name, int32_t& width, int32_t& height) {
    width = height = IconSize;
    // A prefix match, so the button size holds for any ending; the four cases after it compare the
    // whole name, ahead of the looser search for parts of a name.
    if (Lower(name).rfind("common\\button_trade", 0) == 0) {
        width = ButtonWidth;
        height = ButtonHeight;
    } else if (Lower(name) == "common\\littleframe_line") {
        width = LineLength;
        height = LineThickness;
    } else if (Lower(name) == "common\\littleframe_corner") {
        width = CornerWidth;
        height = CornerHeight;
    } else if (Lower(name) == "info\\window_info") {
        width = InfoWidth;
        height = InfoHeight;
    } else if (Lower(name) == "common\\black") {
        width = height = BlackSize;
    } else if (Holds(name, "slot_") || Holds(name, "Selection") || Holds(name, "Locked")) {
        width = height = FrameSize;
    }
}

// All bytes are 255, so each pixel is opaque white. The caller lets only .tga and .dds through, so
// anything but .dds is a TGA.
std::string PictureBytes(const std::string& extension, int32_t width, int32_t height) {
    RgbaImage image(width, height);
    std::fill(image.Pixels.begin(), image.Pixels.end(), uint8_t{255});
    return Lower(extension) == ".dds" ? WriteDdsPicture(image, PictureFormat::Dxt5) : WriteTgaPicture(image);
}

struct Copy {
    TempDir Root;
    // The lower-case file path below the Windows folder, with '\' and its extension -> the picture's name.
    std::map<std::string, std::string> Names;
};

// The first call fills the static, so later calls neither walk the folder nor write again.
const Copy& TheCopy() {
    static const std::unique_ptr<Copy> copy = [] {
        auto made = std::make_unique<Copy>();
        const std::filesystem::path windows =
            std::filesystem::path(VELMORA_RUN_FOLDER) / "Interface" / "Windows";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(windows)) {
            if (!entry.is_regular_file())
                continue;
            std::string relative = std::filesystem::relative(entry.path(), windows).generic_string();
            const std::string extension = entry.path().extension().string();
            if (Lower(extension) != ".tga" && Lower(extension) != ".dds")
                continue;
            std::string name = relative.substr(0, relative.size() - extension.size());
            std::replace(name.begin(), name.end(), '/', '\\');
            int32_t width = 0, height = 0;
            SizeOf(name, width, height);
            made->Root.Write("Windows/" + relative, PictureBytes(extension, width, height));
            // For "Common/slot_melee.tga" the name is "Common\slot_melee" and the key
            // "common\slot_melee.tga". The key keeps the extension, so a .tga and a .dds of one
            // name stay two entries.
            std::string key = Lower(relative);
            std::replace(key.begin(), key.end(), '/', '\\');
            made->Names[key] = name;
        }
        return made;
    }();
    return *copy;
}

std::string Number(float value) {
    return std::to_string(static_cast<int>(std::lround(value)));
}

} // namespace

void Use() {
    WindowsPath = TheCopy().Root.Folder() + "Windows\\";
    ShadersPath = std::string(VELMORA_RUN_FOLDER) + "/Interface\\Shaders\\";
}

std::string NameOf(int32_t index) {
    T3D_Render* render = recorded_drawing::Render();
    const T3D_Sprite* sprite = recorded_drawing::Sprite(index);
    if (sprite == nullptr)
        return {};
    const T3D_Texture* texture =
        sprite->MainTexture >= 0 ? render->Textures.Get(sprite->MainTexture) : nullptr;
    std::string name;
    if (texture != nullptr && !texture->FileName.empty()) {
        // Only WindowsPath is converted here; the texture's path is compared as it stands, so it
        // matches only in lower case with backslashes.
        std::string windows = Lower(WindowsPath);
        std::replace(windows.begin(), windows.end(), '/', '\\');
        const std::string file = texture->Folder + texture->FileName;
        if (texture->FileName == "unknown.tga") {
            name = "Unknown";
        } else if (file.rfind(windows, 0) == 0) {
            const auto it = TheCopy().Names.find(file.substr(windows.size()));
            if (it != TheCopy().Names.end())
                name = it->second;
        }
        // Compared in whole pixels: a 96 x 96 slot shown at half size reads "Common\slot_melee
        // 48x48".
        if (!name.empty() && (std::lround(sprite->Width) != texture->ImageWidth ||
                              std::lround(sprite->Height) != texture->ImageHeight))
            name += " " + Number(sprite->Width) + "x" + Number(sprite->Height);
    }
    return name.empty() ? "sprite " + std::to_string(index) : name;
}

// Names are looked up at the time of the call, so the sprites must still exist with the pictures
// they were drawn with.
std::vector<std::string> NamedDraws() {
    std::vector<std::string> out;
    for (const std::string& draw : recorded_drawing::Draws()) {
        // "scene S sprite N at (...)", "scene S clip (...)".
        const size_t afterScene = draw.find(' ', 6);
        // The search starts after "scene ", so the blank found ends the scene number: "scene 2
        // sprite 14 at (5, 6)" leaves "sprite 14 at (5, 6)", where " at " is at 9 and the two
        // characters from 7 are the index.
        const std::string rest = afterScene == std::string::npos ? draw : draw.substr(afterScene + 1);
        if (rest.rfind("sprite ", 0) == 0) {
            const size_t at = rest.find(" at ");
            out.push_back(NameOf(std::stoi(rest.substr(7, at - 7))) + rest.substr(at));
        } else {
            out.push_back(rest);
        }
    }
    return out;
}

// A missing sprite gives 255 too, so that value alone does not show that a sprite exists.
uint8_t AlphaOf(int32_t sprite) {
    const T3D_Sprite* s = recorded_drawing::Sprite(sprite);
    return s != nullptr && !s->Vertices.empty() ? static_cast<uint8_t>(s->Vertices[0].Color >> 24) : 255;
}

} // namespace interface_pictures
