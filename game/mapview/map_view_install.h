// Puts the map view's procedures into the campaign's seams: the ground point of the movement and the story
// events and the terrain rebuild (MapViewLink), the map grid, the path grid and the map camera of a saved
// game (SavedGameView). The game program calls it; tests and the headless programs keep the inert defaults
// unless they call it.
#pragma once

void InstallMapViewLinks();
