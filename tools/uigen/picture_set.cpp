/*
 * Turns manifest text into checked picture records, draws and encodes each one into a file below a
 * root folder, and can tile the results into one overview picture. ParseManifest looks recipes up
 * in Recipes(), the same table DrawPicture draws from, so each record it accepts names a drawable
 * recipe. WritePictureSet does no checks of its own on sizes or paths and relies on records that
 * have passed ParseManifest. For the overview it decodes the encoded bytes again and hands the
 * images to ContactSheet.
 */
#include "tools/uigen/picture_set.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Works byte by byte; the cast to unsigned char is needed because tolower is undefined for
// negative char values.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Takes digits only, so signs and spaces fail. The limit of five digits keeps std::stoi from
// overflowing; value is untouched on failure.
bool ParseNumber(const std::string& token, int32_t& value) {
    if (token.empty() || token.size() > 5 || !std::all_of(token.begin(), token.end(), [](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch)) != 0;
        }))
        return false;
    value = std::stoi(token);
    return true;
}

// Reads pairs of hex digits in either case; with six digits alpha stays 1. "FF8000" gives 1,
// 128/255 (about 0.5), 0 and 1. The colour is set only once the whole token has parsed.
bool ParseColor(std::string_view token, Rgba& color) {
    if (token.size() != 6 && token.size() != 8)
        return false;
    float parts[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < token.size() / 2; ++i) {
        int value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(token[i * 2 + k])));
            int digit;
            if (ch >= '0' && ch <= '9')
                digit = ch - '0';
            else if (ch >= 'A' && ch <= 'F')
                digit = ch - 'A' + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        parts[i] = static_cast<float>(value) / 255.0f;
    }
    color = Rgba{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// The path's problem, empty when it is a plain relative path with an extension that fits the format.
std::string PathProblem(const std::string& path, PictureFormat format) {
    // An absolute right-hand side would make root / path drop the root, so leading slashes,
    // backslashes and drive colons are refused.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        return "the path must be relative, with '/' between folders";
    std::stringstream parts(path);
    std::string part;
    // getline yields no empty part after a final '/', so "a.tga/" gets through this loop and is
    // refused by the extension test instead.
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..")
            return "the path has an empty, \".\" or \"..\" part";
    const std::string lower = Lower(path);
    const bool tga = lower.size() > 4 && lower.ends_with(".tga");
    const bool dds = lower.size() > 4 && lower.ends_with(".dds");
    if (format == PictureFormat::Tga32 ? !tga : !dds)
        return "the extension does not fit the format";
    return {};
}

} // namespace

// On failure pictures still holds the lines accepted before the bad one. A manifest without
// picture lines succeeds with an empty list.
bool ParseManifest(std::string_view text, std::vector<PictureLine>& pictures, std::string& error) {
    pictures.clear();
    std::set<std::string> seen;
    std::stringstream lines{std::string(text)};
    std::string line;
    int32_t number = 0;
    // Captures number by reference, so the message names the line being read; returning false lets
    // callers write "return fail(...)".
    auto fail = [&](const std::string& why) {
        error = "manifest line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Without this, a blank line with a Windows ending would count as a picture line, and
        // labels would keep the '\r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        std::string path, width, height, format, recipe, colors;
        // Extraction stops right after the colours, leaving the rest of the line in the stream for
        // the label.
        if (!(fields >> path >> width >> height >> format >> recipe >> colors))
            return fail("a picture line needs path, width, height, format, recipe and colours");
        PictureLine picture;
        picture.Line = number;
        picture.Path = path;
        if (!ParseNumber(width, picture.Width) || !ParseNumber(height, picture.Height) || picture.Width < 1 ||
            picture.Height < 1 || picture.Width > 4096 || picture.Height > 4096)
            return fail("the size must be two whole numbers from 1 to 4096");
        if (format == "TGA")
            picture.Format = PictureFormat::Tga32;
        else if (format == "DXT1")
            picture.Format = PictureFormat::Dxt1;
        else if (format == "DXT5")
            picture.Format = PictureFormat::Dxt5;
        else
            return fail("unknown format \"" + format + "\" (TGA, DXT1 or DXT5)");
        // Needs picture.Format, so it must follow the format choice above.
        if (const std::string problem = PathProblem(path, picture.Format); !problem.empty())
            return fail(problem);
        // Compared in lower case because on a file system that ignores case "A.tga" and "a.tga"
        // are one file, and the later would overwrite the earlier.
        if (!seen.insert(Lower(path)).second)
            return fail("\"" + path + "\" is already in the manifest");
        const size_t colon = recipe.find(':');
        // Without a colon the count is npos and the whole field is the name; "button:hover" splits
        // into "button" and "hover".
        picture.Recipe = recipe.substr(0, colon);
        picture.Variant = colon == std::string::npos ? std::string() : recipe.substr(colon + 1);
        const auto& recipes = Recipes();
        const auto found = std::find_if(recipes.begin(), recipes.end(),
                                        [&](const RecipeInfo& info) { return info.Name == picture.Recipe; });
        if (found == recipes.end())
            return fail("unknown recipe \"" + picture.Recipe + "\"");
        // A recipe with variants must be given one from its list, so plain "button" fails; one
        // without variants accepts none.
        const bool knownVariant = found->Variants.empty()
                                      ? picture.Variant.empty()
                                      : std::find(found->Variants.begin(), found->Variants.end(),
                                                  picture.Variant) != found->Variants.end();
        if (!knownVariant)
            return fail("recipe \"" + picture.Recipe + "\" has no variant \"" + picture.Variant + "\"");
        if (colors != "-") {
            std::stringstream list(colors);
            std::string token;
            while (std::getline(list, token, ',')) {
                Rgba color;
                if (!ParseColor(token, color))
                    return fail("bad colour \"" + token + "\" (RRGGBB or RRGGBBAA)");
                picture.Colors.push_back(color);
            }
        }
        // Only the minimum is checked; further colours are kept for the recipe to use or ignore.
        if (static_cast<int32_t>(picture.Colors.size()) < found->MinColors)
            return fail("recipe \"" + picture.Recipe + "\" needs " + std::to_string(found->MinColors) +
                        " colours");
        std::string label;
        std::getline(fields, label);
        const size_t start = label.find_first_not_of(" \t");
        const size_t end = label.find_last_not_of(" \t");
        // Trims the ends only; spaces between words stay.
        picture.Label = start == std::string::npos ? std::string() : label.substr(start, end - start + 1);
        pictures.push_back(std::move(picture));
    }
    return true;
}

