// Particle effects: the module state, loading a ".psi" file, starting and freeing an effect.
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/script_text.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>
#include <string>

namespace {

// Loads particle effects from script files, starts them and frees them, sharing one renderer
// pointer that the module does not own. Particles_Load first frees what the effect held, then
// turns each numbered section into a system with its particle pool and, when a renderer is set, a
// sprite with its quads. Particles_Start empties the pools and sets up the first particle of each
// system. The renderer must be set before loading, or the systems get no sprites, and still be set
// at Particles_Free, which deletes sprites through it.
T3D_Render* particleRender = nullptr;

int32_t Int(const TScript& script, const char* key) {
    return script.ReadInteger(key, 0, 0);
}

// Reads parts 1 to 4 of the key in the field order of TParticleColor: red, green, blue, alpha. The
// braces fill the fields by position, so reordering either side would mix up the channels.
TParticleColor Color(const TScript& script, const char* key) {
    return TParticleColor{script.ReadInteger(key, 1, 0), script.ReadInteger(key, 2, 0),
                          script.ReadInteger(key, 3, 0), script.ReadInteger(key, 4, 0)};
}

// Guarantees low <= high afterwards: 900 and 300 become 300 and 900. Particles_Start depends on
// this for the life range, whose width would otherwise be negative.
void SwapReversed(int32_t& low, int32_t& high) {
    if (low > high)
        std::swap(low, high);
}

// Reads from the section currently selected in the script, so the caller selects it first. Only
// the file's values are set; the pool, sprite and clock fields are left alone. Each swap has to
// follow the reading of both its ends.
void ReadSystem(const TScript& s, TParticleSystem& p) {
    p.MinTime = Int(s, "MinTime");
    p.MaxTime = Int(s, "MaxTime");
    SwapReversed(p.MinTime, p.MaxTime);
    p.TimeSys = Int(s, "TimeSys");
    p.TimeSpeed = Int(s, "TimeSpeed");
    p.TimeSpeedInvert = s.ReadBool("TimeSpeedInvert", 0);
    p.TimeDelay = Int(s, "TimeDelay");
    p.TimeInfinity = s.ReadBool("TimeInfinity", 0);
    p.Visible = s.ReadBool("Visible", 0);
    p.Animation = s.ReadBool("Animation", 0);
    p.SpriteScatter = s.ReadBool("SpriteScatter", 0);
    p.UseAlpha = s.ReadBool("UseAlpha", 0);
    p.SpriteOrientation = static_cast<TSpriteOrientation>(Int(s, "SpriteOrientation"));
    p.SpriteSizeX = Int(s, "SpriteSizeX");
    p.SpriteSizeY = Int(s, "SpriteSizeY");
    p.FrameCount = Int(s, "FrameCount");
    p.AnimationCount = Int(s, "AnimationCount");
    p.StartSizeX = Int(s, "StartSizeX");
    p.StartSizeY = Int(s, "StartSizeY");
    p.StartDirection = Int(s, "StartDirection");
    p.StartAngle = Int(s, "StartAngle");
    p.StartCenterX = Int(s, "StartCenterX");
    p.StartCenterY = Int(s, "StartCenterY");
    p.StartRectangle = s.ReadBool("StartRectangle", 0);
    p.StartBorder = s.ReadBool("StartBorder", 0);
    p.StartScatter = Int(s, "StartScatter");
    p.SpeedMin = Int(s, "SpeedMin");
    p.SpeedMax = Int(s, "SpeedMax");
    SwapReversed(p.SpeedMin, p.SpeedMax);
    p.SpeedDirection = Int(s, "SpeedDirection");
    p.SpeedAngle = Int(s, "SpeedAngle");
    p.SpeedScatter = Int(s, "SpeedScatter");
    p.SpeedAngleScatter = Int(s, "SpeedAngleScatter");
    p.AccelerationScatter = Int(s, "AccelerationScatter");
    p.AccelerationMin = Int(s, "AccelerationMin");
    p.AccelerationMax = Int(s, "AccelerationMax");
    SwapReversed(p.AccelerationMin, p.AccelerationMax);
    p.GravitationMin = Int(s, "GravitationMin");
    p.GravitationMax = Int(s, "GravitationMax");
    SwapReversed(p.GravitationMin, p.GravitationMax);
    p.WindDirection = Int(s, "WindDirection");
    p.WindSpeed = Int(s, "WindSpeed");
    p.AngleSpeed = Int(s, "AngleSpeed");
    p.AngleScatter = Int(s, "AngleScatter");
    p.AngleCenter = s.ReadBool("AngleCenter", 0);
    p.WaveAmplitude = Int(s, "WaveAmplitude");
    p.WaveLength = Int(s, "WaveLength");
    p.WaveScatter = Int(s, "WaveScatter");
    p.WaveRandomPhase = s.ReadBool("WaveRandomPhase", 0);
    p.WaveTransverse = s.ReadBool("WaveTransverse", 0);
    p.WaveLongitudinal = s.ReadBool("WaveLongitudinal", 0);
    p.WaveInvert = s.ReadBool("WaveInvert", 0);
    // The enum has int32_t as its underlying type, so any number in the file survives the cast,
    // even one without an enumerator such as 1.
    p.WaveCalcType = static_cast<TWaveCalc>(Int(s, "WaveCalcType"));
    p.SizeStart = Int(s, "SizeStart");
    p.SizeMiddle = Int(s, "SizeMiddle");
    p.SizeEnd = Int(s, "SizeEnd");
    p.SizeScatter = Int(s, "SizeScatter");
    p.UseSizeMid = s.ReadBool("UseSizeMid", 0);
    p.SizeMiddleTime = Int(s, "SizeMiddleTime");
    p.RotateStart = Int(s, "RotateStart");
    p.RotateMiddle = Int(s, "RotateMiddle");
    p.RotateEnd = Int(s, "RotateEnd");
    p.RotateScatter = Int(s, "RotateScatter");
    p.UseRotateMid = s.ReadBool("UseRotateMid", 0);
    p.RotateMiddleTime = Int(s, "RotateMiddleTime");
    p.AlphaScatter = Int(s, "AlphaScatter");
    p.UseAlphaMid = s.ReadBool("UseAlphaMid", 0);
    p.AlphaMiddleTime = Int(s, "AlphaMiddleTime");
    p.ColorStart = Color(s, "ColorStart");
    p.ColorMiddle = Color(s, "ColorMiddle");
    p.ColorEnd = Color(s, "ColorEnd");
    p.ColorScatter = Int(s, "ColorScatter");
    p.UseColorMid = s.ReadBool("UseColorMid", 0);
    p.ColorMiddleTime = Int(s, "ColorMiddleTime");
}

void SetField(T3D_Sprite& sprite, uint64_t field, uint64_t value) {
    sprite.SetState(StateMask{field}, StateValue{value});
}

} // namespace

