// Particle effects: loading ".psi" files, emission, motion, the quads and the end of an effect, with
// the shared generator seeded.
#include "engine/game_clock.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/render/render_fixture.h"
#include "tools/writers/image_files.h"

#include <cmath>

namespace {

// Fixture for effects that draw through a real T3D_Render into 2D scenes. A test loads the shared
// effect, starts it at a game time and position, then calls Particles_Process with later times.
// Results are read from the particle pool, the system's sprite and the scene's command list. Time
// is an argument here, so no test waits for a clock.
class Particles : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ResetParticlesModule();
        // The module takes its renderer after the reset and after the base SetUp, since Render has
        // to exist before it is handed over.
        Particles_SetRender(Render);
        // Scenes 0 to 3, whose 2D lists show what the effects drew.
        for (int32_t scene = 0; scene < 4; ++scene)
            ASSERT_EQ(Render->Scene_Add("2D " + std::to_string(scene)), scene);
        // Lives, speeds and colours may be drawn from ranges, so a fixed seed makes each run draw
        // the same values.
        SetRandomSeed(12345);
    }
    void TearDown() override {
        // The effect goes first, while Render still exists: freeing it deletes its sprites from
        // the renderer.
        Particles_Free(effect);
        ResetParticlesModule();
        RenderFixture::TearDown();
    }

    // Writes Fx.psi with one system of the given keys (and a 16 x 16 texture Fx1.TGA), then loads it.
    void LoadSystem(const std::string& keys, int systems = 1) {
        std::string text = "[Main]\nSystemsCount=" + std::to_string(systems) + "\n";
        // Sections and textures are numbered from 1 and each system gets the same keys, so Fx2.TGA
        // belongs to System2.
        for (int n = 1; n <= systems; ++n) {
            text += "[System" + std::to_string(n) + "]\n" + keys + "\n";
            TgaFixture tga;
            tga.Width = tga.Height = 16;
            tga.Pixels.assign(16 * 16 * 4, 0xFF);
            // The textures have to be on disk before the load below, because a system takes its
            // TexWidth and TexHeight from the image.
            Dir.Write("Fx" + std::to_string(n) + ".TGA", WriteTga(tga));
        }
        Particles_Load(Dir.Write("Fx.psi", text), "", "", effect, "GUI");
    }

    // Counts the slots in use. The pool keeps its size while the effect runs, and a slot whose
    // Lifetime is below 1 holds no live particle.
    int LiveParticles(size_t system = 0) const {
        int live = 0;
        for (const TParticle& p : effect.Systems[system].Particles)
            live += p.Lifetime >= 1 ? 1 : 0;
        return live;
    }
    std::vector<int32_t> StartTimes() const {
        std::vector<int32_t> times;
        for (const TParticle& p : effect.Systems[0].Particles)
            if (p.Lifetime >= 1)
                times.push_back(p.StartTime);
        // Sorted so that expectations depend on when particles were emitted, not on which pool
        // slot each one took.
        std::sort(times.begin(), times.end());
        return times;
    }
    T3D_Sprite& Sprite() { return *Render->Sprite_Get(effect.Systems[0].Sprite); }

    TParticleEffect effect;
};

// A long-lived, still particle system: lives of 100 s, no motion.
const std::string kStill = "MinTime=100000\nMaxTime=100000\nTimeSys=100000\nSizeStart=100\nSizeEnd=100\n"
                           "ColorStart=255,255,255,255\nColorEnd=255,255,255,255\n";

} // namespace

// A pair given the wrong way round is swapped, not rejected: MinTime=2000 with MaxTime=1000 loads
// as 1000 to 2000. The pool is then sized from the corrected maximum.
TEST_F(Particles, LoadingSwapsReversedRangesAndSizesThePool) {
    LoadSystem("MinTime=2000\nMaxTime=1000\nSpeedMin=9\nSpeedMax=3\nGravitationMin=5\nGravitationMax=-5\n"
               "TimeSys=5000\nTimeSpeed=10\nUseAlpha=Yes\nColorStart=1,2,3,4");
    ASSERT_EQ(effect.SystemsCount, 1);
    const TParticleSystem& s = effect.Systems[0];
    EXPECT_EQ(s.MinTime, 1000);
    EXPECT_EQ(s.MaxTime, 2000);
    EXPECT_EQ(s.SpeedMin, 3);
    EXPECT_EQ(s.SpeedMax, 9);
    EXPECT_EQ(s.GravitationMin, -5);
    EXPECT_TRUE(s.UseAlpha);
    EXPECT_EQ(s.ColorStart.Blue, 3);
    EXPECT_EQ(s.ColorStart.Alpha, 4);
    EXPECT_EQ(s.TexWidth, 16);
    EXPECT_EQ(s.TexHeight, 16);
    EXPECT_EQ(s.ParticleCount, 20); // 10 a second over the 2 s of the longest life
    EXPECT_EQ(Sprite().QuadCount(), 20);
    // UseAlpha=Yes shows up as value 2 in the destination blend field, whose lowest bit is bit 30.
    // The device turns that value into INVSRCALPHA.
    EXPECT_EQ(Sprite().States.Value & RenderStateField::DestBlend, uint64_t{2} << 30);
}

