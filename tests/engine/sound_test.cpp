/*
 * These tests drive the sound engine without a sound card: they start it, load or open generated
 * files, move a hand-set clock, pull mixed samples and compare them with computed values. Clock
 * time and played time are separate, since At runs one update at a chosen time while Pull advances
 * only the play position, so a test can let either get ahead of the other. Most stream tests start
 * the engine as 8 kHz mono, matching the Ogg files, so each pulled value lines up with one decoded
 * sample. The sound module, the tick source and the game clock are global state, which the fixture
 * resets around each of its tests. The last test works without the fixture and opens a device
 * through SDL's dummy driver.
 */
#include "engine/game_clock.h"
#include "engine/sound.h"
#include "engine/sound_decode.h"
#include "engine/system.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <functional>

namespace {

// Plain global because the tick source is a bare function and can't reach the fixture's members.
// SetUp returns it to zero before the game clock is reset, so times passed to At count from zero.
uint32_t fakeTicks = 0;
uint32_t FakeTick() {
    return fakeTicks;
}

// The Ogg test signal: 8 kHz mono, a triangle whose period does not divide the buffer sizes.
constexpr int OggRate = 8000;
// Six seconds, longer than the four-second stream buffer, so playing a file to its end needs at
// least one refill. In 16-bit mono this is 48000 frames or 96000 bytes.
constexpr int OggFrames = 6 * OggRate;

// Holds the helpers shared by the tests. It doesn't start the engine itself: each test calls
// Sound_Init with its own format, and one of them checks calls made before any start.
class SoundTest : public ::testing::Test {
protected:
    // Order matters: the fake source must be in place and read zero before ResetGameClock, or the
    // clock would start from another source's time. Device output goes off before any test calls
    // Sound_Init, leaving Pull as the only consumer of mixed samples.
    void SetUp() override {
        dsound::SetDeviceOutput(false);
        previousTick = SetTickSource(FakeTick);
        fakeTicks = 0;
        ResetGameClock();
    }
    // The sound module is reset first, while the fake clock is still installed. The game clock is
    // reset last so that it starts afresh from the restored source.
    void TearDown() override {
        ResetSoundModule();
        dsound::SetDeviceOutput(true);
        SetTickSource(previousTick);
        ResetGameClock();
    }

    // Takes an absolute time, not a step, and may go backwards. It runs exactly one update, so a
    // jump from 0 to 3100 is seen by the engine as a single long stall.
    void At(uint32_t ms) {
        fakeTicks = ms;
        Sound_Update();
    }

    // Needs a successful Sound_Init, since it uses the device directly. The result is interleaved:
    // 4 frames of stereo give 8 values, with frame n starting at index 2n. The game clock doesn't
    // move.
    std::vector<int16_t> Pull(uint32_t frames) {
        int32_t channels = SoundDevice()->OutputChannels();
        std::vector<int16_t> out(frames * static_cast<uint32_t>(channels));
        SoundDevice()->PullOutput(out.data(), frames);
        return out;
    }

    // Pulls half a second at a time, moving the clock on after each, until the clock reads untilMs.
    std::vector<int16_t> PullHalfSecondsUntil(uint32_t untilMs) {
        // Each step plays before it updates, so the update sees the buffer already drained by half
        // a second and has room to refill. The pull size is half a second only at an 8 kHz output
        // rate. For 8000 ms this makes 16 pulls of 4000 frames, 64000 in all.
        std::vector<int16_t> out;
        for (uint32_t t = 500; t <= untilMs; t += 500) {
            std::vector<int16_t> part = Pull(OggRate / 2);
            out.insert(out.end(), part.begin(), part.end());
            At(t);
        }
        return out;
    }

    // Opens a stream of the file at full volume and gives its slot.
    int32_t OpenStreamAtFullVolume(const std::string& path) {
        int32_t slot = 0;
        Sound_OpenStream(path, slot, 1);
        // Full volume is still not unity gain: 1000 maps to an attenuation of 35, which is why the
        // stream comparisons pass 35 to ExpectSamples.
        Sound_SetVolume(slot, 1000);
        return slot;
    }

    // Each channel carries the same signal at a different level, the first divided by 1, the
    // second by 2 and so on: a value of 9000 in three channels becomes 9000, 4500, 3000. The frame
    // count is per channel.
    std::string OggFile(const std::string& name, int channels = 1, int frames = OggFrames) {
        std::vector<int16_t> mono = RampSignal(frames, 1237, 12000);
        std::vector<int16_t> samples;
        for (int16_t v : mono)
            for (int c = 0; c < channels; ++c)
                samples.push_back(static_cast<int16_t>(v / (c + 1)));
        return dir.Write(name, EncodeOgg(channels, OggRate, samples));
    }