// Stops at the first file that fails: earlier files stay on disk and in the counts, and sheet is
// left unchanged.
bool WritePictureSet(const std::vector<PictureLine>& pictures, const std::filesystem::path& root,
                     const GlyphFace& face, size_t& files, size_t& bytes, std::string& error,
                     RgbaImage* sheet) {
    files = 0;
    bytes = 0;
    std::vector<std::pair<std::string, RgbaImage>> drawn;
    for (const PictureLine& picture : pictures) {
        const std::string data = WritePicture(DrawPicture(picture, face).ToImage(), picture.Format);
        const std::filesystem::path path = root / picture.Path;
        // The error can be ignored because a missing folder makes opening the file fail, which is
        // reported below.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Closing flushes buffered data, so the test must come after it to catch a late write
        // error.
        out.close();
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
        ++files;
        bytes += data.size();
        if (sheet) {
            RgbaImage image;
            PictureFormat format;
            ReadPicture(data, image, format);
            drawn.emplace_back(path.filename().string(), std::move(image));
        }
    }
    if (sheet)
        *sheet = ContactSheet(drawn, face);
    return true;
}

RgbaImage ContactSheet(const std::vector<std::pair<std::string, RgbaImage>>& pictures,
                       const GlyphFace& face) {
    constexpr int32_t Cell = 128, Picture = 112, Caption = 14, Columns = 16;
    // Rounds up: 17 pictures need (17 + 15) / 16 = 2 rows. An empty list still gets one row.
    const int32_t rows =
        std::max<int32_t>(1, (static_cast<int32_t>(pictures.size()) + Columns - 1) / Columns);
    Canvas canvas(Cell * Columns, (Cell + Caption) * rows);
    for (int32_t y = 0; y < canvas.H; ++y)
        for (int32_t x = 0; x < canvas.W; ++x) {
            // A checker shows where pictures are transparent.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            canvas.At(x, y) = light ? Rgba{0.42f, 0.42f, 0.42f, 1} : Rgba{0.34f, 0.34f, 0.34f, 1};
        }
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& [name, image] = pictures[i];
        const int32_t cellX = static_cast<int32_t>(i % Columns) * Cell;
        const int32_t cellY = static_cast<int32_t>(i / Columns) * (Cell + Caption);
        if (image.Width > 0 && image.Height > 0) {
            // Shrinks but never enlarges: 256 x 64 gets scale 112 / 256 = 0.4375 and becomes 112 x
            // 28, placed 8 pixels in and 50 down.
            const float scale = std::min(1.0f, static_cast<float>(Picture) /
                                                   static_cast<float>(std::max(image.Width, image.Height)));
            const int32_t w = std::max(1, static_cast<int32_t>(static_cast<float>(image.Width) * scale));
            // A very flat picture would otherwise vanish: 4096 x 16 scales to a height of 0.44,
            // which truncates to 0.
            const int32_t h = std::max(1, static_cast<int32_t>(static_cast<float>(image.Height) * scale));
            const int32_t left = cellX + (Cell - w) / 2, top = cellY + (Cell - h) / 2;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // Picks the nearest source pixel without averaging; the min keeps float
                    // rounding from stepping past the last column.
                    const int32_t sx =
                        std::min(image.Width - 1, static_cast<int32_t>(static_cast<float>(x) / scale));
                    const int32_t sy =
                        std::min(image.Height - 1, static_cast<int32_t>(static_cast<float>(y) / scale));
                    const uint8_t* p = image.At(sx, sy);
                    // Alpha is passed as the coverage while the colour's own alpha is 1, so it is
                    // given only once.
                    canvas.Blend(left + x, top + y, Rgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1},
                                 p[3] / 255.0f);
                }
        }
        // The maximum width shrinks long names to stay within their own cell.
        face.DrawCentred(canvas, name, 10, static_cast<float>(cellX + Cell / 2),
                         static_cast<float>(cellY + Cell + Caption / 2), Rgba{1, 1, 1, 1}, Cell - 4);
    }
    return canvas.ToImage();
}
