/*
 * Connects the mixer to the default SDL audio device. Open copies the mixer's format into the
 * request and starts playback; from then on SDL's audio thread pulls blocks through AudioCallback.
 * The callback holds a raw mixer pointer, kept valid by the shared one in the output object.
 */
#include "platform/dsound/sdl_output.h"

#include "platform/dsound/mixer.h"

#include <SDL.h>

namespace dsound {

namespace {

void AudioCallback(void* user, Uint8* stream, int length) {
    static_cast<Mixer*>(user)->MixBytes(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length));
}

} // namespace

std::unique_ptr<SdlOutput> SdlOutput::Open(std::shared_ptr<Mixer> mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    {
        std::lock_guard guard(mixer->Lock());
        want.freq = mixer->Rate();
        want.channels = static_cast<Uint8>(mixer->Channels());
    }
    want.format = AUDIO_S16SYS;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = mixer.get();
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback sees our format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlOutput> output(new SdlOutput());
    output->device_ = device;
    output->mixer_ = std::move(mixer);
    {
        std::lock_guard guard(output->mixer_->Lock());
        output->mixer_->BlockFrames = have.samples;
    }
    // Devices open paused, so BlockFrames is set before the first callback.
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlOutput::~SdlOutput() {
    // Closing waits for a running callback, which may need the mixer's lock, so the caller must
    // not hold it here.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace dsound