// A zero rate, a zero system time and a negative rate each still give a pool of one, which leaves
// room for the particle that Particles_Start emits. In the last case rate times life is far beyond
// 32 bits, and the pool must stop at MaxParticlesPerSystem instead of wrapping.
TEST_F(Particles, EveryPoolHoldsAtLeastOneAndAtMostASpritesWorth) {
    const struct {
        const char* keys;
        int32_t pool;
    } cases[] = {{"TimeSpeed=0\nMaxTime=1000\nTimeSys=1000", 1},
                 {"TimeSpeed=5\nMaxTime=1000\nTimeSys=0", 1},
                 {"TimeSpeed=-5\nMaxTime=1000\nTimeSys=1000", 1},
                 {"TimeSpeed=2000000000\nMaxTime=2000000000\nTimeSys=2000000000", MaxParticlesPerSystem}};
    for (const auto& c : cases) {
        LoadSystem(c.keys);
        EXPECT_EQ(effect.Systems[0].ParticleCount, c.pool) << c.keys;
        EXPECT_EQ(static_cast<int32_t>(effect.Systems[0].Particles.size()), c.pool) << c.keys;
    }
}

// The count in the file is only an upper limit: two billion systems with no section load as none,
// and a negative count loads as none too.
TEST_F(Particles, ASystemCountBeyondTheFilesSectionsIsLimited) {
    Particles_Load(Dir.Write("Big.psi", "[Main]\nSystemsCount=2000000000\n"), "", "", effect, "GUI");
    EXPECT_EQ(effect.SystemsCount, 0);
    LoadSystem(kStill, 2);
    // System3 is absent, so a count of 3 yields 2 systems, and the section numbered 4 does not
    // make up for the gap.
    Particles_Load(Dir.Write("Fx.psi", "[Main]\nSystemsCount=3\n[System1]\n[System2]\n[System4]\n"), "", "",
                   effect, "GUI");
    EXPECT_EQ(effect.SystemsCount, 2);
    Particles_Load(Dir.Write("Neg.psi", "[Main]\nSystemsCount=-4\n"), "", "", effect, "GUI");
    EXPECT_EQ(effect.SystemsCount, 0);
}

// Ten a second is one every 100 ms from the start time: by 1350 that makes 1000, 1100, 1200 and
// 1300. At 2000 there are eleven, since both ends count, and kStill's lives of 100 s keep them all
// alive.
TEST_F(Particles, TenASecondAreEmittedAtEvenSpacing) {
    LoadSystem(kStill + "TimeSpeed=10");
    Particles_Start(effect, 1000, 100, 100);
    EXPECT_TRUE(Particles_Process(effect, 0, 1350, 100, 100, 1, false));
    EXPECT_EQ(StartTimes(), (std::vector<int32_t>{1000, 1100, 1200, 1300}));
    Particles_Process(effect, 0, 2000, 100, 100, 1, false);
    EXPECT_EQ(LiveParticles(), 11);
    EXPECT_EQ(effect.Systems[0].LastEmit, 2000);
}

// With TimeSpeedInvert the number is seconds per particle, so 2 means a period of 2000 ms, and at
// 1999 only the start's particle exists.
TEST_F(Particles, InvertedSpeedEmitsOneEveryTwoSecondsEvenAfterAPause) {
    LoadSystem(kStill + "TimeSpeed=2\nTimeSpeedInvert=Yes\nTimeInfinity=Yes");
    Particles_Start(effect, 0, 0, 0);
    Particles_Process(effect, 0, 1999, 0, 0, 1, false);
    EXPECT_EQ(StartTimes(), std::vector<int32_t>{0});
    Particles_Process(effect, 0, 2000, 0, 0, 1, false);
    EXPECT_EQ(StartTimes(), (std::vector<int32_t>{0, 2000}));
    // One long frame catches up on the emissions it skipped, at 4000 and 6000. The 1000 ms left
    // over are kept, so the next particle is due at 8000 and not at 9000.
    Particles_Process(effect, 0, 7000, 0, 0, 1, false);
    EXPECT_EQ(StartTimes(), (std::vector<int32_t>{0, 2000, 4000, 6000}));
    Particles_Process(effect, 0, 8000, 0, 0, 1, false);
    EXPECT_EQ(StartTimes().back(), 8000);
}

