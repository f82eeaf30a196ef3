// The story window's scene time in the ARENA scene: the view constant "_vView" carries the game clock's
// time where the scene's shaders read it, and stays put where none does.
#include "engine/game_clock.h"
#include "game/arena/arena_scene.h"
#include "game/mapview/event_scene.h"
#include "game/shell/idle_clock.h"
#include "tests/game/arena/arena_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t clockNow = 0;
double cpuSeconds = 0;
double wallSeconds = 0;

class EventSceneTime : public ArenaFixture {
protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        ResetEventScene();
        clockNow = 500000;
        cpuSeconds = wallSeconds = 0;
        ResetGameClock();
        SetTickSource([] { return clockNow; });
        SetIdleClockSources([] { return cpuSeconds; }, [] { return wallSeconds; });
    }
    void TearDown() override {
        ResetIdleClockSources();
        ResetTickSource();
        ResetGameClock();
        ResetEventScene();
        SceneInfo.Objects.clear();
        ArenaFixture::TearDown();
    }

    // The scene's time in seconds after a frame that far on, the process having used that share of a
    // core meanwhile.
    float Frame(uint32_t ms, double cores) {
        clockNow += ms;
        wallSeconds += ms / 1000.0;
        cpuSeconds += cores * ms / 1000.0;
        PrepareEventArenaFrame();
        const std::vector<float> view = SceneVector("_vView");
        return view.size() == 4 ? view[3] : -1.0f;
    }
};

// A scene with water (its shaders read the time) shows each frame at the game clock's time, however busy
// the process is; a scene of ground and figures alone keeps the time it was first given, however idle
// the process is, so that a still page's passes find their inputs unchanged and are not drawn again.
TEST_F(EventSceneTime, FollowsTheClockOnlyWhereTheScenesShadersReadIt) {
    struct Case {
        uint8_t Kind;
        double Cores; // the process's load over each frame
        bool Follows;
    } cases[] = {
        {OBJECT_WATER, 1.0, true},         {OBJECT_GRASS, 1.0, true},    {OBJECT_TREECOMA, 1.0, true},
        {OBJECT_NORMALMAPPED, 0.0, false}, {OBJECT_SKINNED, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        ResetEventScene();
        SceneInfo.Objects.assign(2, TObjectInfo{});
        SceneInfo.Objects[0].Kind = OBJECT_NORMALMAPPED;
        SceneInfo.Objects[1].Kind = c.Kind;
        EXPECT_EQ(EventSceneReadsTime(), c.Follows);
        const float first = Frame(0, c.Cores);
        EXPECT_FLOAT_EQ(first, static_cast<float>(clockNow) / 1000.0f)
            << "the first frame gives the time now";
        for (int32_t frame = 1; frame <= 20; ++frame) {
            const float shown = Frame(1000 / 30, c.Cores);
            EXPECT_FLOAT_EQ(shown, c.Follows ? static_cast<float>(clockNow) / 1000.0f : first) << frame;
        }
    }
}

} // namespace
