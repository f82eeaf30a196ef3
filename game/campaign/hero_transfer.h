// Carrying the hero from one scenario of a campaign into the next: a snapshot of the hero's army, bag,
// gold, calendar and story variables taken while the old scenario is in memory, and its application to
// the new campaign under the new scenario's carry-over flags.
#pragma once

// Takes the snapshot from the current campaign and sets HeroCarriedOver.
void SaveHeroForTransfer();
// Applies the snapshot to army 0 of the new campaign (after InitCampaignMap), then clears
// HeroCarriedOver. Without a snapshot it only clears the flag.
void RestoreHeroAfterTransfer();
// True while a snapshot is held.
bool HeroTransferPending();
// Drops the snapshot.
void ResetHeroTransfer();