// Inverting a rate of zero must not become a period of zero or a division by zero. The start's
// particle lives 500 ms, and at 600 the effect ends although its system time of 10000 ms is not
// over.
TEST_F(Particles, ATimeSpeedOfZeroEmitsNothing) {
    LoadSystem("MinTime=500\nMaxTime=500\nTimeSys=10000\nTimeSpeed=0\nTimeSpeedInvert=Yes");
    Particles_Start(effect, 0, 0, 0);
    EXPECT_TRUE(Particles_Process(effect, 0, 400, 0, 0, 1, false));
    EXPECT_EQ(LiveParticles(), 1); // the start's own particle
    EXPECT_FALSE(Particles_Process(effect, 0, 600, 0, 0, 1, false));
}

// Emission stops after TimeSys, but the effect stays active until its particles are gone: the last
// one starts at 500 and lives 300 ms, so 700 is still active and 801 is not. With TimeInfinity it
// goes on emitting and stays active at 2000.
TEST_F(Particles, AnEffectDiesOutAfterItsLastParticleUnlessItEmitsForEver) {
    for (const bool forever : {false, true}) {
        LoadSystem(std::string("MinTime=300\nMaxTime=300\nTimeSys=500\nTimeSpeed=10\n") +
                   (forever ? "TimeInfinity=Yes\n" : ""));
        Particles_Start(effect, 0, 0, 0);
        const struct {
            int32_t time;
            bool active;
        } frames[] = {{250, true}, {500, true}, {700, true}, {801, forever}, {2000, forever}};
        for (const auto& f : frames)
            EXPECT_EQ(Particles_Process(effect, 0, f.time, 0, 0, 1, false), f.active) << f.time << forever;
        EXPECT_EQ(effect.Active != 0, forever);
    }
}

TEST_F(Particles, AnAttachedEffectMovesItsParticlesByTheOffset) {
    LoadSystem(kStill + "TimeSpeed=1");
    Particles_Start(effect, 0, 50, 60);
    Particles_Process(effect, 3, 100, 50, 60, 1, false);
    // This is a copy, because the next Process call fills the same vertex list again.
    const std::vector<T3D_SpriteVertex> before = Sprite().Vertices;
    Particles_Process(effect, 3, 200, 60, 60, 1, false);
    const T3D_Scene& scene = *Render->Scene_Get(3);
    ASSERT_EQ(scene.CommandCount, 2);
    EXPECT_EQ(scene.Commands[1].Kind, COMMAND_SPRITE);
    EXPECT_EQ(scene.Commands[1].Left, effect.Systems[0].Sprite);
    // With the last argument false the vertices stay relative to the start position, and the move
    // from 50 to 60 appears as the sprite command's offset of 10. The effect's own X therefore
    // remains 50.
    EXPECT_FLOAT_EQ(scene.Commands[1].X, 10.0f);
    EXPECT_FLOAT_EQ(scene.Commands[1].Y, 0.0f);
    EXPECT_EQ(Render->Scene_Get(0)->CommandCount, 0);
    EXPECT_FLOAT_EQ(effect.X, 50.0f);
    EXPECT_FLOAT_EQ(Sprite().Vertices[0].X, before[0].X);
}

// With the last argument true the emitter moves instead of the whole picture. Going 40 units in
// 400 ms, particles emitted at 100 ms steps get starts spread along the path, and not all at the
// final position.
TEST_F(Particles, AMovingEmitterLeavesItsParticlesAndEmitsAlongTheWay) {
    LoadSystem(kStill + "TimeSpeed=10\nStartCenterX=1");
    Particles_Start(effect, 0, 0, 0);
    Particles_Process(effect, 0, 0, 0, 0, 1, true);
    Particles_Process(effect, 0, 400, 40, 0, 1, true);
    std::vector<float> starts;
    for (const TParticle& p : effect.Systems[0].Particles)
        if (p.Lifetime >= 1)
            starts.push_back(p.StartX);
    std::sort(starts.begin(), starts.end());
    // The start's particle stays at 0; the four emitted at 100..400 ms start at 10..40 plus the centre.
    EXPECT_EQ(starts, (std::vector<float>{0, 11, 21, 31, 41}));
    const T3D_Scene& scene = *Render->Scene_Get(0);
    ASSERT_EQ(scene.CommandCount, 2);
    // The particles hold their own positions here, so the sprite is drawn without an offset while
    // effect.X follows the emitter.
    EXPECT_FLOAT_EQ(scene.Commands[1].X, 0.0f);
    EXPECT_FLOAT_EQ(effect.X, 40.0f);
}

