// soundgen <music folder>: synthesises every sound the sample data set names (the interface clips,
// the ambient loops, the music tracks of Sounds.ini and the title tracks, the battle hits, voices for
// the sample units' voice tags, falls, footsteps and foley) as short WAV and Ogg Vorbis files. The
// sounds are simple tones, chords and shaped noise, the same on every run.
#include "tools/writers/sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Samples per second in every clip. Times in seconds are multiplied by it and truncated, so 3.0 s
// is 66150 samples and 0.05 s is 1102.
constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

// A small deterministic noise source.
struct Noise {
    uint32_t State;
    // The unsigned state wraps modulo 2^32, which the recurrence relies on. The low bits of such a
    // generator repeat quickly, so the lowest 8 are dropped and the other 24 scaled to the range
    // from -1 to just below 1.
    double Next() {
        State = State * 1664525u + 1013904223u;
        return static_cast<double>(State >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
};

using Signal = std::vector<double>;

// The buffer made here fixes a clip's length: the Add functions mix into it and drop whatever
// would run past its end.
Signal Silence(double seconds) {
    return Signal(static_cast<size_t>(seconds * Rate), 0.0);
}

// A tone with a few harmonics, an attack of 5 ms and an exponential decay (0: none).
void AddTone(Signal& s, double start, double seconds, double frequency, double level, double decay,
             double glide = 0.0) {
    const size_t from = static_cast<size_t>(start * Rate);
    const size_t count = static_cast<size_t>(seconds * Rate);
    // The phase is summed sample by sample, not computed as frequency times t, so a glide bends
    // the pitch without a jump in the wave.
    double phase = 0;
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // The glide is the relative change reached at the end of the tone: 220 Hz with a glide of
        // -0.3 slides down to 154 Hz.
        const double f = frequency * (1.0 + glide * t / seconds);
        phase += 2 * Pi * f / Rate;
        double envelope = std::min(1.0, t / 0.005) * (decay > 0 ? std::exp(-t * decay) : 1.0);
        envelope *= std::min(1.0, (seconds - t) / 0.01); // no click at the end
        // Adding, not assigning, lets several tones and noises overlap in one buffer. Sums beyond
        // 1 are cut later, in Pcm.
        s[from + i] +=
            level * envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
    }
}

// Noise through a one-pole low-pass (smoothing 0..1, higher is darker) with an envelope.
void AddNoise(Signal& s, double start, double seconds, double level, double smoothing, double decay,
              uint32_t seed) {
    // Each call starts its own generator, so a burst depends on its seed and not on the sounds
    // made before it.
    Noise noise{seed};
    const size_t from = static_cast<size_t>(start * Rate);
    const size_t count = static_cast<size_t>(seconds * Rate);
    double y = 0;
    for (size_t i = 0; i < count && from + i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // The two weights sum to 1, so y stays within the range of the noise. More smoothing also
        // makes the burst quieter, because the fast swings average out.
        y = smoothing * y + (1 - smoothing) * noise.Next();
        double envelope = std::min(1.0, t / 0.003) * (decay > 0 ? std::exp(-t * decay) : 1.0);
        // Fades the last 10 ms to nothing. The fade is reached only if the buffer has room for the
        // whole burst.
        envelope *= std::min(1.0, (seconds - t) / 0.01);
        s[from + i] += level * envelope * y;
    }
}

// A loop whose level swells slowly, so that its ends meet.
void AddSwell(Signal& s, double level, double smoothing, uint32_t seed, double cycles) {
    Noise noise{seed};
    double y = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        y = smoothing * y + (1 - smoothing) * noise.Next();
        const double u = static_cast<double>(i) / static_cast<double>(s.size());
        // The sine of the cycles moves the level between 0.2 and 1.0 of the given one. The half
        // sine over the whole buffer brings it to zero at both ends, so the jump from end to start
        // makes no click.
        s[i] += level * (0.6 + 0.4 * std::sin(2 * Pi * cycles * u)) * std::sin(Pi * u) * y;
    }
}

