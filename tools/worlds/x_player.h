// A player at an X server: moves the pointer, presses buttons and keys through the XTest extension (with
// a player's timing: a press is held about 100 ms), and reads back the picture the server shows. It
// knows nothing of the game's insides: what it checks is what a person at the screen could see.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace outside {

// A picture of the whole screen, 0xRRGGBB pixels, rows top-down.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;

    uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
    // The mean colour of a rectangle, as 0xRRGGBB.
    uint32_t Mean(int x, int y, int w, int h) const;
    // How many pixels of the rectangle differ from the other picture's by more than the tolerance in a
    // channel, in thousandths of the rectangle.
    int ChangedPerMille(const Picture& other, int x, int y, int w, int h, int tolerance = 24) const;
    // Thousandths of the rectangle whose brightness (mean of the channels) is at least the level.
    int BrightPerMille(int x, int y, int w, int h, int level) const;
    // Distinct colours (each channel cut to its upper 4 bits) in the rectangle: a plain area has few, a
    // picture or text many.
    int ColourCount(int x, int y, int w, int h) const;
};

// Writes the picture as an 8-bit RGB PNG; false when the file could not be written.
bool SavePng(const Picture& picture, const std::string& path);
// Reads an 8-bit RGB or RGBA PNG (as SavePng writes them); false when the file cannot be read as one.
bool LoadPng(const std::string& path, Picture& picture);

class XPlayer {
public:
    XPlayer();
    ~XPlayer();
    XPlayer(const XPlayer&) = delete;
    XPlayer& operator=(const XPlayer&) = delete;

    // False with the reason when the display cannot be opened, has no XTest extension or keeps repeating
    // held keys. The server's key repeat is turned off for as long as the player is connected (a starved
    // player's key held past the repeat delay would type its letter again and again) and turned on again
    // at the end where it was on.
    bool Open(std::string& error);
    // Whether the server repeats a held key (its keyboard's global auto repeat).
    bool KeyRepeatOn() const;
    // Holds the key for holdMs over a small window of the player's own that has the input focus, and
    // returns how many presses of it that window received: 1 where the server does not repeat keys.
    int HeldKeyPresses(const std::string& keysym, int holdMs);
    int ScreenWidth() const;
    int ScreenHeight() const;

    Picture Grab() const;
    // True when a top-level window whose title contains the text is mapped.
    bool WindowShown(const std::string& title) const;

    void MoveTo(int x, int y);
    // Moves there, presses the button (1 left, 3 right), holds it for holdMs and releases it.
    void Click(int x, int y, int button = 1, int holdMs = 100);
    // Moves there and presses the button, which stays down until Release.
    void Press(int x, int y, int button);
    void Release(int button);
    // Press and release sent together, as a fast player's tap that lands within one frame.
    void QuickClick(int x, int y);
    // Presses the button at (x0, y0), moves in twelve steps stepMs apart to (x1, y1) and releases it
    // there.
    void Drag(int x0, int y0, int x1, int y1, int button = 1, int stepMs = 40);
    // A key by its X keysym name ("Escape", "F3", "space", "a"), held for holdMs.
    void Key(const std::string& keysym, int holdMs = 100);
    // Types the text's letters and digits, one key each, with gapMs between them.
    void Type(const std::string& text, int gapMs = 60);
    void Wheel(int x, int y, bool up, int notches);

private:
    void Flush() const;
    _XDisplay* Display = nullptr;
    bool RepeatWasOn = false; // the server's key repeat before Open turned it off
};

void SleepMs(int ms);

} // namespace outside
