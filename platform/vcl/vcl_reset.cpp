/*
 * Restores the cursor by handing the work to ResetBusyCursor.
 */
#include "platform/vcl/vcl_reset.h"

#include "platform/vcl/vcl.h"

void ResetVclLibrary() {
    vcl::Application::ResetBusyCursor();
}
