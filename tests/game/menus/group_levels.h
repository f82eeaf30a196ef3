// Sound on, with one loaded sound in the music group and one in an effects group: the levels they play
// at are the volumes the options gave the shell.
#pragma once

#include "engine/sound.h"
#include "game/shell/sound_tables.h"
#include "platform/dsound/dsound.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <cstdint>
#include <string>
#include <utility>

class GroupLevels {
public:
    void Start(TempDir& dir) {
        dsound::SetDeviceOutput(false);
        Sound_Init(2, 22050, 16, false, nullptr);
        SoundEnabled = true;
        const std::string wav = dir.Write("clip.wav", MakeWav(1, 22050, 16, RampSignal(220, 50, 2000)));
        WAV_LoadSound(wav, musicSlot, GroupMusic, false);
        WAV_LoadSound(wav, effectsSlot, GroupAmbient, false);
    }
    // The music group's level and the effects group's.
    std::pair<int32_t, int32_t> Volumes() const {
        return {SoundSlot(musicSlot)->GroupLevel, SoundSlot(effectsSlot)->GroupLevel};
    }

private:
    int32_t musicSlot = 0, effectsSlot = 0;
};
