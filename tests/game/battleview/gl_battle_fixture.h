// A seeded battle on the sample PlainTown arena, drawn for real on the OpenGL device: the content, the
// arena scene with its GUI quad, the battle window with its action bar and unit panels, and a battle of
// three units a side whose first actor of the player's side waits for its order.
#pragma once

#include "gui/gui.h"
#include "tests/support/gl_interface_fixture.h"

#include <cstdint>

class GlBattleTest : public GlInterfaceTest {
protected:
    GlBattleTest() : GlInterfaceTest(1024, 768, "battle gl") {}
    void SetUp() override;
    void TearDown() override;
    // Starts the battle; with showHexField the arena's hex field object is shown as the battle screen
    // shows it. The turn is stepped until the player's order is awaited (at most 20 steps).
    void StartSeededBattle(bool showHexField);

    // The game clock the fixture gives the game.
    static uint32_t Clock;
    TGUI_GraphicWindow* window = nullptr;
};
