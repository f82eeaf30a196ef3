// What a new game and a loaded game reach of screens the menus do not build: the map screen's builders,
// the party panels and the battle menu. Each entry is inert while unset (the call does
// nothing, a query answers "none"); the game program points them at the real routines, tests at fakes.
#pragma once

#include <cstdint>

struct TVector3;

struct TNewGameLinks {
    // ---- The map scene, before and after another scenario is read ----
    // Army models and render states removed (ClearMapArmies(true)).
    void (*ClearMapArmies)(bool all) = nullptr;
    // Every mesh of the scene "MAP" deleted, then the scene cleared (ClearMapScene).
    void (*ClearMapScene)() = nullptr;
    void (*BuildMapGrid)() = nullptr;
    void (*BuildTerrainMeshes)() = nullptr;
    void (*BuildPlantMeshes)() = nullptr;
    void (*CreateMapObjects)() = nullptr;
    void (*CreateArmyObjects)() = nullptr;
    // The terrain point under (x, z): the point's height filled in.
    void (*GetTerrainPoint)(TVector3& point) = nullptr;

    // ---- After a successful load ----
    // The companion panel's ShowCompanions.
    void (*ShowCompanions)() = nullptr;
    // ApplyMapLighting(18, 18, 0, 0, 0), RenderScenarioPreview(0) and BuildMiniMapIcons.
    void (*ApplyMapLighting)(int32_t hour, int32_t minute, int32_t a, int32_t b, int32_t c) = nullptr;
    void (*RenderScenarioPreview)(int32_t kind) = nullptr;
    void (*BuildMiniMapIcons)() = nullptr;
    void (*BuildNamePlates)() = nullptr;
    void (*EnterMapScreen)() = nullptr;
    // Party 4's skill tree.
    void (*BuildSkillTree)() = nullptr;
    void (*SetGameSpeed)(float speed) = nullptr;
};
extern TNewGameLinks NewGameLinks;
// Every entry back to unset.
void ResetNewGameLinks();
