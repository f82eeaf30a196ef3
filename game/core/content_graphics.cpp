/*
 * Keeps the pointer the content loaders ask for; a temporary install saves the returned table and
 * puts it back afterwards.
 */
#include "game/core/content_graphics.h"

namespace {

const TContentGraphics* installed = nullptr;

} // namespace

const TContentGraphics* ContentGraphics() {
    return installed;
}

const TContentGraphics* SetContentGraphics(const TContentGraphics* graphics) {
    const TContentGraphics* previous = installed;
    installed = graphics;
    return previous;
}

void ResetContentGraphics() {
    installed = nullptr;
}
