// Flags of the map screen that the story screens, the journal and the building window set.
#pragma once

// The map screen is held: a window over it has the map paused, or the campaign is being left (the
// scenario ended); the map frame runs no campaign time while it is set.
extern bool MapHeld;
