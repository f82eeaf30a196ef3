#include "tests/support/module_resets.h"

#include "engine/engine_reset.h"
#include "game/arena/arena_reset.h"
#include "game/battle/battle_reset.h"
#include "game/campaign/campaign_reset.h"
#include "game/core/core_reset.h"
#include "game/screens/screens_reset.h"
#include "game/shell/shell_reset.h"
#include "gui/gui_reset.h"
#include "launcher/launcher_reset.h"
#include "platform/platform_reset.h"
#include "render/render_reset.h"

#include "tests/support/test_procedures.h"

#include <string_view>
#include <type_traits>
#include <vector>

// Each library resets its own modules (its Reset...Library()); this list holds only the libraries (the
// tools' libraries that tests link among them, velmora_reset), and the resets of the programs' sources that
// a test program compiles beside them (velmora_test_sources, tests/CMakeLists.txt). They are referenced
// weakly: a program that does not link a library gets a null entry instead of the library pulled in for the
// reset alone. A program that links a library always links its reset (cmake/Velmora.cmake, RESET or
// velmora_reset), and one that compiles such a source defines its reset. Redeclaring a reset with other
// parameters than its header's would make the name an overload and fail the check below, instead of leaving
// it out.
[[gnu::weak]] void ResetCampaignReports();
[[gnu::weak]] void ResetCampaignWorlds();
[[gnu::weak]] void ResetGameScreensLibrary();
[[gnu::weak]] void ResetGameArenaLibrary();
[[gnu::weak]] void ResetGameShellLibrary();
[[gnu::weak]] void ResetLauncherLibrary();
[[gnu::weak]] void ResetVclLibrary();
[[gnu::weak]] void ResetGameCampaignLibrary();
[[gnu::weak]] void ResetGameBattleLibrary();
[[gnu::weak]] void ResetGameCoreLibrary();
[[gnu::weak]] void ResetGuiLibrary();
[[gnu::weak]] void ResetMeshWriters();
[[gnu::weak]] void ResetRenderLibrary();
[[gnu::weak]] void ResetEngineLibrary();
[[gnu::weak]] void ResetPlatformLibrary();

namespace {

using ResetProc = void (*)();

struct TModuleReset {
    std::string_view Name;
    ResetProc Proc;
};

#define VELMORA_MODULE_RESET(name)                                                                           \
    TModuleReset {                                                                                           \
#name, [] {                                                                                          \
            static_assert(std::is_same_v<decltype(&name), ResetProc>, #name " must take no arguments");      \
            return &name;                                                                                    \
        }()       \
    }

// The libraries from the top down, after the programs' sources above them: a screen frees its windows and
// models before the toolkit, the renderer and the platform below it forget them.
const TModuleReset ModuleResets[] = {
    VELMORA_MODULE_RESET(ResetCampaignReports),   VELMORA_MODULE_RESET(ResetGameScreensLibrary),
    VELMORA_MODULE_RESET(ResetGameArenaLibrary),  VELMORA_MODULE_RESET(ResetGameShellLibrary),
    VELMORA_MODULE_RESET(ResetLauncherLibrary),   VELMORA_MODULE_RESET(ResetVclLibrary),
    VELMORA_MODULE_RESET(ResetCampaignWorlds),    VELMORA_MODULE_RESET(ResetGameCampaignLibrary),
    VELMORA_MODULE_RESET(ResetGameBattleLibrary), VELMORA_MODULE_RESET(ResetGameCoreLibrary),
    VELMORA_MODULE_RESET(ResetGuiLibrary),        VELMORA_MODULE_RESET(ResetMeshWriters),
    VELMORA_MODULE_RESET(ResetRenderLibrary),     VELMORA_MODULE_RESET(ResetEngineLibrary),
    VELMORA_MODULE_RESET(ResetPlatformLibrary),
};

} // namespace

void ResetAllModules() {
    for (const TModuleReset& reset : ModuleResets)
        if (reset.Proc != nullptr)
            reset.Proc();
    InstallTestProcedures();
}

std::vector<std::string_view> ModuleResetNames() {
    std::vector<std::string_view> names;
    for (const TModuleReset& reset : ModuleResets)
        names.push_back(reset.Name);
    return names;
}

bool ModuleResetLinked(std::string_view name) {
    for (const TModuleReset& reset : ModuleResets)
        if (reset.Name == name)
            return reset.Proc != nullptr;
    return false;
}
