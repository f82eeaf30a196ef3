// The one call a program makes to run the campaign on the real routines of the libraries it links: the
// replaceable procedures whose owner is a library (the battle engine, the campaign's own map cells and
// path grid) are pointed at that owner. The procedures of the screens and of
// the game shell keep their defaults until those are built; tests install fakes instead of calling this.
#pragma once

void InstallCampaignRoutines();
