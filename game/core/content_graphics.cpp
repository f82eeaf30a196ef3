#include "game/core/content_graphics.h"

namespace {

TContentGraphics* installed = nullptr;

} // namespace

TContentGraphics* ContentGraphics() {
    return installed;
}

TContentGraphics* SetContentGraphics(TContentGraphics* graphics) {
    TContentGraphics* previous = installed;
    installed = graphics;
    return previous;
}

void ResetContentGraphics() {
    installed = nullptr;
}
