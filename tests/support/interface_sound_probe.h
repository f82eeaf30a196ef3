// Sound on (SDL's silent driver, the mixer not pulled) with one short clip loaded into interface sounds'
// slots, so that a test sees whether a screen started those sounds. Everything goes back at the end.
#pragma once

#include "engine/sound.h"
#include "game/shell/sound_tables.h"
#include "platform/dsound/dsound.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class InterfaceSoundProbe {
public:
    explicit InterfaceSoundProbe(std::initializer_list<int32_t*> slots) {
        dsound::SetDeviceOutput(false);
        Sound_Init(2, 22050, 16, false, nullptr);
        SoundEnabled = true;
        const std::string wav = dir_.Write("clip.wav", MakeWav(1, 22050, 16, RampSignal(220, 50, 2000)));
        for (int32_t* slot : slots)
            WAV_LoadSound(wav, *slot, GroupInterface, false);
    }
    ~InterfaceSoundProbe() {
        ResetSoundTables();
        ResetSoundModule();
        dsound::SetDeviceOutput(true);
    }
    InterfaceSoundProbe(const InterfaceSoundProbe&) = delete;
    InterfaceSoundProbe& operator=(const InterfaceSoundProbe&) = delete;

    // Whether the sound of the slot was started (and, the mixer not being pulled, plays on).
    static bool Playing(int32_t slot) {
        const TGlobalSound* sound = SoundSlot(slot);
        dsound::DWORD status = 0;
        if (sound == nullptr || sound->Buffer == nullptr ||
            sound->Buffer->GetStatus(&status) != dsound::DS_OK)
            return false;
        return (status & dsound::DSBSTATUS_PLAYING) != 0;
    }
    static void Stop(int32_t slot) { Sound_Stop(slot); }

private:
    TempDir dir_;
};
