#include "game/shell/frame_tick.h"

#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/sound.h"
#include "game/battle/action_steps.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/core/personage.h"
#include "game/shell/console.h"
#include "game/shell/hint_frames.h"
#include "game/shell/music.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_check_box.h"
#include "gui/gui_drawing.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "platform/win32/code_page.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/screenshot.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>
#include <cmath>

int32_t FrameTime = 0;
TCursorKind CursorKind = TCursorKind::Normal;
bool UseSystemCursor = false;
std::array<win32::HCURSOR, CursorKindCount> CursorHandles{};
std::array<int32_t, CursorKindCount> CursorSprites{-1, -1, -1, -1, -1, -1, -1, -1};
int32_t ScreenshotSurface = -1;
int32_t WoundMarkerSprite = -1;
int32_t ChargeMarkerSprite = -1;
std::array<int32_t, 3> StatChangeSprites{-1, -1, -1};
std::vector<int32_t> PendingArmies;

namespace {

constexpr int32_t ScreenshotNoticeMs = 4000;

// A notice of the interface texts with its "%%" replaced by the path; the built-in English where the
// texts have none.
std::u16string PathNotice(std::string_view key, std::u16string_view english, const std::string& path) {
    std::u16string text = InterfaceText("Texts", key);
    if (text.empty())
        text = english;
    const std::u16string shown = win32::Utf8ToWide(ResolvePath(path));
    const size_t at = text.find(u"%%");
    if (at == std::u16string::npos)
        return text + u" " + shown;
    return text.replace(at, 2, shown);
}

T3D_Render* DrawingRender() {
    if (GUIProcessor != nullptr && GUIProcessor->Render != nullptr)
        return GUIProcessor->Render;
    return MainRender;
}

void ApplyCursor() {
    const int32_t kind = static_cast<int32_t>(CursorKind);
    const bool shown = kind >= 1 && kind <= CursorKindCount;
    if (UseSystemCursor) {
        if (shown)
            win32::SetClassCursor(MainWindowClassName, CursorHandles[static_cast<size_t>(kind - 1)]);
        return;
    }
    T3D_Render* render = DrawingRender();
    if (render == nullptr)
        return;
    const int32_t sprite = shown ? CursorSprites[static_cast<size_t>(kind - 1)] : -1;
    render->SetCursor(sprite, nullptr, nullptr, nullptr);
}

// The window's client area in screen coordinates when windowed, else the whole screen (the copy of the
// front buffer is as large as the screen; the writer clips to it).
win32::RECT CaptureRect() {
    win32::HWND window = GetMainWindow();
    if (GUIProcessor != nullptr && GUIProcessor->Windowed && window != nullptr) {
        win32::RECT client{};
        win32::GetClientRect(window, &client);
        win32::POINT origin{0, 0};
        win32::ClientToScreen(window, &origin);
        return win32::RECT{origin.x, origin.y, origin.x + client.right - client.left,
                           origin.y + client.bottom - client.top};
    }
    return win32::RECT{0, 0, 0x7FFF, 0x7FFF};
}

void TakeScreenshot() {
    T3D_Render* render = DrawingRender();
    if (render == nullptr)
        return;
    const win32::RECT rect = CaptureRect();
    // The surface is made by the first screenshot.
    const T3D_Texture* surface = render->Texture_InUse(ScreenshotSurface);
    if (render->Device != nullptr && surface != nullptr && surface->OffscreenSurface != nullptr)
        render->Device->GetFrontBufferData(0, surface->OffscreenSurface);
    // Written whatever the copy gave, into the user's folder (the program's may be read-only); the
    // player is told where it went, or that it could not be written.
    const std::string file = ScreenShotFileName(LocalScreenShotTime());
    if (SaveTextureTGA(*render, ScreenshotSurface, file, rect))
        ShowConsoleNotice(PathNotice("Screenshot", u"Screenshot: %%", file), ScreenshotNoticeMs);
    else
        ShowConsoleNotice(PathNotice("ScreenshotFailed", u"The screenshot could not be written to %%",
                                     ExtractFolderPart(file)),
                          ScreenshotNoticeMs);
}

int32_t RoundedShare(int64_t value, int32_t width, int64_t whole) {
    return static_cast<int32_t>(std::nearbyint(static_cast<long double>(value) * width / whole));
}

// Quad 0 of the sprite shows width x height pixels of its main texture from pixel (left, 0).
void SpriteTexRect(int32_t sprite, int32_t width, int32_t height, int32_t left) {
    T3D_Render* render = DrawingRender();
    if (render == nullptr)
        return;
    if (T3D_Sprite* s = render->Sprites.Get(sprite))
        s->SetQuadTexRect(width, height, left, 0, 0);
}

// The whole bar of a bar sprite: the picture it was made from. A partial bar leaves the sprite as wide as
// the part it showed, so its own size is the bar's only until the first partial one.
void BarSize(T3D_Render* render, int32_t sprite, int32_t& width, int32_t& height) {
    const T3D_Sprite* s = render != nullptr ? render->Sprites.Get(sprite) : nullptr;
    const T3D_Texture* picture =
        s != nullptr && s->MainTexture >= 0 ? render->Textures.Get(s->MainTexture) : nullptr;
    if (picture != nullptr && picture->ImageWidth > 0 && picture->ImageHeight > 0) {
        width = picture->ImageWidth;
        height = picture->ImageHeight;
        return;
    }
    width = GuiSpriteWidth(render, sprite);
    height = GuiSpriteHeight(render, sprite);
}

// A part of a bar sprite: width pixels of its texture from offset, at (x, y).
void DrawPart(int32_t sprite, int32_t width, int32_t height, int32_t offset, int32_t x, int32_t y,
              int32_t alpha) {
    SpriteTexRect(sprite, width, height, offset);
    DrawSprite(sprite, x, y, alpha);
}

// A bar of filled width (0..w) over its empty sprite: the full sprite when it is full.
void DrawBar(int32_t fullSprite, int32_t emptySprite, int32_t filled, int32_t w, int32_t h, int32_t x,
             int32_t y, int32_t alpha) {
    if (filled >= w) {
        DrawPart(fullSprite, w, h, 0, x, y, alpha);
        return;
    }
    if (filled > 0)
        DrawPart(fullSprite, filled, h, 0, x, y, alpha);
    if (w - filled > 0)
        DrawPart(emptySprite, w - filled, h, filled, x + filled, y, alpha);
}

// Markers right to left in cells of w div count pixels.
void DrawMarkers(int32_t sprite, int32_t count, int32_t markerSize, int32_t w, int32_t x, int32_t y,
                 int32_t alpha) {
    if (count <= 0)
        return;
    const int32_t cell = w / count;
    for (int32_t k = 1; k <= count; ++k)
        DrawSprite(sprite, x + w - k * cell + (cell - markerSize) / 2, y, alpha);
}

bool ArmyGone(int32_t army) {
    if (army == 0)
        return true;
    if (army > 0) {
        if (army > MapArmyCount + GarrisonCount || static_cast<size_t>(army) >= MapArmies.size())
            return true;
        const TMapArmy& a = MapArmy(army);
        return a.Active == 0 || a.Defeated != 0;
    }
    if (-static_cast<int64_t>(army) > BuildingCount)
        return true;
    const int32_t garrison = BuildingObjectIndex(army);
    if (static_cast<size_t>(garrison) >= MapArmies.size())
        return true;
    return MapArmies[static_cast<size_t>(garrison)].Active == 0;
}

} // namespace

