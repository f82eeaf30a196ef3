/*
 * Drives an X server as a person would and measures the pictures it shows. Open connects, checks
 * for XTest and turns the key repeat off; the other XPlayer methods use that connection without
 * checking it, so a successful Open has to come first. Input methods send fake events, call Flush
 * after them and sleep for the timing. Grab copies the root window into a Picture, whose own
 * methods work on rectangles without any server, and SavePng and LoadPng move pictures to and from
 * files.
 */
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
    // Only the title test depends on the window being viewable; the children are searched either
    // way.
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            // The name is copied into a string and freed before the result is used, so the early
            // return does not leak it.
            const bool found = std::string(name).find(title) != std::string::npos;
            XFree(name);
            if (found)
                return true;
        }
    }
    // The root is depth 0, so windows at depth 4 still have their title tested but their children
    // are not visited.
    if (depth > 3)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    // Stops at the first match but does not return from inside the loop, because the list of
    // children has to be freed first.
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
    // The rectangle is cut at the right and bottom edges only, here and in the other measuring
    // methods, so x and y must not be negative.
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column) {
            const uint32_t p = At(column, row);
            sum[0] += uint64_t(Channel(p, 16));
            sum[1] += uint64_t(Channel(p, 8));
            sum[2] += uint64_t(Channel(p, 0));
            ++count;
        }
    // A rectangle with no pixel inside the picture gives 0, which is the same value as black.
    if (count == 0)
        return 0;
    // Each channel is averaged on its own and rounded down: 10 and 13 give 11.
    return uint32_t((sum[0] / count) << 16 | (sum[1] / count) << 8 | (sum[2] / count));
}

int Picture::ChangedPerMille(const Picture& other, int x, int y, int w, int h, int tolerance) const {
    // Pictures of different sizes cannot be compared pixel by pixel and count as wholly changed.
    if (other.Width != Width || other.Height != Height)
        return 1000;
    int64_t changed = 0, count = 0;
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column) {
            const uint32_t a = At(column, row), b = other.At(column, row);
            for (int shift : {16, 8, 0})
                if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) {
                    // The break keeps a pixel that differs in several channels from being counted
                    // more than once.
                    ++changed;
                    break;
                }
            ++count;
        }
    // Rounded down, so 1 changed pixel in 3000 gives 0; a result of 0 does not prove the areas
    // equal.
    return count == 0 ? 0 : int(changed * 1000 / count);
}

int Picture::BrightPerMille(int x, int y, int w, int h, int level) const {
    int64_t bright = 0, count = 0;
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column) {
            const uint32_t p = At(column, row);
            // The three channels weigh the same and the mean is rounded down, so pure red counts
            // as 85.
            if ((Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3 >= level)
                ++bright;
            ++count;
        }
    return count == 0 ? 0 : int(bright * 1000 / count);
}

int Picture::ColourCount(int x, int y, int w, int h) const {
    // The mask makes near shades equal: 0x123456 and 0x1F3F5F both become 0x103050. The count can
    // therefore not exceed 4096.
    std::set<uint32_t> colours;
    for (int row = y; row < y + h && row < Height; ++row)
        for (int column = x; column < x + w && column < Width; ++column)
            colours.insert(At(column, row) & 0xF0F0F0);
    return int(colours.size());
}

