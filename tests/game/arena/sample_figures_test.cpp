// The sample data's figures: every unit type of the sample Units.Ini has a model in the run folder whose
// clips include the stand, idle and death animations of the prefix its default weapons give.
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "game/arena/arena_models.h"
#include "game/core/content_keywords.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "render/mesh_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The run folder is a string set by the build, so the test does not depend on the directory it is
// started from.
std::string RunFile(const std::string& relative) {
    return std::string(VELMORA_RUN_FOLDER) + "/" + relative;
}

// Fills the item table first, because the prefix of a unit's weapons is worked out from the types
// of the items in its hands.
TEST(SampleFigures, EveryUnitTypeHasTheClipsOfItsWeapons) {
    TIniFile items;
    ASSERT_TRUE(items.Load(RunFile("Config/Items.Ini")));
    // Section s becomes item s + 1, which leaves number 0 for an empty hand.
    for (int32_t s = 0; s < items.SectionCount() && s < ItemMax; ++s) {
        items.SelectSectionIndex(s);
        const std::string type = items.ReadString("MainType");
        // The position in the keyword list is the type number; an unknown keyword falls back to
        // type 0.
        const auto it = std::find(ItemTypeKeywords.begin(), ItemTypeKeywords.end(), type);
        Items[s + 1].MainType =
            static_cast<uint8_t>(it == ItemTypeKeywords.end() ? 0 : it - ItemTypeKeywords.begin());
        Items[s + 1].SubType = items.ReadInteger("SubType", -1, 0);
    }
    TIniFile units;
    ASSERT_TRUE(units.Load(RunFile("Config/Units.Ini")));
    // Without any section the loop below would pass without checking a thing.
    ASSERT_GT(units.SectionCount(), 0);
    for (int32_t s = 0; s < units.SectionCount(); ++s) {
        units.SelectSectionIndex(s);
        const std::string model = units.ReadString("FileName");
        SCOPED_TRACE(units.SectionName(s) + " " + model);
        const std::string prefix = GetWeaponAnimPrefix(units.ReadInteger("EquipRightHand", -1, 0),
                                                       units.ReadInteger("EquipLeftHand", -1, 0));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(RunFile("Personages/" + model + ".D3D"), bytes));
        TMeshFileBlock block;
        size_t next = 0;
        // Only the block at the start of the file is read, so the clips must be in the first one.
        ASSERT_TRUE(ParseMeshFileBlock(bytes, 0, block, next));
        // The names must match exactly, prefix included: a sword unit needs "sword_idle01", for
        // instance.
        for (const char* clip : {"stand", "idle01", "death", "attack"}) {
            const bool found =
                std::any_of(block.Skin.Animations.begin(), block.Skin.Animations.end(),
                            [&](const T3D_AnimationInfo& a) { return a.Name == prefix + clip; });
            EXPECT_TRUE(found) << prefix << clip;
        }
    }
    ResetContentModule();
}

} // namespace
