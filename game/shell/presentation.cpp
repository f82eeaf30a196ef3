/*
 * Stages the timed steps of story events on the campaign map. AddPresentationTask appends to a
 * queue, and RunPresentationTasks, called repeatedly, starts the head through RunTaskAction and
 * erases it once its time is up. The actions mostly set shared flags and overlay records, which
 * DrawPresentationFade turns into sprites by comparing their start times with the clock. An
 * overlay therefore outlives the task that switched it on and stays until a later task or a reset
 * switches it off.
 */
#include "game/shell/presentation.h"

#include "engine/render_settings.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/shell/frame_tick.h"
#include "game/shell/input_record.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/shell_services.h"
#include "gui/gui_drawing.h"
#include "gui/gui_processor.h"
#include "render/render_glue.h"

#include <cmath>

std::vector<TPresentationTask> PresentationTasks;
bool HeroControlEnabled = true;
bool MapInterfaceVisible = true;
bool MapInputLocked = false;
bool PresentationPaused = false;
bool TimeSkipActive = false;
TTimeSkip TimeSkip;
TTimedOverlay FadeOverlay;
TTimedOverlay LetterboxOverlay;
TTimedOverlay PictureOverlay;
int32_t HeroTargetBuilding = 0;
float HeroTargetX = 0;
float HeroTargetZ = 0;

