// Puts the map view's procedures into the campaign's seams: the ground point and the terrain rebuild of
// the movement (MapViewLink), the ground point and the building of a cell of the story events
// (StoryNeighbours), the map grid, the path grid and the map camera of a saved game (SavedGameView). The game
// program calls it; tests and the headless programs keep the inert defaults unless they call it.
#pragma once

void InstallMapViewLinks();
