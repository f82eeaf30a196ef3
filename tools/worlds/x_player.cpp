#include "tools/worlds/x_player.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <thread>

namespace outside {

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {

int Channel(uint32_t rgb, int shift) {
    return int((rgb >> shift) & 0xFF);
}

// Whether a window or any window below it carries a title containing the text and is viewable.
bool FindTitled(Display* display, Window window, const std::string& title, int depth) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            const bool found = std::string(name).find(title) != std::string::npos;
            XFree(name);
            if (found)
                return true;
        }
    }
    if (depth > 3)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindTitled(display, children[i], title, depth + 1);
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace

uint32_t Picture::Mean(int x, int y, int w, int h) const {
    uint64_t sum[3] = {0, 0, 0};
    uint64_t count = 0;
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column) {
            const uint32_t p = At(column, row);
            sum[0] += uint64_t(Channel(p, 16));
            sum[1] += uint64_t(Channel(p, 8));
            sum[2] += uint64_t(Channel(p, 0));
            ++count;
        }
    if (count == 0)
        return 0;
    return uint32_t((sum[0] / count) << 16 | (sum[1] / count) << 8 | (sum[2] / count));
}

int Picture::ChangedPerMille(const Picture& other, int x, int y, int w, int h, int tolerance) const {
    if (other.Width != Width || other.Height != Height)
        return 1000;
    int64_t changed = 0, count = 0;
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column) {
            const uint32_t a = At(column, row), b = other.At(column, row);
            for (int shift : {16, 8, 0})
                if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) {
                    ++changed;
                    break;
                }
            ++count;
        }
    return count == 0 ? 0 : int(changed * 1000 / count);
}

int Picture::BrightPerMille(int x, int y, int w, int h, int level) const {
    int64_t bright = 0, count = 0;
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column) {
            const uint32_t p = At(column, row);
            if ((Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3 >= level)
                ++bright;
            ++count;
        }
    return count == 0 ? 0 : int(bright * 1000 / count);
}

int Picture::ColourCount(int x, int y, int w, int h) const {
    std::set<uint32_t> colours;
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column)
            colours.insert(At(column, row) & 0xF0F0F0);
    return int(colours.size());
}

