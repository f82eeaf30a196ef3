/*
 * Checks the DirectSound layer by comparing mixed output with numbers worked out by hand. With
 * device output switched off, a fixture test fills buffers through Lock and Unlock, starts them
 * with Play, and pulls frames itself, so time passes only as it asks and play positions are exact.
 * Two tests go without the fixture: one drives the mixer directly with a voice of its own, the
 * other turns device output on and waits in real time for SDL's dummy driver to consume a buffer.
 */
#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace dsound;

namespace {

// The last two fields follow from the others: 16-bit stereo at 44100 Hz gives a block of 2 * 16 /
// 8 = 4 bytes and 176400 bytes a second. Nothing is checked here, so a test can also build formats
// that must be refused.
WAVEFORMATEX Pcm(int channels, int rate, int bits) {
    WAVEFORMATEX f;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The switch is global and must be off before the object is created; an open device would
        // consume frames between the pulls.
        SetDeviceOutput(false);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds), DS_OK);
        DSBUFFERDESC desc;
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D;
        ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary), DS_OK);
        // Pull and the expected values rely on this format: two channels, and 44100 Hz so that
        // buffers of that rate play one source frame per output frame.
        WAVEFORMATEX out = Pcm(2, 44100, 16);
        ASSERT_EQ(primary->SetFormat(&out), DS_OK);
    }
    void TearDown() override { SetDeviceOutput(true); }

    // Makes a secondary buffer holding exactly the given bytes, with volume control added to the
    // flags. The checks are EXPECT because gtest's ASSERT macros need a function returning void.
    SoundBufferPtr MakeBuffer(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes, DWORD flags) {
        DSBUFFERDESC desc;
        desc.dwFlags = flags | DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
        desc.lpwfxFormat = &format;
        SoundBufferPtr buffer;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer), DS_OK);
        void* p1 = nullptr;
        DWORD n1 = 0;
        // The entire-buffer flag overrides the size of 0. A lock from offset 0 cannot wrap, so no
        // second part is asked for.
        EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
        return buffer;
    }

    // Advances every playing buffer by this many output frames. The result is interleaved: frame i
    // has its left sample at 2 * i and its right one at 2 * i + 1.
    std::vector<int16_t> Pull(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        ds->PullOutput(out.data(), frames);
        return out;
    }

    // Declared before the primary buffer so that it is destroyed after it.
    std::unique_ptr<DirectSound> ds;
    SoundBufferPtr primary;
};

std::vector<uint8_t> Samples16(const std::vector<int16_t>& values) {
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

} // namespace

// Three frames are played and five pulled, so the last two come out silent. Reaching the end
// clears the status and rewinds the play position to 0.
TEST_F(DirectSoundTest, StereoBufferAtFullVolumePlaysSampleExactThenStops) {
    std::vector<int16_t> values{100, -100, 32767, -32768, 7, 8};
    SoundBufferPtr b = MakeBuffer(Pcm(2, 44100, 16), Samples16(values), DSBCAPS_STATIC);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Pull(5);
    std::vector<int16_t> expected{100, -100, 32767, -32768, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    DWORD play = 99;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

TEST_F(DirectSoundTest, VolumeScalesByHundredthsOfDecibel) {
    struct Case {
        // Gain is 10^(volume / 2000): -600 gives 0.50119, so 10000 becomes 5011.9 and rounds to
        // 5012; -10000 gives 0.00001, which rounds to silence.
        LONG volume;
        int16_t expected;
    } cases[] = {{0, 10000}, {-600, 5012}, {-2000, 1000}, {-10000, 0}};
    for (const Case& c : cases) {
        // One of the two frames is still unplayed when the buffer goes out of scope, so the next
        // case's value holds only if releasing a buffer also takes it out of the mix.
        SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({10000, 10000}), DSBCAPS_STATIC);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        b->Play(0, 0, 0);
        std::vector<int16_t> out = Pull(1);
        EXPECT_EQ(out[0], c.expected) << c.volume;
        EXPECT_EQ(out[1], c.expected) << c.volume;
    }
}

TEST_F(DirectSoundTest, VolumeOutsideRangeIsRefused) {
    SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({1, 2}), DSBCAPS_STATIC);
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, LoopingBufferWrapsToItsFirstSample) {
    SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({1, 2, 3}), 0);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // Seven frames are two rounds of the three-frame loop and one frame more, which leaves the
    // position, counted in bytes, at 2.
    std::vector<int16_t> out = Pull(7);
    std::vector<int16_t> expected{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 1, 1};
    EXPECT_EQ(out, expected);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2u); // frame 1 of the mono buffer
}

