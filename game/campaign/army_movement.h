// Army activity and movement: whether an army takes part in a frame (with the reactivation of destroyed
// armies), its walk along the key points of its path tracker, the turning of its model, its wait in the
// field and its patrol points; and the army summaries, the capture notices and the log names of armies
// and buildings for error reports. Interface times come from GameClockProc (milliseconds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TArmyWaitKind : uint8_t; // game/campaign/campaign_records.h

// Set by the map screen: 1 in ordinary frames, 0 while it fast-forwards the clock.
extern uint8_t ProximityWatch;
// MapTime of the hero's last step into a new cell.
extern int64_t HeroLastStepTime;

// Whether the army moves this frame; reactivates a destroyed army when its time has come. Faults are
// caught (the army is inactive for the frame).
bool AI_Army_Active(int32_t army);
// Moves the army by the clock delta; true when it reached a new map cell.
bool MoveArmy(int32_t army, int64_t delta);
// advance false: starts on the tracker's first key point; true: moves on to the next. Turns the army
// toward that point.
void RestartArmyPath(int32_t army, bool advance);
// The hero sets out afresh on his planned route: RestartArmyPath from its first key point, his step
// counters at 0 and his walk's segment starting where he stands.
void RestartHeroWalk();
// kind not 0 starts a wait of minutes game minutes; kind 0 ends the wait.
void SetArmyWait(int32_t army, TArmyWaitKind kind, int32_t minutes);
void PickPatrolPoints(int32_t army);

// SpeedFloat := Speed / 10,000.
void UpdateArmySpeed(int32_t army);
// Recounts the units of slots 1..12: counts, strength, class counts and the wounded percentage.
void UpdateArmySummary(int32_t army);
// The unit rules' level-ups of a unit of an army (choice as ApplyUnitLevelUps takes it); what the automatic
// stage's recalculation takes off goes into the army's bag, so that nothing is lost (the choice stage
// fills the bag itself).
void LevelUpArmyUnit(int32_t army, int32_t slot, int32_t choice);

// What a capture notice tells: army A took building B (Captured), army A took building B that paid into
// building C (CapturedFrom), building A held against army B (Defended).
enum class TCaptureNoticeKind : uint8_t { Captured = 1, CapturedFrom = 2, Defended = 3 };

struct TCaptureNotice {
    TCaptureNoticeKind Kind = TCaptureNoticeKind::Captured;
    int32_t A = 0, B = 0, C = 0;
};
// Shown and emptied by the map screen.
extern std::vector<TCaptureNotice> CaptureNotices;
// Appends a notice unless the same four values are queued and C is above 0.
void QueueCaptureNotice(TCaptureNoticeKind kind, int32_t a, int32_t b, int32_t c);

// Labels for error reports: "#0 Hero army", "no army", "#n name" of the definition or the building.
std::string GetArmyLogName(int32_t army);
std::string GetBuildingLogName(int32_t building);

// Proximity flag, the hero's last step and the notices back to their start values.
void ResetArmyMovement();