// Clamping comes before the conversion because mixed tones can pass 1, which would not fit 16
// bits. Full scale is 32000, a little under the limit of 32767, so 0.5 becomes 16000.
std::vector<int16_t> Pcm(const Signal& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i], -1.0, 1.0) * 32000.0));
    return out;
}

// Set once by main before any generator runs; Save puts every name below it.
std::filesystem::path outputFolder;
int written = 0;

// Writes one finished file, replacing an older one of the same name. The name may hold subfolders,
// such as "SFX/steps/", which are created first.
void Save(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = outputFolder / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open keeps its error state through the write, so this one test
    // covers both steps. The program stops here, with no result for the callers to check.
    if (!out) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
    ++written;
}

void Wav(const std::string& name, const Signal& s) {
    Save(name, MakeWav(1, Rate, 16, Pcm(s)));
}

// The format follows from the function called, not from the extension in the name, so the caller
// must pass a fitting name.
void Ogg(const std::string& name, const Signal& s) {
    Save(name, EncodeOgg(1, Rate, Pcm(s)));
}

// A short tune: notes (semitones above the root, 99 a rest) of equal length over a held fifth.
Signal Tune(double root, const std::vector<int>& notes, double noteSeconds, double level) {
    // The extra 0.3 s holds the tail of the last note, which rings 1.3 note lengths: at 0.35 s a
    // note it runs 0.105 s past the last step.
    Signal s = Silence(noteSeconds * static_cast<double>(notes.size()) + 0.3);
    // The two held tones are an octave below the root and a fifth above that: a root of 220 gives
    // 110 and 165 Hz. They stop 0.05 s before the end so that their fade fits.
    AddTone(s, 0, static_cast<double>(s.size()) / Rate - 0.05, root / 2, level * 0.4, 0.3);
    AddTone(s, 0, static_cast<double>(s.size()) / Rate - 0.05, root * 0.75, level * 0.25, 0.3);
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i] != 99)
            AddTone(s, static_cast<double>(i) * noteSeconds, noteSeconds * 1.3,
                    root * std::pow(2.0, notes[i] / 12.0), level, 3.0);
    return s;
}

// Four beats a second, each a low thump falling from 70 to 35 Hz and a noise tick half a beat
// later. No beat starts in the last 0.3 s, so none is cut off: 4.0 s holds 15 beats, the last at
// 3.5 s.
Signal Drums(double seconds) {
    Signal s = Silence(seconds);
    for (double t = 0; t + 0.3 < seconds; t += 0.25) {
        AddTone(s, t, 0.2, 70, 0.5, 18.0, -0.5);
        // The seed comes from the beat's time (7, 257, 507 and so on), so the ticks differ from
        // each other but not between runs.
        AddNoise(s, t + 0.125, 0.08, 0.25, 0.3, 40.0, static_cast<uint32_t>(t * 1000) + 7);
    }
    return s;
}

void InterfaceSounds() {
    struct Clip {
        const char* Name;
        double Frequency;
        double Seconds;
        double Glide;
    };
    const Clip clips[] = {
        {"btn_click", 1200, 0.05, 0},         {"btn_click_fail", 220, 0.15, -0.3},
        {"btn_point", 1800, 0.03, 0},         {"castle_lost", 180, 0.8, -0.4},
        {"gold_earn", 1500, 0.25, 0.3},       {"gold_pay", 1300, 0.25, -0.3},
        {"inv_bottle", 700, 0.2, 0.6},        {"inv_buy", 1400, 0.2, 0.2},
        {"inv_char_kick", 300, 0.2, -0.5},    {"inv_item_drag", 500, 0.08, 0.2},
        {"inv_item_drop", 400, 0.1, -0.2},    {"inv_item_equip", 900, 0.15, 0},
        {"inv_item_remove", 600, 0.12, -0.2}, {"inv_sell", 1100, 0.2, -0.1},
        {"map_point_battle", 330, 0.5, 0},    {"point", 2000, 0.03, 0},
        {"window_m_appear", 600, 0.25, 0.5},  {"window_m_disappear", 900, 0.25, -0.5},
        {"window_p_appear", 700, 0.2, 0.4},   {"window_p_collapse", 800, 0.15, -0.4},
        {"window_p_expand", 500, 0.15, 0.4},
    };
    for (const Clip& c : clips) {
        Signal s = Silence(c.Seconds + 0.02);
        // Dividing by the length makes short and long clips die away alike: the decay reaches
        // e^-6, about 0.25 percent, at the end of each. The 0.02 s added to the buffer leaves room
        // for the closing fade.
        AddTone(s, 0, c.Seconds, c.Frequency, 0.5, 6.0 / c.Seconds, c.Glide);
        Wav(std::string("UI/") + c.Name + ".wav", s);
    }
}

