// Particle effects: setting up a particle, emission, motion, waves, rotation and colour into the
// system's sprite.
#include "engine/game_clock.h"
#include "engine/records.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DegreeToRadian = 0.0174532924f;
constexpr float Pi = 3.14159265358979f;

// Degrees of the files as radians, turning the other way from the mathematical sense.
float Radians(float degrees) {
    // Directions are used as (sin a, cos a): 0 degrees points along +Y, and 90 becomes about
    // -1.571, whose sine is -1, so it points towards smaller X.
    return -degrees * DegreeToRadian;
}

int32_t R(int32_t n) {
    return RandomInt(n);
}

// A value from start over middle (at middle percent) to end, at percent p of the life. A middle time
// outside 1..99 leaves out the phase it would divide by.
float Interpolate(float p, int32_t middle, float start, float mid, float end) {
    // Two straight lines meet at the middle: with middle 50 and values 1, 3 and 2, 25 percent
    // gives 1 + 25 * 2 / 50 = 2 and 75 percent gives 3 - 1 * 25 / 50 = 2.5.
    const auto m = static_cast<float>(middle);
    // The phase is chosen on the rounded percent, the value computed from the exact one. A middle
    // of 0 goes straight to the second line, which then starts at mid.
    if (RoundToInt64(p) <= middle && middle > 0)
        return start + p * (mid - start) / m;
    if (middle >= 100)
        return mid;
    return mid + (end - mid) * (p - m) / (100.0f - m);
}

int32_t Channel(float p, int32_t middle, int32_t start, int32_t mid, int32_t end) {
    const float value =
        Interpolate(p, middle, static_cast<float>(start), static_cast<float>(mid), static_cast<float>(end));
    // A value that is not finite has no integer to round to, so it is caught before the rounding.
    if (!std::isfinite(value))
        return 0;
    // Clamping follows the interpolation because scattered alphas may lie outside 0..255: on the
    // way from 270 to 170 the result stays at 255 until the line drops below it.
    return static_cast<int32_t>(std::clamp<int64_t>(RoundToInt64(value), 0, 255));
}

// Sizes are percentages, and the further factor of two makes the result a half extent for Place: a
// net 100 gives 0.5. Size 100 with scatter 20 and a draw of 10 gives (10 + 100 - 20) / 200 = 0.45.
float ScaledSize(int32_t size, int32_t scatter) {
    return static_cast<float>(R(2 * scatter) + size - scatter) / 200.0f;
}

// Multiplies the colour by f percent in 64 bits, so a large factor cannot overflow: 200 at 150
// percent gives 300 and is capped at 255. Negative results pass here and become 0 in Channel.
// Alpha is taken as given, not scaled.
TParticleColor ScaledColor(const TParticleColor& c, int32_t f, int32_t alpha) {
    auto scale = [f](int32_t v) { return std::min<int64_t>(int64_t{v} * f / 100, 255); };
    return TParticleColor{static_cast<int32_t>(scale(c.Red)), static_cast<int32_t>(scale(c.Green)),
                          static_cast<int32_t>(scale(c.Blue)), alpha};
}

// Scatter counts in tenths: scatter 3 with a draw of 6 gives 1 + 3 / 10 = 1.3. A scatter above 10
// can make the factor negative; Place then leaves the wave out.
float WaveFactor(int32_t scatter) {
    return 1.0f + static_cast<float>(R(2 * scatter) - scatter) / 10.0f;
}

void SetQuad(T3D_Sprite* sprite, int32_t quad, const float (&x)[4], const float (&y)[4], uint32_t color) {
    // Without a sprite the particles still move, as Place does its work before calling this; just
    // the vertex write is dropped.
    if (sprite == nullptr || !sprite->ValidQuad(quad))
        return;
    T3D_SpriteVertex* v = &sprite->Vertices[static_cast<size_t>(quad) * 4];
    for (int i = 0; i < 4; ++i) {
        v[i].X = x[i];
        v[i].Y = y[i];
        v[i].Color = color;
    }
}

} // namespace