TEST_F(DirectSoundTest, HalfRateEightBitMonoIsInterpolated) {
    // 8-bit samples are unsigned: 128 is silence, 192 is +16384.
    SoundBufferPtr b = MakeBuffer(Pcm(1, 22050, 8), {128, 192, 128, 128}, 0);
    b->Play(0, 0, 0);
    std::vector<int16_t> out = Pull(4);
    // The source advances half a frame per output frame: positions 0, 0.5, 1 and 1.5 give 0, 8192,
    // 16384 and 8192, each midpoint being the mean of its neighbours.
    std::vector<int16_t> expected{0, 0, 8192, 8192, 16384, 16384, 8192, 8192};
    EXPECT_EQ(out, expected);
}

TEST_F(DirectSoundTest, LockAcrossTheEndComesInTwoParts) {
    SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({0, 0, 0, 0}), 0);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // The buffer is 8 bytes long, so 4 bytes from offset 6 are the last frame and then the first.
    // Played from the start, the head value comes at frame 0 and the tail at frame 3, whose left
    // sample is out[6].
    ASSERT_EQ(b->Lock(6, 4, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 2u);
    EXPECT_EQ(n2, 2u);
    int16_t tail = 30, head = 10;
    std::memcpy(p1, &tail, 2);
    std::memcpy(p2, &head, 2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    b->Play(0, 0, 0);
    std::vector<int16_t> out = Pull(4);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[6], 30);
}

TEST_F(DirectSoundTest, LockRefusesRangesOutsideTheBuffer) {
    SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({0, 0}), 0);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // The buffer has 4 bytes: an offset equal to the size is already outside, a length above the
    // size is refused rather than wrapped onto itself, and a length of 0 is refused without the
    // entire-buffer flag.
    EXPECT_EQ(b->Lock(4, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 6, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, UnplayableFormatsAreRefused) {
    // Each format has one unplayable value: six channels, 24 bits, 50 Hz, no channels. The last
    // also makes nBlockAlign 0, which cannot serve as a divisor for counting frames.
    WAVEFORMATEX formats[] = {Pcm(6, 44100, 16), Pcm(2, 44100, 24), Pcm(2, 50, 16), Pcm(0, 44100, 16)};
    for (const WAVEFORMATEX& f : formats) {
        DSBUFFERDESC desc;
        desc.dwBufferBytes = 64;
        desc.lpwfxFormat = &f;
        SoundBufferPtr b;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b), DSERR_BADFORMAT)
            << f.nChannels << " " << f.wBitsPerSample;
    }
}

TEST_F(DirectSoundTest, DuplicateSharesSamplesButPlaysOnItsOwn) {
    SoundBufferPtr a = MakeBuffer(Pcm(1, 44100, 16), Samples16({5, 6}), 0);
    SoundBufferPtr copy;
    ASSERT_EQ(ds->DuplicateSoundBuffer(a, &copy), DS_OK);
    void* p1 = nullptr;
    DWORD n1 = 0;
    // Written through the original after the duplication, so hearing 40 from the copy proves
    // shared memory and not a copy taken earlier.
    a->Lock(0, 2, &p1, &n1, nullptr, nullptr, 0);
    int16_t v = 40;
    std::memcpy(p1, &v, 2);
    a->Unlock(p1, n1, nullptr, 0);
    copy->Play(0, 0, 0);
    DWORD status = 0;
    a->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    std::vector<int16_t> out = Pull(2);
    EXPECT_EQ(out[0], 40);
    EXPECT_EQ(out[2], 6);
}

TEST_F(DirectSoundTest, ThreeDimensionalGainFollowsDistanceAndMutesBeyondMaximum) {
    Listener3DPtr listener;
    ASSERT_EQ(primary->QueryInterface(&listener), DS_OK);
    // Deferred, so it takes effect with the first commit inside the loop.
    listener->SetRolloffFactor(4, DS3D_DEFERRED);
    struct Case {
        float distance;
        double gain;
    } cases[] = {{0, 1.0}, {30, 1.0}, {60, 30.0 / 150.0}, {180, 30.0 / 630.0}, {180.5f, 0.0}, {1000, 0.0}};
    for (const Case& c : cases) {
        SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({20000, 20000}),
                                      DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE);
        Sound3DBufferPtr b3;
        ASSERT_EQ(b->QueryInterface(&b3), DS_OK);
        b3->SetMinDistance(30, DS3D_DEFERRED);
        b3->SetMaxDistance(180, DS3D_DEFERRED);
        b3->SetPosition(0, 0, c.distance, DS3D_DEFERRED);
        listener->CommitDeferredSettings();
        b->Play(0, 0, DSBPLAY_LOOPING);
        std::vector<int16_t> out = Pull(1);
        b->Stop();
        EXPECT_NEAR(out[0], 20000 * c.gain, 1.0) << c.distance;
        EXPECT_EQ(out[0], out[1]) << "straight ahead is centred";
    }
}