void AmbientLoops() {
    struct Loop {
        const char* Name;
        double Level;
        double Smoothing;
        double Cycles;
        double Chirp; // a bird or a bell every second, 0 none
    };
    const Loop loops[] = {
        {"plain_day_loop.ogg", 0.25, 0.97, 2, 2400},
        {"plain_night_loop.ogg", 0.2, 0.985, 1, 3800},
        {"lake_day_loop.ogg", 0.3, 0.9, 3, 0},
        {"forest_day_loop.ogg", 0.25, 0.95, 2, 3000},
        {"forest_night_loop.ogg", 0.2, 0.98, 1, 450},
        {"swamp_day_loop.ogg", 0.25, 0.93, 4, 900},
        {"swamp_night_loop.ogg", 0.2, 0.96, 3, 600},
        {"harbor_soundscape.ogg", 0.3, 0.92, 2, 500},
        {"harbor_night_soundscape.ogg", 0.25, 0.96, 1, 0},
        {"market_soundscape1.ogg", 0.3, 0.8, 5, 1600},
        {"market_night_soundscape.ogg", 0.2, 0.9, 2, 0},
    };
    // The seed goes up by one per row, giving each loop its own noise. Inserting or moving a row
    // therefore changes the sound of the rows after it.
    uint32_t seed = 11;
    for (const Loop& l : loops) {
        Signal s = Silence(3.0);
        AddSwell(s, l.Level, l.Smoothing, seed++, l.Cycles);
        // The chirps fall at 0.4, 1.4 and 2.4 s. The last ends at 2.52 s, well inside the 3 s
        // buffer, so none is cut at the loop point.
        if (l.Chirp > 0)
            for (double t = 0.4; t < 2.6; t += 1.0)
                AddTone(s, t, 0.12, l.Chirp, 0.15, 12.0, 0.2);
        Ogg(l.Name, s);
    }
    // These two stand outside the table because they are saved as WAV, while the table's loop
    // writes Ogg.
    Signal town = Silence(3.0);
    AddSwell(town, 0.3, 0.85, 91, 4);
    Wav("town_loop.wav", town);
    Signal wind = Silence(3.0);
    AddSwell(wind, 0.4, 0.99, 92, 1);
    Wav("wind_loop.wav", wind);
}