// Returns the angle in -Pi..Pi whose sine goes with a and cosine with b, matching the (sin, cos)
// directions of Place. For a = 1 and b = -1, atan gives -0.785 and adding Pi gives 2.356. A zero b
// becomes a tiny positive number, so two zeros give 0 instead of a division by zero.
float ParticleAngle(float a, float b) {
    if (b == 0.0f)
        b = 1e-10f;
    float angle = std::atan(a / b);
    if (b < 0.0f)
        angle += a > 0.0f ? Pi : -Pi;
    return angle;
}

void SetUpParticle(const TParticleSystem& s, TParticle& p, float ox, float oy, int32_t startTime,
                   int32_t lifetime) {
    // The slot may have held another particle, so it is cleared before the fields are filled.
    p = TParticle{};
    p.Frame = s.SpriteScatter ? R(s.FrameCount) : 0;
    // Place adds Orientation just in its rotation branch; along motion and away from the origin it
    // works the angle out from positions instead.
    p.Orientation = s.SpriteOrientation == TSpriteOrientation::AlongMotion ? 1.0f
                    : s.SpriteOrientation == TSpriteOrientation::RandomStart
                        ? Radians(static_cast<float>(R(360)))
                        : 0.0f;
    p.SizeStart = ScaledSize(s.SizeStart, s.SizeScatter);
    p.SizeEnd = ScaledSize(s.SizeEnd, s.SizeScatter);
    if (s.UseSizeMid) {
        p.SizeMiddle = ScaledSize(s.SizeMiddle, s.SizeScatter);
        p.SizeMiddleTime = s.SizeMiddleTime;
    } else {
        // The mean at 50 percent turns both phases of Interpolate into one straight line: sizes 1
        // and 3 get middle 2, so 25 percent gives 1.5 and 75 percent gives 2.5.
        p.SizeMiddle = (p.SizeStart + p.SizeEnd) / 2.0f;
        p.SizeMiddleTime = 50;
    }

    float x;
    float y;
    if (s.StartRectangle) {
        // Centres the rectangle on the origin: a width of 100 and a draw of 30 give ox - 20.
        x = ox + static_cast<float>(R(s.StartSizeX)) - static_cast<float>(s.StartSizeX) / 2.0f;
        y = oy + static_cast<float>(R(s.StartSizeY)) - static_cast<float>(s.StartSizeY) / 2.0f;
    } else {
        float g;
        if (s.StartBorder) {
            const int32_t spread = R(s.StartScatter);
            // StartSizeX and StartSizeY are full diameters, so 0.5 lies on the border of the
            // ellipse. The second draw picks the side: a spread of 20 gives 0.6 outside or 0.4
            // inside.
            g = static_cast<float>(spread * (2 * R(2) - 1)) / 200.0f + 0.5f;
        } else {
            // Fills the ellipse from the centre outwards: a draw of 50 gives 0.25, half the way to
            // the border.
            g = static_cast<float>(R(100)) / 200.0f;
        }
        // The sector is centred on StartDirection: direction 90, angle 30 and a draw of 20 give 90
        // + 30 - 20 = 100 degrees.
        const float a = Radians(static_cast<float>(s.StartDirection + s.StartAngle - R(2 * s.StartAngle)));
        x = ox + std::sin(a) * static_cast<float>(s.StartSizeX) * g;
        y = oy + std::cos(a) * static_cast<float>(s.StartSizeY) * g;
    }
    // The first Place call measures its direction of motion from these points, so they begin at
    // the start position and not at zero.
    p.StartX = p.PreviousX = p.WaveX = x;
    p.StartY = p.PreviousY = p.WaveY = y;
    p.OriginX = ox;
    p.OriginY = oy;
    // The start position in polar form about the origin. With AngleCenter, Place adds Distance to
    // the path and Angle to the direction, so the particle turns about the origin and not about
    // its start point.
    p.Distance = std::hypot(x - ox, y - oy);
    p.Angle = ParticleAngle(x - ox, y - oy);

    // Place measures age in seconds, so speeds and turning rates are per second and accelerations
    // per second squared.
    p.Speed = static_cast<float>(s.SpeedMin + R(s.SpeedMax - s.SpeedMin));
    p.Direction = Radians(static_cast<float>(s.SpeedDirection - s.SpeedAngle + R(2 * s.SpeedAngle)));
    p.Acceleration = static_cast<float>(s.AccelerationMin + R(s.AccelerationMax - s.AccelerationMin));
    p.Gravitation = static_cast<float>(s.GravitationMin + R(s.GravitationMax - s.GravitationMin));
    p.WindDirection = Radians(static_cast<float>(s.WindDirection));
    p.WindSpeed = static_cast<float>(s.WindSpeed);
    p.AngleSpeed = Radians(static_cast<float>(s.AngleSpeed - s.AngleScatter + R(2 * s.AngleScatter)));

    p.WaveAmplitude = static_cast<float>(s.WaveAmplitude) * WaveFactor(s.WaveScatter);
    p.WaveLength = static_cast<float>(s.WaveLength) * WaveFactor(s.WaveScatter);
    // The minus undoes the sign change in Radians, so a draw of 90 gives a phase of +1.571.
    p.WavePhase = s.WaveRandomPhase ? -Radians(static_cast<float>(R(360))) : 0.0f;
    p.WaveTransverse = s.WaveTransverse ? 1 : 0;
    p.WaveLongitudinal = s.WaveLongitudinal ? 1 : 0;
    p.WaveInvert = s.WaveInvert ? 1 : 0;
    p.WaveCalcType = s.WaveCalcType;

    // Each use makes its own draw, so start, middle and end speeds scatter independently, unlike
    // alpha and colour below, which share one draw.
    auto rotation = [&](int32_t speed) {
        return Radians(static_cast<float>(speed - s.RotateScatter + R(2 * s.RotateScatter)));
    };
    p.RotateStart = rotation(s.RotateStart);
    p.RotateEnd = rotation(s.RotateEnd);
    if (s.UseRotateMid) {
        p.RotateMiddle = rotation(s.RotateMiddle);
        p.RotateMiddleTime = s.RotateMiddleTime;
    } else {
        p.RotateMiddle = (p.RotateStart + p.RotateEnd) / 2.0f;
        p.RotateMiddleTime = 50;
    }

    // One offset serves the start, middle and end alpha, so the curve shifts as a whole: scatter
    // 20 and a draw of 30 turn alphas 100 and 200 into 110 and 210.
    const int32_t c = R(2 * s.AlphaScatter) - s.AlphaScatter;
    const int32_t alphaStart = c + s.ColorStart.Alpha;
    const int32_t alphaEnd = c + s.ColorEnd.Alpha;
    int32_t alphaMiddle;
    // Alpha keeps its own middle time although its middle value is stored in ColorMiddle, so
    // fading and colour change can turn at different moments.
    if (s.UseAlphaMid) {
        alphaMiddle = c + s.ColorMiddle.Alpha;
        p.AlphaMiddleTime = s.AlphaMiddleTime;
    } else {
        alphaMiddle = (alphaStart + alphaEnd) / 2;
        p.AlphaMiddleTime = 50;
    }
    // One percentage for the three channels and for each colour point changes the brightness but
    // keeps the hue, except where a channel is capped. Scatter 20 with a draw of 30 gives 110
    // percent.
    const int32_t f = R(2 * s.ColorScatter) + 100 - s.ColorScatter;
    p.ColorStart = ScaledColor(s.ColorStart, f, alphaStart);
    p.ColorEnd = ScaledColor(s.ColorEnd, f, alphaEnd);
    if (s.UseColorMid) {
        p.ColorMiddle = ScaledColor(s.ColorMiddle, f, alphaMiddle);
        p.ColorMiddleTime = s.ColorMiddleTime;
    } else {
        p.ColorMiddle = TParticleColor{(p.ColorStart.Red + p.ColorEnd.Red) / 2,
                                       (p.ColorStart.Green + p.ColorEnd.Green) / 2,
                                       (p.ColorStart.Blue + p.ColorEnd.Blue) / 2, alphaMiddle};
        p.ColorMiddleTime = 50;
    }
    // The start time may lie before the current time, as Emit passes the moment the particle was
    // due; Place then shows it already on its way.
    p.StartTime = startTime;
    p.Lifetime = lifetime;
}

