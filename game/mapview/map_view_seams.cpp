#include "game/mapview/map_view_seams.h"

namespace {

class EmptyPicture final : public TFootprintPicture {
public:
    void Render() override {}
    uint16_t Texel(int32_t, int32_t) const override { return 0; }
    void Release() override {}
};

int32_t NoModelTables(TMapModelGroup, int32_t) {
    return -1;
}
bool NotCollisionOnly(int32_t) {
    return false;
}
std::span<const TVector3> NoDeck(int32_t) {
    return {};
}
float DefaultBuildingScale() {
    return 0.5f;
}

constexpr TMapViewNeighbours Defaults{NoModelTables, NotCollisionOnly, NoDeck, EmptyFootprintPicture,
                                      DefaultBuildingScale};

} // namespace

TMapViewNeighbours MapViewNeighbours = Defaults;

TFootprintPicture& EmptyFootprintPicture() {
    static EmptyPicture picture;
    return picture;
}

void ResetMapViewNeighbours() {
    MapViewNeighbours = Defaults;
}
