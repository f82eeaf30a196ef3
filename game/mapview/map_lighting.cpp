/*
 * Turns the map's time of day into the light, fog and clear colour the map is drawn with. Loading
 * fills a table of light records from an options file; setting a time picks the phase holding that
 * minute and blends the phase's two records into MapLightState. The clear colour is derived from
 * that blend and handed to the scene's "MAIN" pass. Records must be loaded before a time is set,
 * and loading forgets the remembered phase, so the next time set picks it afresh.
 */
#include "game/mapview/map_lighting.h"

#include "engine/color_helpers.h"
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/mapview/map_renderer.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

TMapModelScales MapModelScales;

// The order is binding: a key's position here is its record's index in MapLightRecords, and the
// phases refer to records by that index.
const std::array<std::string_view, MapLightRecordCount> MapLightKeys = {
    "SunMD", "SunDD", "SunED", "SunEN", "SunNN", "SunMN", "SkyMD", "SkyDD", "SkyED",   "SkyEN",
    "SkyNN", "SkyMN", "FogMD", "FogDD", "FogED", "FogEN", "FogNN", "FogMN", "MiniMap",
};
std::array<TMapLight, MapLightRecordCount> MapLightRecords;

// The ranges include both ends and together cover minutes 0 to 1439 once, without gaps. Each phase
// starts from the record the previous one ended on, so colours and strengths run on smoothly. The
// mirror flags differ across two borders: at minutes 1260 and 360 the same record switches between
// mirrored and plain, so the light jumps to the opposite side.
const std::array<TMapLightPhase, 6> MapLightPhases = {{
    {420, 779, 0, 1, false, false},
    {780, 1199, 1, 2, false, false},
    {1200, 1259, 2, 3, false, false},
    {1260, 1439, 3, 4, true, false},
    {0, 359, 4, 5, false, true},
    {360, 419, 5, 0, false, false},
}};

TMapLight MapLightState;
bool MapLightingChanged = false;
// -1 means no phase has been chosen since the last load.
int32_t MapLightPhase = -1, MapLightFrom = -1, MapLightTo = -1;
uint32_t MapClearColor = 0xFF000000u;

