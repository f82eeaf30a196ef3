// Puts the map view's procedures into the campaign's seams: the ground point and the terrain rebuild of
// the movement (MapViewLink), the ground point and the building of a cell of the story events
// (StoryNeighbours), the map grid and the path grid of a saved game's load (SavedGameView). The game
// program calls it; tests and the headless programs keep the inert defaults unless they call it.
#pragma once

void InstallMapViewLinks();
