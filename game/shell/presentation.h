// The presentation queue: the small staged steps of story events on the campaign map (interface hidden,
// letterbox bars, fades, the hero walking somewhere, the clock jumping ahead, a picture fading in). The
// event code queues tasks; the map and event screens run the head once a frame and draw the overlays.
// A task starts when it reaches the head (its action runs once) and holds the queue for its Duration.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// The step a task stages (its Kind). ptHold, like every kind without a name, has no action and only
// holds the queue for its Duration.
enum TPresentationKind : uint8_t {
    ptHold = 5,
    ptHeroControlOff = 7,
    ptHeroControlOn = 8,
    ptHideInterface = 9,
    ptShowInterface = 10,
    ptHeroWalk = 11,
    ptTimeSkip = 12,
    ptPause = 13,
    ptResume = 14,
    ptFadeIn = 15,
    ptFadeOut = 16,
    ptLetterboxIn = 17,
    ptLetterboxOut = 18,
    ptPictureIn = 19,
    ptPictureOut = 20,
    ptLockInput = 21,
    ptUnlockInput = 22,
    ptResetOverlays = 23,
};

struct TPresentationTask {
    uint8_t Kind = 0;      // TPresentationKind
    int32_t Target = 0;    // ptHeroWalk: the target type (1 building, 2 map point, 3 army)
    int32_t StartTime = 0; // GetTimeMs at the start; 0 not started
    int32_t Duration = 0;  // ms the task holds the queue; 0 none
    int64_t Value = 0;     // ptTimeSkip: game minutes x 10,000
};

// The queue, head at index 0.
extern std::vector<TPresentationTask> PresentationTasks;

// Set by the tasks, read by the map screen.
extern bool HeroControlEnabled;
extern bool MapInterfaceVisible;
extern bool MapInputLocked;
extern bool PresentationPaused;

struct TTimeSkip {
    int32_t StartTime = 0;
    int64_t Delta = 0;  // campaign ticks
    int64_t Target = 0; // MapTime + Delta
    int32_t Duration = 0;
};
extern bool TimeSkipActive;
extern TTimeSkip TimeSkip;

struct TTimedOverlay {
    bool Active = false;
    int32_t StartTime = 0;
    int32_t Duration = 0;
    int32_t Sprite = 0; // the picture overlay only
};
extern TTimedOverlay FadeOverlay;
extern TTimedOverlay LetterboxOverlay;
extern TTimedOverlay PictureOverlay;

// Where the last walk task sent the hero: the building (0 none) and the world position (x, z).
extern int32_t HeroTargetBuilding;
extern float HeroTargetX;
extern float HeroTargetZ;

// A step duration that only the end of the hero's walk ends.
inline constexpr int32_t HeroWalkDuration = 1000000000;

void AddPresentationTask(uint8_t kind, int32_t value, int32_t duration, int32_t target);
// Starts the head when it has not started, and removes it once its time is up; an emptied queue asks
// the map screen for the next story event.
void RunPresentationTasks();
// The overlays over the scene; the cursor kind follows what is shown.
void DrawPresentationFade();
// The queue emptied and every flag and overlay back to the map screen's start.
void ClearPresentationTasks();
// The module's state back to its start, the hero's walk target included, without telling the map screen.
void ResetPresentation();
// The end of the hero's walk: a walk task at the head (ptHeroWalk) stops holding the queue.
void EndHeroWalkTask();
// 255 when Duration <= 0 or Elapsed > 499,999; else Elapsed x 255 div Duration within 0..255.
int32_t FadeAlpha(int32_t elapsed, int32_t duration);
