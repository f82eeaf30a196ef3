// The content database's picture and mesh seam (game/core/content_graphics.h) on the renderer: image
// sprites and clones through the render glue, sprite sizes and states, meshes, mesh file queries and
// textures, all in MainRender. The game's start-up installs them with SetContentGraphics before the
// content loads; it lives here, above both, so that the renderer knows nothing of the content.
#pragma once

#include "game/core/content_graphics.h"

// The renderer's procedures for the content database: image sprites and clones, sprite sizes, positions
// and filtering (quad 0, the one quad of an image sprite, gets the size), meshes that keep their data in
// memory as every mesh of the game does, mesh file queries (empty for a file that does not exist: the
// renderer's own query would halt), the first three floats of each vertex of a mesh's data, mesh textures
// that repeat (wrap addressing) and textures by file.
const TContentGraphics& RenderContentGraphics();
