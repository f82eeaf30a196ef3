/*
 * Resets the arena's models, effects, settings and scene state in one fixed sequence of calls.
 */
#include "game/arena/arena_reset.h"

#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"

void ResetGameArenaLibrary() {
    ResetBattleUnitModels();
    ResetEffectsManager();
    ResetArenaSettings();
    ResetArenaModule();
    ResetBattleEffects();
}
