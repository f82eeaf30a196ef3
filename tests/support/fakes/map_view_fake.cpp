#include "tests/support/fakes/map_view_fake.h"

namespace {

FakeMapView* view = nullptr;

int32_t ModelCount(TMapModelGroup group, int32_t kind) {
    if (!view->ModelTablesLoaded)
        return -1;
    const auto found = view->ModelCounts.find({group, kind});
    return found == view->ModelCounts.end() ? 0 : found->second;
}
bool CollisionOnly(int32_t building) {
    return view->CollisionOnly.count(building) != 0;
}
std::span<const TVector3> Deck(int32_t building) {
    const auto found = view->Decks.find(building);
    return found == view->Decks.end() ? std::span<const TVector3>{}
                                      : std::span<const TVector3>(found->second);
}
TFootprintPicture& Picture() {
    return view->Picture;
}
float Scale() {
    return view->BuildingScale;
}

} // namespace

void HandMadePicture::Point(int32_t n, int32_t x, int32_t z, uint16_t t00, uint16_t t01, uint16_t t10,
                            uint16_t t11) {
    const int32_t u = 2 * x, v = 2 * (n - z);
    Texels[{u, v}] = t00;
    Texels[{u, v + 1}] = t01;
    Texels[{u + 1, v}] = t10;
    Texels[{u + 1, v + 1}] = t11;
}

void HandMadePicture::Render() {
    ++Renders;
    RenderThread = std::this_thread::get_id();
    if (OnRender != nullptr)
        OnRender();
}

uint16_t HandMadePicture::Texel(int32_t u, int32_t v) const {
    const auto found = Texels.find({u, v});
    return found == Texels.end() ? 0 : found->second;
}

void HandMadePicture::Release() {
    ++Releases;
    ReleaseThread = std::this_thread::get_id();
}

FakeMapView& InstallFakeMapView() {
    static FakeMapView fake;
    fake = FakeMapView{};
    view = &fake;
    MapViewNeighbours.ModelCount = ModelCount;
    MapViewNeighbours.BuildingCollisionOnly = CollisionOnly;
    MapViewNeighbours.BridgeDeckVertices = Deck;
    MapViewNeighbours.FootprintPicture = Picture;
    MapViewNeighbours.DefBuildingScale = Scale;
    return fake;
}

void RemoveFakeMapView() {
    ResetMapViewNeighbours();
    view = nullptr;
}