namespace {

constexpr float LightDistance = 2000000.0f;
constexpr int64_t TicksPerMinute = 10000;
constexpr int32_t MinutesPerDay = 1440;

float Lerp(float a, float b, float t) {
    return (1.0f - t) * a + t * b;
}

// The blend is done on RGB vectors and packed back afterwards, because file colours hold red in
// the lowest byte.
uint32_t LerpFileColor(uint32_t a, uint32_t b, float t) {
    return RgbToFileColor(LerpColor(FileColorToRgb(a), FileColorToRgb(b), t));
}

template <size_t N>
std::array<float, N> LerpArray(const std::array<float, N>& a, const std::array<float, N>& b, float t) {
    std::array<float, N> r{};
    for (size_t i = 0; i < N; ++i)
        r[i] = Lerp(a[i], b[i], t);
    return r;
}

// Item n (from 1) of the key, or its default when missing.
class TItemReader {
public:
    // Keeps a reference to the ini and a view of the key, so both must outlive the reader.
    TItemReader(TIniFile& ini, std::string_view key) : ini_(ini), key_(key) {}
    int32_t Item(int32_t n, int32_t defaultValue) { return ini_.ReadInteger(key_, n, defaultValue); }
    // The file holds whole numbers: 150 reads as 1.5, and a missing item as 1.0.
    float Hundredths(int32_t n) { return static_cast<float>(Item(n, 100)) / 100.0f; }
    uint32_t Color(int32_t n, int32_t defaultValue) { return static_cast<uint32_t>(Item(n, defaultValue)); }

private:
    TIniFile& ini_;
    std::string_view key_;
};

// The item numbers are the file's format, so renumbering one changes the meaning of existing
// files. Each item falls back to its own default, so a short record still gives a complete light.
TMapLight ReadRecord(TIniFile& ini, std::string_view key) {
    TItemReader r(ini, key);
    TMapLight l;
    l.LightColor = r.Color(1, 13303807);
    // Tenths, unlike the hundredths around it: the default 100 gives 10.0.
    l.SunPower = static_cast<float>(r.Item(2, 100)) / 10.0f;
    const int32_t elevation = r.Item(3, 30);
    const int32_t azimuth = r.Item(4, 45);
    l.Position = MapLightDirection(static_cast<float>(elevation), static_cast<float>(azimuth));
    // The scene material's four values are not consecutive in the file: indices 0 to 3 come from
    // items 10, 5, 11 and 12.
    l.SceneMaterial[1] = static_cast<float>(r.Item(5, 100)) / 100.0f;
    l.ShadowColor = r.Color(6, 16765111);
    l.TintColor = r.Color(7, 16777215);
    l.TintStrength = static_cast<float>(r.Item(8, 0)) / 100.0f;
    l.ShadowSoftness = static_cast<float>(r.Item(9, 2)) / 100.0f;
    l.SceneMaterial[0] = static_cast<float>(r.Item(10, 50)) / 100.0f;
    l.SceneMaterial[2] = static_cast<float>(r.Item(11, 50)) / 100.0f;
    l.SceneMaterial[3] = static_cast<float>(r.Item(12, 50)) / 100.0f;
    l.FogColor = r.Color(13, 16777143);
    l.FogTintColor = r.Color(14, 16777143);
    l.FogTintStrength = static_cast<float>(r.Item(15, 0)) / 100.0f;
    l.FogAmount = static_cast<float>(r.Item(16, 40)) / 100.0f;
    l.FogDistance = static_cast<float>(r.Item(17, 200));
    for (int32_t i = 0; i < 4; ++i) {
        // Each material takes six items, four factors and then two normal and gloss values:
        // terrain 18 to 23, plants 24 to 29, buildings 30 to 35.
        l.TerrainMaterial[static_cast<size_t>(i)] = r.Hundredths(18 + i);
        l.PlantMaterial[static_cast<size_t>(i)] = r.Hundredths(24 + i);
        l.BuildingMaterial[static_cast<size_t>(i)] = r.Hundredths(30 + i);
    }
    for (int32_t i = 0; i < 2; ++i) {
        l.TerrainNormalGloss[static_cast<size_t>(i)] = r.Hundredths(22 + i);
        l.PlantNormalGloss[static_cast<size_t>(i)] = r.Hundredths(28 + i);
        l.BuildingNormalGloss[static_cast<size_t>(i)] = r.Hundredths(34 + i);
    }
    l.FogStart = static_cast<float>(r.Item(36, 100));
    for (int32_t i = 0; i < 6; ++i)
        l.FigureFactors[static_cast<size_t>(i)] = r.Hundredths(37 + i);
    return l;
}

// A scale read as a float; a missing, zero or negative value keeps the default (at 0 every model
// would vanish and the bridge heights would divide by 0).
void ReadScale(TIniFile& ini, std::string_view key, float& scale) {
    const float value = ini.ReadFloat(key, -1, 0.0f);
    if (std::isfinite(value) && value > 0.0f)
        scale = value;
}

// Negating x and z is a half turn about the vertical axis, so the light changes sides but keeps
// its height.
TVector3 Mirrored(TVector3 v, bool mirror) {
    if (mirror) {
        v.x = -v.x;
        v.z = -v.z;
    }
    return v;
}

// Alpha is set to 1 and not scaled.
TVector4 Scaled(const TVector4& c, float k) {
    return {c.x * k, c.y * k, c.z * k, 1.0f};
}

// The mean of the largest and smallest channel: (1.0, 0.5, 0.0) gives 0.5.
float Lightness(const TVector4& c) {
    const float hi = std::max({c.x, c.y, c.z});
    const float lo = std::min({c.x, c.y, c.z});
    return (hi + lo) / 2.0f;
}

} // namespace

// Swaps red and blue and drops the stored alpha: 0x000000FF becomes pure red (1, 0, 0).
TVector4 FileColorToRgb(uint32_t color) {
    const TVector4 v = ColorToVector(color); // x = byte 2 (blue), z = byte 0 (red)
    return {v.z, v.y, v.x, 1.0f};
}

uint32_t RgbToFileColor(const TVector4& rgb) {
    return VectorToColor({rgb.z, rgb.y, rgb.x, 1.0f});
}

