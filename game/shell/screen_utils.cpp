/*
 * Helpers shared by the game's screens: option defaults, the random background picture with its
 * particle effect, display texts and the choice of screen size. LoadBackgroundImage fills
 * BackgroundSprite and BackgroundEffect, DrawBackgroundEffect then draws the effect at the rhythm
 * of its pacing record, and ResetScreenUtils frees it. The other functions keep no state of their
 * own here, though some read or change the options, the scenario data or files on disk.
 */
#include "game/shell/screen_utils.h"

#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/personage.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/shell_services.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "platform/win32/code_page.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

// Entry 0 is a blank that LoadBackgroundImage steps over by adding 1 to its random number. The
// crown, battle and funeral pictures are listed repeatedly, which makes them come up more often
// than those listed once.
const std::array<std::string_view, BackgroundNameCount + 1> BackgroundNames = {
    "",        "altar",         "altar_night", "castle",       "castle_night", "harbor",       "harbor_night",
    "house",   "house_night",   "market",      "market_night", "rhuins",       "rhuins_night", "town_night",
    "village", "village_night", "crown",       "battle",       "funeral",      "crown",        "battle",
    "funeral", "crown",         "battle",      "funeral"};
TParticleEffect BackgroundEffect;
int32_t BackgroundSprite = -1;

namespace {

constexpr std::string_view ShippedOptionsName = "Options_Game.ini";

struct TDefaultKey {
    std::string_view Section;
    std::string_view Key;
};
constexpr TDefaultKey OptionDefaults[] = {
    {"Main", "Loading_ProgressBarSize"},
    {"Arenas", "Castle"},
    {"Arenas", "Forest"},
    {"Arenas", "Lake"},
    {"Arenas", "PineForest"},
    {"Arenas", "PlainTown"},
    {"Arenas", "PlainVillage"},
    {"Arenas", "PlainWild"},
    {"Arenas", "Plain"},
    {"Arenas", "Ruins"},
    {"Arenas", "Swamp"},
    {"Arenas", "Tower"},
};

T3D_Render* UtilsRender() {
    return MainRender;
}

// Belongs to BackgroundEffect alone and is restarted whenever that effect is loaded or reset.
TEffectPacing BackgroundPacing(MenuEffectCores);

} // namespace

// The slots form rows of five, four and three: slot 4 is in row 1, slot 8 in row 2 and slot 11 in
// row 3. 0 means the slot is in no row.
int32_t PanelSlotRow(int32_t slot) {
    if (slot >= 0 && slot <= 4)
        return 1;
    if (slot >= 5 && slot <= 8)
        return 2;
    if (slot >= 9 && slot <= 11)
        return 3;
    return 0;
}

// The wide name wins; the narrow one is converted only when the wide one is empty. The short form
// below follows the same rule.
std::u16string GetPersItemsText(const TPersonage& unit) {
    std::u16string name = unit.NameWide.Str();
    return name.empty() ? NarrowToWide(unit.Name.Str()) : name;
}

std::u16string GetPersItemsTextShort(const TPersonage& unit) {
    std::u16string name = unit.ShortNameWide.Str();
    return name.empty() ? NarrowToWide(unit.ShortName.Str()) : name;
}

void CopyOptionsDefaults() {
    TIniFile shipped;
    shipped.Load(GamePath + std::string(ShippedOptionsName));
    for (const TDefaultKey& d : OptionDefaults) {
        // Both files must stand in the same section before the key calls below, which name only a
        // key. A section that either file cannot select is skipped.
        if (!shipped.SelectSection(d.Section) || !OptionsIni.SelectSection(d.Section))
            continue;
        // The user's own (or measured) value stays.
        if (!shipped.KeyExists(d.Key) || OptionsIni.KeyExists(d.Key))
            continue;
        OptionsIni.WriteString(d.Key, shipped.ReadString(d.Key));
    }
    // Saved once after the loop, even when no key was copied; a failure is reported and the game
    // carries on.
    if (!OptionsIni.Save(UserDataPath + std::string(ShippedOptionsName)))
        ShellReport(win32::WideToUtf8(OptionsNotSavedMessage()));
}

std::u16string OptionsNotSavedMessage() {
    // The path and a full stop are appended after a space, so a translated lead should end without
    // either.
    std::u16string lead = InterfaceText("Texts", "OptionsNotSavedIn");
    if (lead.empty())
        lead = u"The options could not be saved in";
    // The file as the system names it, in UTF-8 whatever letters the user's folder has.
    return lead + u" " + win32::Utf8ToWide(ResolvePath(UserDataPath + std::string(ShippedOptionsName))) +
           u".";
}

int32_t LoadBackgroundImage(TGUI_GraphicWindow& window, int32_t oldTexture) {
    RandomizeSeed();
    const std::string name(BackgroundNames[static_cast<size_t>(RandomInt(23) + 1)]);
    T3D_Render* render = UtilsRender();
    // The old texture goes before the new picture is looked for, so the caller must drop its old
    // number even when -1 comes back.
    if (oldTexture > 0 && render != nullptr)
        render->Texture_Delete(oldTexture, true);
    const std::string picture = InterfacePath + "Common\\Images\\" + name + ".dds";
    if (!IsFilePresent(picture) || render == nullptr)
        return -1;
    const int32_t texture = render->Texture_Load(picture);
    BackgroundSprite = window.FindSprite("s_Background");
    if (T3D_Sprite* sprite = render->Sprite_Get(BackgroundSprite))
        sprite->SetTexture(texture, 0);
    const std::string effect = InterfacePath + "Common\\Images\\" + name + "\\" + name + ".psi";
    if (!IsFilePresent(effect))
        return texture;
    // The running effect has to be freed before its record is loaded again.
    if (BackgroundEffect.SystemsCount > 0)
        Particles_Free(BackgroundEffect);
    Particles_Load(effect, ShadersPath + "Sprite_VS.bin", ShadersPath + "Sprite_PS.bin", BackgroundEffect,
                   GuiPassName);
    // A start time 3000 ms in the past makes the effect appear already under way instead of
    // building up from nothing.
    Particles_Start(BackgroundEffect, GetTimeMs(false) - 3000, 0, 0);
    BackgroundPacing.Restart();
    return texture;
}