void MusicTracks() {
    Ogg("map_wanderer.ogg", Tune(220, {0, 4, 7, 12, 7, 4, 2, 99, 0, 5, 9, 12, 9, 5, 0, 99}, 0.3, 0.3));
    // A second map track, so the map's music changes between map tracks.
    Ogg("map_lowland_road.ogg",
        Tune(196, {0, 2, 4, 7, 9, 7, 4, 99, 2, 4, 7, 12, 7, 4, 2, 99, 0, 4, 7, 4, 2, 0, 99, 99}, 0.35, 0.3));
    // The drone is mixed into the buffer Drums returns, so its length has to match the 4.0 s asked
    // for there.
    Signal battle = Drums(4.0);
    AddTone(battle, 0, 4.0, 110, 0.15, 0.2);
    Ogg("battle_drums.ogg", battle);
    Ogg("event_bells.ogg", Tune(440, {0, 7, 12, 99, 7, 0, 99, 99}, 0.45, 0.3));
    Signal arenaDay = Silence(4.0);
    AddSwell(arenaDay, 0.3, 0.97, 31, 2);
    Ogg("arena_wind_day.ogg", arenaDay);
    Signal arenaNight = Silence(4.0);
    AddSwell(arenaNight, 0.25, 0.99, 32, 1);
    AddTone(arenaNight, 1.0, 0.3, 3500, 0.08, 10.0);
    Ogg("arena_wind_night.ogg", arenaNight);
    Ogg("tavern_day.ogg", Tune(294, {0, 2, 4, 7, 4, 2, 0, 7, 5, 4, 2, 0}, 0.22, 0.3));
    // The third here is 3 semitones, a minor one, where the day tune uses 4, a major one; with
    // longer notes it sounds calmer and darker.
    Ogg("tavern_night.ogg", Tune(262, {0, 3, 7, 3, 0, 99, 3, 7, 10, 7, 3, 99}, 0.3, 0.25));
    Ogg("01 The Grey Vale.ogg", Tune(196, {0, 3, 7, 10, 12, 10, 7, 3, 0, 99, 5, 8, 12, 8, 5, 99}, 0.35, 0.3));
    // Despite its extension this file holds Ogg Vorbis data like the other tracks.
    Ogg("28 Rod Udivo.rev", Tune(247, {0, 5, 7, 12, 7, 5, 0, 99}, 0.4, 0.3));
}

// Each hit layers a decaying tone with a short noise burst, or several tones. The buffers are
// slightly longer than their longest layer, so the fades complete.
void BattleHits() {
    Signal sword = Silence(0.35);
    AddTone(sword, 0, 0.33, 2600, 0.3, 12.0);
    AddNoise(sword, 0, 0.1, 0.4, 0.2, 30.0, 5);
    Wav("SFX/hit_sword.wav", sword);
    Signal bow = Silence(0.25);
    AddNoise(bow, 0, 0.22, 0.5, 0.6, 20.0, 6);
    AddTone(bow, 0, 0.1, 140, 0.4, 30.0);
    Wav("SFX/hit_bow.wav", bow);
    Signal shield = Silence(0.45);
    AddTone(shield, 0, 0.43, 320, 0.4, 8.0);
    AddNoise(shield, 0, 0.08, 0.4, 0.5, 40.0, 7);
    Wav("SFX/hit_shield.wav", shield);
    Signal ghost = Silence(0.6);
    // The two tones start a fifth apart, 660 and 990 Hz, and each slides down to half its pitch
    // over its own length.
    AddTone(ghost, 0, 0.58, 660, 0.3, 4.0, -0.5);
    AddTone(ghost, 0.05, 0.5, 990, 0.2, 4.0, -0.5);
    Wav("SFX/hit_ghost.wav", ghost);
    Signal coins = Silence(0.3);
    // Four clinks of 3000, 3400, 3800 and 4200 Hz start 0.05 s apart and last 0.1 s, so neighbours
    // overlap by half.
    for (int i = 0; i < 4; ++i)
        AddTone(coins, 0.05 * i, 0.1, 3000 + 400 * i, 0.2, 30.0);
    Wav("SFX/coins.wav", coins);
}

void Voices() {
    const struct {
        const char* Tag;
        double Pitch;
    } tags[] = {{"Male1", 120}, {"Male2", 95}, {"Female1", 210}};
    for (const auto& tag : tags) {
        for (int variant = 0; variant < 2; ++variant) {
            // The second variant is the same voice 12 percent higher: 120 Hz becomes 134.4 Hz.
            const double pitch = tag.Pitch * (variant == 0 ? 1.0 : 1.12);
            Signal death = Silence(0.7);
            // A death cry falls by 35 percent, from 120 to 78 Hz for the first tag, while the hurt
            // cry below starts higher and rises.
            AddTone(death, 0, 0.68, pitch, 0.5, 2.5, -0.35);
            AddNoise(death, 0, 0.3, 0.1, 0.7, 6.0, 21);
            Signal hurt = Silence(0.3);
            AddTone(hurt, 0, 0.28, pitch * 1.3, 0.5, 6.0, 0.15);
            const std::string suffix = variant == 0 ? ".wav" : "_var.wav";
            Wav(std::string("Voices/death_") + tag.Tag + suffix, death);
            Wav(std::string("Voices/hurt_") + tag.Tag + suffix, hurt);
        }
    }
}