    // The whole file as the decoder gives it, the reference for the streamed output.
    static std::vector<int16_t> Decoded(const std::string& path) {
        // Vorbis is lossy, so streamed output can't be compared with the signal that was encoded.
        // Decoding the file separately gives the values the stream should reproduce before volume
        // is applied.
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        TOggImage image;
        image.Data.assign(bytes.begin(), bytes.end());
        TOggDecoderPtr decoder = OpenOggDecoder(image);
        std::vector<int16_t> pcm;
        std::vector<uint8_t> block(4096);
        // The decoder returns a byte count, and zero or a negative result ends the loop. Samples
        // are put together low byte first: bytes 0x34, 0x12 become 0x1234. The high byte's shift
        // may set bit 15, and the cast turns that into a negative sample.
        for (int32_t r; (r = OggReadPcm(*decoder, block.data(), 4096)) > 0;)
            for (int32_t i = 0; i + 1 < r; i += 2)
                pcm.push_back(static_cast<int16_t>(block[static_cast<size_t>(i)] |
                                                   (block[static_cast<size_t>(i) + 1] << 8)));
        return pcm;
    }

    // Expects out[i] to be the reference sample reference[(start + i) mod size] at the given
    // attenuation, within one step of rounding.
    static void ExpectSamples(const std::vector<int16_t>& out, const std::vector<int16_t>& reference,
                              size_t start, int32_t attenuation, bool wrap) {
        // Attenuation is in hundredths of a decibel, so 2000 is a factor of ten in amplitude. The
        // usual 35 gives about 0.9605, turning a sample of 10000 into about 9605.
        double gain = std::pow(10.0, -attenuation / 2000.0);
        for (size_t i = 0; i < out.size(); ++i) {
            size_t k = start + i;
            // Without wrap, frames beyond the reference are expected to be silent, so a caller can
            // pull past the end of a sound and check the tail too. With wrap the reference must
            // not be empty, as its size is the divisor.
            double want = 0;
            if (wrap)
                want = reference[k % reference.size()] * gain;
            else if (k < reference.size())
                want = reference[k] * gain;
            // The assertion leaves this helper at the first mismatch, which avoids thousands of
            // messages after one shifted sample. It doesn't end the calling test, which goes on
            // with its next statement.
            ASSERT_NEAR(out[i], want, 1.01) << "frame " << i << " from " << start;
        }
    }

    TickSource previousTick = nullptr;
    // Members are destroyed after TearDown has run, so the sound module is reset while the files
    // its streams were opened from still exist.
    TempDir dir;
};

// Damaged sound files, emptied and cut to half their length, loaded whole and opened as streams: each is
// taken (what is left of it), refused without a sound, or stops the program with a message naming it.
TEST_F(SoundTest, AStopOverAnEmptyOrCutSoundFileNamesIt) {
    Sound_Init(2, 44100, 16, false, nullptr);
    const std::string wav = MakeWav(1, 8000, 16, RampSignal(800, 40, 1000));
    const std::string ogg = EncodeOgg(1, OggRate, RampSignal(4000, 1237, 12000));
    struct Case {
        const char* Name;
        std::string Whole;
        // The three load functions take different arguments, so each case wraps its call in one
        // common signature and the loop below can treat them alike.
        std::function<void(const std::string&, int32_t&)> Load;
    };
    const Case cases[] = {
        {"hit.wav", wav, [](const std::string& p, int32_t& slot) { WAV_LoadSound(p, slot, 0, false); }},
        {"wind.ogg", ogg, [](const std::string& p, int32_t& slot) { OGG_LoadSound(p, slot, 0, false); }},
        {"vale.ogg", ogg, [](const std::string& p, int32_t& slot) { Sound_OpenStream(p, slot, 0); }},
    };
    for (const Case& c : cases)
        for (const bool empty : {true, false}) {
            // Both damaged forms of a case use the same file name, so this trace is what tells
            // them apart in a failure message.
            SCOPED_TRACE(std::string(c.Name) + (empty ? " emptied" : " cut"));
            const std::string path =
                dir.Write(c.Name, empty ? std::string() : c.Whole.substr(0, c.Whole.size() / 2));
            int32_t slot = 0;
            try {
                c.Load(path, slot);
                // Slot numbers start at 1 and zero means nothing was loaded, so only a positive
                // slot is given back. Returning normally is accepted with or without a slot.
                if (slot > 0)
                    Sound_Free(slot);
            } catch (const HaltException& e) {
                // Only a halt is caught here; another kind of exception escapes and fails the
                // test. The full path is searched for, not just the file name, so the message must
                // identify the exact file.
                EXPECT_NE(e.Log.find(path), std::string::npos) << e.Log;
            }
            ResetSystemModule();
        }
}

} // namespace

TEST_F(SoundTest, CheckResultHaltsWithCallNameAndDescription) {
    EXPECT_HALT(
        Sound_CheckResult(dsound::DSERR_BUFFERLOST, "Sound.Lock"),
        "Sound.Lock: The buffer memory has been lost and must be restored. -> DIRECTSOUND INTERNAL ERROR");
    // A result code without a known description is reported as a question mark, and the halt still
    // names the call that failed.
    EXPECT_HALT(Sound_CheckResult(static_cast<win32::HRESULT>(0x88781234u), "DirectSoundCreate"),
                "DirectSoundCreate: ? -> DIRECTSOUND INTERNAL ERROR");
}

TEST_F(SoundTest, VolumeCurveGivesTheAttenuations) {
    // Volume and group level have the same effect on the result: 500 at level 1000 and 1000 at
    // level 500 both give 932. Zero in either one gives 10000, the value for silence.
    struct Case {
        int32_t volume, level, attenuation;
    } cases[] = {{1000, 1000, 35},
                 {500, 1000, 932},
                 {0, 1000, 10000},
                 {1000, 0, 10000},
                 {1000, 500, 932},
                 // Values near a half, where single-precision arithmetic rounds the other way.
                 {20, 634, 6541},
                 {45, 955, 4791},
                 {56, 718, 4894}};
    for (const Case& c : cases)
        EXPECT_EQ(SoundAttenuation(c.volume, c.level), c.attenuation) << c.volume << " " << c.level;
}

