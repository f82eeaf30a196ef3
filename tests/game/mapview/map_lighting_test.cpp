// The map's light by time of day: the options file, the phases and the blended light state.
#include "game/mapview/map_lighting.h"

#include "engine/color_helpers.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/mapview/terrain_meshes.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two records that differ in every blended field: record 0 dark and low, every other record bright.
constexpr const char* TwoLights = "[MapLight]\n"
                                  "SunMD=0,10,10,0,0,0,0,0,0,0,0,0,0,0,0,0,100\n"
                                  "SunDD=16777215,50,80,180,100,16777215,16777215,100,50,100,100,100,"
                                  "16777215,16777215,100,100,300\n"
                                  "SunED=255,20,40,90\n"
                                  "SunEN=65280,30,20,45\n"
                                  "SunNN=16711680,40,60,270\n"
                                  "SunMN=8421504,60,30,0\n";

class MapLightingTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMapLighting(); }
    void TearDown() override { ResetMapLighting(); }

    static int64_t At(int32_t hour, int32_t minute) { return (hour * 60 + minute) * int64_t{10000}; }

    // The light state of ApplyMapLighting(from, to, mirrors, t).
    static TMapLight Blend(int32_t from, int32_t to, bool mirrorFrom, bool mirrorTo, float t) {
        ApplyMapLighting(from, to, mirrorFrom, mirrorTo, t);
        return MapLightState;
    }
    static void ExpectSame(const TMapLight& a, const TMapLight& b) {
        EXPECT_NEAR(a.Position.x, b.Position.x, 1.0f);
        EXPECT_NEAR(a.Position.y, b.Position.y, 1.0f);
        EXPECT_NEAR(a.Position.z, b.Position.z, 1.0f);
        EXPECT_EQ(a.LightColor, b.LightColor);
        EXPECT_EQ(a.FogColor, b.FogColor);
        EXPECT_FLOAT_EQ(a.SunPower, b.SunPower);
        EXPECT_FLOAT_EQ(a.FogDistance, b.FogDistance);
    }
};

TEST_F(MapLightingTest, DefaultsBeforeAnyFileAndForMissingItems) {
    EXPECT_FLOAT_EQ(MapModelScales.Building, 0.5f);
    EXPECT_FLOAT_EQ(MapModelScales.Object, 0.65f);
    EXPECT_FLOAT_EQ(MapModelScales.Tree, 0.6f);
    EXPECT_FLOAT_EQ(MapModelScales.Army, 3.0f);
    EXPECT_FLOAT_EQ(DefTreeScale(), 0.6f);
    // A "SunMD" of two items: white light, sun power 5, everything else at its default.
    LoadMapLightOptionsFromText("[MapLight]\nSunMD=16777215,50\n");
    const TMapLight& l = MapLightRecords[0];
    EXPECT_EQ(l.LightColor, 16777215u);
    EXPECT_FLOAT_EQ(l.SunPower, 5.0f);
    const TVector3 expected = MapLightDirection(30, 45);
    EXPECT_FLOAT_EQ(l.Position.x, expected.x);
    EXPECT_FLOAT_EQ(l.Position.y, expected.y);
    EXPECT_EQ(l.ShadowColor, 16765111u);
    EXPECT_EQ(l.FogColor, 16777143u);
    EXPECT_FLOAT_EQ(l.SceneMaterial[0], 0.5f);
    EXPECT_FLOAT_EQ(l.SceneMaterial[1], 1.0f);
    EXPECT_FLOAT_EQ(l.ShadowSoftness, 0.02f);
    EXPECT_FLOAT_EQ(l.FogAmount, 0.4f);
    EXPECT_FLOAT_EQ(l.FogDistance, 200.0f);
    EXPECT_FLOAT_EQ(l.FogStart, 100.0f);
    EXPECT_FLOAT_EQ(l.TerrainMaterial[3], 1.0f);
    EXPECT_FLOAT_EQ(l.FigureFactors[5], 1.0f);
    // Missing records take every default too.
    EXPECT_EQ(MapLightRecords[MiniMapLightRecord].LightColor, 13303807u);
}

TEST_F(MapLightingTest, ScalesMissingZeroOrNegativeKeepTheirDefaults) {
    LoadMapLightOptionsFromText("[Option]\nDefBuildingScale=0\nDefObjectScale=-2\nDefTreeScale=0.9\n");
    EXPECT_FLOAT_EQ(MapModelScales.Building, 0.5f);
    EXPECT_FLOAT_EQ(MapModelScales.Object, 0.65f);
    EXPECT_FLOAT_EQ(MapModelScales.Tree, 0.9f);
    EXPECT_FLOAT_EQ(DefTreeScale(), 0.9f);
    EXPECT_FLOAT_EQ(MapModelScales.Army, 3.0f);
}