void DrawPacedEffect(TParticleEffect& effect, TEffectPacing& pacing, int32_t scene, float scale) {
    if (effect.SystemsCount <= 0)
        return;
    const float x = static_cast<float>(GuiWidth) / 2.0f;
    const float y = static_cast<float>(GuiHeight) / 2.0f;
    const int32_t now = GetTimeMs(false);
    const int32_t time = pacing.Clock.Time(now);
    // The pacing clock can hold its time back between steps. If it gives 980 at both 990 and 1000
    // ms, the first call moves the particles and the second only redraws them. When its time
    // equals the real time, the effect is always processed.
    if (time == pacing.Moved && time != now) {
        Particles_Redraw(effect, scene, x, y, false);
        return;
    }
    Particles_Process(effect, scene, time, x, y, scale, false);
    pacing.Moved = time;
}

// Paces like DrawPacedEffect but draws at the caller's point. Every effect needs a pacing record
// of its own, since Moved remembers when that effect last moved.
void DrawPacedEffectAt(TParticleEffect& effect, TEffectPacing& pacing, int32_t scene, float x, float y,
                       float scale) {
    const int32_t now = GetTimeMs(false);
    const int32_t time = pacing.Clock.Time(now);
    if (time == pacing.Moved && time != now) {
        Particles_Redraw(effect, scene, x, y, true);
        return;
    }
    Particles_Process(effect, scene, time, x, y, scale, true);
    pacing.Moved = time;
}

void DrawBackgroundEffect(int32_t scene, float scale) {
    DrawPacedEffect(BackgroundEffect, BackgroundPacing, scene, scale);
}

std::u16string ReplaceTextAll(std::u16string_view text, std::u16string_view find,
                              std::u16string_view replacement) {
    std::u16string result(text);
    // Texts that differ only in letter case count as equal, so such a replacement changes nothing.
    if (find.empty() || LowerCaseWide(find) == LowerCaseWide(replacement))
        return result;
    const std::u16string needle = LowerCaseWide(find);
    size_t from = 0;
    for (;;) {
        // The match ignores case, and its position in the lower-case copy is used on the original,
        // which relies on LowerCaseWide keeping the length.
        const size_t at = LowerCaseWide(result).find(needle, from);
        if (at == std::u16string::npos)
            return result;
        result.replace(at, find.size(), replacement);
        // Continuing behind the inserted text keeps the loop finite when the replacement contains
        // the search text: "ab" to "abc" turns "Ab ab" into "abc abc".
        from = at + replacement.size();
    }
}

// The map's own title comes first, then the given name if it has at least two characters, then the
// scenario list's entry.
std::u16string GetScenarioDisplayName(std::u16string_view name) {
    const TShellServices& s = ShellServices;
    std::u16string result;
    if (!MapStoryHeader.Title.empty())
        result = MapStoryHeader.Title;
    else if (name.size() >= 2)
        result = name;
    else
        result = s.ScenarioListEntry();
    // Cuts an ending of a dot and three characters, so "north.map" becomes "north". The first dot
    // decides: "a.b.map" stays whole.
    const size_t dot = result.find(u'.');
    if (dot != std::u16string::npos && result.size() - dot == 4)
        result.erase(dot, 4);
    return result;
}

// The result tells whether the object exists, not whether text was set; an object that is not a
// label also gives true.
bool SetLabelText(TGUI_GraphicWindow& window, std::string_view name, const std::u16string& text) {
    TGUI_Object* object = window.FindObject(name);
    if (object == nullptr)
        return false;
    if (auto* label = dynamic_cast<TGUI_Label*>(object))
        label->SetText(text);
    return true;
}

// Once a save has been made the file is kept. Both names must pass PlainFileName before the path
// is built, because whatever the path points to is deleted.
void DeleteStartScenarioFile(int32_t savesMade) {
    if (savesMade >= 1)
        return;
    const std::string file = StartScenarioName + ".startscenario";
    if (!PlainFileName(StartScenarioName) || !PlainFileName(file))
        return;
    const std::string path = SaveFolderPath + file;
    if (IsFilePresent(path))
        DeleteFileAt(path);
}

// One side too large is enough to fall back to the whole display size: 1280 x 2000 asked on a 1920
// x 1080 display gives 1920 x 1080. Sizes of 0 or less, or above 16384, do the same.
TScreenSize ChooseScreenSize(int32_t width, int32_t height, int32_t displayWidth, int32_t displayHeight) {
    constexpr int32_t MaxWindowSide = 16384;
    if (width <= 0 || height <= 0 || width > MaxWindowSide || height > MaxWindowSide)
        return {displayWidth, displayHeight};
    // A display of unknown size takes the asked size.
    if (displayWidth > 0 && displayHeight > 0 && (width > displayWidth || height > displayHeight))
        return {displayWidth, displayHeight};
    return {width, height};
}

void ResetScreenUtils() {
    // Freed before the record is overwritten, since the fresh record no longer knows the loaded
    // systems.
    if (BackgroundEffect.SystemsCount > 0)
        Particles_Free(BackgroundEffect);
    BackgroundEffect = TParticleEffect{};
    BackgroundPacing.Restart();
    BackgroundSprite = -1;
}
