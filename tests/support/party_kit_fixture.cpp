/*
 * Sets up the hint fixture, one readable font under two interface slots and freshly reset party
 * modules, and undoes this in Uninstall.
 */
#include "tests/support/party_kit_fixture.h"

#include "engine/game_clock.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_slot.h"
#include "render/render_glue.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/recorded_drawing.h"

namespace party_kit {

void Install() {
    hint_fixture::Install();
    recorded_drawing::AddFont(Font, GlyphAdvance, 0, 16);
    UIFonts[25] = Font;
    UIFonts[27] = Font;
    ResetPartyWidgets();
    ResetPersSlots();
    ResetDragState();
    ResetInventoryModule();
    SetNow(1000);
}

void SetNow(int32_t ms) {
    hint_fixture::Now = static_cast<uint32_t>(ms);
    // Called after Now is written, so this clock read meets the new time.
    GetGameTime(true);
}

void Uninstall() {
    ResetDragState();
    ResetPartyWidgets();
    ResetPersSlots();
    ResetInventoryModule();
    // Goes last, since Install puts it in first.
    hint_fixture::Uninstall();
}

} // namespace party_kit