int32_t GetTimeMs(bool fresh) {
    FrameTime = static_cast<int32_t>(GetGameTime(fresh));
    return FrameTime;
}

uint32_t GetTimeMsClock(bool update) {
    return static_cast<uint32_t>(GetTimeMs(update));
}

void FrameTick() {
    ReapSaveWriter();
    ApplyCursor();
    if (SoundEnabled) {
        if (ClockDiffMs(GetTimeMs(false), NextMusicChange) >= 0)
            PlayRandomMusic(MusicMap, 0);
        Sound_Update();
    }
    if (KeyStates[win32::VK_F11].Released != 0)
        TakeScreenshot();
}

void DrawSprite(int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
    T3D_Render* render = DrawingRender();
    const int32_t scene = render != nullptr ? render->CurrentScene.load() : -1;
    GuiDrawSprite(render, scene, sprite, static_cast<float>(x), static_cast<float>(y), alpha);
}

void DrawHealthBar(uint8_t mode, const TPersonage& unit, int32_t healthSprite, int32_t missingSprite,
                   int32_t lostSprite, int32_t x, int32_t y, int32_t alpha, int32_t manaSprite,
                   int32_t manaEmptySprite) {
    const int32_t maxHealth = unit.FullHits;
    if (maxHealth <= 0)
        return;
    T3D_Render* render = DrawingRender();
    int32_t w = 0, h = 0;
    BarSize(render, healthSprite, w, h);
    const int32_t cap = unit.Stat[0];

    const int32_t filled = unit.CurHits <= 0 ? 0 : std::min(w, RoundedShare(unit.CurHits, w, maxHealth));
    const int32_t lost =
        cap >= maxHealth ? 0 : std::clamp(w - RoundedShare(std::max(cap, 0), w, maxHealth), 0, w);
    if (filled >= w) {
        DrawPart(healthSprite, w, h, 0, x, y, alpha);
    } else {
        if (filled > 0)
            DrawPart(healthSprite, filled, h, 0, x, y, alpha);
        if (lost > 0)
            DrawPart(lostSprite, lost, h, w - lost, x + w - lost, y, alpha);
        if (w - lost - filled > 0)
            DrawPart(missingSprite, w - lost - filled, h, filled, x + filled, y, alpha);
    }

    // Wound markers in cells of the bar divided by the wound steps; a unit without steps has none.
    if (unit.WoundLimit > 0) {
        const int32_t cell = w / unit.WoundLimit;
        for (int32_t k = 1; k <= unit.Wounds; ++k)
            DrawSprite(WoundMarkerSprite, x + w - k * cell + (cell - 8) / 2, y - (12 - h) / 2, alpha);
    }
    if (mode != 3)
        return;

    const int32_t maxMana = unit.Stat[4];
    if (unit.MainAction == acAbilityCell && maxMana > 0) {
        const int32_t mana = unit.CurHits <= 0 ? 0 : std::clamp(RoundedShare(unit.CurMana, w, maxMana), 0, w);
        DrawBar(manaSprite, manaEmptySprite, mana, w, h, x, y - 8, alpha);
    }
    if (unit.Mounted != 0)
        DrawMarkers(ChargeMarkerSprite, unit.LanceCharges, 18, w, x, y + h + 2, alpha);
    const int32_t change = CompareStatBlocks(unit);
    if (change >= 1 && change <= 3)
        DrawSprite(StatChangeSprites[static_cast<size_t>(change - 1)], x + w + 2, y - (18 - h) / 2, alpha);
}

