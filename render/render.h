// Renderer: the Direct3D-9-shaped renderer, its resources, scenes, passes, meshes, sprites, fonts and
// particle effects. It draws through platform/d3d9 and uses engine/; it knows nothing of the GUI or the
// game.
#pragma once