TEST_F(MapLightingTest, LightDirectionFromElevationAndAzimuth) {
    struct Case {
        float Elevation, Azimuth;
        TVector3 Expected;
    };
    const Case cases[] = {
        {90, 0, {0, 2000000, 0}},
        {0, 90, {2000000, 0, 0}},
        {0, 180, {0, 0, 2000000}},
        {0, 0, {0, 0, -2000000}},
    };
    for (const Case& c : cases) {
        const TVector3 p = MapLightDirection(c.Elevation, c.Azimuth);
        EXPECT_NEAR(p.x, c.Expected.x, 1.0f);
        EXPECT_NEAR(p.y, c.Expected.y, 1.0f);
        EXPECT_NEAR(p.z, c.Expected.z, 1.0f);
    }
}

TEST_F(MapLightingTest, PhasesOfTheDay) {
    struct Case {
        int32_t Minute;
        int32_t Phase;
        float T;
    };
    const Case cases[] = {
        {420, 0, 0.0f},  {779, 0, 1.0f},         {780, 1, 0.0f},  {1199, 1, 1.0f},
        {1200, 2, 0.0f}, {1320, 3, 60.0f / 179}, {0, 4, 0.0f},    {180, 4, 180.0f / 359},
        {360, 5, 0.0f},  {419, 5, 1.0f},         {1439, 3, 1.0f},
    };
    for (const Case& c : cases) {
        float t = -1;
        EXPECT_EQ(MapLightPhaseOf(c.Minute, t), c.Phase) << c.Minute;
        EXPECT_FLOAT_EQ(t, c.T) << c.Minute;
    }
}

TEST_F(MapLightingTest, OneMinuteBeforeOneOClockIsRecordOne) {
    LoadMapLightOptionsFromText(TwoLights);
    const TMapLight record1 = Blend(1, 1, false, false, 0);
    SetMapLightTime(At(13, 0));
    ExpectSame(MapLightState, record1);
    EXPECT_EQ(MapLightPhase, 1);
    SetMapLightTime(At(12, 59));
    ExpectSame(MapLightState, record1);
    EXPECT_EQ(MapLightPhase, 0);
}

TEST_F(MapLightingTest, NightPhasesMirrorTheirRecords) {
    LoadMapLightOptionsFromText(TwoLights);
    const TMapLight late = Blend(3, 4, true, false, 60.0f / 179);
    SetMapLightTime(At(22, 0));
    ExpectSame(MapLightState, late);
    EXPECT_EQ(MapLightFrom, 3);
    EXPECT_EQ(MapLightTo, 4);
    // The mirror negates x and z: the blended position differs from the unmirrored blend.
    const TMapLight plain = Blend(3, 4, false, false, 60.0f / 179);
    EXPECT_GT(std::fabs(plain.Position.x - late.Position.x), 1000.0f);

    const TMapLight early = Blend(4, 5, false, true, 180.0f / 359);
    SetMapLightTime(At(3, 0));
    ExpectSame(MapLightState, early);
    // 1440 minutes are minute 0 of the next day: phase 4 at t = 0.
    SetMapLightTime(14400000);
    EXPECT_EQ(MapLightPhase, 4);
    ExpectSame(MapLightState, Blend(4, 5, false, true, 0));
}

TEST_F(MapLightingTest, NumbersAndColoursBlendLinearly) {
    LoadMapLightOptionsFromText(TwoLights);
    const TMapLight l = Blend(0, 1, false, false, 0.5f);
    EXPECT_FLOAT_EQ(l.SunPower, 3.0f); // (1 + 5) / 2
    EXPECT_FLOAT_EQ(l.FogDistance, 200.0f);
    EXPECT_FLOAT_EQ(l.TintStrength, 0.5f);
    // Black to white: every component 127.5 rounds half to even to 128.
    EXPECT_EQ(l.LightColor, 0x808080u);
    // Red-low colours: pure red (255) stays in byte 0 through a blend with itself.
    EXPECT_EQ(Blend(2, 2, false, false, 0.3f).LightColor, 255u);
    EXPECT_NEAR(Vec3Length(l.Position), 2000000.0f, 1.0f);
    EXPECT_TRUE(MapLightingChanged);
}

