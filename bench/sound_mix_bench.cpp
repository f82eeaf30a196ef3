// Mixing cost of 64 playing voices (16 of them 3D, some resampled) at 44,100 Hz stereo. The figure to
// watch is the time per second of output: well under 5% of one core means under 50 ms.
#include "platform/dsound/dsound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace dsound;

// A 16-bit sample takes two bytes, so stereo at 44,100 Hz has blocks of 4 bytes and 176,400 bytes
// per second.
WAVEFORMATEX Pcm(int channels, int rate) {
    WAVEFORMATEX f;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(channels * 2);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

void MixSixtyFourVoices(benchmark::State& state) {
    // The loop below pulls the mix itself through PullOutput; the device output is switched back
    // on at the end.
    SetDeviceOutput(false);
    std::unique_ptr<DirectSound> ds;
    DirectSoundCreate(nullptr, &ds);
    DSBUFFERDESC primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    SoundBufferPtr primary;
    ds->CreateSoundBuffer(&primaryDesc, &primary);
    WAVEFORMATEX out = Pcm(2, 44100);
    primary->SetFormat(&out);
    Listener3DPtr listener;
    primary->QueryInterface(&listener);
    listener->SetRolloffFactor(4, DS3D_IMMEDIATE);

    std::vector<SoundBufferPtr> voices;
    for (int i = 0; i < 64; ++i) {
        // Multiples of 4 are the 16 mono 3D voices and multiples of 3 the 22 voices at half rate;
        // the 6 multiples of 12 are both.
        bool threeD = i % 4 == 0;
        int channels = threeD ? 1 : 2;
        int rate = i % 3 == 0 ? 22050 : 44100;
        WAVEFORMATEX f = Pcm(channels, rate);
        DSBUFFERDESC desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | (threeD ? DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE : 0);
        desc.dwBufferBytes = static_cast<DWORD>(rate * f.nBlockAlign); // one second
        desc.lpwfxFormat = &f;
        SoundBufferPtr b;
        ds->CreateSoundBuffer(&desc, &b);
        void* p = nullptr;
        DWORD n = 0;
        b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        auto* s = static_cast<int16_t*>(p);
        // n counts bytes, hence n / 2 samples. The factor i + 1 gives every voice a different
        // pitch.
        for (DWORD k = 0; k < n / 2; ++k)
            s[k] = static_cast<int16_t>(4000 * std::sin(k * 0.01 * (i + 1)));
        b->Unlock(p, n, nullptr, 0);
        // DirectSound counts volume in hundredths of a decibel, so this is -3 dB.
        b->SetVolume(-300);
        if (threeD) {
            Sound3DBufferPtr b3;
            b->QueryInterface(&b3);
            b3->SetMinDistance(30, DS3D_IMMEDIATE);
            b3->SetMaxDistance(180, DS3D_IMMEDIATE);
            // The distances from the origin run from 40 (voice 0) to about 72 (voice 60), between
            // the minimum of 30 and the maximum of 180, so no voice is muted for its distance.
            b3->SetPosition(static_cast<float>(i), 0, 40, DS3D_IMMEDIATE);
        }
        // The buffers hold one second, so without looping the voices would end during a long run.
        b->Play(0, 0, DSBPLAY_LOOPING);
        voices.push_back(b);
    }
    std::vector<int16_t> block(1024 * 2);
    for (auto _ : state) {
        ds->PullOutput(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
    }
    // Mixing time per second of output, in percent of one core: (elapsed x 100) / seconds of audio.
    double audioSeconds = static_cast<double>(state.iterations()) * 1024 / 44100.0;
    // kIsRate divides by the elapsed time and kInvert turns the result over: 10 s of audio mixed
    // in 0.5 s gives 0.1 / 0.5 = 0.2, inverted 5 percent.
    state.counters["core_percent"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetDeviceOutput(true);
}

} // namespace

BENCHMARK(MixSixtyFourVoices)->Unit(benchmark::kMicrosecond);
