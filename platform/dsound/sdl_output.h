// The SDL2 audio device under the mixer: its callback thread pulls the mixer block by block.
#pragma once

#include <cstdint>
#include <memory>

namespace dsound {

class Mixer;

class SdlOutput {
public:
    // Opens the default device at the mixer's output format; nullptr when no device can be opened.
    static std::unique_ptr<SdlOutput> Open(std::shared_ptr<Mixer> mixer);
    // Closes the device; the callback has ended when this returns.
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

private:
    SdlOutput() = default;
    uint32_t device_ = 0;
    std::shared_ptr<Mixer> mixer_;
};

} // namespace dsound