bool SavePng(const Picture& picture, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.Width), png_uint_32(picture.Height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(picture.Width) * 3);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            const uint32_t p = picture.At(x, y);
            row[size_t(x) * 3 + 0] = png_byte(Channel(p, 16));
            row[size_t(x) * 3 + 1] = png_byte(Channel(p, 8));
            row[size_t(x) * 3 + 2] = png_byte(Channel(p, 0));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool LoadPng(const std::string& path, Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_byte type = png_get_color_type(png, info);
    const int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGBA ? 4 : 0;
    if (channels == 0 || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    picture.Width = int(png_get_image_width(png, info));
    picture.Height = int(png_get_image_height(png, info));
    picture.Pixels.assign(size_t(picture.Width) * size_t(picture.Height), 0);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int y = 0; y < picture.Height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < picture.Width; ++x) {
            const png_byte* p = &row[size_t(x) * size_t(channels)];
            picture.Pixels[size_t(y) * size_t(picture.Width) + size_t(x)] =
                uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

XPlayer::XPlayer() = default;

XPlayer::~XPlayer() {
    if (Display == nullptr)
        return;
    if (RepeatWasOn) {
        XAutoRepeatOn(Display);
        XSync(Display, False);
    }
    XCloseDisplay(Display);
}

bool XPlayer::Open(std::string& error) {
    Display = XOpenDisplay(nullptr);
    if (Display == nullptr) {
        error = "cannot open the X display (DISPLAY unset or no server)";
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(Display, &event, &errorBase, &major, &minor)) {
        error = "the X server has no XTest extension";
        return false;
    }
    RepeatWasOn = KeyRepeatOn();
    XAutoRepeatOff(Display);
    XSync(Display, False);
    if (KeyRepeatOn()) {
        error = "the X server still repeats held keys after the key repeat was turned off";
        return false;
    }
    return true;
}

bool XPlayer::KeyRepeatOn() const {
    XKeyboardState state{};
    XGetKeyboardControl(Display, &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

int XPlayer::HeldKeyPresses(const std::string& keysym, int holdMs) {
    const KeyCode code = XKeysymToKeycode(Display, XStringToKeysym(keysym.c_str()));
    if (code == 0)
        return -1;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = KeyPressMask | KeyReleaseMask;
    const Window window =
        XCreateWindow(Display, DefaultRootWindow(Display), 0, 0, 64, 64, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(Display, window);
    XSync(Display, False);
    SleepMs(200);
    XSetInputFocus(Display, window, RevertToParent, CurrentTime);
    XSync(Display, False);
    SleepMs(100);
    XTestFakeKeyEvent(Display, code, True, CurrentTime);
    Flush();
    SleepMs(holdMs);
    XTestFakeKeyEvent(Display, code, False, CurrentTime);
    Flush();
    SleepMs(200);
    int presses = 0;
    XEvent event{};
    while (XCheckWindowEvent(Display, window, KeyPressMask | KeyReleaseMask, &event))
        presses += event.type == KeyPress && event.xkey.keycode == code ? 1 : 0;
    XDestroyWindow(Display, window);
    XSync(Display, False);
    return presses;
}

int XPlayer::ScreenWidth() const {
    return DisplayWidth(Display, DefaultScreen(Display));
}

int XPlayer::ScreenHeight() const {
    return DisplayHeight(Display, DefaultScreen(Display));
}

Picture XPlayer::Grab() const {
    Picture picture;
    picture.Width = ScreenWidth();
    picture.Height = ScreenHeight();
    picture.Pixels.assign(size_t(picture.Width) * size_t(picture.Height), 0);
    XImage* image = XGetImage(Display, DefaultRootWindow(Display), 0, 0, unsigned(picture.Width),
                              unsigned(picture.Height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const uint32_t r = uint32_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            const uint32_t g = uint32_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            const uint32_t b = uint32_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            picture.Pixels[size_t(y) * size_t(picture.Width) + size_t(x)] =
                (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
        }
    XDestroyImage(image);
    return picture;
}

bool XPlayer::WindowShown(const std::string& title) const {
    return FindTitled(Display, DefaultRootWindow(Display), title, 0);
}

void XPlayer::Flush() const {
    XFlush(Display);
    XSync(Display, False);
}

void XPlayer::MoveTo(int x, int y) {
    XTestFakeMotionEvent(Display, -1, x, y, CurrentTime);
    Flush();
}

void XPlayer::Click(int x, int y, int button, int holdMs) {
    MoveTo(x, y);
    SleepMs(60);
    XTestFakeButtonEvent(Display, unsigned(button), True, CurrentTime);
    Flush();
    SleepMs(holdMs);
    XTestFakeButtonEvent(Display, unsigned(button), False, CurrentTime);
    Flush();
}

void XPlayer::Press(int x, int y, int button) {
    MoveTo(x, y);
    SleepMs(60);
    XTestFakeButtonEvent(Display, unsigned(button), True, CurrentTime);
    Flush();
}

void XPlayer::Release(int button) {
    XTestFakeButtonEvent(Display, unsigned(button), False, CurrentTime);
    Flush();
}

void XPlayer::QuickClick(int x, int y) {
    MoveTo(x, y);
    SleepMs(60);
    XTestFakeButtonEvent(Display, 1, True, CurrentTime);
    XTestFakeButtonEvent(Display, 1, False, CurrentTime);
    Flush();
}

void XPlayer::Drag(int x0, int y0, int x1, int y1, int button, int stepMs) {
    MoveTo(x0, y0);
    SleepMs(80);
    XTestFakeButtonEvent(Display, unsigned(button), True, CurrentTime);
    Flush();
    SleepMs(std::max(150, stepMs * 3));
    constexpr int Steps = 12;
    for (int i = 1; i <= Steps; ++i) {
        MoveTo(x0 + (x1 - x0) * i / Steps, y0 + (y1 - y0) * i / Steps);
        SleepMs(stepMs);
    }
    SleepMs(std::max(150, stepMs * 3));
    XTestFakeButtonEvent(Display, unsigned(button), False, CurrentTime);
    Flush();
}

void XPlayer::Key(const std::string& keysym, int holdMs) {
    const KeySym symbol = XStringToKeysym(keysym.c_str());
    const KeyCode code = XKeysymToKeycode(Display, symbol);
    if (code == 0)
        return;
    XTestFakeKeyEvent(Display, code, True, CurrentTime);
    Flush();
    SleepMs(holdMs);
    XTestFakeKeyEvent(Display, code, False, CurrentTime);
    Flush();
}

void XPlayer::Type(const std::string& text, int gapMs) {
    for (char c : text) {
        const std::string name(1, char(std::tolower(static_cast<unsigned char>(c))));
        Key(name, 40);
        SleepMs(gapMs);
    }
}

void XPlayer::Wheel(int x, int y, bool up, int notches) {
    MoveTo(x, y);
    for (int i = 0; i < notches; ++i) {
        const unsigned button = up ? 4 : 5;
        XTestFakeButtonEvent(Display, button, True, CurrentTime);
        XTestFakeButtonEvent(Display, button, False, CurrentTime);
        Flush();
        SleepMs(50);
    }
}

} // namespace outside
