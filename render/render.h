// Renderer: the Direct3D-9-shaped renderer, its resources, scenes, passes, meshes, sprites, fonts and
// particle effects. It draws through platform/d3d9 and uses engine/; it knows nothing of the GUI or the
// game.
#pragma once

#include "render/collada.h"
#include "render/d3d_check.h"
#include "render/font.h"
#include "render/image_readers.h"
#include "render/mesh.h"
#include "render/mesh_file.h"
#include "render/mesh_table.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/render_state.h"
#include "render/resource_tables.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/screenshot.h"
#include "render/shader_constants.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "render/vertex_formats.h"
