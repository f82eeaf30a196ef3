// Fuzz target of the content loaders: the input is split at lines "~~~" into Bonuses.Ini, Spells.Ini,
// Items.Ini and Units.Ini of a scratch game folder, and every loader runs over them with a picture seam
// that only counts; every loaded bonus and spell text is then formatted. Table indices, section counts and
// numbers of any size come from the bytes.
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_graphics.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tests/fuzz/fuzz_support.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Numbers sprites and meshes and traps on a sprite or mesh that was never made, or a texture slot
// outside the item's slots.
int32_t spriteCount = 0;
int32_t meshCount = 0;

void CheckSprite(int32_t sprite) {
    if (sprite < 0 || sprite >= spriteCount)
        __builtin_trap();
}

void CheckMesh(int32_t mesh) {
    if (mesh < 0 || mesh >= meshCount)
        __builtin_trap();
}

const TContentGraphics CountingGraphics{
    .NewImageSprite = [](const std::string&, uint8_t) { return spriteCount++; },
    .CloneSprite =
        [](int32_t sprite) {
            CheckSprite(sprite);
            return spriteCount++;
        },
    .SetSpriteSize = [](int32_t sprite, float, float) { CheckSprite(sprite); },
    .SetSpritePosition = [](int32_t sprite, float, float) { CheckSprite(sprite); },
    .SetSpriteAnisotropic = [](int32_t sprite) { CheckSprite(sprite); },
    .AddMesh = [](int32_t, const std::string&) { return meshCount++; },
    .MeshNames = [](const std::string&) { return std::vector<std::string>{"m"}; },
    .MeshTextureFiles =
        [](const std::string&, const std::string&) {
            return std::vector<std::string>{"a", "", "b", "c", "d", "e", "f", "g"};
        },
    .LoadMesh = [](int32_t mesh, const std::string&, const std::string&, uint8_t) { CheckMesh(mesh); },
    .SetMeshTexture =
        [](int32_t mesh, int32_t stage, const std::string&) {
            CheckMesh(mesh);
            if (stage < 0 || stage >= ItemTextureSlots)
                __builtin_trap();
        },
    .LoadTexture = [](const std::string&) { return 1; },
};

struct ScratchGame {
    std::string folder = "/tmp/velmora-fuzz-" + std::to_string(getpid()) + "-content/";
    ScratchGame() { ForceDirectories(folder + "Config"); }
    ~ScratchGame() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    static ScratchGame game;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* files[] = {"Bonuses.Ini", "Spells.Ini", "Items.Ini", "Units.Ini"};
    size_t start = 0;
    for (const char* name : files) {
        size_t end = bytes.find("\n~~~\n", start);
        std::string part = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        WriteFileAtomic(game.folder + "Config/" + name, part);
        start = end == std::string::npos ? bytes.size() : end + 5;
    }
    GamePath = game.folder;
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    InterfacePath = GamePath + "Interface\\";
    InvalidatePathCache();
    spriteCount = 0;
    meshCount = 0;
    SetContentGraphics(&CountingGraphics);
    try {
        InitContentGlobals();
        LoadBonuses(true);
        LoadSpells(true);
        LoadItems(true);
        LoadUnitTypes(true);
        if (SpellCount < 0 || SpellCount > SpellMax || ItemCount > ItemMax || UnitTypeCount > UnitTypeMax)
            __builtin_trap();
        for (int32_t s = 1; s <= UnitTypeCount; ++s) {
            const TPersonage& t = UnitTypes[s];
            for (int32_t next : t.NextUnit)
                if (next < 0 || next > UnitTypeCount)
                    __builtin_trap();
            if (t.Name.Length > 40 || t.NameWide.Length > 40 || t.ShortNameWide.Length > 20)
                __builtin_trap();
            TPersonage unit{};
            ApplyPersonageTemplate(unit, t);
        }
        for (int32_t n = 1; n <= ItemCount; ++n)
            if (Items[n].Image < 0 || Items[n].Image > ItemIconLast)
                __builtin_trap();
        // Every loaded description formats, whatever its tokens.
        TPersonage reader{};
        reader.RageLevel = INT32_MAX;
        reader.CohesionLevel = 255;
        std::u16string text;
        for (int32_t g = 1; g <= BonusGroupMax; ++g)
            for (int32_t l = 1; l <= BonusGroupCounts[g] && l <= BonusLevelMax; ++l) {
                FormatBonusText(Bonuses[g][l].Kind, text);
                FormatBonusTextTTX(Bonuses[g][l].Kind, reader, text);
            }
        for (int32_t s = 1; s <= SpellCount; ++s) {
            FormatSpellText(s, INT32_MAX, text);
            FormatSpellText(s, -100, text);
        }
        ReleaseContentTables();
    } catch (const fuzz::Halted&) {
        __builtin_trap(); // the loaders never halt on file contents
    }
    SetContentGraphics(nullptr);
    return 0;
}