TEST_F(MapLightingTest, OppositeDirectionsBlendToALightStraightAbove) {
    LoadMapLightOptionsFromText("[MapLight]\nSunMD=0,10,0,45\n");
    const TMapLight l = Blend(0, 0, true, false, 0.5f);
    EXPECT_FLOAT_EQ(l.Position.x, 0);
    EXPECT_FLOAT_EQ(l.Position.y, 2000000);
    EXPECT_FLOAT_EQ(l.Position.z, 0);
}

TEST_F(MapLightingTest, ClearColourWorkedByHand) {
    TMapLight l;
    l.FogColor = 0x000080FFu;     // red 255, green 128, blue 0
    l.TintColor = 0x00FF0000u;    // blue
    l.TintStrength = 0.5f;        // c1 = 0.5 fog + 0.5 (0, 0, 1) x L(fog) (0.5) = (0.5, 0.251, 0.25)
    l.FogAmount = 0.5f;           // c2 = (0.75, 0.3765, 0.125)
    l.FogTintColor = 0x0000FF00u; // green
    l.FogTintStrength = 1.0f;     // c3 = (0, 1, 0) x L(c2) = (0, 0.4375, 0)
    const uint32_t clear = MapClearColorOf(l);
    EXPECT_EQ(clear >> 24, 0xFFu);
    EXPECT_EQ((clear >> 16) & 0xFF, 0u);  // red
    EXPECT_EQ((clear >> 8) & 0xFF, 112u); // green: 0.4375 x 255 = 111.6
    EXPECT_EQ(clear & 0xFF, 0u);          // blue
    // Without tints the clear colour is the fog colour with red in bits 16-23.
    TMapLight plain;
    plain.FogColor = 0x00102030u;
    EXPECT_EQ(MapClearColorOf(plain), 0xFF302010u);
}

TEST_F(MapLightingTest, MissingOptionsFileEndsTheProgram) {
    TempDir dir;
    const std::string saved = GamePath;
    GamePath = dir.Folder();
    EXPECT_HALT(LoadMapLightOptions(),
                "TIniFile.Load(" + dir.Folder() + "Options_MapEdit.ini) -> FILE NOT FOUND!");
    GamePath = saved;
    dir.Write("Options_MapEdit.ini", "[Option]\nDefArmyScale=2.5\n");
    GamePath = dir.Folder();
    LoadMapLightOptions();
    EXPECT_FLOAT_EQ(MapModelScales.Army, 2.5f);
    GamePath = saved;
}

} // namespace

namespace {

// What the land shader lets through onto flat ground of a neutral colour: the ambient part (scene
// materials 1 and 3 over the hue of the shadow colour) and the sun's part (its power over the light
// colour, at the angle of a sun 45 degrees high), then the overall and fog tints; the mean of the three
// channels.
float GroundLight(const TMapLight& s) {
    const TVector4 shadow = NormalizeColor(FileColorToRgb(s.ShadowColor));
    const TVector4 light = NormalizeColor(FileColorToRgb(s.LightColor));
    const TVector4 tint = NormalizeColor(FileColorToRgb(s.TintColor));
    const TVector4 fogTint = NormalizeColor(FileColorToRgb(s.FogTintColor));
    const float ambient = 0.6f * s.SceneMaterial[0] + 0.2f * s.SceneMaterial[2];
    const float shadowRgb[3] = {shadow.x, shadow.y, shadow.z}, lightRgb[3] = {light.x, light.y, light.z};
    const float tintRgb[3] = {tint.x, tint.y, tint.z}, fogTintRgb[3] = {fogTint.x, fogTint.y, fogTint.z};
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
        float c = ambient * shadowRgb[k] + 0.5f * s.SunPower * 0.7f * lightRgb[k];
        c *= 1 + s.FogTintStrength * (fogTintRgb[k] - 1);
        c *= 1 + s.TintStrength * (tintRgb[k] - 1);
        sum += c;
    }
    return sum / 3;
}

// The sample's light file lights the land at night so that a player sees it: at every hour the ground
// gets at least 45 % of the light it gets at noon (the night records once let through about a fifth,
// an almost black map).
TEST(SampleMapLight, TheNightLandGetsAtLeastAboutHalfTheNoonLight) {
    GamePath = std::string(VELMORA_RUN_FOLDER) + "/";
    LoadMapLightOptions();
    SetMapLightTime(int64_t{12 * 60} * 10000);
    const float noon = GroundLight(MapLightState);
    ASSERT_GT(noon, 0.3f);
    for (int32_t hour = 0; hour < 24; ++hour) {
        SetMapLightTime(int64_t{hour * 60} * 10000);
        EXPECT_GE(GroundLight(MapLightState), 0.45f * noon) << "at " << hour << ":00";
    }
    ResetMapLighting();
    ResetSupportFolders();
}

} // namespace