TEST_F(SoundTest, WavPlaysSampleExactScaledByTheCurve) {
    Sound_Init(2, 44100, 16, false, nullptr);
    // Six values in two channels are three frames, 12 bytes, which is the size the loader must
    // return. The last frame holds both 16-bit extremes, so scaling is checked at the limits of
    // the range.
    std::vector<int16_t> samples{10000, -10000, 20000, 3000, -32768, 32767};
    int32_t slot = 0;
    ASSERT_EQ(WAV_LoadSound(dir.Write("a.wav", MakeWav(2, 44100, 16, samples)), slot, 3, false), 12);
    ASSERT_EQ(slot, 1);
    struct Case {
        int32_t volume, attenuation;
    } cases[] = {{1000, 35}, {500, 932}, {0, 10000}};
    for (const Case& c : cases) {
        Sound_SetVolume(slot, c.volume);
        dsound::LONG set = 0;
        SoundSlot(slot)->Buffer->GetVolume(&set);
        // DirectSound takes volume as zero or a negative number of hundredths of a decibel, so the
        // buffer holds the attenuation with its sign turned.
        EXPECT_EQ(set, -c.attenuation);
        Sound_Play(slot, true, false);
        // One frame more than the sound holds. The fourth frame starts at index 6 and must be
        // zero, showing that a sound played without looping ends after its last frame.
        std::vector<int16_t> out = Pull(4);
        double gain = c.attenuation == 10000 ? 0.0 : std::pow(10.0, -c.attenuation / 2000.0);
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(out[i], static_cast<int16_t>(std::lround(samples[i] * gain)))
                << c.volume << " at " << i;
        EXPECT_EQ(out[6], 0);
    }
}

