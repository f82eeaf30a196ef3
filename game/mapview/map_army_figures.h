// The map screen's view of the hero and the army figures on the "MAP" scene.
#pragma once

#include <cstdint>

// A story outcome brings the view to the hero: the camera centres on him, the building he stands in (0 for
// none) becomes the current one of the building window and of the map screen, the map's pending input is
// dropped, the hero stops where he stands and the name plates are built again.
void FocusMapOnHero();

// The army figures on the "MAP" scene as the map frame drives them: the army's model is marked for a
// refresh; is loaded; is shown in the scene.
bool ArmyModelRefreshDue(int32_t army);
bool ArmyModelLoaded(int32_t army);
bool ArmyModelShown(int32_t army);
// Places the army's model on the "MAP" scene at the army's position with the army model scale and the
// facing (radians).
void PlaceArmyFigure(int32_t army, float facing);
// The animations of an army's figure on the map.
enum class TArmyAnimation : int32_t {
    None = 0,
    Walk = 1,
    Relax = 2,
};
// The army's animation: which plays, the switch, and the advance by a time in milliseconds.
TArmyAnimation ArmyFigureAnimation(int32_t army);
void PlayArmyFigureAnimation(int32_t army, TArmyAnimation animation);
void AdvanceArmyFigureAnimation(int32_t army, int32_t time);
// The "MAIN" pass of "MAP" rendered once; the scene's attachments; the "PIPE" pass prepared.
void RenderMapMainPass();
void UpdateMapAttachments();
void PrepareMapPipePass();