TEST_F(DirectSoundTest, DeferredThreeDimensionalSettingsWaitForCommit) {
    Listener3DPtr listener;
    ASSERT_EQ(primary->QueryInterface(&listener), DS_OK);
    SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({20000, 20000}),
                                  DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE);
    Sound3DBufferPtr b3;
    ASSERT_EQ(b->QueryInterface(&b3), DS_OK);
    b3->SetMaxDistance(100, DS3D_DEFERRED);
    b3->SetPosition(0, 0, 500, DS3D_DEFERRED);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // Until the commit the buffer is still at its initial place by the listener, at full gain. The
    // listener's commit then applies the buffer's own pending settings, and 500 lies beyond the
    // maximum of 100.
    EXPECT_EQ(Pull(1)[0], 20000);
    listener->CommitDeferredSettings();
    EXPECT_EQ(Pull(1)[0], 0);
}

TEST_F(DirectSoundTest, SoundToTheRightIsLouderOnTheRight) {
    Listener3DPtr listener;
    ASSERT_EQ(primary->QueryInterface(&listener), DS_OK);
    // Facing +z with +y up, +x is to the right.
    listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE);
    SoundBufferPtr b = MakeBuffer(Pcm(1, 44100, 16), Samples16({20000, 20000}), DSBCAPS_CTRL3D);
    Sound3DBufferPtr b3;
    ASSERT_EQ(b->QueryInterface(&b3), DS_OK);
    b3->SetPosition(0.5f, 0, 0.5f, DS3D_IMMEDIATE);
    b->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<int16_t> out = Pull(1);
    EXPECT_LT(out[0], out[1]);
    // Turned round (facing -z), the same sound is on the left.
    listener->SetOrientation(0, 0, -1, 0, 1, 0, DS3D_IMMEDIATE);
    // The looping buffer is still playing, so only the listener's turn differs between the two
    // pulls.
    out = Pull(1);
    EXPECT_GT(out[0], out[1]);
}

TEST(DirectSoundMixer, DeviceBlockOfBytesIsFilledAtTheCurrentOutputFormat) {
    Mixer mixer;
    Voice voice;
    voice.Samples = std::make_shared<std::vector<uint8_t>>(Samples16({1000, 2000, 3000, 4000}));
    voice.Format = Pcm(1, 44100, 16);
    voice.Frames = 4;
    voice.Playing = true;
    voice.Looping = true;
    // The mixer gets the address of a local, hence the removal at the end, before the voice is
    // destroyed.
    mixer.AddVoice(&voice);
    struct Case {
        int channels;
        std::vector<int16_t> expected; // eight bytes of output and a guard value that must stay
    } cases[] = {{1, {1000, 2000, 3000, 4000, 77}}, {2, {1000, 1000, 2000, 2000, 77}}};
    for (const Case& c : cases) {
        mixer.SetOutputFormat(c.channels, 44100);
        voice.Position = 0;
        std::vector<int16_t> out(5, 77);
        // The size is in bytes: eight are four mono frames or two stereo ones, so the fifth value
        // must keep its 77.
        mixer.MixBytes(out.data(), 8);
        EXPECT_EQ(out, c.expected) << c.channels;
    }
    mixer.RemoveVoice(&voice);
}

TEST(DirectSoundDevice, DummyDeviceConsumesPlayingBuffer) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0); // no sound card on the test machines
    SetDeviceOutput(true);
    std::unique_ptr<DirectSound> ds;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds), DS_OK);
    ASSERT_TRUE(ds->HasDevice());
    DSBUFFERDESC primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    SoundBufferPtr primary;
    ASSERT_EQ(ds->CreateSoundBuffer(&primaryDesc, &primary), DS_OK);
    WAVEFORMATEX out = Pcm(2, 22050, 16);
    ASSERT_EQ(primary->SetFormat(&out), DS_OK);
    // Changing the primary format must leave the object with a device.
    ASSERT_TRUE(ds->HasDevice());
    WAVEFORMATEX f = Pcm(2, 22050, 16);
    DSBUFFERDESC desc;
    // One second of sound at four bytes a frame. It loops, so it cannot end and rewind to 0 before
    // the position is read.
    desc.dwBufferBytes = 22050 * 4;
    desc.lpwfxFormat = &f;
    SoundBufferPtr b;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD play = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Nothing here pulls output, so only the device can move the position. The wait ends at the
    // first movement, or after five seconds if there is none.
    while (play == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->GetCurrentPosition(&play, nullptr);
    }
    EXPECT_GT(play, 0u);
}