TEST_F(SoundTest, WavLoaderWalksChunksAndClampsData) {
    Sound_Init(2, 44100, 16, false, nullptr);
    // A RIFF file opens with 12 bytes of header; the format chunk after it has 8 bytes of chunk
    // header and 16 of content, 24 in all. Cutting it out lets the cases reorder or drop chunks.
    std::string fmt = MakeWav(1, 22050, 16, {}).substr(12, 24); // the "fmt " chunk
    std::string data = RiffChunk("data", std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
    // The size field in the RIFF header is left at zero, so cases that expect 8 bytes also show
    // that loading doesn't depend on that field.
    auto riff = [](const std::string& body) {
        std::string s = "RIFF" + std::string(4, '\0') + "WAVE" + body;
        return s;
    };
    std::string oversized = riff(fmt + data);
    // The file ends with the data chunk's 4-byte size and 8 bytes of samples, so 12 from the end
    // is the size's low byte. Hex 70 is 112, and the loader must limit the length to the 8 bytes
    // present.
    oversized[oversized.size() - 12] = '\x70'; // the data chunk claims 112 bytes; 8 are there
    // A byte count of zero means refusal. The two replace calls patch fields of the canonical
    // header: offset 34 holds the bits per sample and offset 22 the channel count. The truncated
    // case stops at byte 30, inside the format chunk.
    struct Case {
        const char* name;
        std::string file;
        int32_t bytes;
    } cases[] = {
        {"canonical", riff(fmt + data), 8},
        {"list chunk first", riff(RiffChunk("LIST", "odd") + fmt + data), 8},
        {"data before format", riff(data + fmt), 8},
        {"data beyond the file", oversized, 8},
        {"no format chunk", riff(data), 0},
        {"no data chunk", riff(fmt), 0},
        {"not a wave", "RIFX" + riff(fmt + data).substr(4), 0},
        {"24-bit", MakeWav(1, 22050, 16, {1, 2, 3, 4}).replace(34, 1, "\x18"), 0},
        {"six channels", MakeWav(1, 22050, 16, {1, 2, 3, 4}).replace(22, 1, "\x06"), 0},
        {"header only", MakeWav(1, 22050, 16, {}), 0},
        {"truncated", riff(fmt + data).substr(0, 30), 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the loader writes the slot on refusal too: it must come back
        // as zero, not just stay unchanged.
        int32_t slot = -1;
        EXPECT_EQ(WAV_LoadSound(dir.Write("t.wav", c.file), slot, 0, false), c.bytes) << c.name;
        EXPECT_EQ(slot != 0, c.bytes != 0) << c.name;
        if (slot != 0) {
            EXPECT_EQ(SoundSlot(slot)->SampleRate, 22050) << c.name;
            Sound_Free(slot);
        }
    }
    int32_t slot = -1;
    EXPECT_EQ(WAV_LoadSound(dir.Folder() + "missing.wav", slot, 0, false), 0);
    EXPECT_EQ(slot, 0);
}

TEST_F(SoundTest, BadSlotNumbersAndUnloadedSlotsAreIgnored) {
    Sound_Init(2, 44100, 16, true, nullptr);
    int32_t loaded = 0;
    WAV_LoadSound(dir.Write("a.wav", MakeWav(1, 44100, 16, {1, 2, 3, 4})), loaded, 0, true);
    ASSERT_EQ(loaded, 1);
    // Slot 2 is a plausible number with nothing loaded; the others are negative, zero or far above
    // what is loaded. The update at the end of each round also runs after a fade was requested for
    // such a slot.
    for (int32_t slot : {-5, 0, 2, 32768, 32769, 1 << 30}) {
        Sound_Play(slot, true, true);
        Sound_Stop(slot);
        Sound_SetVolume(slot, 500);
        EXPECT_EQ(Sound_Duplicate(slot), 0) << slot;
        Sound_Free(slot);
        Sound_Set3DPosition(slot, TVector3{1, 2, 3});
        Sound_AddFade(0, 100, 0, 1000, slot);
        At(500);
        EXPECT_EQ(SoundSlot(slot), nullptr) << slot;
    }
    // The one loaded slot must still have its initial volume of zero, so none of the calls with
    // other numbers, including the volume changes and fades, reached it.
    EXPECT_EQ(SoundSlot(loaded)->Volume, 0);
}

TEST_F(SoundTest, DuplicateSharesSamplesAndGetsItsOwnThreeDimensionalInterface) {
    Sound_Init(2, 44100, 16, true, nullptr);
    int32_t slot = 0;
    WAV_LoadSound(dir.Write("a.wav", MakeWav(1, 44100, 16, {100, 200, 300, 400})), slot, 7, true);
    Sound_SetVolume(slot, 1000);
    int32_t copy = Sound_Duplicate(slot);
    ASSERT_EQ(copy, 2);
    const TGlobalSound& c = *SoundSlot(copy);
    EXPECT_EQ(c.Group, 7);
    EXPECT_EQ(c.Volume, 1000);
    EXPECT_TRUE(c.Is3D);
    ASSERT_TRUE(c.Buffer3D);
    // Each copy needs its own 3D interface, or moving one sound would move the other.
    EXPECT_NE(c.Buffer3D, SoundSlot(slot)->Buffer3D);
    // The original is freed before the copy plays, so the samples must outlive the slot that first
    // loaded them.
    Sound_Free(slot);
    EXPECT_EQ(SoundSlot(slot), nullptr);
    // The copy still plays the shared samples.
    Sound_Play(copy, true, false);
    std::vector<int16_t> out = Pull(1);
    EXPECT_NE(out[0], 0);
}

TEST_F(SoundTest, ThreeDimensionalGainAtMinimumMaximumAndBeyond) {
    Sound_Init(2, 44100, 16, true, nullptr);
    // Two seconds of one constant value, so the pulled sample depends only on gain and not on the
    // position within the sound.
    std::vector<int16_t> constant(44100 * 2, 20000);
    std::string path = dir.Write("loop.wav", MakeWav(1, 44100, 16, constant));
    Sound_SetListener(TVector3{0, 0, 0}, TVector3{0, 0, 1}, TVector3{0, 1, 0});
    double volumeGain = std::pow(10.0, -35 / 2000.0);
    // The expected gain is 1 up to distance 30, then 30 / (30 + 4 * (distance - 30)). At 90 that
    // is 30/270, so about 19210 at full volume becomes about 2134. At 180 it is 30/630, and just
    // beyond, at 181, the sound is silent.
    struct Case {
        float distance;
        double gain;
    } cases[] = {{10, 1.0}, {30, 1.0}, {90, 30.0 / 270.0}, {180, 30.0 / 630.0}, {181, 0.0}, {400, 0.0}};
    for (const Case& c : cases) {
        int32_t slot = 0;
        WAV_LoadSound(path, slot, 0, true);
        Sound_SetVolume(slot, 1000);
        Sound_Set3DPosition(slot, TVector3{0, 0, c.distance});
        // Setting a position only marks the 3D state as changed; the next update clears the mark.
        // That is why the update comes before playing, and why the clock moves on by 16 ms in each
        // round.
        EXPECT_TRUE(ListenerChanged);
        At(fakeTicks + 16);
        EXPECT_FALSE(ListenerChanged);
        Sound_Play(slot, true, true);
        std::vector<int16_t> out = Pull(1);
        EXPECT_NEAR(out[0], 20000 * volumeGain * c.gain, 1.0) << c.distance;
        // The source lies straight ahead of the listener, so the left and right channels must be
        // equal.
        EXPECT_EQ(out[0], out[1]) << c.distance;
        Sound_Free(slot);
    }
}

TEST_F(SoundTest, StaticOggLoadsMonoAsOneChannelAndMissingFileHalts) {
    Sound_Init(2, 44100, 16, false, nullptr);
    std::string path = OggFile("mono.ogg", 1, 4000);
    int32_t slot = 0;
    int32_t size = OGG_LoadSound(path, slot, 2, false);
    ASSERT_EQ(slot, 1);
    // 4000 mono frames of two bytes each. At 8 kHz that is also the 500 ms expected from
    // OGG_GetInfo below.
    EXPECT_EQ(size, 4000 * 2);
    EXPECT_EQ(SoundSlot(slot)->Channels, 1);
    dsound::WAVEFORMATEX f;
    SoundSlot(slot)->Buffer->GetFormat(&f);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 8000u);
    int32_t bytes = 0, channels = 0, rate = 0, bits = 0, ms = 0;
    OGG_GetInfo(path, &bytes, &channels, &rate, &bits, &ms);
    EXPECT_EQ(bytes, 8000);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(ms, 500);
    // 252 frames at 8 kHz: the quotient worked out in extended precision lies just below 31.5 ms.
    OGG_GetInfo(OggFile("short.ogg", 1, 252), nullptr, nullptr, nullptr, nullptr, &ms);
    EXPECT_EQ(ms, 31);
    std::string missing = dir.Folder() + "none.ogg";
    EXPECT_HALT(OGG_LoadSound(missing, slot, 0, false), "OGG_LoadSound(" + missing + ") -> FILE NOT FOUND!");
    // A damaged file is named in the stop, whether loaded whole or played as a stream.
    const std::string bad = dir.Write("bad.ogg", "OggS not really");
    EXPECT_HALT(OGG_LoadSound(bad, slot, 0, false), "ov_open_callbacks(" + bad + ") -> OGG DECODING ERROR!");
    int32_t stream = 0;
    // Opening a stream doesn't decode the file, so a damaged one still gets a slot. The decoder is
    // opened by Sound_Play, and that is where the halt comes.
    Sound_OpenStream(bad, stream, 0);
    ASSERT_GT(stream, 0);
    EXPECT_HALT(Sound_Play(stream, true, false), "ov_open_callbacks(" + bad + ") -> OGG DECODING ERROR!");
}

TEST_F(SoundTest, OggWithMoreThanTwoChannelsIsRefused) {
    Sound_Init(2, 8000, 16, false, nullptr);
    std::string path = OggFile("three.ogg", 3, 4000);
    int32_t slot = -1;
    EXPECT_EQ(OGG_LoadSound(path, slot, 0, false), 0);
    EXPECT_EQ(slot, 0);
    int32_t stream = 0;
    Sound_OpenStream(path, stream, 0);
    ASSERT_NE(stream, 0);
    Sound_Play(stream, true, false);
    // The channel count is found out when playing starts. A refused stream keeps its slot but
    // takes no stream buffer, so the output stays silent: 100 stereo frames are 200 zeros.
    EXPECT_EQ(SoundSlot(stream)->StreamBuffer, 0);
    std::vector<int16_t> out = Pull(100);
    EXPECT_EQ(out, std::vector<int16_t>(200, 0));
}

TEST_F(SoundTest, StreamPrefillsAndRefillsOnlyWhenShortAfterTheInterval) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("music.ogg");
    std::vector<int16_t> reference = Decoded(path);
    int32_t slot = OpenStreamAtFullVolume(path);
    Sound_Play(slot, true, false);
    const TGlobalSound& s = *SoundSlot(slot);
    EXPECT_EQ(s.Size, static_cast<int64_t>(reference.size()) * 2);
    EXPECT_EQ(s.Delivered, StreamBufferBytes); // the whole four seconds
    ASSERT_EQ(s.StreamBuffer, 1);
    EXPECT_TRUE(StreamBufferAt(1).Playing);
    EXPECT_EQ(StreamBufferAt(1).Owner, slot);
    // One second played: three seconds ahead, no refill even after the interval.
    ExpectSamples(Pull(OggRate), reference, 0, 35, false);
    // Although nothing is refilled here, this pass still restarts the interval. The one at 1200 is
    // therefore too early, 200 ms later, while the one at 1300 goes through.
    At(1000);
    EXPECT_EQ(s.Delivered, StreamBufferBytes);
    // 3.5 seconds played: half a second ahead, but the interval has not passed since the last pass.
    ExpectSamples(Pull(OggRate * 5 / 2), reference, OggRate, 35, false);
    At(1200);
    EXPECT_EQ(s.Delivered, StreamBufferBytes);
    // Once it has passed, the free 3.5 seconds are filled.
    At(1300);
    // 3.5 seconds are 28000 frames or 56000 bytes, written here as OggRate * 7. The total of
    // 120000 is more than the file's 96000 bytes, so for a stream that doesn't loop Delivered also
    // counts the silence written after its end.
    EXPECT_EQ(s.Delivered, StreamBufferBytes + OggRate * 7);
    ExpectSamples(Pull(OggRate * 2), reference, OggRate * 7 / 2, 35, false);
}

