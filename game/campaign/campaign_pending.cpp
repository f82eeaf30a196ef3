#include "game/campaign/campaign_pending.h"

#include "game/campaign/campaign_state.h"

TIntArray CaptureNotices;
bool ForcedEventPending = false;
int32_t ForcedEvent = 0;

void ApplyBuildingInfluence() {}
void ResetAssaultParameters() {}
void MarkRelationsChanged(int32_t) {}
void PlanArmyRoute(int32_t) {}
bool AI_Army_Active(int32_t) {
    return false;
}
void RestartArmyPath(int32_t, bool) {}
void ScheduleReplanning() {}
void MoveArmy(int32_t, int64_t) {}
int32_t CheckArmyArrival(int32_t) {
    return 0;
}
void ApplyPointState(int32_t) {}
void ClearEventResultRows() {}

void UpdateArmySpeed(int32_t army) {
    TMapArmy& a = MapArmy(army);
    a.SpeedFloat = static_cast<float>(static_cast<long double>(a.Speed) / 10000);
}

void UpdateArmySummary(int32_t army) {
    TMapArmy& a = MapArmy(army);
    int32_t living = 0, fit = 0, strength = 0;
    for (int32_t s = 1; s <= ArmySlots; ++s) {
        const TPersonage& u = ArmyUnit(army, s);
        if (u.Index == 0)
            continue;
        if (u.CurHits > 0) {
            ++living;
            strength += u.Strength;
        }
        if (u.CurHits > 1)
            ++fit;
    }
    a.LivingCount = static_cast<uint8_t>(living);
    a.FitCount = static_cast<uint8_t>(fit);
    a.Strength = strength;
}