void Particles_SetRender(T3D_Render* render) {
    particleRender = render;
}

T3D_Render* ParticleRender() {
    return particleRender;
}

void ResetParticlesModule() {
    particleRender = nullptr;
}

void Particles_Load(std::string_view path, std::string_view vertexShader, std::string_view pixelShader,
                    TParticleEffect& effect, std::string_view passName) {
    // Gives back the sprites of an earlier load and resets the effect, so the resize below creates
    // every system with default values, Sprite = -1 among them.
    Particles_Free(effect);
    TScript script(path, true);
    script.SelectSection("Main");
    // Every system needs a section of its own: the count stops before the first that has none.
    const int32_t wanted = std::clamp(script.ReadInteger("SystemsCount", 0, 0), 0, script.LastSection() + 1);
    // Section names count from 1 and must have no gap: with SystemsCount 5 and sections System1,
    // System2 and System4, the loop ends with count 2 and System4 is not loaded.
    int32_t count = 0;
    while (count < wanted && script.SelectSection("System" + std::to_string(count + 1)))
        ++count;
    effect.Systems.resize(static_cast<size_t>(count));
    effect.SystemsCount = count;
    T3D_Render* render = particleRender;
    // A path of "fire.psi" gives the stem "fire", and system 2 then takes "fire2.TGA". A path
    // shorter than four characters gives an empty stem.
    const std::string stem(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0));
    for (int32_t n = 1; n <= count; ++n) {
        TParticleSystem& system = effect.Systems[static_cast<size_t>(n - 1)];
        // Selected again because the counting loop left the script at the last section it tried.
        script.SelectSection("System" + std::to_string(n));
        ReadSystem(script, system);
        // The pool: at least one slot (the start writes particle 0), at most what a sprite holds.
        const int64_t pool = int64_t{system.TimeSpeed} * std::min(system.MaxTime, system.TimeSys) / 1000;
        // Rate times the shorter of longest life and emission time: 50 per second with MaxTime
        // 2000 and TimeSys 1000 gives 50 slots. The product is taken in 64 bits, since 100,000 x
        // 30,000 would already overflow 32. A zero or negative result becomes 1.
        system.ParticleCount = static_cast<int32_t>(std::clamp<int64_t>(pool, 1, MaxParticlesPerSystem));
        system.Particles.assign(static_cast<size_t>(system.ParticleCount), TParticle{});
        // Without a renderer the values and pools are still filled for every system, while Sprite
        // stays -1 and the texture size 0.
        if (render == nullptr)
            continue;
        system.Sprite = render->Sprite_Add(0.0f, 0.0f);
        T3D_Sprite& sprite = *render->Sprite_Get(system.Sprite);
        if (!vertexShader.empty())
            sprite.SetShader(vertexShader, passName, SHADER_VERTEX);
        if (!pixelShader.empty())
            sprite.SetShader(pixelShader, passName, SHADER_PIXEL);
        SetField(sprite, RenderStateField::Filter(0), FieldValue(TTextureFilter::Linear));
        SetField(sprite, RenderStateField::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        SetField(sprite, RenderStateField::SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        // Chooses between covering and adding light. A colour of 200 at half alpha over a
        // background of 100 gives 100 + 50 = 150 with UseAlpha, and 100 + 100 = 200 without it, so
        // overlapping particles brighten.
        SetField(sprite, RenderStateField::DestBlend,
                 FieldValue(system.UseAlpha ? TDestBlend::InverseSourceAlpha : TDestBlend::One));
        SetField(sprite, RenderStateField::Cull, FieldValue(TCullMode::Clockwise));
        sprite.SetTextureFile(stem + std::to_string(n) + ".TGA", 0);
        // The pixel size comes from the texture just assigned, so this has to follow
        // SetTextureFile. If the lookup gives nothing, both sizes stay 0.
        if (const T3D_Texture* texture = render->Textures.Get(sprite.MainTexture)) {
            system.TexWidth = texture->ImageWidth;
            system.TexHeight = texture->ImageHeight;
        }
        // Counts from 1 because the new sprite already has its first quad: a pool of 50 adds 49
        // more, one quad per particle.
        for (int32_t k = 1; k < system.ParticleCount; ++k)
            sprite.AddQuad(255, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    }
}

void Particles_Start(TParticleEffect& effect, int32_t time, float x, float y) {
    effect.X = x;
    effect.Y = y;
    effect.Active = 1;
    for (TParticleSystem& system : effect.Systems) {
        // An all-zero particle counts as free, so this drops whatever was still alive from an
        // earlier run.
        std::fill(system.Particles.begin(), system.Particles.end(), TParticle{});
        // All three clocks start at the caller's time, so emission and movement are measured from
        // this call.
        system.StartTime = system.LastProcess = system.LastEmit = time;
        if (system.Particles.empty())
            continue;
        // With MinTime 500 and MaxTime 800 the life is 500 plus a random part drawn with a bound
        // of 300.
        const int32_t life = system.MinTime + RandomInt(system.MaxTime - system.MinTime);
        SetUpParticle(system, system.Particles[0], x, y, time, life);
    }
}

// Sprites go first, as the reset at the end discards their indices. The reset also empties
// Systems, so freeing the same effect twice does nothing more. Systems loaded without a renderer
// are skipped by the index test.
void Particles_Free(TParticleEffect& effect) {
    effect.Active = 0;
    for (TParticleSystem& system : effect.Systems)
        if (system.Sprite >= 0 && particleRender != nullptr &&
            particleRender->Sprite_Get(system.Sprite) != nullptr)
            particleRender->Sprite_Delete(system.Sprite);
    effect = TParticleEffect{};
}