TEST_F(SoundTest, NonLoopingStreamPlaysToItsEndThenStops) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("music.ogg");
    std::vector<int16_t> reference = Decoded(path);
    int32_t slot = OpenStreamAtFullVolume(path);
    Sound_Play(slot, true, false);
    // Eight seconds are pulled from a six-second file. The last two must be silent, and the
    // updates in that time must notice the end and stop the buffer.
    std::vector<int16_t> out = PullHalfSecondsUntil(8000);
    ExpectSamples(out, reference, 0, 35, false);
    EXPECT_FALSE(StreamBufferAt(1).Playing);
    dsound::DWORD status = 1;
    StreamBufferAt(1).Buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Played again without a restart it starts over instead of playing silence.
    Sound_Play(slot, false, false);
    ExpectSamples(Pull(OggRate), reference, 0, 35, false);
}

TEST_F(SoundTest, LoopingStreamWrapsToItsFirstSample) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("music.ogg");
    std::vector<int16_t> reference = Decoded(path);
    int32_t slot = OpenStreamAtFullVolume(path);
    Sound_Play(slot, true, true);
    // Fourteen seconds cross the end of the six-second file twice, at frames 48000 and 96000.
    // Neither falls on a multiple of the four-second buffer, so the joins lie inside filled data.
    std::vector<int16_t> out = PullHalfSecondsUntil(14000);
    ExpectSamples(out, reference, 0, 35, true);
    EXPECT_TRUE(StreamBufferAt(1).Playing);
}

