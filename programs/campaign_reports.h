// The game program's routing of the campaign's message boxes: boxes asked for on any thread (the scenario
// loader's among them) wait in a queue that the main thread shows from its frame.
#pragma once

// Installs the campaign's box reporter and interface flag, and the shell's problem reports (queued boxes).
void InstallCampaignReports();
// Installs the battle's report of a failed run (a queued box, shown in the window).
void InstallBattleReports();
// Sets whether the interface runs (boxes are asked for only then).
void SetCampaignInterfaceRunning(bool running);
// Main thread: shows the boxes that wait.
void ShowQueuedCampaignBoxes();
// Back to the start: no box waits and the interface does not run.
void ResetCampaignReports();