bool SavePng(const Picture& picture, const std::string& path) {
    // Three bytes per pixel without row padding, red first: the shifts in the inner loop run 16,
    // 8, 0.
    std::vector<png_byte> samples(picture.Pixels.size() * 3);
    for (size_t i = 0; i < picture.Pixels.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            samples[i * 3 + c] = png_byte(Channel(picture.Pixels[i], 16 - 8 * int(c)));
    // libpng's simplified writing: its errors come back as a result, so nothing here is jumped over.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.Width);
    image.height = png_uint_32(picture.Height);
    image.format = PNG_FORMAT_RGB;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = png_image_write_to_stdio(&image, file, 0, samples.data(), 0, nullptr) != 0;
    png_image_free(&image);
    // The file is closed first so that this happens after a failed write too, and a failure to
    // flush the last data on closing also makes the result false.
    return std::fclose(file) == 0 && written;
}

bool LoadPng(const std::string& path, Picture& picture) {
    // libpng's simplified reading: its errors come back as a result, so nothing here is jumped over.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    // Palette, grey and 16-bit files are turned away rather than converted. The image is freed
    // here because the finishing read, which would do it, is not reached.
    if (image.format != PNG_FORMAT_RGB && image.format != PNG_FORMAT_RGBA) {
        png_image_free(&image);
        return false;
    }
    // The samples keep the file's own layout, so this is the distance between pixels; for RGBA the
    // fourth byte is stepped over and the alpha is lost.
    const int channels = image.format == PNG_FORMAT_RGBA ? 4 : 3;
    std::vector<png_byte> samples(PNG_IMAGE_SIZE(image));
    // A failed read frees the image itself.
    if (png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr) == 0)
        return false;
    // Filled apart from the caller's picture, which is replaced only once the whole file has been
    // read.
    Picture read;
    read.Width = int(image.width);
    read.Height = int(image.height);
    read.Pixels.resize(size_t(read.Width) * size_t(read.Height));
    for (size_t i = 0; i < read.Pixels.size(); ++i) {
        const png_byte* p = &samples[i * size_t(channels)];
        read.Pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
    picture = std::move(read);
    return true;
}

XPlayer::XPlayer() = default;

XPlayer::~XPlayer() {
    if (Display == nullptr)
        return;
    // The key repeat is a setting of the server and outlasts the connection, so it has to be put
    // back before closing. The sync waits until the server has handled the request.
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
    // The failures from here on leave the display open; the destructor closes it and restores the
    // key repeat if it had been on.
    if (!XTestQueryExtension(Display, &event, &errorBase, &major, &minor)) {
        error = "the X server has no XTest extension";
        return false;
    }
    // Has to be read before the repeat is turned off; read afterwards it would be false and the
    // destructor would not restore the setting.
    RepeatWasOn = KeyRepeatOn();
    XAutoRepeatOff(Display);
    XSync(Display, False);
    // Asks the server again instead of trusting the request, after the sync has made sure it was
    // processed.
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
    // An unknown name becomes NoSymbol, which has no key code, so both a wrong name and a key
    // missing from the keyboard end in -1.
    const KeyCode code = XKeysymToKeycode(Display, XStringToKeysym(keysym.c_str()));
    if (code == 0)
        return -1;
    XSetWindowAttributes attributes{};
    // Keeps the window manager from handling the window, so it is mapped at once, but nobody gives
    // it the focus either; that is done by hand below.
    attributes.override_redirect = True;
    attributes.event_mask = KeyPressMask | KeyReleaseMask;
    const Window window =
        XCreateWindow(Display, DefaultRootWindow(Display), 0, 0, 64, 64, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(Display, window);
    XSync(Display, False);
    // XSetInputFocus raises an error for a window that is not viewable yet, so the window gets
    // time to appear.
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
    // Takes the events already received without blocking. Releases are taken out as well but add
    // nothing; a repeating server would have sent further presses during the hold.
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
    // Filled with black first, so a failed grab still returns a picture of full size that can be
    // measured.
    picture.Pixels.assign(size_t(picture.Width) * size_t(picture.Height), 0);
    XImage* image = XGetImage(Display, DefaultRootWindow(Display), 0, 0, unsigned(picture.Width),
                              unsigned(picture.Height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The mask picks the channel and its trailing zero bits give the shift: with mask
            // 0xFF00, pixel 0x123456 gives 0x34. The masks must not be zero, as the bit count is
            // undefined for that.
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
    // Waits until the server has processed the events, so the pauses that follow start from their
    // delivery and not from their queueing.
    XSync(Display, False);
}

void XPlayer::MoveTo(int x, int y) {
    // Screen -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(Display, -1, x, y, CurrentTime);
    Flush();
}

void XPlayer::Click(int x, int y, int button, int holdMs) {
    MoveTo(x, y);
    // Lets the program under the pointer take in the move before the button goes down.
    SleepMs(60);
    XTestFakeButtonEvent(Display, unsigned(button), True, CurrentTime);
    Flush();
    SleepMs(holdMs);
    XTestFakeButtonEvent(Display, unsigned(button), False, CurrentTime);
    Flush();
}

// Returns with the button still down; the caller has to call Release with the same button number.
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
    // No flush or pause between the two events, unlike Click, so they reach the server back to
    // back.
    XTestFakeButtonEvent(Display, 1, True, CurrentTime);
    XTestFakeButtonEvent(Display, 1, False, CurrentTime);
    Flush();
}

void XPlayer::Drag(int x0, int y0, int x1, int y1, int button, int stepMs) {
    MoveTo(x0, y0);
    SleepMs(80);
    XTestFakeButtonEvent(Display, unsigned(button), True, CurrentTime);
    Flush();
    // A rest of at least 150 ms at both ends: the default step of 40 gives 120 and is raised to
    // 150, a step of 80 gives 240.
    SleepMs(std::max(150, stepMs * 3));
    constexpr int Steps = 12;
    for (int i = 1; i <= Steps; ++i) {
        // Multiplying before dividing keeps the rounding from adding up: 0 to 100 passes 8, 16, 25
        // and ends exactly on 100, where steps of 100 / 12 = 8 would end on 96.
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
    // A name without a key on this keyboard is skipped silently.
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
        // Key sends no Shift, so capitals are typed as small letters. A letter or digit is its own
        // keysym name; a blank or punctuation mark is not, so it sends nothing and only the gap
        // passes.
        const std::string name(1, char(std::tolower(static_cast<unsigned char>(c))));
        Key(name, 40);
        SleepMs(gapMs);
    }
}

void XPlayer::Wheel(int x, int y, bool up, int notches) {
    MoveTo(x, y);
    for (int i = 0; i < notches; ++i) {
        // X reports the wheel as buttons, 4 for up and 5 for down, and a press with its release
        // makes one notch.
        const unsigned button = up ? 4 : 5;
        XTestFakeButtonEvent(Display, button, True, CurrentTime);
        XTestFakeButtonEvent(Display, button, False, CurrentTime);
        Flush();
        SleepMs(50);
    }
}

} // namespace outside