TEST_F(SoundTest, StoppedStreamResumesWhereItStopped) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("music.ogg");
    std::vector<int16_t> reference = Decoded(path);
    int32_t slot = OpenStreamAtFullVolume(path);
    Sound_Play(slot, true, false);
    Pull(OggRate + 123);
    Sound_Stop(slot);
    // StartPosition counts bytes, so 8123 mono frames give 16246. The extra 123 frames keep the
    // stop away from round positions.
    EXPECT_EQ(SoundSlot(slot)->StartPosition, (OggRate + 123) * 2);
    EXPECT_FALSE(StreamBufferAt(1).Playing);
    Sound_Play(slot, false, false);
    ExpectSamples(Pull(OggRate * 7 / 2), reference, OggRate + 123, 35, false);
    // Refills after a resume land behind the data already there.
    At(1000);
    // The resumed stream had four seconds buffered and 3.5 were played. These two seconds cover
    // the half second left from the first fill and 1.5 seconds of the refill, so a refill put in
    // the wrong place shows up as wrong samples.
    ExpectSamples(Pull(OggRate * 2), reference, OggRate * 9 / 2 + 123, 35, false);
}

TEST_F(SoundTest, BufferFilledUpToThePlayCursorCountsAsFullNotEmpty) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("music.ogg");
    std::vector<int16_t> reference = Decoded(path);
    int32_t slot = OpenStreamAtFullVolume(path);
    Sound_Play(slot, true, false);
    const TGlobalSound& s = *SoundSlot(slot);
    // Refill passes before the device has played anything leave the four seconds alone.
    At(300);
    At(600);
    EXPECT_EQ(s.Delivered, StreamBufferBytes);
    ExpectSamples(Pull(OggRate * 7 / 2), reference, 0, 35, false);
    // A refill that reaches the cursor, then a pass before the cursor moves: nothing to fill.
    At(1000);
    EXPECT_EQ(s.Delivered, StreamBufferBytes + OggRate * 7);
    At(1300);
    EXPECT_EQ(s.Delivered, StreamBufferBytes + OggRate * 7);
    ExpectSamples(Pull(OggRate), reference, OggRate * 7 / 2, 35, false);
    // Stopped again before anything played, a stream keeps its position.
    Sound_Stop(slot);
    Sound_Play(slot, false, false);
    Sound_Stop(slot);
    // 3.5 and 1 seconds were played, 36000 frames or 72000 bytes. The second stop came before
    // anything more was pulled, so it must add neither zero progress taken as a full buffer nor a
    // lost position.
    EXPECT_EQ(s.StartPosition, OggRate * 9);
}

TEST_F(SoundTest, ShortStreamIsNotStoppedBeforeItPlayed) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("short.ogg", 1, 2000);
    std::vector<int16_t> reference = Decoded(path);
    int32_t slot = OpenStreamAtFullVolume(path);
    Sound_Play(slot, true, false);
    // The sound lasts 250 ms, so by the clock it would be over, yet no sample has been pulled. The
    // stop must follow the play cursor, not elapsed time.
    At(300);
    ASSERT_TRUE(StreamBufferAt(1).Playing);
    ExpectSamples(Pull(3000), reference, 0, 35, false);
    At(600);
    EXPECT_FALSE(StreamBufferAt(1).Playing);
}

TEST_F(SoundTest, LoopingStreamPositionsGoPastThirtyTwoBits) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("music.ogg");
    std::vector<int16_t> reference = Decoded(path);
    int32_t slot = OpenStreamAtFullVolume(path);
    Sound_Play(slot, true, true);
    // As after hours of looping: both positions far beyond 2^31 bytes, whole loops ahead.
    TGlobalSound& s = *SoundSlot(slot);
    // 2^33 divided by 96000 bytes is 89478 whole loops. Adding the same whole loops to both
    // positions leaves their distance and the place within the file unchanged, so the expected
    // samples are the same as without the shift.
    int64_t loops = (int64_t{1} << 33) / s.Size;
    s.Delivered += loops * s.Size;
    s.StartPosition += loops * s.Size;
    Pull(OggRate * 7 / 2);
    At(1000);
    EXPECT_EQ(s.Delivered - s.StartPosition, StreamBufferBytes + OggRate * 7);
    ExpectSamples(Pull(OggRate * 2), reference, OggRate * 7 / 2, 35, true);
    Sound_Stop(slot);
    // 5.5 seconds were played, 88000 bytes. On stopping, the position is brought back into the
    // file, so the added loops are gone.
    EXPECT_EQ(s.StartPosition, OggRate * 11);
}

