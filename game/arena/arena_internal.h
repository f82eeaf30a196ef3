// Helpers shared by the files of the arena scene.
#pragma once

class T3D_SceneMesh;

// Shows or hides a scene mesh of ARENA in every pass (a hidden one is left out when the passes build
// their entries); nothing for nullptr.
void ShowArenaSceneMesh(T3D_SceneMesh* sceneMesh, bool shown);
