// Draws every picture of the manifest below the game folder, and a contact sheet of them all.
//
// Usage: velmora_uigen <manifest> <game folder> <font file> [contact sheet]
#include "tools/uigen/picture_set.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    // The count includes the program's own name, so 4 means three arguments and 5 adds the contact
    // sheet. Wrong usage exits with 2, any later failure with 1.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: velmora_uigen <manifest> <game folder> <font file> [contact sheet]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velmora_uigen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    // An empty manifest puts this stream into a failed state, but its string is still the empty
    // string, which goes to the parser like any other text.
    text << in.rdbuf();
    std::vector<PictureLine> pictures;
    std::string error;
    if (!ParseManifest(text.str(), pictures, error)) {
        std::fprintf(stderr, "velmora_uigen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The font is opened before any picture is written, so a bad font path ends the run with the
    // game folder untouched.
    const GlyphFace face(argv[3]);
    if (!face.Valid()) {
        std::fprintf(stderr, "velmora_uigen: cannot open the font %s\n", argv[3]);
        return 1;
    }
    size_t files = 0, bytes = 0;
    RgbaImage sheet;
    if (!WritePictureSet(pictures, argv[2], face, files, bytes, error, argc == 5 ? &sheet : nullptr)) {
        std::fprintf(stderr, "velmora_uigen: %s\n", error.c_str());
        return 1;
    }
    if (argc == 5) {
        const std::string data = WriteTgaPicture(sheet);
        std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // A failed open leaves the stream failed and makes the write do nothing, so this one test
        // covers both.
        if (!out) {
            std::fprintf(stderr, "velmora_uigen: cannot write %s\n", argv[4]);
            return 1;
        }
    }
    std::printf("velmora_uigen: %zu pictures, %zu bytes\n", files, bytes);
    return 0;
}