// Azimuth 0 points along -z and 90 along +x, with y up. Elevation 30 at azimuth 45 gives about
// (1224745, 1000000, -1224745).
TVector3 MapLightDirection(float elevationDegrees, float azimuthDegrees) {
    const double e = elevationDegrees * std::numbers::pi / 180.0;
    const double a = (azimuthDegrees - 90.0) * std::numbers::pi / 180.0;
    const double r = std::cos(e) * LightDistance;
    const TVector3 p{static_cast<float>(r * std::cos(a)), static_cast<float>(std::sin(e) * LightDistance),
                     static_cast<float>(r * std::sin(a))};
    return Vec3Scale(Vec3Normalize(p), LightDistance);
}

namespace {

void ReadMapLightOptions(TIniFile& ini) {
    // Back to the defaults first, so a scale absent from the new text doesn't keep its value from
    // an earlier load.
    MapModelScales = {};
    if (ini.SelectSection("Option")) {
        ReadScale(ini, "DefBuildingScale", MapModelScales.Building);
        ReadScale(ini, "DefObjectScale", MapModelScales.Object);
        ReadScale(ini, "DefTreeScale", MapModelScales.Tree);
        ReadScale(ini, "DefArmyScale", MapModelScales.Army);
    }
    const bool hasLights = ini.SelectSection("MapLight");
    for (int32_t i = 0; i < MapLightRecordCount; ++i)
        MapLightRecords[static_cast<size_t>(i)] =
            hasLights ? ReadRecord(ini, MapLightKeys[static_cast<size_t>(i)]) : ReadRecord(ini, "");
    MapLightPhase = MapLightFrom = MapLightTo = -1;
}

} // namespace

void LoadMapLightOptionsFromText(std::string_view text) {
    TIniFile ini;
    ini.LoadFromText(text);
    ReadMapLightOptions(ini);
}

