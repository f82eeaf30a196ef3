/*
 * Runs the resets of five render modules one after another, with the main-thread jobs coming last.
 */
#include "render/render_reset.h"

#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"

void ResetRenderLibrary() {
    ResetRenderGlue();
    ResetRenderDeviceModule();
    ResetParticlesModule();
    ResetD3DCheck();
    ResetMainThreadJobs();
}
