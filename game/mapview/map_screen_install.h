// Connects the map screen with the windows it shares links with; the game program calls it once at
// start-up.
#pragma once

#include <cstdint>

void InstallMapScreenLinks();

// The army figures on the "MAP" scene as the map frame drives them: the army's model is marked for a
// refresh; is loaded; is shown in the scene.
bool ArmyModelRefreshDue(int32_t army);
bool ArmyModelLoaded(int32_t army);
bool ArmyModelShown(int32_t army);
// Places the army's model on the "MAP" scene at the army's position with the army model scale and the
// facing (radians).
void PlaceArmyFigure(int32_t army, float facing);
// The army's animation: which plays (0 none, 1 walk, 2 relax), the switch, and the advance by a time in
// milliseconds.
int32_t ArmyFigureAnimation(int32_t army);
void PlayArmyFigureAnimation(int32_t army, int32_t animation);
void AdvanceArmyFigureAnimation(int32_t army, int32_t time);
// The "MAIN" pass of "MAP" rendered once; the scene's attachments; the "PIPE" pass prepared.
void RenderMapMainPass();
void UpdateMapAttachments();
void PrepareMapPipePass();