void LoadMapLightOptions() {
    const std::string path = GamePath + "Options_MapEdit.ini";
    TIniFile ini;
    if (!ini.Load(path))
        FatalError("TIniFile.Load(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    ReadMapLightOptions(ini);
}

// Because both ends count, t runs from exactly 0 to exactly 1 within a phase: minute 600 gives 180
// / 359, about 0.501. A minute outside the day yields phase 0 with t 0.
int32_t MapLightPhaseOf(int32_t minute, float& t) {
    for (int32_t p = 0; p < static_cast<int32_t>(MapLightPhases.size()); ++p) {
        const TMapLightPhase& phase = MapLightPhases[static_cast<size_t>(p)];
        if (minute >= phase.FirstMinute && minute <= phase.LastMinute) {
            t = static_cast<float>(minute - phase.FirstMinute) /
                static_cast<float>(phase.LastMinute - phase.FirstMinute);
            return p;
        }
    }
    t = 0;
    return 0;
}

void SetMapLightTime(int64_t time) {
    int32_t minute = static_cast<int32_t>((time / TicksPerMinute) % MinutesPerDay);
    // The remainder of a negative time is negative: -10000 ticks give minute -1, which wraps to
    // 1439.
    if (minute < 0)
        minute += MinutesPerDay;
    float t = 0;
    const int32_t found = MapLightPhaseOf(minute, t);
    // The remembered phase is replaced only once the minute leaves its range. As the ranges don't
    // overlap, it always matches the phase t was computed for.
    if (MapLightPhase < 0 || minute < MapLightPhases[static_cast<size_t>(MapLightPhase)].FirstMinute ||
        minute > MapLightPhases[static_cast<size_t>(MapLightPhase)].LastMinute) {
        MapLightPhase = found;
        MapLightFrom = MapLightPhases[static_cast<size_t>(found)].From;
        MapLightTo = MapLightPhases[static_cast<size_t>(found)].To;
    }
    const TMapLightPhase& current = MapLightPhases[static_cast<size_t>(MapLightPhase)];
    ApplyMapLighting(MapLightFrom, MapLightTo, current.MirrorFrom, current.MirrorTo, t);
}

// The fog colour is tinted, drawn back toward plain fog by FogAmount, then moved toward the fog
// tint scaled by the lightness reached so far. With both tint strengths at 0, the default, the
// later steps have little or nothing to change.
uint32_t MapClearColorOf(const TMapLight& light) {
    const TVector4 fog = FileColorToRgb(light.FogColor);
    const TVector4 c1 =
        BlendColorByLightness(fog, NormalizeColor(FileColorToRgb(light.TintColor)), light.TintStrength);
    const TVector4 c2 = LerpColor(c1, fog, light.FogAmount);
    const TVector4 c3 = LerpColor(
        c2, Scaled(NormalizeColor(FileColorToRgb(light.FogTintColor)), Lightness(c2)), light.FogTintStrength);
    // Packed with VectorToColor rather than RgbToFileColor, since the device expects red in byte
    // 2; alpha is forced to opaque.
    return 0xFF000000u | VectorToColor(c3);
}

void ApplyMapLighting(int32_t fromRecord, int32_t toRecord, bool mirrorFrom, bool mirrorTo, float t) {
    // Out-of-range indices are pulled to the nearest record, so -1 blends from record 0.
    fromRecord = std::clamp(fromRecord, 0, MapLightRecordCount - 1);
    toRecord = std::clamp(toRecord, 0, MapLightRecordCount - 1);
    const TMapLight& f = MapLightRecords[static_cast<size_t>(fromRecord)];
    const TMapLight& g = MapLightRecords[static_cast<size_t>(toRecord)];
    TMapLight& s = MapLightState;
    const TVector3 a = Mirrored(f.Position, mirrorFrom);
    const TVector3 b = Mirrored(g.Position, mirrorTo);
    const TVector3 blend = Vec3Lerp(a, b, t);
    // Opposite directions blended half-way cancel out: the light then stands straight above.
    s.Position = Vec3Length(blend) > 1.0f ? Vec3Scale(Vec3Normalize(blend), LightDistance)
                                          : Vec3Make(0.0f, LightDistance, 0.0f);
    // A field left out of this list would keep its old value in MapLightState, so a new light
    // field needs a line here as well as in ReadRecord.
    s.LightColor = LerpFileColor(f.LightColor, g.LightColor, t);
    s.ShadowColor = LerpFileColor(f.ShadowColor, g.ShadowColor, t);
    s.TintColor = LerpFileColor(f.TintColor, g.TintColor, t);
    s.FogColor = LerpFileColor(f.FogColor, g.FogColor, t);
    s.FogTintColor = LerpFileColor(f.FogTintColor, g.FogTintColor, t);
    s.SunPower = Lerp(f.SunPower, g.SunPower, t);
    s.SceneMaterial = LerpArray(f.SceneMaterial, g.SceneMaterial, t);
    s.ShadowSoftness = Lerp(f.ShadowSoftness, g.ShadowSoftness, t);
    s.TintStrength = Lerp(f.TintStrength, g.TintStrength, t);
    s.FogTintStrength = Lerp(f.FogTintStrength, g.FogTintStrength, t);
    s.FogStart = Lerp(f.FogStart, g.FogStart, t);
    s.FogDistance = Lerp(f.FogDistance, g.FogDistance, t);
    s.FogAmount = Lerp(f.FogAmount, g.FogAmount, t);
    s.TerrainMaterial = LerpArray(f.TerrainMaterial, g.TerrainMaterial, t);
    s.PlantMaterial = LerpArray(f.PlantMaterial, g.PlantMaterial, t);
    s.BuildingMaterial = LerpArray(f.BuildingMaterial, g.BuildingMaterial, t);
    s.TerrainNormalGloss = LerpArray(f.TerrainNormalGloss, g.TerrainNormalGloss, t);
    s.PlantNormalGloss = LerpArray(f.PlantNormalGloss, g.PlantNormalGloss, t);
    s.BuildingNormalGloss = LerpArray(f.BuildingNormalGloss, g.BuildingNormalGloss, t);
    s.FigureFactors = LerpArray(f.FigureFactors, g.FigureFactors, t);

    MapClearColor = MapClearColorOf(s);
    // Without a renderer, map scene or "MAIN" pass, the colour is still kept in MapClearColor.
    if (MainRender != nullptr && MapScene >= 0)
        if (T3D_Scene* scene = MainRender->Scene_Get(MapScene))
            if (T3D_RenderPass* main = scene->FindPass("MAIN"))
                main->SetClearValues(d3d9::D3DCLEAR_TARGET | d3d9::D3DCLEAR_ZBUFFER, MapClearColor, 1.0f);
    // Raised on every call, even when the blend comes out the same as before.
    MapLightingChanged = true;
}

void ResetMapLighting() {
    MapModelScales = {};
    // An empty text has no sections, so each record gets its item defaults and the phase is
    // forgotten. The blended state is cleared separately below, as loading doesn't touch it.
    LoadMapLightOptionsFromText("");
    MapLightState = {};
    MapLightingChanged = false;
    MapClearColor = 0xFF000000u;
}