namespace {

// Past this many elapsed milliseconds an overlay that is on counts as fully in, whatever its
// duration: 500,000 ms into a 1,000,000 ms fade FadeAlpha already gives 255.
constexpr int32_t FullyShownAfterMs = 499999;

// Keeps the flag and the map's panels in step; setting MapInterfaceVisible alone, as
// ResetPresentation does, leaves the panels as they are.
void SetInterfaceVisible(bool visible) {
    MapInterfaceVisible = visible;
    ShellServices.SetMapPanelsVisible(visible);
}

// Sprite is left untouched, so a picture that is switched off still knows what to draw while it
// fades out. A task without a duration passes StartTime 0 and Duration 0, which makes the change
// immediate.
void SwitchOverlay(TTimedOverlay& overlay, bool on, const TPresentationTask& task) {
    overlay.Active = on;
    overlay.StartTime = task.StartTime;
    overlay.Duration = task.Duration;
}

void SetHeroVisible(bool visible) {
    if (MapArmies.empty())
        return;
    MapArmy(PlayerArmyIndex).Active = visible ? 1 : 0;
}

// The target's world position; false when the index names nothing.
bool WalkTargetPosition(TStoryTarget type, int32_t index, float& x, float& z) {
    // Buildings and map points are numbered from 1 up to and including Count, armies from 0 up to
    // size - 1. x and z are written only on success, and a building or army is also remembered as
    // the hero's target.
    switch (type) {
    case TStoryTarget::Building:
        if (index < 1 || index > MapBuildings.Count)
            return false;
        x = MapBuildings[index].X;
        z = MapBuildings[index].Z;
        HeroTargetBuilding = index;
        return true;
    case TStoryTarget::MapPoint:
        if (index < 1 || index > MapPoints.Count)
            return false;
        x = MapPoints[index].X;
        z = MapPoints[index].Z;
        return true;
    case TStoryTarget::Army:
        if (index < 0 || index >= static_cast<int32_t>(MapArmies.size()))
            return false;
        x = MapArmies[static_cast<size_t>(index)].X;
        z = MapArmies[static_cast<size_t>(index)].Z;
        HeroTargetArmy = index;
        return true;
    default:
        return false;
    }
}

// Checks the target step by step and plans a route only when all the checks pass. An early return
// leaves task.Duration alone, so a refused walk holds the queue just as long as the task was
// queued for. The building and army targets are cleared first so that nothing from an earlier walk
// survives a refusal.
void SendHeroToTarget(TPresentationTask& task) {
    HeroTargetArmy = 0;
    HeroTargetBuilding = 0;
    if (MapArmies.empty())
        return;
    float x = 0, z = 0;
    const TStoryTarget type = StoryTargetOf(task.Target);
    if (!WalkTargetPosition(type, static_cast<int32_t>(task.Value), x, z))
        return;
    if (!ShellServices.IsInsideMapArea(x, z))
        return;
    HeroTargetX = x;
    HeroTargetZ = z;
    // World positions are rounded to the nearest cell, 12.7 to cell 13. The range check has to
    // come before the casts to uint16_t, which would wrap a negative cell into a large one.
    const int32_t cellX = static_cast<int32_t>(std::nearbyint(x));
    const int32_t cellZ = static_cast<int32_t>(std::nearbyint(z));
    if (cellX < 0 || cellZ < 0 || cellX >= MapCellStride() || cellZ >= MapCellStride())
        return;
    HeroTargetCell = {static_cast<uint16_t>(cellX), static_cast<uint16_t>(cellZ)};
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    if (type == TStoryTarget::Building && hero.Building == HeroTargetBuilding)
        return;
    // A path cost of 0 refuses a plain map point, while buildings and armies are let through to
    // the route planner even on such a cell.
    if (MapCellAt(cellX, cellZ).PathCost == 0 && type != TStoryTarget::Building && type != TStoryTarget::Army)
        return;
    if (PlanHeroRoute({HeroTargetCell, HeroTargetArmy})) {
        // The length of the walk is not known here, so the task gets a duration that practically
        // never runs out, and EndHeroWalkTask releases the queue.
        task.Duration = HeroWalkDuration;
        RestartHeroWalk();
        ShellServices.BuildArmyPath(PlayerArmyIndex);
    } else {
        ShellServices.HideArmyPath();
    }
}

void RunTaskAction(TPresentationTask& task) {
    switch (task.Kind) {
    case ptHeroControlOff:
        HeroControlEnabled = false;
        break;
    case ptHeroControlOn:
        HeroControlEnabled = true;
        break;
    case ptHideInterface:
        SetInterfaceVisible(false);
        break;
    case ptShowInterface:
        SetInterfaceVisible(true);
        break;
    case ptHeroWalk:
        SendHeroToTarget(task);
        break;
    case ptTimeSkip:
        TimeSkipActive = true;
        TimeSkip.StartTime = task.StartTime;
        TimeSkip.Delta = task.Value;
        // The goal is fixed when the task starts, from MapTime at that moment, not when the task
        // was queued.
        TimeSkip.Target = MapTime + task.Value;
        TimeSkip.Duration = task.Duration;
        break;
    case ptPause:
        ShellServices.SetMapPause(true);
        PresentationPaused = true;
        break;
    case ptResume:
        ShellServices.SetMapPause(false);
        PresentationPaused = false;
        break;
    case ptFadeIn:
        SwitchOverlay(FadeOverlay, true, task);
        // The hero disappears as soon as the fade to black begins and is back as soon as the fade
        // out begins, not at the end of either.
        SetHeroVisible(false);
        break;
    case ptFadeOut:
        SwitchOverlay(FadeOverlay, false, task);
        SetHeroVisible(true);
        if (!MapArmies.empty() && CampaignView.UpdateArmyModel != nullptr)
            CampaignView.UpdateArmyModel(PlayerArmyIndex);
        break;
    case ptLetterboxIn:
        SwitchOverlay(LetterboxOverlay, true, task);
        break;
    case ptLetterboxOut:
        SwitchOverlay(LetterboxOverlay, false, task);
        break;
    case ptPictureIn:
        SwitchOverlay(PictureOverlay, true, task);
        PictureOverlay.Sprite = static_cast<int32_t>(task.Value);
        break;
    case ptPictureOut:
        SwitchOverlay(PictureOverlay, false, task);
        break;
    case ptLockInput:
        MapInputLocked = true;
        break;
    case ptUnlockInput:
        MapInputLocked = false;
        break;
    case ptResetOverlays: {
        TimeSkipActive = false;
        const int32_t now = GetTimeMs(false);
        // All three overlays leave together over the task's duration, counted from now; with a
        // duration of 0 they are gone at once.
        for (TTimedOverlay* overlay : {&FadeOverlay, &LetterboxOverlay, &PictureOverlay}) {
            overlay->Active = false;
            overlay->StartTime = now;
            overlay->Duration = task.Duration;
        }
        break;
    }
    default:
        break;
    }
}

int32_t SpriteHeight(int32_t sprite) {
    T3D_Render* render =
        GUIProcessor != nullptr && GUIProcessor->Render != nullptr ? GUIProcessor->Render : MainRender;
    return GuiSpriteHeight(render, sprite);
}

// The black fade and the picture: fading in while on, out over the duration once off.
void DrawFading(const TTimedOverlay& overlay, int32_t sprite, int32_t now, TCursorKind cursorKind) {
    const int32_t elapsed = now - overlay.StartTime;
    // -1 means there is nothing to draw. With a duration of 1000, 250 ms after the start gives 63
    // while fading in and 255 - 63 = 192 while fading out.
    int32_t alpha = -1;
    if (overlay.Active && now > overlay.StartTime)
        alpha = FadeAlpha(elapsed, overlay.Duration);
    else if (!overlay.Active && now < overlay.StartTime + overlay.Duration)
        alpha = 255 - FadeAlpha(elapsed, overlay.Duration);
    if (alpha < 0)
        return;
    if (sprite >= 0)
        DrawSprite(sprite, 0, 0, alpha);
    // The cursor changes even when there is no sprite to draw, because the overlay still counts as
    // shown.
    CursorKind = cursorKind;
}

// How far the bars are in (0..height); a duration of 0 or less counts as fully moved.
int32_t BarOffset(int32_t height, int32_t elapsed, int32_t duration) {
    if (duration <= 0)
        return height;
    const int64_t f = static_cast<int64_t>(height) * elapsed / duration;
    return static_cast<int32_t>(f < 0 ? 0 : (f > height ? height : f));
}

void DrawLetterbox(int32_t now) {
    const TTimedOverlay& overlay = LetterboxOverlay;
    const int32_t sprite = ShellServices.LetterboxSprite();
    const int32_t h = sprite >= 0 ? SpriteHeight(sprite) : 0;
    // The bars are drawn in GUI space: the bottom one stands on the GUI height, whatever the window's.
    const int32_t s = GuiHeight;
    const int32_t elapsed = now - overlay.StartTime;
    // f is how far the bars have moved. With h = 100, s = 768 and f = 25, bars coming in stand at
    // y = -75 and 743, so 25 rows of each show. Going out, the same f puts them at -25 and 693,
    // with 75 rows left.
    if (overlay.Active && now > overlay.StartTime) {
        const int32_t f = elapsed > FullyShownAfterMs ? h : BarOffset(h, elapsed, overlay.Duration);
        if (sprite >= 0) {
            DrawSprite(sprite, 0, f - h, -1);
            DrawSprite(sprite, 0, s - f, -1);
        }
        CursorKind = TCursorKind::None;
    } else if (!overlay.Active && now < overlay.StartTime + overlay.Duration) {
        const int32_t f = BarOffset(h, elapsed, overlay.Duration);
        if (sprite >= 0) {
            DrawSprite(sprite, 0, -f, -1);
            DrawSprite(sprite, 0, s + f - h, -1);
        }
        CursorKind = TCursorKind::None;
    }
}

} // namespace

