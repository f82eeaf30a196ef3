/*
 * Redirects ARENA's MAIN pass into a temporary render target, draws, and copies the result into an
 * offscreen texture, which is returned to the caller or written as a TGA file and then deleted.
 */
#include "game/arena/arena_snapshot.h"

#include "game/arena/arena_scene.h"
#include "platform/d3d9/d3d9_constants.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"

int32_t RenderArenaToTexture() {
    T3D_Scene* scene = ArenaScene();
    T3D_RenderPass* main = scene ? scene->FindPass("MAIN") : nullptr;
    if (!main)
        return -1;
    T3D_Render& r = *MainRender;
    const int32_t target = r.Texture_CreateTarget(TEXTURE_RENDERTARGET, r.Width, r.Height, 1,
                                                  d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8);
    const int32_t copy = r.Texture_CreateTarget(TEXTURE_OFFSCREEN, r.Width, r.Height, 1,
                                                d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
    main->SetTarget(target);
    for (int frame = 0; frame < 2; ++frame) {
        HandleArenaFrameFlags();
        scene->Render(false);
    }
    r.Texture_CopyTarget(target, copy);
    // MAIN goes back to target -1 before the deletion; in the other order the pass would still
    // hold the index of a deleted texture.
    main->SetTarget(-1);
    r.Texture_Delete(target, true);
    return copy;
}

bool SaveArenaFrame(std::string_view file) {
    const int32_t copy = RenderArenaToTexture();
    if (copy < 0)
        return false;
    // The copy is deleted whether or not the write succeeded.
    const bool written = SaveTextureTGA(copy, file, win32::RECT{0, 0, MainRender->Width, MainRender->Height});
    MainRender->Texture_Delete(copy, true);
    return written;
}
