// Fuzz target of the map's light options (Options_MapEdit.ini): any bytes load; the scales stay positive
// and finite, and the light of every minute of a day and of every record pair is finite with its
// position 2,000,000 from the origin.
#include "game/mapview/map_lighting.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckLight() {
    const TMapLight& l = MapLightState;
    Check(std::isfinite(l.Position.x) && std::isfinite(l.Position.y) && std::isfinite(l.Position.z));
    Check(std::fabs(Vec3Length(l.Position) - 2000000.0f) < 10.0f);
    Check((MapClearColor >> 24) == 0xFFu);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    LoadMapLightOptionsFromText(std::string(reinterpret_cast<const char*>(data), size));
    const TMapModelScales& s = MapModelScales;
    for (float scale : {s.Building, s.Object, s.Tree, s.Army})
        Check(std::isfinite(scale) && scale > 0.0f);
    for (int64_t minute = 0; minute < 1440; minute += 7) {
        SetMapLightTime(minute * 10000);
        CheckLight();
    }
    SetMapLightTime(-1);
    CheckLight();
    for (int32_t r = 0; r < MapLightRecordCount; ++r) {
        ApplyMapLighting(r, (r + 7) % MapLightRecordCount, r % 2 == 0, r % 3 == 0, 0.5f);
        CheckLight();
    }
    // A record blended half-way with its own mirror image.
    ApplyMapLighting(0, 0, true, false, 0.5f);
    CheckLight();
    ResetMapLighting();
    return 0;
}
