// Fuzz target of ".psi" particle effect reading: the bytes are the effect file; loading it, starting it
// and running a few frames never read or write outside the systems and their pools, and never loop
// without end, whatever the counts, times and rates say. No renderer: the systems have no sprites.
#include "engine/game_clock.h"
#include "engine/system.h"
#include "render/particle.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    Particles_SetRender(nullptr);
    SetRandomSeed(7);
    const std::string path = fuzz::WriteScratch("effect.psi", data, size);
    try {
        TParticleEffect effect;
        Particles_Load(path, "", "", effect, "GUI");
        Particles_Start(effect, 0, 100, 100);
        for (int32_t time : {0, 16, 33, 1000, 1016, 60000, 2000000000})
            Particles_Process(effect, 0, time, 100.0f + static_cast<float>(time % 7), 100, 1, time % 2 == 0);
        Particles_Free(effect);
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    return 0;
}