TEST_F(Particles, AStillParticleIsATexturedQuadOfItsSizeAndColour) {
    LoadSystem("MinTime=1000\nMaxTime=1000\nTimeSys=1000\nTimeSpeed=1\nSizeStart=100\nSizeEnd=300\n"
               "ColorStart=255,128,0,200\nColorEnd=255,128,0,0");
    Particles_Start(effect, 0, 30, 40);
    Particles_Process(effect, 0, 0, 30, 40, 2, false);
    const auto& v = Sprite().Vertices;
    // Size 0.5 of 16 pixels: 8 each side of (30, 40), all scaled by 2.
    const float xs[4] = {44, 76, 76, 44};
    const float ys[4] = {64, 64, 96, 96};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].X, xs[i], 0.01) << i;
        EXPECT_NEAR(v[i].Y, ys[i], 0.01) << i;
        EXPECT_EQ(v[i].Color, 0xC8FF8000u) << i;
    }
    // Half-way the size is the mean and the alpha half.
    Particles_Process(effect, 0, 500, 30, 40, 1, false);
    // The reference v sees the refilled vertices. Half of the 1000 ms life gives size 200, which
    // is 32 pixels of a 16 pixel texture at scale 1, and alpha 200 fading to 0 gives 100.
    EXPECT_NEAR(v[1].X - v[0].X, 32.0f, 0.01);
    EXPECT_EQ(v[0].Color >> 24, 100u);
}

// A scatter of 50 scales a channel by 0.5 to 1.5, so 250 may become anything from 125 to 375. The
// upper part must be held at 255, since wrapping in a byte would turn 375 into 119. Several seeds
// are tried because one draw might not go above the limit.
TEST_F(Particles, ColoursScaledAboveTheByteAreLimitedAtSetUp) {
    LoadSystem(kStill + "ColorScatter=50\nColorStart=250,250,250,255\nTimeSpeed=1");
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        Particles_Start(effect, 0, 0, 0);
        const TParticle& p = effect.Systems[0].Particles[0];
        EXPECT_LE(p.ColorStart.Red, 255);
        EXPECT_GE(p.ColorStart.Red, 125);
    }
}

TEST_F(Particles, DeadSlotsAreEmptyQuads) {
    LoadSystem("MinTime=100\nMaxTime=100\nTimeSys=1000\nTimeSpeed=5\nSizeStart=100\nSizeEnd=100\n"
               "ColorStart=9,9,9,9");
    Particles_Start(effect, 0, 10, 10);
    Particles_Process(effect, 0, 0, 10, 10, 1, false);
    const auto& v = Sprite().Vertices;
    EXPECT_NE(v[0].Color, 0u);
    for (size_t i = 4; i < v.size(); ++i) {
        EXPECT_EQ(v[i].X, 0.0f);
        EXPECT_EQ(v[i].Color, 0u);
    }
}

TEST_F(Particles, FreeDeletesTheSprites) {
    LoadSystem(kStill, 2);
    // The numbers are read before the free, which empties Systems and leaves nothing to look them
    // up by.
    const int32_t a = effect.Systems[0].Sprite;
    const int32_t b = effect.Systems[1].Sprite;
    Particles_Free(effect);
    EXPECT_EQ(Render->Sprite_Get(a), nullptr);
    EXPECT_EQ(Render->Sprite_Get(b), nullptr);
    EXPECT_EQ(effect.SystemsCount, 0);
    EXPECT_TRUE(effect.Systems.empty());
}

// The angle is that of a over b, corrected for the quadrant by the signs of both, and b = 0 must
// not be divided by. On the negative axis (0, -1) gives -pi, where std::atan2 would give +pi.
TEST(ParticleAngle, QuadrantsAndAZeroDivisor) {
    const float pi = 3.14159265f;
    const struct {
        float a, b, angle;
    } cases[] = {{1, 1, pi / 4}, {1, -1, pi - pi / 4}, {-1, -1, -pi + pi / 4}, {1, 0, pi / 2}, {0, -1, -pi}};
    for (const auto& c : cases)
        EXPECT_NEAR(ParticleAngle(c.a, c.b), c.angle, 1e-5) << c.a << "," << c.b;
}
