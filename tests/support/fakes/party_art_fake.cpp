#include "tests/support/fakes/party_art_fake.h"

#include "engine/game_clock.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_slot.h"
#include "render/render_glue.h"
#include "tests/support/fakes/hint_art_fake.h"
#include "tests/support/recorded_drawing.h"

namespace fake_party_art {

int32_t Now = 1000;
std::vector<std::string> Glyphs;

namespace {

std::map<int32_t, std::string> names;
std::map<int32_t, uint8_t> alphas;
std::map<int32_t, std::string> textures;
std::map<int32_t, std::pair<float, float>> sizes;
int32_t nextSprite = 3000;

int32_t Add(const std::string& name, float width, float height) {
    const int32_t sprite = nextSprite++;
    names[sprite] = name;
    sizes[sprite] = {width, height};
    recorded_drawing::AddSprite(sprite, width, height);
    return sprite;
}

int32_t Picture(std::string_view path) {
    const std::string name(path);
    if (name.rfind("Common\\button_trade", 0) == 0)
        return Add(name, ButtonWidth, ButtonHeight);
    if (name.find("slot_") != std::string::npos || name.find("Selection") != std::string::npos ||
        name.find("Locked") != std::string::npos)
        return Add(name, 96, 96);
    return Add(name, 24, 24);
}

int32_t NewSprite() {
    const int32_t sprite = nextSprite++;
    names[sprite] = "sprite " + std::to_string(sprite);
    recorded_drawing::AddSprite(sprite, 0, 0, false);
    return sprite;
}

int32_t Clone(int32_t sprite) {
    auto it = names.find(sprite);
    if (it == names.end())
        return -1;
    const auto size = sizes[sprite];
    return Add("copy of " + it->second, size.first, size.second);
}

void Delete(int32_t sprite) {
    names.erase(sprite);
}

void SetSize(int32_t sprite, float width, float height) {
    auto it = names.find(sprite);
    if (it == names.end())
        return;
    sizes[sprite] = {width, height};
    recorded_drawing::AddSprite(sprite, width, height);
    const std::string suffix =
        " " + std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height));
    if (it->second.rfind("copy of ", 0) == 0) {
        const size_t space = it->second.find(' ', 8);
        if (space != std::string::npos && it->second.find('x', space) != std::string::npos)
            it->second.resize(space);
        it->second += suffix;
    }
}

void SetAlpha(int32_t sprite, uint8_t alpha) {
    alphas[sprite] = alpha;
}

void ShowTextureOf(int32_t dest, int32_t source, float width, float height) {
    textures[dest] = NameOf(source) + " " + std::to_string(static_cast<int>(width)) + "x" +
                     std::to_string(static_cast<int>(height));
    recorded_drawing::AddSprite(dest, width, height);
}

bool Size(int32_t sprite, float& width, float& height) {
    auto it = sizes.find(sprite);
    if (it == sizes.end())
        return false;
    width = it->second.first;
    height = it->second.second;
    return true;
}

void StyleGlyph(int32_t sprite, int32_t quad, uint8_t alpha, float dy) {
    Glyphs.push_back("sprite " + std::to_string(sprite) + " quad " + std::to_string(quad) + " alpha " +
                     std::to_string(alpha) + " dy " + std::to_string(static_cast<int>(dy)));
}

uint32_t Ticks() {
    return static_cast<uint32_t>(Now);
}

TickSource previousTicks = nullptr;

} // namespace

void Install() {
    fake_hint_art::Install();
    recorded_drawing::AddFont(Font, GlyphAdvance, 0, 16);
    UIFonts[25] = Font;
    UIFonts[27] = Font;
    ResetPartyWidgets();
    ResetPersSlots();
    ResetDragState();
    ResetInventoryModule();
    names.clear();
    alphas.clear();
    textures.clear();
    sizes.clear();
    Glyphs.clear();
    nextSprite = 3000;
    PartyArt =
        TPartyArt{Picture, NewSprite, Clone, Delete, SetSize, SetAlpha, ShowTextureOf, Size, StyleGlyph};
    const TickSource previous = SetTickSource(Ticks);
    if (previous != Ticks)
        previousTicks = previous;
    ResetGameClock();
    SetNow(1000);
}

void SetNow(int32_t ms) {
    Now = ms;
    GetGameTime(true);
}

void Uninstall() {
    ResetDragState();
    ResetPartyWidgets();
    ResetPersSlots();
    ResetInventoryModule();
    SetTickSource(previousTicks);
    previousTicks = nullptr;
    ResetGameClock();
    fake_hint_art::Uninstall();
}

std::string NameOf(int32_t sprite) {
    auto it = names.find(sprite);
    return it == names.end() ? std::string() : it->second;
}

void SetName(int32_t sprite, std::string_view name) {
    names[sprite] = std::string(name);
}

uint8_t AlphaOf(int32_t sprite) {
    auto it = alphas.find(sprite);
    return it == alphas.end() ? 255 : it->second;
}

std::string TextureOf(int32_t sprite) {
    auto it = textures.find(sprite);
    return it == textures.end() ? std::string() : it->second;
}

std::vector<std::string> NamedDraws() {
    std::vector<std::string> out;
    for (const std::string& draw : recorded_drawing::Draws()) {
        // "scene S sprite N at (...)", "scene S clip (...)".
        const size_t afterScene = draw.find(' ', 6);
        const std::string rest = afterScene == std::string::npos ? draw : draw.substr(afterScene + 1);
        if (rest.rfind("sprite ", 0) == 0) {
            const size_t at = rest.find(" at ");
            const int32_t index = std::stoi(rest.substr(7, at - 7));
            std::string name = NameOf(index);
            if (name.empty())
                name = "sprite " + std::to_string(index);
            out.push_back(name + rest.substr(at));
        } else {
            out.push_back(rest);
        }
    }
    return out;
}

} // namespace fake_party_art
