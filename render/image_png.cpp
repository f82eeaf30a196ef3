// PNG reader on libpng: every colour type, expanded to 32-bit blue, green, red, alpha.
#include "engine/file_utils.h"
#include "engine/system.h"
#include "render/image_readers.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// No device takes a texture side beyond this.
constexpr uint32_t MaxSide = 16384;
// Deflate cannot expand its input by more than about 1032 to 1: the filtered image data of a file
// cannot be larger than this many times the file.
constexpr uint64_t MaxInflateRatio = 1100;

// Everything the decoding allocates lives here, so that a libpng error (a long jump back to the
// decoder) loses nothing.
struct PngDecodeState {
    std::string_view Bytes;
    size_t Position = 0;
    TPixelBuffer* Image = nullptr;
    std::vector<png_bytep> Rows;
    ~PngDecodeState() { FreePixelBuffer(Image); }
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<PngDecodeState*>(png_get_io_ptr(png));
    if (count > state->Bytes.size() - state->Position)
        png_error(png, "truncated");
    std::memcpy(out, state->Bytes.data() + state->Position, count);
    state->Position += count;
}

void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The decoding proper; libpng errors jump back into DecodePNG.
void ReadImage(png_structp png, png_infop info, PngDecodeState& state) {
    png_set_read_fn(png, &state, ReadBytes);
    png_set_user_limits(png, MaxSide, MaxSide);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const uint64_t rawBytes = uint64_t{height} * (uint64_t{png_get_rowbytes(png, info)} + 1);
    if (rawBytes > uint64_t{state.Bytes.size()} * MaxInflateRatio)
        png_error(png, "image larger than its data");

    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    png_set_packing(png);
    png_set_bgr(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA)) {
        // Alpha comes only from an alpha channel: a transparency chunk (which the palette expansion
        // would turn into alpha) is dropped, and every pixel is opaque.
        png_set_strip_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4)
        png_error(png, "unexpected row size");

    state.Image = NewPixelBuffer(static_cast<int32_t>(width), static_cast<int32_t>(height), 32);
    state.Rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state.Rows[y] = PixelAddress(*state.Image, 0, static_cast<int32_t>(y));
    png_read_image(png, state.Rows.data());
}

} // namespace

bool DecodePNG(std::string_view bytes, TPixelBuffer*& image) {
    image = nullptr;
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    const auto state = std::make_unique<PngDecodeState>();
    state->Bytes = bytes;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    ReadImage(png, info, *state);
    png_destroy_read_struct(&png, &info, nullptr);
    image = state->Image;
    state->Image = nullptr;
    return true;
}

bool Load_PNG(std::string_view path, TPixelBuffer*& image) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("Load_PNG(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    return DecodePNG(bytes, image);
}