namespace {

// Emits the particles due between the last emission and now.
bool Emit(TParticleSystem& s, int32_t time, float fromX, float fromY, float toX, float toY) {
    // The empty pool must be turned away here: the search for a slot to recycle would find none
    // and index past the end.
    if (s.TimeSpeed <= 0 || s.Particles.empty())
        return false; // a time speed of 0 emits nothing
    if (!(int64_t{time} - s.StartTime <= s.TimeSys || s.TimeInfinity))
        return false;
    // With TimeSpeed as particles per second, 250 ms at 20 give 5; inverted it is seconds per
    // particle, so 5000 ms at 2 give 2.
    const int64_t elapsed = int64_t{time} - s.LastEmit;
    const int64_t count =
        s.TimeSpeedInvert ? elapsed / (int64_t{s.TimeSpeed} * 1000) : elapsed * s.TimeSpeed / 1000;
    // LastEmit stays put when nothing is due, so short frames add up: at 10 per second and 16 ms a
    // frame, the seventh frame reaches 112 ms and emits one.
    if (count <= 0)
        return false;
    // Multiplying before dividing keeps the rounding from piling up: at 30 per second the third
    // particle is due after 100 ms, not 3 * 33 = 99.
    auto emissionTime = [&](int64_t k) {
        return s.TimeSpeedInvert ? s.LastEmit + k * s.TimeSpeed * 1000 : s.LastEmit + k * 1000 / s.TimeSpeed;
    };
    // Emissions that die before now whatever their life are passed over without drawing one.
    int64_t first = 1;
    const int64_t longest = std::max(s.MinTime, s.MaxTime);
    // Emission times do not fall as k rises, so a binary search finds the first one that can still
    // be alive. With LastEmit 0, 10 per second, a longest life of 1000 and time 10000, that is k =
    // 90 of 100.
    if (emissionTime(count) + longest >= time && emissionTime(1) + longest < time) {
        int64_t low = 1;
        int64_t high = count;
        while (low < high) {
            const int64_t mid = low + (high - low) / 2;
            if (emissionTime(mid) + longest < time)
                low = mid + 1;
            else
                high = mid;
        }
        first = low;
    } else if (emissionTime(count) + longest < time) {
        // The loop then has nothing to make, but LastEmit still moves on and the call still
        // reports emissions.
        first = count + 1;
    }
    // More emissions than the pool holds would only recycle each other: the last pool-full are made.
    first = std::max(first, count - static_cast<int64_t>(s.Particles.size()) + 1);
    const bool moved = fromX != toX || fromY != toY;
    size_t freeFrom = 0; // slots below it were found taken in this call
    for (int64_t k = first; k <= count; ++k) {
        const int64_t te = emissionTime(k);
        const int32_t life = s.MinTime + R(s.MaxTime - s.MinTime);
        // The drawn life can be shorter than the longest one, so the particle may have died
        // already; it would only take up a slot.
        if (te + life < time)
            continue;
        size_t slot = s.Particles.size();
        for (size_t i = freeFrom; i < s.Particles.size(); ++i)
            if (s.Particles[i].Lifetime < 1) {
                slot = i;
                break;
            }
        // The next search starts at the slot just filled. Once the pool is full this equals its
        // size, and later rounds skip the search.
        freeFrom = slot;
        if (slot == s.Particles.size()) {
            // With the pool full, the particle closest to its end gives way; on a tie the lowest
            // slot is taken.
            int64_t least = INT64_MAX;
            for (size_t i = 0; i < s.Particles.size(); ++i) {
                const TParticle& p = s.Particles[i];
                const int64_t remaining = int64_t{p.StartTime} + p.Lifetime - time;
                if (remaining < least) {
                    least = remaining;
                    slot = i;
                }
            }
        }
        float ox = toX;
        float oy = toY;
        if (moved && time != s.LastProcess) {
            // Spreads the particles along the emitter's path instead of bunching them at its end:
            // a step from 1000 to 1100 places one due at 1025 a quarter of the way.
            const auto f = static_cast<float>(te - s.LastProcess) / static_cast<float>(time - s.LastProcess);
            ox = fromX + (toX - fromX) * f;
            oy = fromY + (toY - fromY) * f;
        }
        SetUpParticle(s, s.Particles[slot], ox + static_cast<float>(s.StartCenterX),
                      oy + static_cast<float>(s.StartCenterY), static_cast<int32_t>(te), life);
    }
    // Set to the last due moment and not to the current time, so the remainder counts towards the
    // next call. It has to come last, as emissionTime counts from the old value.
    s.LastEmit = static_cast<int32_t>(emissionTime(count));
    return true;
}

// Moves one live particle and writes its quad; the particle's previous position is updated.
void Place(const TParticleSystem& s, TParticle& p, int32_t time, float scale, T3D_Sprite* sprite,
           int32_t quad) {
    // The caller must pass a Lifetime of at least 1, as percent divides by it. A life of 2000 at
    // age 500 gives 25 percent and t = 0.5.
    const auto age = static_cast<float>(int64_t{time} - p.StartTime);
    const float percent = age * 100.0f / static_cast<float>(p.Lifetime);
    const float t = age / 1000.0f;
    // Scatter can push a size below zero; 0 hides the quad where a negative size would mirror it.
    const float size =
        std::max(0.0f, Interpolate(percent, p.SizeMiddleTime, p.SizeStart, p.SizeMiddle, p.SizeEnd));
    // The position is worked out afresh from the age, not summed up frame by frame. The turned
    // direction applies to the whole distance, so AngleSpeed swings the particle around its start
    // point. Speed 100 and acceleration 20 give d = 40 + 200 = 240 after two seconds.
    const float u = p.AngleSpeed * t + p.Direction;
    float d = p.Acceleration * t * t / 2.0f + p.Speed * t;
    const float w = p.WindSpeed * t;
    float x;
    float y;
    if (s.AngleCenter) {
        d += p.Distance;
        x = p.OriginX + std::sin(u + p.Angle) * d;
        y = p.OriginY + p.Gravitation * t * t / 2.0f + std::cos(u + p.Angle) * d;
    } else {
        x = p.StartX + std::sin(u) * d;
        y = p.StartY + p.Gravitation * t * t / 2.0f + std::cos(u) * d;
    }
    x += std::sin(p.WindDirection) * w;
    y += std::cos(p.WindDirection) * w;

    if (p.WaveLength > 0.0f && p.WaveAmplitude > 0.0f) {
        float along;
        float path;
        if (p.WaveCalcType == TWaveCalc::AlongPath) {
            // Compares positions from before the wave is added; storing the displaced ones would
            // feed the swing back into its own direction.
            along = ParticleAngle(p.WaveX - x, p.WaveY - y);
            p.WaveX = x;
            p.WaveY = y;
            path = d + w;
        } else if (p.WaveCalcType == TWaveCalc::AlongWind) {
            along = p.WindDirection;
            path = w;
        } else {
            along = u;
            path = d;
        }
        // One full swing per WaveLength of path: a path of 50 at length 100 gives q = Pi plus the
        // phase. The check above keeps the divisor positive.
        const float q = path * 2.0f * Pi / p.WaveLength + p.WavePhase;
        const float normal = along + Pi / 2.0f;
        // Both waves together are a quarter turn apart and draw a circle of radius WaveAmplitude;
        // WaveInvert reverses its sense and has no effect on a single wave.
        if (p.WaveTransverse != 0 && p.WaveLongitudinal != 0) {
            const float sign = p.WaveInvert != 0 ? -1.0f : 1.0f;
            x += (std::sin(along) * std::cos(q) + sign * std::sin(normal) * std::sin(q)) * p.WaveAmplitude;
            y += (std::cos(along) * std::cos(q) + sign * std::cos(normal) * std::sin(q)) * p.WaveAmplitude;
        } else {
            const float direction = p.WaveTransverse != 0 ? normal : along;
            x += std::sin(direction) * p.WaveAmplitude * std::sin(q);
            y += std::cos(direction) * p.WaveAmplitude * std::sin(q);
        }
    }

    float angle;
    if (s.SpriteOrientation == TSpriteOrientation::AlongMotion) {
        angle = ParticleAngle(p.PreviousX - x, p.PreviousY - y);
    } else if (s.SpriteOrientation == TSpriteOrientation::AwayFromOrigin) {
        angle = ParticleAngle(p.OriginX - x, p.OriginY - y);
    } else {
        const int32_t m = p.RotateMiddleTime;
        const auto mf = static_cast<float>(m);
        // The middle time in seconds: a life of 4000 with the middle at 50 gives 2.
        const float tm = static_cast<float>(p.Lifetime) * mf / 100000.0f;
        // The angle is the time multiplied by the mean of a speed that changes linearly. With
        // speeds 0, 2 and 0 over 4 seconds and the middle at 50, one second gives 25 * 2 / 50 / 2
        // = 0.5 radians; the end gives 2 for the first half plus 2 for the second.
        if (RoundToInt64(percent) <= m && m > 0)
            angle =
                t * (p.RotateStart + percent * (p.RotateMiddle - p.RotateStart) / mf / 2.0f) + p.Orientation;
        else if (m >= 100)
            angle = t * (p.RotateStart + p.RotateMiddle) / 2.0f + p.Orientation;
        else
            angle = (p.RotateStart + p.RotateMiddle) * tm / 2.0f + p.Orientation +
                    (t - tm) * ((p.RotateEnd - p.RotateMiddle) * (percent - mf) / (100.0f - mf) / 2.0f +
                                p.RotateMiddle);
    }
    // Stored after the angle is taken, since the along-motion angle needs the position of the
    // previous call.
    p.PreviousX = x;
    p.PreviousY = y;

    const uint32_t alpha = static_cast<uint32_t>(
        Channel(percent, p.AlphaMiddleTime, p.ColorStart.Alpha, p.ColorMiddle.Alpha, p.ColorEnd.Alpha));
    const uint32_t red = static_cast<uint32_t>(
        Channel(percent, p.ColorMiddleTime, p.ColorStart.Red, p.ColorMiddle.Red, p.ColorEnd.Red));
    const uint32_t green = static_cast<uint32_t>(
        Channel(percent, p.ColorMiddleTime, p.ColorStart.Green, p.ColorMiddle.Green, p.ColorEnd.Green));
    const uint32_t blue = static_cast<uint32_t>(
        Channel(percent, p.ColorMiddleTime, p.ColorStart.Blue, p.ColorMiddle.Blue, p.ColorEnd.Blue));
    // Channel keeps the parts within 0..255, so they cannot spill into each other: alpha 255, red
    // 255, green 128, blue 0 give 0xFF FF 80 00.
    const uint32_t color = alpha << 24 | red << 16 | green << 8 | blue;

    const float hw = static_cast<float>(s.TexWidth) * size;
    const float hh = static_cast<float>(s.TexHeight) * size;
    const float c = std::cos(angle);
    const float sn = std::sin(angle);
    // The corners run around the quad: at angle 0 they are (-hw, -hh), (+hw, -hh), (+hw, +hh),
    // (-hw, +hh) about the centre. The quad's own +Y axis turns to (sin angle, cos angle), the
    // convention of ParticleAngle.
    const float cx[4] = {x - c * hw - sn * hh, x + c * hw - sn * hh, x + c * hw + sn * hh,
                         x - c * hw + sn * hh};
    const float cy[4] = {y + sn * hw - c * hh, y - c * hh - sn * hw, y + c * hh - sn * hw,
                         y + c * hh + sn * hw};
    float sx[4];
    float sy[4];
    for (int i = 0; i < 4; ++i) {
        // Scales the finished corners, so positions and sizes grow together about (0, 0) while the
        // particle itself stays in unscaled units.
        sx[i] = cx[i] * scale;
        sy[i] = cy[i] * scale;
    }
    SetQuad(sprite, quad, sx, sy, color);
}

} // namespace

