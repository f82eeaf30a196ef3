/*
 * Answers the map grid's questions about the loaded models and the footprint picture, with neutral
 * answers while models or scene are absent.
 */
#include "game/mapview/map_view_seams.h"

#include "game/campaign/scenario_tables.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_renderer.h"

namespace {

class EmptyPicture final : public TFootprintPicture {
public:
    void Render() override {}
    uint16_t Texel(int32_t, int32_t) const override { return 0; }
    void Release() override {}
};

const TMapModel* BuildingModel(int32_t building) {
    // Building numbers start at 1; any other number gives null, which both callers treat like a
    // building without a model.
    if (building < 1 || building > MapBuildings.Count)
        return nullptr;
    const TMapBuilding& b = MapBuildings[building];
    return BuildingModels.Model(b.ModelType, b.ModelVariant);
}

} // namespace

int32_t LoadedModelCount(TMapModelGroup group, int32_t kind) {
    const TModelGroup& models = group == TMapModelGroup::Buildings ? BuildingModels
                                : group == TMapModelGroup::Trees   ? TreeModels
                                                                   : ObjectModels;
    // -1 for unloaded tables stays distinct from a loaded kind that has 0 models.
    if (models.Kinds.empty())
        return -1;
    return models.Count(kind);
}

bool BuildingCollisionOnly(int32_t building) {
    const TMapModel* model = BuildingModel(building);
    return model != nullptr && model->CollisionOnly;
}

// For a bridge, the deck its crossing armies walk on.
std::span<const TVector3> BridgeDeckVertices(int32_t building) {
    const TMapModel* model = BuildingModel(building);
    return model != nullptr ? std::span<const TVector3>(model->EnterVertices) : std::span<const TVector3>();
}

TFootprintPicture& EmptyFootprintPicture() {
    static EmptyPicture picture;
    return picture;
}

TFootprintPicture& MapFootprintPicture() {
    // Chosen anew at each call: a reference taken before the scene exists keeps pointing at the
    // empty picture.
    return MapScene >= 0 ? MapIndexPicture() : EmptyFootprintPicture();
}
