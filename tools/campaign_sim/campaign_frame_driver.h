// Stands in for the map screen: runs the campaign one map frame at a time through the map screen's own
// campaign step (RunMapCampaignStep, game/mapview/map_army_loop.h) after reaping a finished save writer,
// with its stand-ins for the player, and digests the stored records of the campaign.
#pragma once

#include <cstdint>
#include <functional>

class CampaignFrameDriver {
public:
    // One map frame with a clock delta in ticks; true when the daily work ran.
    bool RunFrame(int64_t delta);
    // Frames of the delta until the daily work has run days times; calls onDay after each.
    void RunDays(int32_t days, int64_t delta, const std::function<void(int32_t day)>& onDay);
    int64_t Frames() const { return frames_; }
    // When set, stands in for the route planner: called after ScheduleReplanning for every army whose
    // replanning request is still waiting, the request then dropped.
    void (*StandInPlanner)(int32_t army) = nullptr;
    // When set, the hero's encounters are fought out at once like a computer army's (no player).
    bool HeroFightsAsComputer = false;

private:
    int64_t frames_ = 0;
};

// CRC-32 of the records a saved game stores: armies, units, bags, buildings, relations, diplomacy, point
// and story-event states, story variables and the clock; of the armies without their heading and step
// budget, which loading sets anew when it plans the routes, and without the strengths of armies and
// units, which loading rates again.
uint32_t CampaignDigest();
