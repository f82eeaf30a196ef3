// Connects the map screen's frame to the map's scene contents, drawing and lighting, and to its camera,
// input and HUD (all of this library); the game program calls it once at start-up.
#pragma once

void InstallMapScreenLinks();
