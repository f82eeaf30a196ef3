// game/battleview: the battle loading screen (the loader thread that builds the arena, the unit models and
// the markers behind a progress bar), the battle screen (Battle_Window: one step of the battle a frame, the
// fast battle, the hand-back to the campaign, the arena ambience) and the battlefield's ring markers and
// health bars. It builds on the battle rules (game/battle), the campaign's battle sides and place
// (game/campaign), the ARENA scene and its figures (game/arena), the shell's frame services and the GUI.
//
// It calls the map screen's battle set-up and hand-back, the victory window, the menus' tutorials and event
// log and the camp's scene flag directly: the screen libraries link as one group.
#pragma once

#include "game/arena/arena_models.h"
#include "game/battle/action_steps.h"
#include "game/battle/battle_state.h"
#include "game/campaign/battle_place.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Window;
class TGUI_GraphicWindow;

// ---- Battle loading ----
extern TGUI_GraphicWindow* BattleLoading_Window;
extern struct BattlePlace BattlePlace;
extern std::string ArenaName;
extern uint8_t StoneGround;
enum class TBattleLoaderState : int32_t {
    NotStarted = 0,
    Running = 1, // the loader thread runs
    Finished = 3,
    Reaped = 4, // the thread was joined; the screen opens once the deferred queue is empty
};
extern std::atomic<TBattleLoaderState> BattleLoaderState;

// Full width of the progress bar's picture, in pixels.
inline constexpr int32_t BattleBarWidthMax = 254;
// Estimate of one unit type's models, and of its map mesh when the map has none loaded.
inline constexpr int64_t ModelBytesPerType = 2796640;
inline constexpr int64_t ModelBytesWithoutMapMesh = 299461;

void CreateBattleLoadingWindow();
// At program end (the loader thread waited for first).
void FreeBattleLoadingWindow();
void BattleLoadingWindowProc(int32_t code, TGUI_Window* window);
void BattleLoaderThread();
// The tag text the arena's objects are filtered by.
std::string BattleTagText(uint16_t features, std::string_view arenaName);
// Width of the progress bar: 0 for nothing loaded or a divisor of 0 or less, at most 254.
int32_t BattleBarWidth(int64_t loaded, int64_t expected);
// The distinct unit types of both sides, priced by the estimates above.
int64_t BattleModelBytes(const TBattleState& state);
// The loader thread ended (joined) and the main-thread jobs it waited for run meanwhile; nothing when
// none runs.
void WaitForBattleLoader();

// ---- Battle screen ----
extern TGUI_Window* Battle_Window;
// The battle screen's turn state (one byte).
enum class TBattleTurnState : uint8_t {
    Idle = 0,        // the next step of the battle may be taken
    AwaitsOrder = 1, // waiting for the player's order
    OrderGiven = 2,  // CurrentAction is complete and is carried out in this frame
};
extern TBattleTurnState BattleTurnState;
extern int32_t OrderArmy, OrderUnit;
extern uint8_t FastBattleRequested;
enum class TMarkerRefreshState : uint8_t {
    EventsPending = 0, // visual events are pending
    QueueDrained = 1,  // the visual-event queue has just drained
    Refreshed = 2,     // the markers were refreshed after draining
};
extern TMarkerRefreshState MarkerRefreshState;
extern int32_t ArenaAmbientEntry;
extern uint8_t CameraDragActive;
extern int32_t ScreenOwnSide, ScreenEnemySide;
extern bool BattleCameraChanged;
extern bool HealthBarsOn;
// What the last fast battle ended with: 0 over, 1 frozen (one actor 50 times), 2 a fault.
extern int32_t FastBattleEnd;

void CreateBattleWindow();
// At program end: the window, its widgets and the effects manager's lists freed.
void FreeBattleWindow();
void BattleWindowProc(int32_t code, TGUI_Window* window);
void BattleTurnStep();
void RunFastBattle();
void FastBattleClick();
void LeaveBattle(uint8_t flag);
void UpdateBattleScene();
// The Sounds.ini "Music" entry of an arena's ambience at a game time.
int32_t ArenaAmbience(std::string_view arenaName, int64_t time);
// The screen state the loader resets before the battle screen opens.
void ResetBattleScreenState();

// ---- Battlefield markers ----
// Cell markers by column -3..3 and row 1..6 (element (c + 3) x 6 + r - 1).
TFieldMarker& CellMarker(int32_t column, int32_t row);
// The marker kind of an action code (None: the marker is hidden).
TFieldMarkerKind MarkerKindOfCode(uint8_t code);
// The border texture of a marker kind (with its shadow variant), "" for None.
std::string MarkerTexture(TFieldMarkerKind kind, bool aimed, bool shadow);
extern int32_t HoveredSide, HoveredSlot, HoveredColumn, HoveredRow;

void PrepareBattleField();
void LoadBattleUnitModel(std::string_view name, int32_t side, int32_t slot, TFieldMarker& marker,
                         TPersRenderAnimationData& model);
void CreateFieldMarker(std::string_view name, const TVector3& position, int32_t pickCode,
                       TFieldMarker& marker, bool sameCode);
// What showing a marker does to its aim: keeps it, aims it (the target's textures) or clears it.
enum class TMarkerAim : int32_t {
    Keep = 0,
    Aimed = 1,
    Plain = 2,
};
void SetMarkerVisible(TFieldMarker& marker, uint8_t visible, bool applyTextures, TMarkerAim aim);
void SetUnitMarker(uint8_t code, int32_t side, int32_t slot, int32_t until, TFieldMarker& marker);
void MarkCellTarget(uint8_t code, int32_t column, int32_t row);
void HideMarker(TFieldMarker& marker);
void RefreshMarkers();
bool ExpireMarkers();
void HoverUnit(int32_t side, int32_t slot);
void HoverCell(int32_t column, int32_t row);
void RemoveUnitFromPicking(TPersRenderAnimationData& model, TFieldMarker& marker);
// The screen point of a head point projected with the arena's matrices; false behind the camera or
// outside the depth range (or with w near 0).
bool ProjectHeadPoint(const TVector3& point, int32_t width, int32_t height, int32_t& x, int32_t& y);
void DrawUnitHealthBar(const TPersonage& unit, const TFieldMarker& marker, int32_t side);
// The height of the bar's head point over the unit's feet: 1.8, 2.7 on horseback, times the type's scale.
float HealthBarHeight(const TPersonage& unit);
// The coat sprite drawn beside a bar for a side's owner: a field army's medium coat, a garrison's
// (owner above MapArmyCount) its building's large coat; -1 none.
int32_t OwnerCoatPicture(int32_t owner);
// The unit marker of a shown side's slot, nullptr when there is none.
TFieldMarker* UnitMarker(int32_t side, int32_t slot);
// The direction arrow shown turned by the angle at the cell (the strike cell), or hidden; true when it
// appeared or disappeared.
bool ShowDirectionArrow(bool shown, float angle, const TCellPos& cell);

void ResetBattleLoading();
void ResetBattleScreen();
void ResetBattleMarkers();
// Test support: every module state of the folder back to the start (the thread joined first).
void ResetBattleView();