bool Particles_Process(TParticleEffect& effect, int32_t scene, int32_t time, float x, float y, float scale,
                       bool moveEmitter) {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // A fixed emitter keeps its position and the shift is applied when the sprite is drawn, so
    // live particles move along with it. Otherwise new particles start at the new position and the
    // old ones stay behind.
    if (!moveEmitter) {
        offsetX = x - effect.X;
        offsetY = y - effect.Y;
        x = effect.X;
        y = effect.Y;
    }
    T3D_Render* render = ParticleRender();
    bool active = false;
    for (TParticleSystem& s : effect.Systems) {
        // Expired particles go before Emit runs, so their slots are reused before a live one is
        // pushed out. At exactly StartTime + Lifetime a particle is still shown, at 100 percent.
        for (TParticle& p : s.Particles)
            if (int64_t{p.StartTime} + p.Lifetime < time)
                p = TParticle{};
        if (Emit(s, time, effect.X, effect.Y, x, y))
            active = true;
        T3D_Sprite* sprite = render != nullptr && s.Sprite >= 0 ? render->Sprite_Get(s.Sprite) : nullptr;
        for (size_t k = 0; k < s.Particles.size(); ++k) {
            TParticle& p = s.Particles[k];
            const auto quad = static_cast<int32_t>(k);
            if (p.Lifetime < 1) {
                const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                // The quad index equals the slot index, so an empty slot must collapse its quad or
                // the dead particle would stay in the picture.
                SetQuad(sprite, quad, zero, zero, 0);
                continue;
            }
            active = true;
            Place(s, p, time, scale, sprite, quad);
        }
        if (sprite != nullptr)
            render->Scene_DrawSprite(scene, s.Sprite, static_cast<float>(RoundToInt64(offsetX)),
                                     static_cast<float>(RoundToInt64(offsetY)), -1);
        // Must follow Emit, which measures the emitter's movement from the previous value.
        s.LastProcess = time;
    }
    // Written after the loop so that each system sees the same movement from the old to the new
    // position.
    effect.X = x;
    effect.Y = y;
    effect.Active = active ? 1 : 0;
    return active;
}

// Draws the quads as Particles_Process last left them; nothing is emitted, moved or aged.
void Particles_Redraw(const TParticleEffect& effect, int32_t scene, float x, float y, bool moveEmitter) {
    T3D_Render* render = ParticleRender();
    if (render == nullptr)
        return;
    // The offsets Particles_Process draws with: the emitter stays where it was, the picture moves.
    const float offsetX = moveEmitter ? 0.0f : x - effect.X;
    const float offsetY = moveEmitter ? 0.0f : y - effect.Y;
    for (const TParticleSystem& s : effect.Systems)
        if (s.Sprite >= 0 && render->Sprite_Get(s.Sprite) != nullptr)
            render->Scene_DrawSprite(scene, s.Sprite, static_cast<float>(RoundToInt64(offsetX)),
                                     static_cast<float>(RoundToInt64(offsetY)), -1);
}
