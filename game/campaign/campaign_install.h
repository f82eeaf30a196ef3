// The one call a program makes to run the campaign on the real routines of the libraries it links: the unit
// rules reach the campaign's armies through its services table. The procedures of the screens and of the
// game shell keep their defaults until their own installs fill them; tests install fakes instead of
// calling this.
#pragma once

void InstallCampaignRoutines();
