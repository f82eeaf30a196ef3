// The campaign map's light by time of day: the six day-phase light records and the minimap record read
// from Options_MapEdit.ini with the default model scales of the map, the phase of each minute, and the
// light state blended between two records that the map's drawing hands to the shaders.
#pragma once

#include "engine/math_vector.h"

#include <array>
#include <cstdint>
#include <string_view>

// The map's model scales ("Option" section); the defaults hold until the file is read.
struct TMapModelScales {
    float Building = 0.5f; // DefBuildingScale
    float Object = 0.65f;  // DefObjectScale
    float Tree = 0.6f;     // DefTreeScale
    float Army = 3.0f;     // DefArmyScale
};
extern TMapModelScales MapModelScales;

// One light record, and the light state blended from two of them. Colours are packed red-low (red in
// byte 0, green in byte 1, blue in byte 2).
struct TMapLight {
    TVector3 Position{};
    uint32_t LightColor = 0, ShadowColor = 0, TintColor = 0, FogColor = 0, FogTintColor = 0;
    float SunPower = 0;
    std::array<float, 4> SceneMaterial{}; // scene materials 1..4
    float ShadowSoftness = 0;
    float TintStrength = 0;
    float FogTintStrength = 0;
    float FogStart = 0, FogDistance = 0, FogAmount = 0;
    std::array<float, 4> TerrainMaterial{}, PlantMaterial{}, BuildingMaterial{};
    std::array<float, 2> TerrainNormalGloss{}, PlantNormalGloss{}, BuildingNormalGloss{};
    std::array<float, 6> FigureFactors{};
};

inline constexpr int32_t MapLightRecordCount = 19;
inline constexpr int32_t MiniMapLightRecord = 18;
// The keys of the "MapLight" section, by record.
extern const std::array<std::string_view, MapLightRecordCount> MapLightKeys;
extern std::array<TMapLight, MapLightRecordCount> MapLightRecords;

// One phase of the day: its minutes and the two records blended over them.
struct TMapLightPhase {
    int32_t FirstMinute = 0, LastMinute = 0;
    int32_t From = 0, To = 0;
    bool MirrorFrom = false, MirrorTo = false;
};
extern const std::array<TMapLightPhase, 6> MapLightPhases;

// The light state written by ApplyMapLighting.
extern TMapLight MapLightState;
// Set by ApplyMapLighting; the map's drawing clears it after setting every mesh's material constants.
extern bool MapLightingChanged;
// The current phase and its records; -1 until the first SetMapLightTime.
extern int32_t MapLightPhase, MapLightFrom, MapLightTo;
// The clear colour of the "MAIN" pass last set (red in bits 16-23).
extern uint32_t MapClearColor;

// A red-low colour integer as a colour vector (red, green, blue, alpha 1).
TVector4 FileColorToRgb(uint32_t color);
// The inverse: (red, green, blue) packed red-low (components below 0.000001 give 0, rounded to 0..255).
uint32_t RgbToFileColor(const TVector4& rgb);

// The light position of an elevation and an azimuth in degrees, 2,000,000 from the origin.
TVector3 MapLightDirection(float elevationDegrees, float azimuthDegrees);
// Reads the scales and the records from the document's text (the file's bytes).
void LoadMapLightOptionsFromText(std::string_view text);
// Reads GamePath + "Options_MapEdit.ini"; a missing file ends the program with its FILE NOT FOUND
// message.
void LoadMapLightOptions();
// The phase (0..5) of a minute of the day and the blend factor within it.
int32_t MapLightPhaseOf(int32_t minute, float& t);
// Sets the light for the campaign clock (game minutes x 10,000).
void SetMapLightTime(int64_t time);
void ApplyMapLighting(int32_t fromRecord, int32_t toRecord, bool mirrorFrom, bool mirrorTo, float t);
// The "MAIN" pass's clear colour of a light state (red in bits 16-23, alpha 255).
uint32_t MapClearColorOf(const TMapLight& light);

void ResetMapLighting();
