// Helpers shared by the content loaders (private to game_core).
#pragma once

#include "game/core/content_graphics.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace content_loading {

// The last position first..last of the list whose keyword equals the text byte for byte; 0 when none.
template <class List>
uint8_t KeywordPosition(const List& list, std::string_view text, size_t first, size_t last) {
    uint8_t found = 0;
    for (size_t i = first; i <= last && i < list.size(); ++i)
        if (list[i] == text)
            found = static_cast<uint8_t>(i);
    return found;
}
template <class List> uint8_t KeywordPosition(const List& list, std::string_view text) {
    return KeywordPosition(list, text, 0, list.size() - 1);
}

// Sets the renderer's texture defaults while a loader makes pictures, back to (0, 0) afterwards.
class TextureDefaultsScope {
public:
    TextureDefaultsScope(const TContentGraphics* graphics, uint32_t flags, uint32_t group)
        : graphics_(graphics) {
        if (graphics_ != nullptr)
            graphics_->SetTextureDefaults(flags, group);
    }
    ~TextureDefaultsScope() {
        if (graphics_ != nullptr)
            graphics_->SetTextureDefaults(0, 0);
    }
    TextureDefaultsScope(const TextureDefaultsScope&) = delete;
    TextureDefaultsScope& operator=(const TextureDefaultsScope&) = delete;

private:
    const TContentGraphics* graphics_;
};

// Counts the sections a loader leaves out and reports them in one line on standard error ("what" says
// what happened to them and why).
class SkipReport {
public:
    SkipReport(const char* file, const char* what) : file_(file), what_(what) {}
    ~SkipReport() {
        if (count_ > 0)
            std::fprintf(stderr, "%s: %d section(s) %s, first \"%s\"\n", file_, count_, what_,
                         first_.c_str());
    }
    SkipReport(const SkipReport&) = delete;
    SkipReport& operator=(const SkipReport&) = delete;
    void Skip(const std::string& section) {
        if (count_++ == 0)
            first_ = section;
    }
    int32_t Count() const { return count_; }

private:
    const char* file_;
    const char* what_;
    int32_t count_ = 0;
    std::string first_;
};

// A float read from a file as a 16-bit whole part and its first decimal, rounded ("1.5" -> 1, 5).
void SplitGrowth(float value, int16_t& whole, int16_t& tenths);

} // namespace content_loading
