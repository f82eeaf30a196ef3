// Particle effects for the interface: a ".psi" script text holds one or more systems; each emits
// textured quads from an emitter and moves them with speed, acceleration, gravity, wind, turning and
// an optional wave, interpolating size, rotation, colour and alpha over each particle's life. All
// particles of a system are the quads of one sprite, drawn with one command into a scene's 2D list.
//
// Angles read from files are degrees turned into radians as minus degrees x pi / 180; positions use
// x = sin(angle) and y = cos(angle). Times are milliseconds of the caller's clock.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class T3D_Render;

// How a particle's wave finds the direction it runs along: the particle's own path, or the wind; any
// other value a file gives takes the particle's current direction.
enum class TWaveCalc : int32_t {
    AlongPath = 0,
    AlongWind = 2,
};

// How a particle's sprite is turned: by the rotation keys, along its motion, by a random angle at its
// start, or away from the system's origin.
enum class TSpriteOrientation : int32_t {
    RotationKeys = 0,
    AlongMotion = 1,
    RandomStart = 2,
    AwayFromOrigin = 3,
};

struct TParticleColor {
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
    int32_t Alpha = 0;
};

// A free particle is all zeros (Lifetime below 1).
struct TParticle {
    int32_t Frame = 0;
    float Orientation = 0.0f;
    float SizeStart = 0.0f, SizeMiddle = 0.0f, SizeEnd = 0.0f;
    int32_t SizeMiddleTime = 0;
    int32_t StartTime = 0;
    int32_t Lifetime = 0;
    float PreviousX = 0.0f, PreviousY = 0.0f;
    float WaveX = 0.0f, WaveY = 0.0f;
    float StartX = 0.0f, StartY = 0.0f;
    float Distance = 0.0f, Angle = 0.0f; // the start point seen from the origin
    float OriginX = 0.0f, OriginY = 0.0f;
    float Speed = 0.0f, Direction = 0.0f, Acceleration = 0.0f, Gravitation = 0.0f;
    float WindDirection = 0.0f, WindSpeed = 0.0f, AngleSpeed = 0.0f;
    float WaveAmplitude = 0.0f, WaveLength = 0.0f, WavePhase = 0.0f;
    uint8_t WaveTransverse = 0, WaveLongitudinal = 0, WaveInvert = 0;
    TWaveCalc WaveCalcType = TWaveCalc::AlongPath;
    float RotateStart = 0.0f, RotateMiddle = 0.0f, RotateEnd = 0.0f;
    int32_t RotateMiddleTime = 0;
    int32_t AlphaMiddleTime = 0;
    TParticleColor ColorStart, ColorMiddle, ColorEnd;
    int32_t ColorMiddleTime = 0;
};

// One "System<n>" section: the file's values, then the run-time fields.
struct TParticleSystem {
    int32_t MinTime = 0, MaxTime = 0; // life in ms, [MinTime, MaxTime)
    int32_t TimeSys = 0;              // ms from the start during which the system emits
    int32_t TimeSpeed = 0;            // particles per second, or seconds per particle when inverted
    bool TimeSpeedInvert = false;
    int32_t TimeDelay = 0;
    bool TimeInfinity = false;
    int32_t TexWidth = 0, TexHeight = 0; // the texture's pixel size
    bool Visible = false, Animation = false, SpriteScatter = false, UseAlpha = false;
    TSpriteOrientation SpriteOrientation = TSpriteOrientation::RotationKeys;
    int32_t SpriteSizeX = 0, SpriteSizeY = 0, FrameCount = 0, AnimationCount = 0;
    int32_t StartSizeX = 0, StartSizeY = 0;
    int32_t StartDirection = 0, StartAngle = 0;
    int32_t StartCenterX = 0, StartCenterY = 0;
    bool StartRectangle = false, StartBorder = false;
    int32_t StartScatter = 0;
    int32_t SpeedMin = 0, SpeedMax = 0;
    int32_t SpeedDirection = 0, SpeedAngle = 0;
    int32_t SpeedScatter = 0, SpeedAngleScatter = 0, AccelerationScatter = 0;
    int32_t AccelerationMin = 0, AccelerationMax = 0;
    int32_t GravitationMin = 0, GravitationMax = 0;
    int32_t WindDirection = 0, WindSpeed = 0;
    int32_t AngleSpeed = 0, AngleScatter = 0;
    bool AngleCenter = false;
    int32_t WaveAmplitude = 0, WaveLength = 0, WaveScatter = 0;
    bool WaveRandomPhase = false, WaveTransverse = false, WaveLongitudinal = false, WaveInvert = false;
    TWaveCalc WaveCalcType = TWaveCalc::AlongPath;
    int32_t SizeStart = 0, SizeMiddle = 0, SizeEnd = 0, SizeScatter = 0;
    bool UseSizeMid = false;
    int32_t SizeMiddleTime = 0;
    int32_t RotateStart = 0, RotateMiddle = 0, RotateEnd = 0, RotateScatter = 0;
    bool UseRotateMid = false;
    int32_t RotateMiddleTime = 0;
    int32_t AlphaScatter = 0;
    bool UseAlphaMid = false;
    int32_t AlphaMiddleTime = 0;
    TParticleColor ColorStart, ColorMiddle, ColorEnd;
    int32_t ColorScatter = 0;
    bool UseColorMid = false;
    int32_t ColorMiddleTime = 0;

    int32_t ParticleCount = 0; // the pool size, at least 1
    std::vector<TParticle> Particles;
    int32_t StartTime = 0;
    int32_t Sprite = -1;
    int32_t LastProcess = 0;
    int32_t LastEmit = 0;
};

struct TParticleEffect {
    int32_t SystemsCount = 0;
    uint8_t Active = 0; // some particle was alive or emitted in the last processing
    float X = 0.0f, Y = 0.0f;
    std::vector<TParticleSystem> Systems;
};

// The most particles one system holds: a sprite holds no more quads.
constexpr int32_t MaxParticlesPerSystem = 16384;

// The renderer that owns the particle sprites.
void Particles_SetRender(T3D_Render* render);
// Reads the effect (the texture of system n is the path without its last four characters, then n,
// then ".TGA"), makes one sprite per system with one quad per particle.
void Particles_Load(std::string_view path, std::string_view vertexShader, std::string_view pixelShader,
                    TParticleEffect& effect, std::string_view passName);
void Particles_Start(TParticleEffect& effect, int32_t time, float x, float y);
// Once a frame: emits, moves and draws each system's sprite into the scene's 2D list; returns Active.
bool Particles_Process(TParticleEffect& effect, int32_t scene, int32_t time, float x, float y, float scale,
                       bool moveEmitter);
// Draws each system's sprite into the scene's 2D list again as the last Particles_Process left it, with
// the same emitter arguments, moving nothing: the effect as it stood at its last processing.
void Particles_Redraw(const TParticleEffect& effect, int32_t scene, float x, float y, bool moveEmitter);
void Particles_Free(TParticleEffect& effect);
// arctan(a / b), b = 0 taken as 1e-10; pi added (a > 0) or subtracted when b < 0.
float ParticleAngle(float a, float b);

// Test support: no renderer.
void ResetParticlesModule();

// Internal to the module: set-up of one particle.
void SetUpParticle(const TParticleSystem& system, TParticle& particle, float originX, float originY,
                   int32_t startTime, int32_t lifetime);
T3D_Render* ParticleRender();