TEST_F(SoundTest, LastBufferIsTakenOverWhenAllOthersPlayAndStopLeavesItsNewOwnerAlone) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    std::string path = OggFile("short.ogg", 1, 2000);
    std::vector<int32_t> streams;
    // One stream more than there are buffers. Opening doesn't take a buffer, so all of them get a
    // slot, and the shortage appears only when they play.
    for (int i = 0; i < StreamBufferCount + 1; ++i) {
        int32_t slot = 0;
        Sound_OpenStream(path, slot, 0);
        ASSERT_NE(slot, 0);
        streams.push_back(slot);
    }
    for (int i = 0; i < StreamBufferCount; ++i)
        Sound_Play(streams[static_cast<size_t>(i)], true, true);
    // Streams are indexed from 0 and buffers numbered from 1, with the lowest free buffer taken
    // first. So stream 126 gets buffer 127, and buffer 6, freed further down by stream 5, is the
    // one reused.
    EXPECT_EQ(SoundSlot(streams[126])->StreamBuffer, 127);
    EXPECT_EQ(SoundSlot(streams[127])->StreamBuffer, 128);
    int32_t last = streams[128];
    Sound_Play(last, true, true);
    EXPECT_EQ(SoundSlot(last)->StreamBuffer, 128);
    EXPECT_EQ(StreamBufferAt(128).Owner, last);
    // The stream that lost the buffer stops nothing of the new owner's.
    Sound_Stop(streams[127]);
    EXPECT_TRUE(StreamBufferAt(128).Playing);
    dsound::DWORD status = 0;
    StreamBufferAt(128).Buffer->GetStatus(&status);
    EXPECT_NE(status & dsound::DSBSTATUS_PLAYING, 0u);
    // A stopped stream frees its buffer for the next one.
    Sound_Stop(streams[5]);
    Sound_Play(streams[127], true, true);
    EXPECT_EQ(SoundSlot(streams[127])->StreamBuffer, 6);
}

TEST_F(SoundTest, FadeFromSilenceStartsAStoppedLoopingStreamAndFadeToSilenceStopsIt) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    int32_t slot = 0;
    Sound_OpenStream(OggFile("music.ogg"), slot, 1);
    // The arguments are start time, duration, first volume, last volume and slot. No Sound_Play is
    // called: a fade rising from zero has to start the stream itself, looping.
    Sound_AddFade(100, 1000, 0, 1000, slot);
    At(100);
    EXPECT_EQ(SoundSlot(slot)->StreamBuffer, 0) << "a fade starts after its start time";
    At(101);
    ASSERT_EQ(SoundSlot(slot)->StreamBuffer, 1);
    EXPECT_TRUE(StreamBufferAt(1).Playing);
    EXPECT_TRUE(SoundSlot(slot)->Loop);
    EXPECT_EQ(SoundSlot(slot)->Volume, 1);
    At(600);
    // A fade from zero ramps from 1, the volume set when it started the sound. After 500 of 1000
    // ms, integer division gives 500 * 999 / 1000 = 499, plus 1 makes 500.
    EXPECT_EQ(SoundSlot(slot)->Volume, 500 * 999 / 1000 + 1);
    EXPECT_NE(SoundSlot(slot)->Fade, nullptr);
    At(1101);
    EXPECT_EQ(SoundSlot(slot)->Volume, 1000);
    EXPECT_EQ(SoundSlot(slot)->Fade, nullptr);
    Sound_AddFade(2000, 500, 1000, 0, slot);
    At(2300);
    EXPECT_TRUE(StreamBufferAt(1).Playing);
    At(2501);
    EXPECT_EQ(SoundSlot(slot)->Volume, 0);
    EXPECT_FALSE(StreamBufferAt(1).Playing);
}

TEST_F(SoundTest, FadeFromSilenceThatEndedDuringAStallStillStartsTheSound) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    int32_t slot = 0;
    Sound_OpenStream(OggFile("music.ogg"), slot, 1);
    Sound_AddFade(100, 1000, 0, 800, slot);
    At(3100); // the first update after the fade was added comes after its end
    ASSERT_EQ(SoundSlot(slot)->StreamBuffer, 1);
    EXPECT_TRUE(StreamBufferAt(1).Playing);
    EXPECT_TRUE(SoundSlot(slot)->Loop);
    // Start and end of the fade fall within this one update, so the sound must both be started and
    // go straight to the final volume.
    EXPECT_EQ(SoundSlot(slot)->Volume, 800);
    EXPECT_EQ(SoundSlot(slot)->Fade, nullptr);
}

TEST_F(SoundTest, CallsBeforeInitOrAfterAFailedInitAreIgnored) {
    const std::string wav = dir.Write("a.wav", MakeWav(1, 44100, 16, {1, 2, 3, 4}));
    const std::string ogg = OggFile("music.ogg");
    // Run twice, once before any start and once after a failed one, so a half-finished start must
    // behave like none. Slots begin at 7 to show that a refused load sets them to zero.
    auto everyCall = [&] {
        int32_t slot = 7;
        EXPECT_EQ(WAV_LoadSound(wav, slot, 0, true), 0);
        EXPECT_EQ(slot, 0);
        slot = 7;
        EXPECT_EQ(OGG_LoadSound(ogg, slot, 0, false), 0);
        EXPECT_EQ(slot, 0);
        slot = 7;
        Sound_OpenStream(ogg, slot, 1);
        EXPECT_EQ(slot, 0);
        for (int32_t n : {0, 1, 2}) {
            Sound_Play(n, true, true);
            Sound_SetVolume(n, 500);
            Sound_AddFade(0, 100, 0, 1000, n);
            Sound_Set3DPosition(n, {1, 2, 3});
            EXPECT_EQ(Sound_Duplicate(n), 0);
            Sound_Stop(n);
            Sound_Free(n);
        }
        Sound_SetGroupVolume(0, 100);
        Sound_SetGroupLevel(0, 100);
        Sound_SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        At(500);
        At(1000);
    };
    everyCall();
    // A format the mixer cannot play makes the start-up halt part-way.
    EXPECT_ANY_HALT(Sound_Init(2, 44100, 12, true, nullptr));
    everyCall();
}

