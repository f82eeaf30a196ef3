// The game program's installation: every screen creator, link and shell service the start-up needs, as
// Velmora_Tarn runs it. The scripted playthrough installs the same.
#pragma once

void InstallGameProgram();