void Falls() {
    // The number after the surface is the delay in 33-ms frames before the fall sounds.
    const struct {
        // The clip itself starts at once whatever the number says; the delay is not built into the
        // samples. The name also selects the noise, as the loop looks for "soil" in it.
        const char* Name;
        double Ring; // a metallic ring, 0 none
    } falls[] = {
        {"fall_sword_soil_10", 0},        {"fall_sword_stone_10", 2200}, {"fall_axe_soil_8", 0},
        {"fall_axe_stone_8", 1500},       {"fall_bow_soil_6", 0},        {"fall_bow_stone_6", 0},
        {"fall_robe_soil_0", 0},          {"fall_robe_stone_0", 0},      {"fall_heavyarmor_soil_0", 0},
        {"fall_heavyarmor_stone_0", 900},
    };
    uint32_t seed = 40;
    for (const auto& f : falls) {
        Signal s = Silence(0.4);
        AddTone(s, 0, 0.15, 90, 0.4, 25.0);
        // Soil gets the heavier smoothing, 0.85 against 0.4, which makes a dull thud; stone keeps
        // more of the high noise.
        AddNoise(s, 0, 0.2, 0.35, std::string(f.Name).find("soil") != std::string::npos ? 0.85 : 0.4, 25.0,
                 seed++);
        if (f.Ring > 0)
            AddTone(s, 0, 0.38, f.Ring, 0.15, 9.0);
        Wav(std::string("SFX/") + f.Name + ".wav", s);
    }
}

void Footsteps() {
    // One seed runs on through both loops, 60 to 67 for the steps and 68 to 79 for the cloth, so
    // no two files share their noise.
    uint32_t seed = 60;
    for (const char* kind : {"soft", "metal"}) {
        for (const char* ground : {"grass1", "grass2", "stone1", "stone2"}) {
            Signal s = Silence(0.18);
            // A match at position 0 is a prefix test, so "grass1" and "grass2" both count as
            // grass.
            const bool grass = std::string(ground).rfind("grass", 0) == 0;
            AddNoise(s, 0, 0.16, 0.4, grass ? 0.8 : 0.45, 30.0, seed++);
            if (std::string(kind) == "metal")
                AddTone(s, 0, 0.16, 1800, 0.08, 25.0);
            Wav(std::string("SFX/steps/footstep_") + kind + "_" + ground + ".wav", s);
        }
    }
    for (const char* cloth : {"shirt", "leather", "chainmail", "breastplate"}) {
        for (int k = 1; k <= 3; ++k) {
            Signal s = Silence(0.25);
            AddNoise(s, 0, 0.23, 0.2, 0.6, 12.0, seed++);
            // Only the two metal armours ring, at 2800, 3100 and 3400 Hz for the three takes; the
            // takes of shirt and leather differ by their noise alone.
            if (std::string(cloth) == "chainmail" || std::string(cloth) == "breastplate")
                AddTone(s, 0.02, 0.2, 2500 + 300 * k, 0.05, 20.0);
            Wav(std::string("SFX/steps/") + cloth + "_foley" + std::to_string(k) + ".wav", s);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <music folder>\n");
        return 2;
    }
    // This must come before the generators, which save through it. Their own order does not
    // matter, since each keeps its seeds to itself.
    outputFolder = argv[1];
    InterfaceSounds();
    AmbientLoops();
    MusicTracks();
    BattleHits();
    Voices();
    Falls();
    Footsteps();
    // Reached only when every Save passed its check, because a failed one ends the program.
    std::printf("soundgen: %d files in %s\n", written, outputFolder.string().c_str());
    return 0;
}