TEST_F(SoundTest, SecondFadeTakesOverFromTheCurrentVolume) {
    Sound_Init(2, 44100, 16, false, nullptr);
    int32_t slot = 0;
    WAV_LoadSound(dir.Write("a.wav", MakeWav(1, 44100, 16, {1, 2, 3, 4})), slot, 0, false);
    Sound_AddFade(0, 1000, 1000, 0, slot);
    // The second fade overlaps the first, which would end at 1000. Its given first volume of 1000
    // is not used; starting from it would make the sound jump up at 600.
    Sound_AddFade(600, 1000, 1000, 500, slot);
    At(500);
    EXPECT_EQ(SoundSlot(slot)->Volume, 500);
    At(700);
    // The first fade reached 300; the second ramps from there towards 500.
    EXPECT_EQ(SoundSlot(slot)->Volume, 100 * (500 - 300) / 1000 + 300);
    At(1100);
    EXPECT_EQ(SoundSlot(slot)->Volume, 500 * 200 / 1000 + 300);
    At(1601);
    EXPECT_EQ(SoundSlot(slot)->Volume, 500);
    EXPECT_EQ(SoundSlot(slot)->Fade, nullptr);
}

TEST_F(SoundTest, GroupVolumeSkipsFadedSlotsWhileGroupLevelReachesAll) {
    Sound_Init(2, 44100, 16, false, nullptr);
    std::string path = dir.Write("a.wav", MakeWav(1, 44100, 16, {1, 2, 3, 4}));
    int32_t plain = 0, faded = 0, other = 0;
    WAV_LoadSound(path, plain, 4, false);
    WAV_LoadSound(path, faded, 4, false);
    WAV_LoadSound(path, other, 5, false);
    // Fading from 1000 to 1000 keeps the volume constant while the fade stays active for ten
    // seconds, so a group change that reached this slot would show at once.
    Sound_AddFade(0, 10000, 1000, 1000, faded);
    At(10);
    Sound_SetGroupVolume(4, 200);
    EXPECT_EQ(SoundSlot(plain)->Volume, 200);
    EXPECT_EQ(SoundSlot(faded)->Volume, 1000);
    EXPECT_EQ(SoundSlot(other)->Volume, 0);
    Sound_SetGroupLevel(4, 500);
    dsound::LONG set = 0;
    SoundSlot(faded)->Buffer->GetVolume(&set);
    // Level is combined with the slot's volume when the attenuation is worked out, so it takes
    // effect on a fading slot without disturbing the fade's own volume.
    EXPECT_EQ(set, -SoundAttenuation(1000, 500));
    SoundSlot(plain)->Buffer->GetVolume(&set);
    EXPECT_EQ(set, -SoundAttenuation(200, 500));
}

TEST_F(SoundTest, RefillPassRunsAgainAfterTheClockJumpsBack) {
    Sound_Init(1, OggRate, 16, false, nullptr);
    int32_t slot = 0;
    Sound_OpenStream(OggFile("music.ogg"), slot, 1);
    Sound_Play(slot, true, true);
    At(5000);
    EXPECT_EQ(LastRefill, 5000u);
    At(100);
    // When the clock reads earlier than the last pass, the stored time goes back to zero. If it
    // stayed at 5000, refills would wait until the clock had passed that again and the stream
    // would run dry.
    EXPECT_EQ(LastRefill, 0u);
    At(300);
    EXPECT_EQ(LastRefill, 300u);
}

TEST(SoundDevice, InitOpensTheDummyDeviceAndPlays) {
    // The final zero keeps a driver already set in the environment. It has to be set before
    // Sound_Init, which opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 0); // no sound card on the test machines
    ResetSoundModule();
    // This test needs device output on, unlike the fixture's tests, and asks for it before
    // Sound_Init so that a device is opened.
    dsound::SetDeviceOutput(true);
    TempDir dir;
    Sound_Init(2, 44100, 16, true, nullptr);
    ASSERT_NE(SoundDevice(), nullptr);
    EXPECT_TRUE(SoundDevice()->HasDevice());
    int32_t slot = 0;
    WAV_LoadSound(dir.Write("a.wav", MakeWav(2, 44100, 16, std::vector<int16_t>(44100 * 2, 1000))), slot, 0,
                  false);
    Sound_Play(slot, true, true);
    dsound::DWORD status = 0;
    SoundSlot(slot)->Buffer->GetStatus(&status);
    EXPECT_NE(status & dsound::DSBSTATUS_PLAYING, 0u);
    // There is no fixture to clean up here, so the test resets the module itself before the
    // temporary folder goes out of scope.
    ResetSoundModule();
}