void AddPresentationTask(uint8_t kind, int32_t value, int32_t duration, int32_t target) {
    TPresentationTask task;
    task.Kind = kind;
    task.Target = target;
    task.Duration = duration;
    // Widened to 64 bits before the multiplication, as a value above 214,748 would overflow 32
    // bits; 60 becomes 600,000.
    task.Value = kind == ptTimeSkip ? static_cast<int64_t>(value) * 10000 : value;
    PresentationTasks.push_back(task);
}

void RunPresentationTasks() {
    // StartTime 0 marks a task that has not started. The stamp is set before the action runs
    // because the overlay and time skip actions copy it.
    if (!PresentationTasks.empty() && PresentationTasks.front().StartTime == 0) {
        if (PresentationTasks.front().Duration > 0)
            PresentationTasks.front().StartTime = GetTimeMs(true);
        RunTaskAction(PresentationTasks.front());
    }
    if (PresentationTasks.empty())
        return;
    const TPresentationTask& head = PresentationTasks.front();
    // Duration is read after the action, which may have changed it for a walk. A task of duration
    // 0 is started and removed in the same call.
    if (head.Duration != 0 && ClockDiffMs(GetTimeMs(true), head.StartTime) < head.Duration)
        return;
    // At most one task leaves per call, so three instant steps in a row need three calls.
    PresentationTasks.erase(PresentationTasks.begin());
    if (PresentationTasks.empty())
        StoryCheckDue = true;
}

void DrawPresentationFade() {
    CursorKind = TCursorKind::Normal;
    const int32_t now = GetTimeMs(false);
    // The order decides both what lies on top and which cursor wins: the picture comes last and
    // brings back the normal cursor that the fade or the bars took away.
    DrawFading(FadeOverlay, ShellServices.FadeSprite(), now, TCursorKind::None);
    DrawLetterbox(now);
    DrawFading(PictureOverlay, PictureOverlay.Sprite, now, TCursorKind::Normal);
}

// Unlike a queue that runs dry, this does not set StoryCheckDue, and the hero's last walk target
// is kept.
void ClearPresentationTasks() {
    PresentationTasks.clear();
    HeroControlEnabled = true;
    SetInterfaceVisible(true);
    MapInputLocked = false;
    PresentationPaused = false;
    TimeSkipActive = false;
    TimeSkip = TTimeSkip{};
    FadeOverlay = TTimedOverlay{};
    LetterboxOverlay = TTimedOverlay{};
    PictureOverlay = TTimedOverlay{};
}

void ResetPresentation() {
    PresentationTasks.clear();
    HeroControlEnabled = true;
    MapInterfaceVisible = true;
    MapInputLocked = false;
    PresentationPaused = false;
    TimeSkipActive = false;
    TimeSkip = TTimeSkip{};
    FadeOverlay = TTimedOverlay{};
    LetterboxOverlay = TTimedOverlay{};
    PictureOverlay = TTimedOverlay{};
    HeroTargetBuilding = 0;
    HeroTargetX = 0;
    HeroTargetZ = 0;
}

void EndHeroWalkTask() {
    // Only the duration is cleared. StartTime stays set, so the next RunPresentationTasks removes
    // the task without running its action again.
    if (!PresentationTasks.empty() && PresentationTasks.front().Kind == ptHeroWalk)
        PresentationTasks.front().Duration = 0;
}

int32_t FadeAlpha(int32_t elapsed, int32_t duration) {
    if (duration <= 0 || elapsed > FullyShownAfterMs)
        return 255;
    // The clamp covers an elapsed time below 0, which gives 0, and one beyond the duration, which
    // gives 255.
    const int64_t alpha = static_cast<int64_t>(elapsed) * 255 / duration;
    return static_cast<int32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}