void RefreshHints() {
    RunHintCycle();
}

void PressWidgetByKey(TGUI_Object& widget, bool& pressed) {
    widget.HoverStart = GetTimeMs(false);
    widget.MouseDown();
    pressed = true;
}

void ReleaseWidgetByKey(TGUI_Object& widget, bool& pressed) {
    widget.HoverEnd = GetTimeMs(false);
    widget.Click();
    pressed = false;
}

void ToggleWindowStamped(TGUI_Object& widget, bool& pressed) {
    widget.HoverStart = GetTimeMs(false);
    // Turned over here and back by Click, so the box keeps its state and its OnClick runs.
    if (auto* box = dynamic_cast<TGUI_CheckBox*>(&widget))
        box->Ticked = !box->Ticked;
    widget.Click();
    pressed = true;
}

void StampWindowHidden(TGUI_Object& widget, bool& pressed) {
    widget.HoverEnd = GetTimeMs(false);
    pressed = false;
}

void AddPendingArmy(int32_t army) {
    if (std::find(PendingArmies.begin(), PendingArmies.end(), army) == PendingArmies.end())
        PendingArmies.push_back(army);
}

bool CompactPendingArmies() {
    std::erase_if(PendingArmies, ArmyGone);
    return !PendingArmies.empty();
}

bool HasPendingArmies() {
    return std::any_of(PendingArmies.begin(), PendingArmies.end(), [](int32_t a) { return a != 0; });
}

int32_t GetHeroSlot() {
    if (MapArmies.empty())
        return -1;
    const TMapArmy& army = MapArmy(PlayerArmyIndex);
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t column = 1; column <= 6; ++column)
            if (army.Formation[(row - 1) * 6 + column - 1] == 1)
                return row == 1 ? column - 1 : row == 2 ? column + 3 : column + 7;
    return -1;
}

void ResetFrameTick() {
    FrameTime = 0;
    CursorKind = TCursorKind::Normal;
    UseSystemCursor = false;
    CursorHandles = {};
    CursorSprites.fill(-1);
    ScreenshotSurface = -1;
    WoundMarkerSprite = -1;
    ChargeMarkerSprite = -1;
    StatChangeSprites.fill(-1);
    PendingArmies.clear();
}
