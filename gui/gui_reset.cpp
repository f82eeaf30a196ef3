/*
 * Runs the toolkit's four resets in one fixed order.
 */
#include "gui/gui_reset.h"

#include "gui/gui_edit.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"

void ResetGuiLibrary() {
    ResetFocusHooks();
    ResetGuiModule();
    ResetWindowStack();
    ResetTextWidgetFocus();
}
